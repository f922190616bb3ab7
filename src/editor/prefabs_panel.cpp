/*
 * Lists the world's prefabs as a tree in which they can be created, selected, cloned, saved or
 * stripped of their prefab component. Draw handles the window and its menu bar, PrefabList walks
 * the archetypes row by row, and PrefabTooltip adds the details of the row under the mouse.
 * Changes picked inside the list are queued with Defer and run at the end of Draw, because they
 * may move or remove rows the walk is still reading. Saving and loading are requested through the
 * owner's `pending` action instead.
 */
#include "components/core.h"
#include "components/hierarchy.h"
#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "editor/imgui_system.h"
#include "editor/panels.h"

#include <imgui.h>
#include <spdlog/spdlog.h>

#include <vector>

namespace
{
    namespace editor = corvane::editor;

    void CreateBlankPrefab(imgui_system& ed)
    {
        if (ed.coordinator.CreateBlankPrefab()) editor::Log().info("Blank Prefab created");
    }
}

void ArchetypeInspector::Draw()
{
    imgui_system& ed = *owner;
    ed.SyncSelection();
    // ImGui wants an End for every Begin, whatever Begin returned, so a collapsed window is ended
    // here too.
    if (!ImGui::Begin(display_name, &open, ImGuiWindowFlags_MenuBar))
    {
        ImGui::End();
        return;
    }
    // The click is only noted while the menu bar is open. The prefab is made after the bar is
    // closed and before PrefabList gathers the archetypes, so no walk is under way when the world
    // changes.
    bool create_blank = false;
    if (ImGui::BeginMenuBar())
    {
        if (ImGui::MenuItem(editor::glyph::plus_square)) create_blank = true;
        editor::HelpTooltip("Creates a Blank Prefab", false);
        if (ImGui::MenuItem(editor::glyph::floppy)) ed.pending = editor::save_all_prefabs_action;
        editor::HelpTooltip("Saves ALL Prefabs in the Inspector", false);
        if (ImGui::MenuItem(editor::glyph::open_folder)) ed.pending = editor::load_prefabs_action;
        editor::HelpTooltip("Load Prefab(s)", false);
        ImGui::EndMenuBar();
    }
    if (create_blank) CreateBlankPrefab(ed);
    PrefabList();
    ImGui::End();
    ed.RunDeferredChanges();
}

