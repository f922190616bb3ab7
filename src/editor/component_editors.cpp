/*
 * Draws the ImGui widgets that edit one entity's components in place, and applies list edits once
 * the widgets walking the list are finished. The component editors look their component up with
 * FindOf on each call and return when it is missing, so no component pointer is kept between
 * frames. A name picker gathers its names, passes them to ChooseName and hands the result to
 * Assign, which writes the field and runs the prefab rule. The path and cinematic editors share
 * ed.selected_point, where -1 means no point. Attaching a child goes through ed.Defer instead of
 * happening while the combo is drawn.
 */
#include "editor/component_editors.h"

#include "assets/asset_manager.h"
#include "components/animation.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/path.h"
#include "components/rendering.h"
#include "editor/editor_logger.h"
#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "editor/imgui_system.h"
#include "editor/property_widgets.h"
#include "scripting/script_manager.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <array>
#include <map>
#include <optional>

namespace corvane::editor
{
    namespace
    {
        constexpr float list_width = 150.0f;
        // The size counts the terminating null, so an entry holds at most 255 bytes of text.
        constexpr std::size_t add_buffer_size = 256;
        const ImVec2 point_button{60.0f, 25.0f};
        const ImVec2 caption_button{80.0f, 25.0f};

        // A combo over `names`; the chosen one, if any.
        std::optional<std::string> ChooseName(const char* label, const std::string& preview, const std::vector<std::string>& names)
        {
            std::optional<std::string> chosen;
            // ImGui wants EndCombo only after a BeginCombo that returned true, so a closed combo
            // leaves here with nothing chosen.
            if (!ImGui::BeginCombo(label, preview.c_str())) return chosen;
            for (std::size_t k = 0; k < names.size(); ++k)
            {
                // The row number goes on the ID stack because ImGui derives a widget's identity
                // from its label; two equal names would otherwise share one ID.
                ImGui::PushID(static_cast<int>(k));
                if (ImGui::Selectable(names[k].c_str())) chosen = names[k];
                ImGui::PopID();
            }
            ImGui::EndCombo();
            return chosen;
        }

        // A combo of point indices ("0", "1", ...); the chosen index, if any.
        std::optional<std::size_t> ChooseIndex(const char* label, const char* preview, std::size_t count)
        {
            std::optional<std::size_t> chosen;
            if (!ImGui::BeginCombo(label, preview)) return chosen;
            for (std::size_t k = 0; k < count; ++k)
                if (ImGui::Selectable(std::to_string(k).c_str())) chosen = k;
            ImGui::EndCombo();
            return chosen;
        }

        // Assigns a picked name and applies the prefab rule when it differs.
        void Assign(imgui_system& ed, u32 entity, u64 component_guid, std::string& field, const std::optional<std::string>& chosen)
        {
            // Picking the name already held counts as no edit, so the prefab rule does not run for
            // it. Pickers may therefore list the current name without filtering it out.
            if (!chosen || *chosen == field) return;
            field = *chosen;
            ApplyPrefabEditRule(ed.coordinator, entity, component_guid);
        }

        // Texture names the pickers offer: loaded textures and the editor's catalogue.
        std::map<std::string, int> TextureNames(const imgui_system& ed)
        {
            // Only the keys matter. The int is filler that gives the table the entry.first shape
            // SortedNamesExcept reads, and emplace keeps a single entry for a name found in both
            // sources.
            std::map<std::string, int> names;
            if (ed.assets)
                for (const auto& entry : ed.assets->textures) names.emplace(entry.first, 0);
            if (ed.textures)
                for (const auto& entry : *ed.textures) names.emplace(entry.name, 0);
            return names;
        }

        const assets::model* FindModel(const imgui_system& ed, const std::string& name)
        {
            if (!ed.assets) return nullptr;
            // Looked up with find, so an unknown name yields null and adds no entry. The result
            // points into the asset table; callers use it within the same call and do not store
            // it.
            const auto found = ed.assets->models.find(name);
            return found == ed.assets->models.end() ? nullptr : &found->second;
        }

