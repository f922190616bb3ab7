/*
 * Shows the selected entity's components as collapsible sections and edits their properties
 * through rttr reflection. Draw walks the selected components, hands each property to
 * DisplayProperty and, after a change, calls ApplyPrefabEditRule so that a prefab's instances
 * follow. Text is typed over many frames, so `typed` carries unfinished text from Draw to
 * KeepTextOfLeftField, which commits it once its field is no longer active. Adding and removing
 * components is deferred to the end of Draw, since either may invalidate the component addresses
 * the walk is using.
 */
#include "components/animation.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/path.h"
#include "components/rendering.h"
#include "ecs/coordinator.h"
#include "editor/component_editors.h"
#include "editor/editor_logger.h"
#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "editor/imgui_system.h"
#include "editor/panels.h"
#include "editor/property_widgets.h"
#include "serialization/component_instance.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <rttr/type>
#include <spdlog/spdlog.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    namespace editor = corvane::editor;

    constexpr float combo_width = 120.0f;

    // Components whose text fields are picked from lists by their own editors.
    bool TextPickedByEditor(u64 guid)
    {
        return guid == ::mesh::typedef_v.guid || guid == ::socketed::typedef_v.guid || guid == ::animator::typedef_v.guid;
    }

    // One reflected property: the widgets its value type has. True when a widget changed it.
    bool DisplayProperty(const rttr::property& property, const rttr::instance& component, u64 guid, editor::text_typing& typing)
    {
        // A property registered by reference yields a variant holding a reference_wrapper, through
        // which a widget can write to the component. One registered by value yields a copy, which
        // can only be displayed.
        const rttr::variant value = property.get_value(component);
        if (!value.is_valid()) return false;
        const std::string name = property.get_name().to_string();
        const rttr::type type = value.get_type();
        const bool wrapped = type.is_wrapper();
        // A float bound by reference arrives as reference_wrapper<float>: `wrapped` is true and
        // `underlying` is float. For a float returned by value, `type` and `underlying` are the
        // same.
        const rttr::type underlying = wrapped ? type.get_wrapped_type() : type;

        // The tests below overlap, hence the |=. A reference_wrapper is itself a class type, so a
        // wrapped float also goes on to DisplayClassProperty, which has no case for it, draws
        // nothing and returns false.
        bool edited = false;
        // Script guids are chosen from the script registry, never typed.
        if ((wrapped && underlying.is_arithmetic()) || (!wrapped && type.is_arithmetic() && name != "Script Guid"))
            edited |= editor::DisplayNumberProperty(name, type, value);
        if (underlying == rttr::type::get<std::string>() && !TextPickedByEditor(guid)) edited |= editor::DisplayStringProperty(name, type, value, typing);
        // A path's points have their own editor.
        if (type.is_class() && guid != ::path::typedef_v.guid) edited |= editor::DisplayClassProperty(name, type, value);
        return edited;
    }

    void ParentLinks(imgui_system& ed, u32 entity)
    {
        const ::parent* links = editor::FindOf<::parent>(ed.coordinator, entity);
        if (!links) return;
        if (links->ChildrenGID.empty())
        {
            ImGui::TextUnformatted("No Child is attached to this parent");
        }
        else
        {
            ImGui::TextUnformatted("Children GIDs: ");
            for (const u32 child_index : links->ChildrenGID) ImGui::Text("%u", child_index);
        }
        const ::prefab* source = editor::FindOf<::prefab>(ed.coordinator, entity);
        const bool is_instance = editor::FindOf<::reference_prefab>(ed.coordinator, entity) != nullptr;
        // The combo is withheld from a prefab instance, unless that instance is itself a prefab
        // without instances. An ordinary entity passes by the second test, whatever `source` is.
        if ((source && source->PrefabInstancesGID.empty()) || !is_instance) editor::PotentialChildrenCombo(ed, entity);
    }

    void PrefabInstances(imgui_system& ed, u32 entity)
    {
        const ::prefab* source = editor::FindOf<::prefab>(ed.coordinator, entity);
        if (!source) return;
        if (source->PrefabInstancesGID.empty())
        {
            ImGui::TextUnformatted("There are no Instances");
            return;
        }
        for (const u32 instance : source->PrefabInstancesGID) ImGui::Text("Prefab Instance GID: %u", instance);
    }

    void ComponentEditor(imgui_system& ed, u32 entity, u64 guid)
    {
        // At most one editor runs for a component. A guid without a case here has just its
        // reflected properties.
        if (guid == ::mesh::typedef_v.guid) editor::MeshCombos(ed, entity, guid);
        else if (guid == ::animator::typedef_v.guid) editor::AnimationCombo(ed, entity, guid);
        else if (guid == ::socketed::typedef_v.guid) editor::ParentSocketCombo(ed, entity, guid);
        else if (guid == ::path::typedef_v.guid) editor::PathPoints(ed, entity);
        else if (guid == ::deck::typedef_v.guid) editor::DeckDetails(ed, entity);
        else if (guid == ::button::typedef_v.guid) editor::ButtonScriptAndTextures(ed, entity, guid);
        else if (guid == ::card::typedef_v.guid) editor::CardScriptCombo(ed, entity, guid);
        else if (guid == ::entityscript::typedef_v.guid) editor::EntityScripts(ed, entity);
        else if (guid == ::cinematic::typedef_v.guid) editor::CinematicPoints(ed, entity);
    }
}