void ArchetypeInspector::PrefabList()
{
    imgui_system& ed = *owner;
    corvane::coordinator::instance& world = ed.coordinator;
    if (!filter) filter = std::make_shared<ImGuiTextFilter>();
    editor::DrawFilter(*filter, 170.0f);

    if (ImGui::BeginPopupContextWindow(nullptr, ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems))
    {
        if (ImGui::MenuItem("Add Blank Prefab")) ed.Defer([&ed] { CreateBlankPrefab(ed); });
        editor::HelpTooltip("Creates a Blank Prefab", false);
        ImGui::EndPopup();
    }

    // The copied pointers own nothing. They keep the loop independent of the manager's container,
    // but not of an archetype being destroyed.
    const auto& all = world.archetype_manager.Archetypes();
    std::vector<corvane::archetype::instance*> archetypes;
    archetypes.reserve(all.size());
    for (const auto& archetype : all) archetypes.push_back(archetype.get());

    // Outside edit mode the rows are still drawn and unfold, but a click selects nothing and a
    // right click opens no menu.
    const bool edit_mode = ed.edit_mode_requested;
    u32 running = 0;
    for (corvane::archetype::instance* archetype : archetypes)
    {
        // Counted before any archetype is skipped, so it is the archetype's place in the whole
        // list: if only the third holds prefabs, its rows get 3.
        ++running;
        const corvane::vm::instance& pool = archetype->Pool(0);
        // A negative index means the pool lacks that column. A prefab that is itself a child gets
        // no row here; parents unfold their children through DisplayChildEntities.
        if (pool.FindColumn(::prefab::typedef_v.guid) < 0 || pool.FindColumn(::child::typedef_v.guid) >= 0) continue;
        for (u32 row = 0; row < pool.RowCount(); ++row)
        {
            const corvane::component::entity& entity = pool.EntityAt(row);
            if (entity.validation.IsZombie()) continue;
            const u32 global_index = entity.GlobalIndex;
            const ::prefab& source = pool.GetComponent<::prefab>(row);
            ::parent* links = pool.FindComponent<::parent>(row);
            const ::name* label = pool.FindComponent<::name>(row);
            if (!label)
            {
                // Adding a name changes the entity's component set, which must not happen while
                // its pool is being walked.
                ed.Defer([&ed, global_index] {
                    const bool listed = !ed.selected_components.empty();
                    if (editor::EnsureName(ed.coordinator, global_index) && listed) ed.SelectEntity(global_index);
                });
            }
            // Until the deferred naming has run, the row is shown and filtered by the name
            // component's default text.
            const std::string text = label ? label->Name : ::name{}.Name;
            if (editor::FilteredOut(*filter, text)) continue;

            const bool node_open = editor::EntityTreeNode(editor::EntityNodeId(archetype->Name(), row, running, global_index), text, links != nullptr, ed.IsSelected(global_index));
            // Has to follow the tree node directly: the hover test inside it and the click test
            // after it both ask about the last item drawn.
            PrefabTooltip(*archetype, source);
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && edit_mode)
            {
                ed.SelectEntity(global_index);
                editor::Log().trace("Editing Prefab: {}", text);
            }
            if (edit_mode && ImGui::BeginPopupContextItem())
            {
                if (ImGui::MenuItem((std::string(editor::glyph::plus_square) + " Clone Prefab").c_str()))
                {
                    // Captures the index and not the row, since changes queued earlier may have
                    // moved or removed the entity by the time this runs. Its record is therefore
                    // looked up anew, and must be alive and still a prefab.
                    ed.Defer([&world, global_index, text] {
                        const corvane::entity::info& record = world.archetype_manager.Entities()[global_index];
                        if (!editor::IsAlive(world, global_index) || !record.archetype->FindComponent<::prefab>(record.PoolDetails)) return;
                        if (record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex) != corvane::entity::invalid_index)
                            editor::Log().info("Prefab Instance:{} is added to the scene", text);
                    });
                }
                editor::HelpTooltip("Spawns an instance of this prefab", false);
                if (!links)
                {
                    if (ImGui::MenuItem("Remove Prefab"))
                    {
                        // Without its prefab component the entity belongs to another archetype, so
                        // the selection and the remembered archetype, which may refer to the old
                        // place, are dropped.
                        ed.Defer([&ed, global_index, text] {
                            editor::RemovePrefab(ed.coordinator, global_index);
                            ed.ClearSelection();
                            ed.prefab_archetype = nullptr;
                            editor::Log().warn("Removed Prefab Component from: {}", text);
                        });
                    }
                    ImGui::Separator();
                    if (ImGui::MenuItem((std::string(editor::glyph::floppy) + " Save this prefab").c_str()))
                    {
                        // The requested action saves the selected prefab, so this row has to be
                        // selected first.
                        ed.SelectRow(global_index);
                        ed.pending = editor::save_selected_prefab_action;
                    }
                    editor::HelpTooltip("Saves the selected prefab", false);
                }
                ImGui::EndPopup();
            }
            if (node_open)
            {
                // An open node needs its TreePop even when there are no children to show.
                if (links) ed.DisplayChildEntities(*links);
                ImGui::TreePop();
            }
        }
    }
}

void ArchetypeInspector::PrefabTooltip(corvane::archetype::instance& archetype, const ::prefab& source)
{
    imgui_system& ed = *owner;
    // Done for each listed row, before the hover test: the remembered archetype moves on with
    // every row, and the names stay empty unless that row is hovered.
    ed.prefab_archetype = &archetype;
    ed.component_names.clear();
    if (!ImGui::IsItemHovered()) return;
    for (const corvane::component::info* type : archetype.Infos()) ed.component_names.emplace_back(type->name);
    ImGui::BeginTooltip();
    if (!ed.component_names.empty())
    {
        if (!source.PrefabInstancesGID.empty()) ImGui::Text("Number of Instances: %d", static_cast<int>(source.PrefabInstancesGID.size()));
        ImGui::Separator();
        ImGui::TextUnformatted("Archetype Components: ");
        for (const std::string& component : ed.component_names) ImGui::TextUnformatted(component.c_str());
    }
    ImGui::EndTooltip();
}
