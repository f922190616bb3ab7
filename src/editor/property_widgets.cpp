/*
 * Turns a reflected value into the ImGui widgets for its type. Each Display function tries the
 * types it knows one after another: a variant holding a reference gives widgets that write to the
 * component's own field, while a plain copy is shown as text where there is a case for it. The
 * returned bool means a field was written, which the inspector uses to pass the edit on to prefab
 * instances. Floats are edited in a local copy and stored only when finite, and strings are stored
 * through CommitText.
 */
#include "editor/property_widgets.h"

#include "components/particles.h"
#include "components/vector.h"
#include "ecs/entity.h"
#include "ecs/types.h"

#include <imgui.h>
#include <rttr/type>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

namespace corvane::editor
{
    namespace
    {
        constexpr float widget_width = 150.0f;
        constexpr float drag_speed = 0.1f;
        constexpr float float_step = 0.1f;
        constexpr std::size_t text_buffer_size = 256;

        // The field a variant wraps a reference to, or null when it holds something else.
        template <typename T>
        T* Ref(const rttr::variant& value)
        {
            // The types must match exactly, with no conversion: Ref<int> on a wrapped unsigned int
            // is null. That lets the Display functions try one type after another. The pointer
            // leads to the component's own field, so it holds only while the component stays where
            // it is.
            if (value.get_type() != rttr::type::get<std::reference_wrapper<T>>()) return nullptr;
            return &value.get_value<std::reference_wrapper<T>>().get();
        }

        // The counterpart of Ref for a property returned by value. The pointer leads into the
        // variant itself, so it must not outlive it, and it is const because a write would not
        // reach the component.
        template <typename T>
        const T* Copy(const rttr::variant& value)
        {
            if (value.get_type() != rttr::type::get<T>()) return nullptr;
            return &value.get_value<T>();
        }

        // ImGui hides what follows ## but still makes the widget's id from it: "Speed" becomes
        // "##Speed", and its visible text comes from Caption.
        std::string HiddenLabel(const std::string& name) { return "##" + name; }

        void Caption(const std::string& name)
        {
            ImGui::TextUnformatted(name.c_str());
            // Leaves the cursor on the caption's line, so the next widget drawn stands beside it.
            ImGui::SameLine();
        }

        bool InputFinite(const char* label, float& field)
        {
            // ImGui writes to a copy because scientific notation admits numbers such as 1e39,
            // beyond a float's largest value of about 3.4e38. If the result is not finite, the
            // field keeps its previous value and no edit is reported.
            float edited = field;
            if (!ImGui::InputFloat(label, &edited, float_step, 0.0f, "%.3f", ImGuiInputTextFlags_CharsScientific)) return false;
            if (!std::isfinite(edited)) return false;
            field = edited;
            return true;
        }

        bool DragFinite(const char* label, corvane::Vector3f& field) { return DragVector3(label, field); }

        // One captioned widget of a particle row.
        bool Row(const char* caption, const char* label, float& field)
        {
            ImGui::TextUnformatted(caption);
            ImGui::SameLine();
            return InputFinite(label, field);
        }

        bool Row(const char* caption, const char* label, corvane::Vector3f& field)
        {
            ImGui::TextUnformatted(caption);
            ImGui::SameLine();
            return DragFinite(label, field);
        }

        // Draws the heading of one particle setting and lets `draw` add its rows. `draw` gets the
        // component's own setting by reference, and its result is passed on as whether anything
        // changed. A value of another type returns before the width is pushed, so push and pop
        // stay paired.
        template <typename Setting, typename Draw>
        bool ParticleSetting(const std::string& name, const rttr::variant& value, Draw&& draw)
        {
            Setting* setting = Ref<Setting>(value);
            if (!setting) return false;
            ImGui::TextUnformatted(name.c_str());
            ImGui::Separator();
            ImGui::PushItemWidth(widget_width);
            const bool edited = draw(*setting);
            ImGui::PopItemWidth();
            return edited;
        }
    }

    bool DragVector3(const char* label, corvane::Vector3f& field)
    {
        std::array<float, 3> edited{field.x, field.y, field.z};
        if (!ImGui::DragFloat3(label, edited.data(), drag_speed)) return false;
        // All three parts are checked before one is written. If an edit gives {1, inf, 3}, the
        // whole of it is dropped and x, y and z keep their old values.
        for (const float v : edited)
            if (!std::isfinite(v)) return false;
        field = {edited[0], edited[1], edited[2]};
        return true;
    }

    bool DragFinite(const char* label, float& field)
    {
        float edited = field;
        // An untouched widget and a result that is not finite both return false with the field as
        // it was, so true means a finite value was stored.
        if (!ImGui::DragFloat(label, &edited, drag_speed) || !std::isfinite(edited)) return false;
        field = edited;
        return true;
    }

