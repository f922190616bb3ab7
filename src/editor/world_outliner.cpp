/*
 * Draws the entities as a tree and turns clicks and context menu choices into selection and edits.
 * Draw walks the archetypes' rows for entities that are not children, and DisplayChildEntities
 * recurses from there along the parent links. Edits chosen during the walk are queued with Defer
 * and run once the window has ended, so rows are not changed while they are being read. Deletion
 * instead goes through a popup drawn after the loop, which acts on the current selection.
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

#include <algorithm>
#include <vector>

namespace
{
    namespace editor = corvane::editor;

    const ImVec4 warning_colour{0.863f, 0.078f, 0.235f, 1.0f};

    // What an entity without a name component is listed as until the deferred change gives it one.
    const std::string& DefaultName()
    {
        // Built on the first call and kept, so the returned reference stays valid for the rest of
        // the run.
        static const std::string text = ::name{}.Name;
        return text;
    }

    // Queues the name an entity lacks; the inspector follows it when it was showing components.
    void QueueName(imgui_system& ed, u32 global_index)
    {
        // Only the index is captured, so no pointer into a pool has to outlast the walk. Whether
        // components were listed is read when the change runs, before the name is added.
        ed.Defer([&ed, global_index] {
            const bool listed = !ed.selected_components.empty();
            if (editor::EnsureName(ed.coordinator, global_index) && listed) ed.SelectEntity(global_index);
        });
    }
}

// Draws a node for each live child and calls itself for open nodes that have children of their
// own. m_tree_path holds the open nodes above this level, without the root that Draw started from.
void imgui_system::DisplayChildEntities(parent& links)
{
    corvane::coordinator::instance& world = coordinator;
    // The set is only read here; every change it could see waits for the end of the walk.
    std::vector<u32> children(links.ChildrenGID.begin(), links.ChildrenGID.end());
    u32 running = 0;
    for (const u32 child_index : children)
    {
        // Counted before the skips below, so a dead entry uses up a number: of three children with
        // the second dead, the others get 1 and 3.
        ++running;
        // The set can still name an entity that is gone, so this must come before its archetype is
        // dereferenced.
        if (!editor::IsAlive(world, child_index)) continue;
        // A loop of parent links would otherwise draw forever.
        if (std::find(m_tree_path.begin(), m_tree_path.end(), child_index) != m_tree_path.end()) continue;
        const corvane::entity::info& record = world.archetype_manager.Entities()[child_index];
        corvane::archetype::instance& archetype = *record.archetype;
        ::parent* grand_links = archetype.FindComponent<::parent>(record.PoolDetails);
        const ::name* label = archetype.FindComponent<::name>(record.PoolDetails);
        const ::prefab* as_prefab = archetype.FindComponent<::prefab>(record.PoolDetails);
        const ::reference_prefab* as_instance = archetype.FindComponent<::reference_prefab>(record.PoolDetails);
        if (!label) QueueName(*this, child_index);

        const bool node_open = editor::EntityTreeNode(editor::EntityNodeId(archetype.Name(), record.PoolDetails.PoolIndex, running, child_index), label ? label->Name : DefaultName(),
                                                      grand_links != nullptr, IsSelected(child_index));
        // This call and BeginPopupContextItem both refer to the last item drawn, so no other
        // widget may come between them and the tree node.
        if (ImGui::IsItemClicked(ImGuiMouseButton_Left)) SelectEntity(child_index);
        if (ImGui::BeginPopupContextItem())
        {
            // A child that is a prefab instance may leave its parent only if it is also a prefab
            // and has no instances itself. A child that is no instance may always leave.
            const bool may_leave = !as_instance || (as_prefab && as_prefab->PrefabInstancesGID.empty());
            if (may_leave && ImGui::MenuItem((std::string(editor::glyph::trash) + "UnParent?").c_str()))
            {
                // Looked up now, while the row is known to be in place; the queued change then
                // works with plain indices.
                const u32 parent_index = archetype.FindComponent<::child>(record.PoolDetails) ? archetype.FindComponent<::child>(record.PoolDetails)->ParentGID
                                                                                              : corvane::entity::invalid_index;
                Defer([this, parent_index, child_index] {
                    // Read first, because the selection is cleared before the answer is needed.
                    const bool listed = !selected_components.empty();
                    editor::Unparent(coordinator, parent_index, child_index);
                    ClearSelection();
                    if (listed) SelectEntity(child_index);
                });
            }
            ImGui::EndPopup();
        }
        if (node_open)
        {
            if (grand_links)
            {
                // Pushed only around the recursion. With links running B to C to B, the path is B,
                // C when B turns up again, and it is skipped there.
                m_tree_path.push_back(child_index);
                DisplayChildEntities(*grand_links);
                m_tree_path.pop_back();
            }
            // An open node is popped even when it has no children, or everything drawn later would
            // stay nested under it.
            ImGui::TreePop();
        }
    }
}

void EntityInspector::Draw()
{
    imgui_system& ed = *owner;
    corvane::coordinator::instance& world = ed.coordinator;
    ed.SyncSelection();
    // Created on the first draw and kept, so the filter text lasts from frame to frame.
    if (!filter) filter = std::make_shared<ImGuiTextFilter>();

    if (!ImGui::Begin(display_name, &open))
    {
        ImGui::End();
        return;
    }
    editor::DrawFilter(*filter, 150.0f);
    // The tree scrolls on its own below the filter.
    ImGui::BeginChild("##EntityInspectorDetails", ImVec2(0.0f, 0.0f), false, ImGuiWindowFlags_AlwaysHorizontalScrollbar);

    const std::string delete_popup = std::string(editor::glyph::trash) + " Delete?";
    const bool edit_mode = ed.edit_mode_requested;
    const auto& all = world.archetype_manager.Archetypes();
    // A list of plain pointers to walk; the manager keeps ownership of the archetypes.
    std::vector<corvane::archetype::instance*> archetypes;
    archetypes.reserve(all.size());
    for (const auto& archetype : all) archetypes.push_back(archetype.get());

    u32 running = 0;
    for (corvane::archetype::instance* archetype : archetypes)
    {
        const corvane::vm::instance& pool = archetype->Pool(0);
        // Columns belong to the whole pool, so this is settled once per archetype. Prefabs are not
        // listed here, and children appear under their parents instead.
        const bool skipped = pool.FindColumn(::prefab::typedef_v.guid) >= 0 || pool.FindColumn(::child::typedef_v.guid) >= 0;
        const bool is_instance = pool.FindColumn(::reference_prefab::typedef_v.guid) >= 0;
        for (u32 row = 0; row < pool.RowCount(); ++row)
        {
            // Runs on across archetypes and counts skipped rows too, so hiding a row by the filter
            // does not renumber the ones after it.
            ++running;
            if (skipped) continue;
            const corvane::component::entity& entity = pool.EntityAt(row);
            if (entity.validation.IsZombie()) continue;
            const u32 global_index = entity.GlobalIndex;
            const ::name* label = pool.FindComponent<::name>(row);
            if (!label) QueueName(ed, global_index);
            const std::string& text = label ? label->Name : DefaultName();
            // Only the names of top-level entities are filtered: a hidden one takes its whole
            // subtree along, and a shown one keeps all its children.
            if (editor::FilteredOut(*filter, text)) continue;

            ::parent* links = pool.FindComponent<::parent>(row);
            const bool node_open = editor::EntityTreeNode(editor::EntityNodeId(archetype->Name(), row, running, global_index), text, links != nullptr, ed.IsSelected(global_index));
            if (ImGui::IsItemClicked(ImGuiMouseButton_Left) && edit_mode) ed.SelectEntity(global_index);

            bool delete_chosen = false;
            if (edit_mode && ImGui::BeginPopupContextItem())
            {
                if (!is_instance && ImGui::MenuItem("Create as Prefab"))
                {
                    ed.Defer([&ed, global_index] {
                        const bool listed = !ed.selected_components.empty();
                        // On failure the selection stays as it is and nothing is logged.
                        if (!editor::CreateAsPrefab(ed.coordinator, global_index)) return;
                        if (listed)
                            ed.SelectEntity(global_index);
                        else
                            ed.SelectRow(global_index);
                        editor::Log().info("Added as a Prefab: {}", editor::NameOf(ed.coordinator, global_index));
                    });
                }
                if (ImGui::MenuItem("Clone Entity"))
                {
                    // The source row is selected at once, but the clone waits for the end of the
                    // walk because it adds an entity to the pools being read.
                    ed.SelectRow(global_index);
                    ed.Defer([&ed, global_index] { editor::CloneEntity(ed.coordinator, global_index); });
                }
                ImGui::Separator();
                if (ImGui::MenuItem((std::string(editor::glyph::trash) + "Delete?").c_str()))
                {
                    // The popup is given no index and deletes whatever is selected, so the row has
                    // to be selected before it opens.
                    ed.SelectRow(global_index);
                    delete_chosen = true;
                }
                ImGui::EndPopup();
            }
            if (node_open)
            {
                if (links) ed.DisplayChildEntities(*links);
                ImGui::TreePop();
            }
            // ImGui derives popup ids from the id stack. Opening here, after the context menu and
            // the tree node are closed, gives the same id that DeleteEntityPopup looks for; inside
            // the menu it would differ.
            if (delete_chosen) ImGui::OpenPopup(delete_popup.c_str());
        }
    }

    DeleteEntityPopup(delete_popup);
    ImGui::EndChild();
    ImGui::End();
    // By now no reference into a pool is in use, so queued changes may move or add rows. The tree
    // shows the result on the next draw.
    ed.RunDeferredChanges();
}

// Called on every draw that shows the tree; without an open popup it draws nothing.
void EntityInspector::DeleteEntityPopup(const std::string& popup_id)
{
    imgui_system& ed = *owner;
    if (!ed.selected_archetype)
    {
        // Left open, the question would come back for whatever is selected next.
        if (ImGui::IsPopupOpen(popup_id.c_str()) && ImGui::BeginPopupModal(popup_id.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize))
        {
            ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }
        return;
    }

    // The pivot of 0.5 centres the popup on the viewport. The position is set only when it
    // appears, so it can be dragged afterwards.
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (!ImGui::BeginPopupModal(popup_id.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;

    const u32 global_index = ed.selected_entity;
    // Copied before the deletion, since the log line needs the name after the entity is gone.
    const std::string name = editor::NameOf(ed.coordinator, global_index);
    ImGui::TextColored(warning_colour, "Deleting: ");
    ImGui::TextUnformatted(name.c_str());
    ImGui::TextColored(warning_colour, "This cannot be undone");
    ImGui::Separator();
    if (ImGui::Button("Yes"))
    {
        // The walk is over: the entity may go at once.
        editor::DeleteEntity(ed.coordinator, global_index);
        editor::Log().info("Deleted: {}", name);
        // The selection still names the deleted entity and must not outlast it.
        ed.ClearSelection();
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine(0.0f, 4.0f);
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
