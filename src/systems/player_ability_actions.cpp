#include "systems/player_ability_actions.h"

#include "ecs/coordinator.h"

// The player units have no abilities yet: each action only keeps its refusal rules.

void Jump_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Lift_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Release_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void PushPull_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Enable_FPS_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Disable_FPS_Action::OnAction(const f32&)
{
    if (coordinator.paused) return;
}

void Toggle_Players::OnAction(const f32&)
{
    if (coordinator.paused || !coordinator.players_may_toggle) return;
}

void Play_AbilitySFX::OnAction(const f32&)
{
    if (coordinator.paused) return;
}