    std::string Truncated(const std::string& text, std::size_t size)
    {
        // Leaves room for a terminating zero: a size of 256 keeps at most 255 bytes, and a size of
        // 1 keeps none. Zero is handled apart because size - 1 would wrap round to the largest
        // size_t and let the whole text through.
        return size == 0 ? std::string{} : text.substr(0, std::min(text.size(), size - 1));
    }

    bool DisplayNumberProperty(const std::string& name, const rttr::type&, const rttr::variant& value)
    {
        const std::string label = HiddenLabel(name);
        if (float* field = Ref<float>(value))
        {
            Caption(name);
            ImGui::SetNextItemWidth(widget_width);
            return InputFinite(label.c_str(), *field);
        }
        if (int* field = Ref<int>(value))
        {
            Caption(name);
            ImGui::SetNextItemWidth(widget_width);
            int edited = *field;
            // Chosen by the property's name, so renaming the property would turn this slider from
            // 1 to 10 into a plain input with steps of 1, or 100 with Ctrl held.
            const bool changed = name == "Shadow Bias" ? ImGui::SliderInt(label.c_str(), &edited, 1, 10, "%d")
                                                       : ImGui::InputInt(label.c_str(), &edited, 1, 100);
            if (changed) *field = edited;
            return changed;
        }
        // A bool or an integer has no non-finite value to keep out, so ImGui may write to the
        // field directly. The checkbox draws its own label and needs no caption.
        if (bool* field = Ref<bool>(value)) return ImGui::Checkbox(name.c_str(), field);
        if (unsigned int* field = Ref<unsigned int>(value))
        {
            Caption(name);
            ImGui::SetNextItemWidth(widget_width);
            return ImGui::InputScalar(label.c_str(), ImGuiDataType_U32, field);
        }
        if (u64* field = Ref<u64>(value))
        {
            Caption(name);
            ImGui::SetNextItemWidth(widget_width);
            // The data type has to match the field's width, since ImGui reads and writes through
            // an untyped pointer.
            return ImGui::InputScalar(label.c_str(), ImGuiDataType_U64, field);
        }

        // No reference matched, so what is left can only be shown, and the function returns false.
        // A type without a case here draws nothing.
        if (const float* copy = Copy<float>(value)) ImGui::Text("%s: %f", name.c_str(), static_cast<double>(*copy));
        else if (const int* copy = Copy<int>(value)) ImGui::Text("%s: %d", name.c_str(), *copy);
        else if (const bool* copy = Copy<bool>(value))
        {
            Caption(name);
            ImGui::Text("%d", *copy ? 1 : 0);
        }
        else if (const unsigned int* copy = Copy<unsigned int>(value))
        {
            Caption(name);
            ImGui::Text("%u", *copy);
        }
        else if (const u64* copy = Copy<u64>(value))
        {
            Caption(name);
            // The cast makes the argument match %llu whichever integer type u64 stands for.
            ImGui::Text("%llu", static_cast<unsigned long long>(*copy));
        }
        return false;
    }

    bool CommitText(const rttr::variant& value, const std::string& text)
    {
        // Used both when Enter is pressed and when the inspector keeps the text of a field that
        // was left. It returns true even if the text equals the old value, so the prefab rule runs
        // then too.
        std::string* field = Ref<std::string>(value);
        if (!field) return false;
        *field = text;
        return true;
    }

    bool DisplayStringProperty(const std::string& name, const rttr::type&, const rttr::variant& value, text_typing& typing)
    {
        if (std::string* field = Ref<std::string>(value))
        {
            Caption(name);
            ImGui::SetNextItemWidth(widget_width);
            // Filled with zeros, so the copy below needs no terminator of its own: at most 255 of
            // the 256 bytes are overwritten. The buffer is filled from the field again on each
            // draw.
            std::array<char, text_buffer_size> buffer{};
            const std::string shown = Truncated(*field, buffer.size());
            std::memcpy(buffer.data(), shown.data(), shown.size());
            // While the field is active ImGui copies what it shows into the buffer each frame,
            // except in the frame a click elsewhere ends it, when the buffer holds the field's
            // value again: what was typed is reported every frame until then.
            const bool entered = ImGui::InputText(HiddenLabel(name).c_str(), buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue);
            // InputText does not report Escape through its result, so it is recognised by the
            // field losing focus while the key is pressed. The false turns off key repeat, so a
            // held key is not counted again.
            const bool escaped = ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
            // Both endings tell the inspector to forget its text: Enter's is committed just below,
            // and Escape's is to be dropped. GetItemID and IsItemActive mean the last item drawn,
            // so no widget may come between InputText and here.
            if (entered || escaped) typing = {ImGui::GetItemID(), {}, true};
            else if (ImGui::IsItemActive()) typing = {ImGui::GetItemID(), buffer.data(), false};
            // A field that is left without Enter returns false here; the text last reported
            // through `typing` is what KeepTextOfLeftField then commits.
            return entered && CommitText(value, buffer.data());
        }
        if (const std::string* copy = Copy<std::string>(value))
        {
            Caption(name);
            ImGui::TextUnformatted(copy->c_str());
        }
        return false;
    }

