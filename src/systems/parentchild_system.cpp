/*
 * Copies position, rotation and scale from parents to their children, combined with the child's
 * offset if it has one, and then moves the child's box in the collision tree. OnUpdate walks the
 * parents pool by pool, and UpdateChildren follows the global indices to the children's rows. One
 * call reaches direct children only; a deeper level follows when the child's own parent component
 * is visited.
 */
#include "systems/parentchild_system.h"

#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"

namespace
{
    using corvane::Vector3f;

    Vector3f Add(const Vector3f& a, const Vector3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    Vector3f Multiply(const Vector3f& a, const Vector3f& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    corvane::query::instance ParentQuery()
    {
        using corvane::component::info_v;
        corvane::query::instance query;
        // All four are required, so OnUpdate can pass UpdateChildren plain references without null
        // checks.
        for (u32 uid : {info_v<parent>.uid, info_v<transform>.uid, info_v<rotation>.uid, info_v<scale>.uid})
            query.all_of.SetBit(uid);
        query.none_of.SetBit(info_v<prefab>.uid);
        return query;
    }
}

void parentchild_system::OnUpdate()
{
    const corvane::query::instance query = ParentQuery();
    for (corvane::archetype::instance* archetype : coordinator.Search(query))
    {
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            // Held for one pool's rows at a time; an early return added to the row loop would have
            // to unlock first.
            archetype->Lock();
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                UpdateChildren(pool.GetComponent<parent>(row), pool.GetComponent<transform>(row),
                               pool.GetComponent<rotation>(row), pool.GetComponent<scale>(row));
            }
            archetype->Unlock();
        }
    }
}

void parentchild_system::UpdateChildren(const parent& links, const transform& position, const rotation& angles, const scale& size)
{
    auto& entities = coordinator.archetype_manager.Entities();
    for (u32 child_index : links.ChildrenGID)
    {
        // Indices come from files and the editor: a stale one names no live entity.
        if (child_index >= corvane::entity::max_entities) continue;
        const corvane::entity::info& record = entities[child_index];
        // Skips empty records and entities that are being deleted.
        if (!record.archetype || record.Validation.IsZombie()) continue;

        const corvane::archetype::instance& archetype = *record.archetype;
        const corvane::vm::PoolDetails row = record.PoolDetails;
        transform* child_position = archetype.FindComponent<transform>(row);
        rotation* child_angles = archetype.FindComponent<rotation>(row);
        scale* child_size = archetype.FindComponent<scale>(row);

        // Position and rotation offsets add, but the scale offset multiplies, so its neutral value
        // is 1. A parent at x 10 with scale 2 puts a child with offsets 3 and 0.5 at x 13 with
        // scale 1. The position offset is not turned by the parent's rotation.
        if (const offset* shift = archetype.FindComponent<offset>(row))
        {
            if (child_position) child_position->Position = Add(position.Position, shift->PositionOffset);
            if (child_angles) child_angles->Rotation = Add(angles.Rotation, shift->RotationOffset);
            if (child_size) child_size->Scale = Multiply(size.Scale, shift->ScaleOffset);
        }
        else
        {
            if (child_position) child_position->Position = position.Position;
            if (child_angles) child_angles->Rotation = angles.Rotation;
            if (child_size) child_size->Scale = size.Scale;
        }

        const boundingbox* box = archetype.FindComponent<boundingbox>(row);
        // Runs after the position is written, so the tree gets this frame's place.
        if (box && child_position) coordinator.tree.UpdateProxy(*box, *child_position, child_index);
    }
}
