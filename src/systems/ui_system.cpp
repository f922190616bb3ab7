#include "systems/ui_system.h"

#include "ecs/coordinator.h"

void ui_system::OnFrameEnd()
{
    // Last of the frame-end hooks: a scene change happens once the frame is otherwise done.
    coordinator.CarryOutPendingSceneChange();
}