    bool DisplayClassProperty(const std::string& name, const rttr::type&, const rttr::variant& value)
    {
        if (corvane::Vector3f* field = Ref<corvane::Vector3f>(value))
        {
            Caption(name);
            return DragFinite(HiddenLabel(name).c_str(), *field);
        }
        if (const corvane::Vector3f* copy = Copy<corvane::Vector3f>(value))
        {
            Caption(name);
            ImGui::Text("x: %.1f", static_cast<double>(copy->x));
            ImGui::SameLine();
            ImGui::Text("y: %.1f", static_cast<double>(copy->y));
            ImGui::SameLine();
            ImGui::Text("z: %.1f", static_cast<double>(copy->z));
            return false;
        }
        // Shown only when held as a copy. There is no editable case for it, so a reference to one
        // would draw nothing.
        if (const auto* copy = Copy<corvane::component::entity::Validation>(value))
        {
            Caption(name);
            ImGui::Text("%u", copy->Value);
            return false;
        }

        // Each row's widgets are all drawn, so an edit of any of them counts.
        if (value.get_type() == rttr::type::get<std::reference_wrapper<Generate_Lifetime>>())
            return ParticleSetting<Generate_Lifetime>(name, value, [](Generate_Lifetime& s) {
                // The |= evaluates both sides. With || the second row would not be drawn in a
                // frame where the first was edited.
                bool edited = Row("Min Lifetime ", "##LifetimeMin", s.MinLifetime);
                edited |= Row("Max Lifetime ", "##LifetimeMax", s.MaxLifetime);
                return edited;
            });
        if (value.get_type() == rttr::type::get<std::reference_wrapper<Generate_Velocity>>())
            return ParticleSetting<Generate_Velocity>(name, value, [](Generate_Velocity& s) {
                // The overload of Row follows the field's type: a float gets a typed input, and a
                // Vector3f gets three drag fields.
                bool edited = Row("Min Velocity ", "##VelocityMin", s.MinVelocity);
                edited |= Row("Max Velocity ", "##VelocityMax", s.MaxVelocity);
                return edited;
            });
        if (value.get_type() == rttr::type::get<std::reference_wrapper<Generate_Rotation>>())
            return ParticleSetting<Generate_Rotation>(name, value, [](Generate_Rotation& s) {
                bool edited = Row("Min Rotation ", "##RotationMin", s.MinRotation);
                edited |= Row("Max Rotation ", "##RotationMax", s.MaxRotation);
                return edited;
            });
        if (value.get_type() == rttr::type::get<std::reference_wrapper<Generate_Opacity>>())
            return ParticleSetting<Generate_Opacity>(name, value, [](Generate_Opacity& s) {
                bool edited = Row("Min Opacity ", "##OpacityMin", s.MinOpacity);
                edited |= Row("Max Opacity ", "##OpacityMax", s.MaxOpacity);
                return edited;
            });
        if (value.get_type() == rttr::type::get<std::reference_wrapper<Update_Velocity>>())
            return ParticleSetting<Update_Velocity>(name, value, [](Update_Velocity& s) {
                bool edited = Row("Destination ", "##UpdateVelocityDestination", s.Destination);
                edited |= Row("Min Velocity ", "##UpdateVelocityMin", s.MinVelocity);
                edited |= Row("Max Velocity ", "##UpdateVelocityMax", s.MaxVelocity);
                return edited;
            });
        if (value.get_type() == rttr::type::get<std::reference_wrapper<Generate_Scale>>())
            return ParticleSetting<Generate_Scale>(name, value, [](Generate_Scale& s) {
                bool edited = Row("Min Scale ", "##ScaleMin", s.MinScale);
                edited |= Row("Max Scale ", "##ScaleMax", s.MaxScale);
                // Writes straight to the setting. Its visible label is also its id, so it has no
                // hidden ## label like the rows above.
                edited |= ImGui::Checkbox("Enable Uniform Scaling?", &s.EnableUniformScaling);
                return edited;
            });
        // Wrapped numbers and strings end up here as well, since DisplayProperty sends on class
        // types of every kind. Nothing is drawn for them and no edit is reported.
        return false;
    }
}