        // A combo of native scripts; picking one stores its guid and applies the prefab rule.
        // No combo at all while no script is registered.
        void ScriptCombo(imgui_system& ed, u32 entity, u64 component_guid, const std::string& preview, u64& field)
        {
            if (ed.coordinator.script_manager.Scripts().empty()) return;
            if (!ImGui::BeginCombo("##AvaliableScripts", preview.c_str())) return;
            std::optional<u64> chosen;
            // The choices are built only while the combo is open, and leave out the guid now in
            // the field.
            const std::vector<script_choice> choices = ScriptChoices(ed.coordinator, field);
            for (std::size_t k = 0; k < choices.size(); ++k)
            {
                ImGui::PushID(static_cast<int>(k));
                // The pick is only noted here. The field is written after EndCombo, so the ImGui
                // calls stay paired whatever is chosen.
                if (ImGui::Selectable(choices[k].label.c_str())) chosen = choices[k].guid;
                ImGui::PopID();
            }
            ImGui::EndCombo();
            if (!chosen) return;
            field = *chosen;
            ApplyPrefabEditRule(ed.coordinator, entity, component_guid);
        }

        // A text input that hands over its text, empty or not, when Enter is pressed.
        std::optional<std::string> AddEntryInput(const char* label)
        {
            // The buffer starts empty on every call. That loses no typing, because ImGui keeps the
            // text of the active input in its own state and writes it back here; after Enter the
            // field shows empty again.
            std::array<char, add_buffer_size> buffer{};
            ImGui::SetNextItemWidth(list_width);
            if (!ImGui::InputText(label, buffer.data(), buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue)) return std::nullopt;
            return std::string(buffer.data());
        }
    }

    void AddStartingPoints(std::vector<corvane::Vector3f>& points)
    {
        // Puts four value-initialised points in front of whatever is there. PathPoints calls it
        // only on an empty list, which then holds exactly four.
        points.insert(points.begin(), 4, corvane::Vector3f{});
    }

