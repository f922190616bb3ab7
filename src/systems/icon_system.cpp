/*
 * Adds a degree to the yaw offset of each icon the query finds, on frames that are not paused.
 */
#include "systems/icon_system.h"

#include "ecs/coordinator.h"
#include "systems/row_walk.h"

void icon_system::OnUpdate()
{
    if (paused) return;
    // The walk leaves out entities that are being deleted.
    corvane::systems::ForEachRow(coordinator, coordinator.system_manager.QueryOf<icon_system>(),
                                 [](corvane::vm::instance& pool, u32 row) { Turn(pool.GetComponent<offset>(row)); });
}

void icon_system::Turn(offset& spin) noexcept
{
    f32& yaw = spin.RotationOffset.y;
    // The test precedes the step: 360 still becomes 361, and the next frame only resets it to 0.
    if (yaw > 360.0f)
        yaw = 0.0f;
    else
        yaw += 1.0f;
}
