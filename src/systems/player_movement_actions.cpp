#include "systems/player_movement_actions.h"

#include "ecs/coordinator.h"

// The player units do not move yet: each action only keeps its pause rule.

void Keyboard_EntityMovement_Forward::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Keyboard_EntityMovement_Backwards::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Keyboard_EntityMovement_Left::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Keyboard_EntityMovement_Right::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Mouse_Camera_Rotate::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Gamepad_EntityMovement::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Gamepad_Camera_Rotate::OnAction(const f32&)
{
    if (coordinator.paused) return;
}