void DetailsWindow::KeepTextOfLeftField()
{
    // There is nothing to keep while no field is typed into or while ImGui still has the field
    // active. Enter and Escape have already cleared `typed` in Draw, so they do not get past this
    // line.
    if (typed.field == 0 || ImGui::GetActiveID() == typed.field) return;
    // Taken out of `typed` before the commit, so the text is handled once, whether it is written
    // or dropped below.
    const typed_text left = std::move(typed);
    typed = {};
    imgui_system& ed = *owner;
    // The component is found again from the entity and guid kept with the text. An address
    // remembered from the frame of typing could be stale, and the current selection may be another
    // entity.
    const corvane::serial::persisted_type* type = corvane::serial::FindPersistedType(left.component_guid);
    void* address = editor::ComponentOf(ed.coordinator, left.entity, left.component_guid);
    if (!type || !address)
    {
        editor::Log().warn("The text typed into \"{}\" is not kept: its entity or its component is gone", left.property);
        return;
    }
    const rttr::property property = type->type.get_property(left.property);
    // CommitText refuses a property that is not a string held by reference, and then the prefab's
    // instances are left alone too.
    if (editor::CommitText(property.get_value(type->At(address)), left.text)) editor::ApplyPrefabEditRule(ed.coordinator, left.entity, left.component_guid);
}

