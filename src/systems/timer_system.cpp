/*
 * Subtracts the frame's dt from the Timer of each live row its query finds, unless the system is
 * paused.
 */
#include "systems/timer_system.h"

#include "ecs/coordinator.h"
#include "systems/row_walk.h"

void timer_system::OnUpdate()
{
    if (paused) return;
    const f32 dt = coordinator.frame_clock.dt;
    corvane::systems::ForEachRow(coordinator, coordinator.system_manager.QueryOf<timer_system>(),
                                 [dt](corvane::vm::instance& pool, u32 row) { pool.GetComponent<timer>(row).Timer -= dt; });
}
