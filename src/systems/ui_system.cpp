#include "systems/ui_system.h"

#include "ecs/coordinator.h"
#include "platform/cursor_position.h"

void ui_system::OnFrameEnd()
{
    // Last of the frame-end hooks: a scene change happens once the frame is otherwise done.
    coordinator.CarryOutPendingSceneChange();
}

glm::vec2 ui_system::GetMousePositionNDC() const
{
    return corvane::input::GetMousePositionNDC(coordinator);
}
