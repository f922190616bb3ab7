#pragma once
#include <string>

namespace rttr { class type; class variant; }

// The inspector's widgets for one reflected property, chosen by the value's type. A variant
// that wraps a reference edits the field in place; a copy is shown as text. Each returns true
// when one of its widgets changed the field this frame. Values that are not finite are never
// written back: a field keeps its last finite value.
namespace corvane { struct Vector3f; }

namespace corvane::editor
{
    // bool, int, unsigned int, unsigned 64-bit and float; other arithmetic types draw nothing.
    bool DisplayNumberProperty(const std::string& name, const rttr::type& type, const rttr::variant& value);
    // What a text field did this frame besides a commit: while it is typed into, its ImGui id
    // and the text it shows; `ended` when Enter committed it or Escape put its value back.
    struct text_typing
    {
        unsigned int field = 0;
        std::string text;
        bool ended = false;
    };
    // std::string: a text input that commits on Enter.
    bool DisplayStringProperty(const std::string& name, const rttr::type& type, const rttr::variant& value, text_typing& typing);
    // Writes a typed text into the string field a variant wraps a reference to, as the text
    // input's Enter does: false when the variant wraps none.
    bool CommitText(const rttr::variant& value, const std::string& text);
    // Vector3f, the entity's validation word and the particle setting types.
    bool DisplayClassProperty(const std::string& name, const rttr::type& type, const rttr::variant& value);

    // A float-triple drag (0.1 per pixel, no bounds) and a float drag over a field.
    bool DragVector3(const char* label, corvane::Vector3f& field);
    bool DragFinite(const char* label, float& field);

    // The first text of a buffer of `size` bytes that holds at most size - 1 of them.
    std::string Truncated(const std::string& text, std::size_t size);
}