void DetailsWindow::Draw()
{
    imgui_system& ed = *owner;
    ed.SyncSelection();
    if (!filter) filter = std::make_shared<ImGuiTextFilter>();
    if (!ImGui::Begin(display_name, &open))
    {
        ImGui::End();
        return;
    }
    editor::DrawFilter(*filter, 150.0f);

    if (!ed.selected_components.empty())
    {
        ImGui::PushItemWidth(combo_width);
        // An instance's component set follows its prefab's.
        if (editor::FindOf<::reference_prefab>(ed.coordinator, ed.selected_entity))
        {
            ImGui::NewLine();
        }
        else
        {
            AddComponentCombo();
            ImGui::SameLine();
            RemoveComponentCombo();
        }
        ImGui::PopItemWidth();
    }

    ImGui::BeginChild("##EntitiesProperties");
    // A copy: nothing below may change the list while it is walked, but the selection may be
    // rebuilt once the deferred changes run.
    const std::vector<std::pair<void*, u64>> components = ed.selected_components;
    // Kept beside the copied list, so that the prefab rule and `typed` name the entity whose
    // components are being walked.
    const u32 entity = ed.selected_entity;
    for (const auto& [address, guid] : components)
    {
        const corvane::serial::persisted_type* type = corvane::serial::FindPersistedType(guid);
        // A component without a persisted type has no reflected properties to walk, so it gets no
        // section.
        if (!type) continue;
        const std::string type_name(type->name);
        if (editor::FilteredOut(*filter, type_name)) continue;

        // Two components may share a property name: each section is its own id scope.
        ImGui::PushID(type_name.c_str());
        // With NoTreePushOnOpen an open header leaves nothing on ImGui's tree stack, which is why
        // no TreePop follows.
        const ImGuiTreeNodeFlags header = ImGuiTreeNodeFlags_Framed | ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_NoAutoOpenOnLog |
                                          ImGuiTreeNodeFlags_DefaultOpen;
        if (ImGui::CollapsingHeader(type_name.c_str(), header))
        {
            const rttr::instance component = type->At(address);
            for (const rttr::property& property : type->type.get_properties())
            {
                // The name is a string view with no promised terminating zero, so its end is
                // passed as well.
                ImGui::PushID(property.get_name().data(), property.get_name().data() + property.get_name().size());
                // Every edited property reaches the instances, whichever widget came last.
                editor::text_typing typing;
                if (DisplayProperty(property, component, guid, typing)) editor::ApplyPrefabEditRule(ed.coordinator, entity, guid);
                // An ended field clears the remembered text only when that text is its own. A
                // property with no text field being typed into leaves typing.field at 0, and then
                // neither branch changes `typed`.
                if (typing.ended && typing.field == typed.field) typed = {};
                else if (typing.field != 0 && !typing.ended)
                    typed = {typing.field, std::move(typing.text), entity, guid, property.get_name().to_string()};
                ImGui::PopID();
            }
            if (guid == ::parent::typedef_v.guid) ParentLinks(ed, entity);
            if (guid == ::prefab::typedef_v.guid) PrefabInstances(ed, entity);
            ComponentEditor(ed, entity, guid);
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::End();
    // Comes after the walk and after End, because the queued changes may move or free the
    // components just drawn.
    ed.RunDeferredChanges();
}

void DetailsWindow::AddComponentCombo()
{
    imgui_system& ed = *owner;
    if (!ed.selected_archetype) return;
    // Unlike Begin, BeginCombo is paired with its End call only when it returns true, so a closed
    // combo simply returns.
    if (!ImGui::BeginCombo("##AddComponents", (std::string(editor::glyph::plus) + " Add").c_str())) return;
    const corvane::component::info* chosen = nullptr;
    for (const corvane::component::info* type : editor::AddableComponents(ed.coordinator, ed.selected_entity))
        if (ImGui::Selectable(type->name)) chosen = type;
    ImGui::EndCombo();
    if (!chosen) return;
    const u32 entity = ed.selected_entity;
    // The entity is captured by value, since the selection may be another one when this runs.
    // Selecting it again refreshes the component addresses, which adding a component may have
    // changed.
    ed.Defer([&ed, entity, chosen] {
        if (!editor::AddComponent(ed.coordinator, entity, *chosen)) return;
        editor::Log().info("Added: {} Component", chosen->name);
        ed.SelectEntity(entity);
    });
}

void DetailsWindow::RemoveComponentCombo()
{
    imgui_system& ed = *owner;
    if (!ed.selected_archetype) return;
    if (!ImGui::BeginCombo("##RemoveComponent", (std::string(editor::glyph::minus) + " Remove").c_str())) return;
    const corvane::component::info* chosen = nullptr;
    // The pick is only noted here, so that EndCombo is reached before anything is queued.
    for (const corvane::component::info* type : editor::RemovableComponents(ed.coordinator, ed.selected_entity))
        if (ImGui::Selectable(type->name)) chosen = type;
    ImGui::EndCombo();
    if (!chosen) return;
    const u32 entity = ed.selected_entity;
    ed.Defer([&ed, entity, chosen] {
        // A refused removal ends here, with no log line and the selection as it was.
        if (!editor::RemoveComponent(ed.coordinator, entity, *chosen)) return;
        editor::Log().info("Removed: {} Component", chosen->name);
        ed.SelectEntity(entity);
    });
}
