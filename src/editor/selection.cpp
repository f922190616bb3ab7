/*
 * Keeps the selection in two forms that must agree: an entity index, and the archetype and row
 * where that entity is stored. SelectRow goes from index to row and leaves a synced copy of the
 * row. SyncSelection compares against that copy to tell whether the row was set directly, and then
 * goes from row to index instead. RunDeferredChanges runs the queued changes first and syncs last.
 */
#include "editor/imgui_system.h"

#include "ecs/coordinator.h"

namespace
{
    constexpr u32 no_row = 0xFFFFFFFF;
}

void imgui_system::SelectRow(u32 global_index)
{
    const corvane::entity::info* record =
        global_index < corvane::entity::max_entities ? &coordinator.archetype_manager.Entities()[global_index] : nullptr;
    if (!record || !record->archetype || record->Validation.IsZombie())
    {
        ClearSelection();
        return;
    }
    selected_entity = global_index;
    selected_archetype = m_synced_archetype = record->archetype;
    selected_row = m_synced_row = record->PoolDetails.PoolIndex;
}

void imgui_system::SelectEntity(u32 global_index)
{
    SelectRow(global_index);
    selected_components.clear();
    if (!selected_archetype) return;
    const corvane::vm::instance& pool = selected_archetype->Pool(coordinator.archetype_manager.Entities()[global_index].PoolDetails.PoolKey);
    for (u32 column = 0; column < pool.ColumnCount(); ++column)
        selected_components.emplace_back(pool.ElementAt(column, selected_row), pool.InfoAt(column).guid);
}

void imgui_system::ClearSelection()
{
    selected_archetype = m_synced_archetype = nullptr;
    selected_row = m_synced_row = no_row;
    selected_entity = corvane::entity::invalid_index;
    selected_components.clear();
}

void imgui_system::SyncSelection()
{
    if (!selected_archetype)
    {
        ClearSelection();
        return;
    }
    // When both copies agree, the entity index leads: looking it up again below follows an entity
    // that moved to another row.
    if (selected_archetype != m_synced_archetype || selected_row != m_synced_row)
    {
        // Someone named a row directly: the entity is whoever lives there now.
        const corvane::vm::instance& pool = selected_archetype->Pool(0);
        if (selected_row >= pool.RowCount())
        {
            ClearSelection();
            return;
        }
        selected_entity = pool.EntityAt(selected_row).GlobalIndex;
    }
    // Read before reselecting, since ClearSelection empties the list; it is rebuilt only if it was
    // in use.
    const bool listed = !selected_components.empty();
    if (listed)
        SelectEntity(selected_entity);
    else
        SelectRow(selected_entity);
}

void imgui_system::RunDeferredChanges()
{
    // A change may queue another (a deletion that clears the selection, say): run until empty.
    while (!deferred_changes.empty())
    {
        std::vector<std::function<void()>> changes;
        // Swapping lets a change queue another without disturbing the loop over this batch.
        changes.swap(deferred_changes);
        for (auto& change : changes) change();
    }
    SyncSelection();
}