    void DuplicatePoint(std::vector<corvane::Vector3f>& points, std::size_t index)
    {
        // An index past the end leaves the list alone, so begin() + index below always names an
        // existing element.
        if (index >= points.size()) return;
        const corvane::Vector3f copy = points[index];
        // The copy goes in at the original's own position and pushes the original back by one. As
        // both are equal, the result is the same as inserting after it: {a, b, c} with index 1
        // becomes {a, b, b, c}.
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(index), copy);
    }

    void MeshCombos(imgui_system& ed, u32 entity, u64 component_guid)
    {
        ::mesh* target = FindOf<::mesh>(ed.coordinator, entity);
        if (!target) return;

        // Without assets the list stays empty, and the combo still opens to show the current model
        // as its preview.
        std::vector<std::string> models;
        if (ed.assets) models = SortedNamesExcept(ed.assets->models, target->Model);
        const auto model = ChooseName("##ModelMeshes", target->Model.empty() ? "Choose Model" : target->Model, models);
        Assign(ed, entity, component_guid, target->Model, model);

        // The texture names are gathered after the model pick has been assigned. The two picks are
        // independent: choosing a model leaves the texture name as it was.
        const auto texture = ChooseName("##ModelTexture", target->Texture.empty() ? "Choose Texture" : target->Texture,
                                        SortedNamesExcept(TextureNames(ed), target->Texture));
        Assign(ed, entity, component_guid, target->Texture, texture);
    }

    void AnimationCombo(imgui_system& ed, u32 entity, u64 component_guid)
    {
        const ::mesh* shape = FindOf<::mesh>(ed.coordinator, entity);
        ::animator* target = FindOf<::animator>(ed.coordinator, entity);
        // Both components are needed: the mesh names the model whose animations are listed, and
        // the animator holds the name being edited.
        if (!shape || !target) return;

        // Names keep the order of the model's own table, and the current one is included. An
        // unknown model gives an empty list, not a missing combo.
        std::vector<std::string> names;
        if (const assets::model* model = FindModel(ed, shape->Model))
            for (const auto& entry : model->animations) names.push_back(entry.first);
        const auto chosen = ChooseName("##ModelAnimation", target->CurrentAnimation.empty() ? "Choose an animation" : target->CurrentAnimation, names);
        Assign(ed, entity, component_guid, target->CurrentAnimation, chosen);
    }

    void ParentSocketCombo(imgui_system& ed, u32 entity, u64 component_guid)
    {
        ::socketed* target = FindOf<::socketed>(ed.coordinator, entity);
        if (!target) return;
        // The socket is a bone of the parent, so the choices are reached through the child link:
        // parent entity, its mesh's model, its animator's current animation, then that animation's
        // bones.
        const ::child* link = FindOf<::child>(ed.coordinator, entity);
        if (!link)
        {
            // With no parent there are no bones to offer, so the stored socket name is shown as
            // plain text.
            ImGui::Text("Parent Socket: %s", target->ParentSocket.c_str());
            return;
        }
        const ::mesh* parent_mesh = FindOf<::mesh>(ed.coordinator, link->ParentGID);
        const ::animator* parent_animator = FindOf<::animator>(ed.coordinator, link->ParentGID);
        if (!parent_mesh || !parent_animator) return;

        ImGui::TextUnformatted("Parent Socket: ");
        const assets::model* model = FindModel(ed, parent_mesh->Model);
        // From here a missing model, animation or bone list leaves the caption without a combo.
        // The stored socket is kept, as nothing is written unless a bone is picked.
        if (!model || model->animations.empty()) return;
        const auto animation = model->animations.find(parent_animator->CurrentAnimation);
        if (animation == model->animations.end() || animation->second.bones.empty()) return;

        std::vector<std::string> bones;
        for (const auto& entry : animation->second.bones) bones.push_back(entry.first);
        const auto chosen = ChooseName("##ModelBones", target->ParentSocket.empty() ? "Select Parent Socket" : target->ParentSocket, bones);
        Assign(ed, entity, component_guid, target->ParentSocket, chosen);
    }

    std::vector<script_choice> ScriptChoices(const coordinator::instance& world, u64 current)
    {
        std::vector<script_choice> choices;
        // The guid is part of each label, so scripts that share a name can still be told apart. A
        // current value that matches no script filters nothing out.
        for (const auto& entry : world.script_manager.Scripts())
            if (entry.record->guid != current)
                choices.push_back({entry.record->guid, std::string(entry.record->name) + " | " + std::to_string(entry.record->guid)});
        return choices;
    }

    void CardScriptCombo(imgui_system& ed, u32 entity, u64 component_guid)
    {
        ::card* target = FindOf<::card>(ed.coordinator, entity);
        if (!target) return;
        ScriptCombo(ed, entity, component_guid, "Script GID: " + std::to_string(target->ScriptGuid), target->ScriptGuid);
    }

    void ButtonScriptAndTextures(imgui_system& ed, u32 entity, u64 component_guid)
    {
        ::button* target = FindOf<::button>(ed.coordinator, entity);
        if (!target) return;
        // Two blanks after the colon: the button's picker reads apart from the card's.
        ScriptCombo(ed, entity, component_guid, "Script GID:  " + std::to_string(target->ScriptGuid), target->ScriptGuid);

        ImGui::TextUnformatted("Enter a Name to Add a Texture: ");
        // The add step comes before the removal list, so a texture entered in this call is already
        // among the removable ones below. Blank and repeated names are accepted as they are.
        if (const auto added = AddEntryInput("##Enter Texture Name"))
        {
            target->ButtonTextures.push_back({*added});
            Log().info("Added: {} Button Texture", *added);
        }

        ImGui::TextUnformatted("Remove Texture: ");
        if (target->ButtonTextures.empty()) return;
        // Only the index is kept while the combo is walked. Erasing inside the loop would shift
        // the entries still to be drawn.
        std::optional<std::size_t> removed;
        if (ImGui::BeginCombo("##AvaliableTextures", "Select the Texture to remove"))
        {
            for (std::size_t k = 0; k < target->ButtonTextures.size(); ++k)
            {
                ImGui::PushID(static_cast<int>(k));
                if (ImGui::Selectable(target->ButtonTextures[k].ID.c_str())) removed = k;
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        if (!removed) return;
        // Logged before the erase, because the name is read from the entry that is about to go.
        Log().info("Remove: {} Button Texture", target->ButtonTextures[*removed].ID);
        target->ButtonTextures.erase(target->ButtonTextures.begin() + static_cast<std::ptrdiff_t>(*removed));
    }

    void EntityScripts(imgui_system& ed, u32 entity)
    {
        ::entityscript* target = FindOf<::entityscript>(ed.coordinator, entity);
        if (!target) return;

        ImGui::TextUnformatted("Enter a Name to Add a Script: ");
        // Same scheme as the button's textures: append first, then offer the updated list for
        // removal.
        if (const auto added = AddEntryInput("##Enter Script Name"))
        {
            target->ScriptIDs.push_back({*added});
            Log().info("Added: {} EntityScript", *added);
        }

        ImGui::TextUnformatted("Remove Script: ");
        if (target->ScriptIDs.empty()) return;
        std::optional<std::size_t> removed;
        if (ImGui::BeginCombo("##AvaliableEntityScripts", "Select the Script to remove"))
        {
            for (std::size_t k = 0; k < target->ScriptIDs.size(); ++k)
            {
                // IDs may repeat in the list, so the index identifies the row and exactly the
                // picked entry is erased.
                ImGui::PushID(static_cast<int>(k));
                if (ImGui::Selectable(target->ScriptIDs[k].ID.c_str())) removed = k;
                ImGui::PopID();
            }
            ImGui::EndCombo();
        }
        if (!removed) return;
        Log().info("Remove: {} EntityScript", target->ScriptIDs[*removed].ID);
        target->ScriptIDs.erase(target->ScriptIDs.begin() + static_cast<std::ptrdiff_t>(*removed));
    }

    void PathPoints(imgui_system& ed, u32 entity)
    {
        ::path* target = FindOf<::path>(ed.coordinator, entity);
        if (!target) return;
        std::vector<corvane::Vector3f>& points = target->Points;
        // The selection may have been made on a longer list, so it is checked before use: 5 with
        // four points becomes -1. The cast keeps the comparison signed; against an unsigned size,
        // -1 would count as huge and past the end.
        if (ed.selected_point >= static_cast<i32>(points.size())) ed.selected_point = -1;

        if (points.empty())
        {
            if (ImGui::Button("Add Starting Points")) AddStartingPoints(points);
            ImGui::SameLine();
            HelpTooltip("Adds the Min number of points needed", true);
            return;
        }

        ImGui::TextUnformatted("Spline Points:");
        ImGui::SameLine();
        if (ImGui::Button("Clear Selection")) ed.selected_point = -1;
        for (std::size_t j = 0; j < points.size(); ++j)
        {
            // The index makes each label, and with it each ImGui ID, unique within the list; the
            // text after ## is not displayed.
            const std::string index = std::to_string(j);
            if (ImGui::Button(("Point " + index).c_str(), point_button)) ed.selected_point = static_cast<i32>(j);
            ImGui::SameLine();
            DragVector3(("##SplinePoints" + index).c_str(), points[j]);
        }
        ImGui::Separator();
        ImGui::NewLine();
        // Has to be matched by the PopItemWidth below, so no return may be placed between the two.
        ImGui::PushItemWidth(list_width);
        // The list changes after the loop above is done with it.
        const auto added = ChooseIndex("##SplinePointCombo", "Add Points", points.size());
        HelpTooltip("New Point is added after the selected Point", false);
        std::optional<std::size_t> removed;
        if (points.size() > 3)
        {
            ImGui::SameLine();
            removed = ChooseIndex("##SplinePointComboRemove", "Remove Points", points.size());
        }
        ImGui::PopItemWidth();

        // At most one edit is applied per call, since both indices refer to the list as it was
        // drawn.
        if (added)
        {
            // An insertion shifts the points behind it, so the selection is dropped rather than
            // left on a number that may now mean another point.
            ed.selected_point = -1;
            DuplicatePoint(points, *added);
        }
        else if (removed)
        {
            ErasePoint(points, *removed, ed.selected_point);
        }
    }

    void CinematicPoints(imgui_system& ed, u32 entity)
    {
        ::cinematic* target = FindOf<::cinematic>(ed.coordinator, entity);
        if (!target) return;
        auto& points = target->CinematicInfos;
        if (ed.selected_point >= static_cast<i32>(points.size())) ed.selected_point = -1;

        if (points.empty())
        {
            // One default entry is enough to start a cinematic, where a path starts with four
            // points.
            if (ImGui::Button("Add Starting Point")) points.emplace_back();
            return;
        }

        for (std::size_t j = 0; j < points.size(); ++j)
        {
            const std::string index = std::to_string(j);
            if (ImGui::Button(("Point " + index).c_str(), point_button)) ed.selected_point = static_cast<i32>(j);
            // A button used as a fixed-width caption: its result is ignored, and the drag field
            // beside it does the editing.
            ImGui::Button("Move Speed", caption_button);
            ImGui::SameLine();
            DragFinite(("##Move Speed" + index).c_str(), points[j].MoveSpeed);
            ImGui::Button("Hold Time", caption_button);
            ImGui::SameLine();
            DragFinite(("##Hold Time" + index).c_str(), points[j].HoldTime);
            ImGui::Separator();
        }
        ImGui::PushItemWidth(list_width);
        const auto added = ChooseIndex("##CinematicPointCombo", "Add Point", points.size());
        HelpTooltip("New Point is added after the selected Point", false);
        ImGui::SameLine();
        // Offered at any length, even for a single entry. Once that is removed, the next call
        // takes the empty branch and shows the starting button again.
        const auto removed = ChooseIndex("##CinematicPointComboRemove", "Remove Points", points.size());
        ImGui::PopItemWidth();

        // The new entry is a default one, not a copy, so its place matters: index 1 of three
        // entries puts it at index 2, right behind the chosen one.
        if (added)
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(*added) + 1, ::cinematic::CinematicInfo{});
        else if (removed)
            ErasePoint(points, *removed, ed.selected_point);
    }

    void DeckDetails(imgui_system& ed, u32 entity)
    {
        ::deck* target = FindOf<::deck>(ed.coordinator, entity);
        if (!target) return;
        ImGui::TextUnformatted("Card Details: ");
        // The card table is only displayed; the positions below it can be dragged.
        for (std::size_t j = 0; j < target->DeckDetails.size(); ++j)
        {
            ImGui::Text("Card %d", static_cast<int>(j));
            ImGui::SameLine();
            ImGui::Text("Card GID: %u", target->DeckDetails[j].CardGID);
            ImGui::SameLine();
            ImGui::Text("Card Count : %d", target->DeckDetails[j].Count);
        }
        for (std::size_t k = 0; k < target->DeckPos.size(); ++k)
        {
            // All the drag fields share one label, so the pushed index is what keeps them
            // separate.
            ImGui::PushID(static_cast<int>(k));
            DragVector3("##SplinePoints", target->DeckPos[k]);
            ImGui::PopID();
        }
    }

    void PotentialChildrenCombo(imgui_system& ed, u32 entity)
    {
        if (!ImGui::BeginCombo("##Potential Children", "Potential Children")) return;
        std::optional<u32> chosen;
        // The candidates are worked out only while the combo is open.
        for (const u32 candidate : PotentialChildren(ed.coordinator, entity))
        {
            const ::name* label = FindOf<::name>(ed.coordinator, candidate);
            // The entity number serves as the ID, since names can repeat and every unnamed entity
            // gets the same label.
            ImGui::PushID(static_cast<int>(candidate));
            if (ImGui::Selectable(label ? label->Name.c_str() : "UnNamed Entity")) chosen = candidate;
            ImGui::PopID();
        }
        ImGui::EndCombo();
        if (!chosen) return;
        const u32 candidate = *chosen;
        // The two entity numbers are captured by value because these locals are gone when a
        // deferred call runs; ed is captured by reference and must still exist then.
        ed.Defer([&ed, candidate, entity] {
            // Read before AttachChild, so the decision to select the entity again rests on the
            // state before the attach.
            const bool listed = !ed.selected_components.empty();
            AttachChild(ed.coordinator, candidate, entity);
            if (listed) ed.SelectEntity(entity);
        });
    }
}
