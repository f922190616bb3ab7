/*
 * Forwards each action to ui_system, which holds the selection, so nothing is stored here. The
 * system is looked up anew each time an action fires.
 */
#include "systems/ui_navigation_actions.h"

#include "ecs/coordinator.h"
#include "systems/ui_system.h"

namespace
{
    // Axes 0 and 1 are the left stick, 2 and 3 the right.
    void StepByStick(corvane::coordinator::instance& world, int first_axis)
    {
        // first_axis is the horizontal one and the next is the vertical: 2 passes axes[2] as x and
        // axes[3] as y.
        ui_system* ui = world.GetSystem<ui_system>();
        const auto* gamepad = world.input_manager.gamepad;
        if (!ui || !gamepad) return;
        ui->StepSelectionByStick(gamepad->axes[first_axis], gamepad->axes[first_axis + 1]);
    }
}

void SelectUIButton::OnAction(const f32&)
{
    if (ui_system* ui = coordinator.GetSystem<ui_system>()) ui->ClickSelectedButton();
}

void PrevButton::OnAction(const f32&)
{
    if (ui_system* ui = coordinator.GetSystem<ui_system>()) ui->SelectPreviousButton();
}

void NextButton::OnAction(const f32&)
{
    if (ui_system* ui = coordinator.GetSystem<ui_system>()) ui->SelectNextButton();
}

void GamepadLeftStick_Button::OnAction(const f32&)
{
    StepByStick(coordinator, 0);
}

void GamepadRghtStick_Button::OnAction(const f32&)
{
    StepByStick(coordinator, 2);
}
