/*
 * Answers the keyboard, mouse and gamepad questions that scripts ask. Each call fetches the input
 * manager afresh through ScriptWorld(), passes the key or button number on unchanged and returns
 * the answer it gets; nothing is kept between calls.
 */
#include "scripting/engine_calls.h"

#include "ecs/coordinator.h"
#include "scripting/script_world.h"

// Scripts read the same device states the input actions run on; without a world, or before
// a device exists, every question answers false.
namespace
{
    const corvane::input::manager* Inputs()
    {
        const corvane::coordinator::instance* world = corvane::mono::ScriptWorld();
        // The pointer leads into the world object itself, so it is good only as long as that world
        // is; callers use it within one call and do not store it.
        return world ? &world->input_manager : nullptr;
    }
}

bool MONO_INPUTS::IsKeyPress(i32 key)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsKeyPress(key);
}

bool MONO_INPUTS::IsKeyPressDown(i32 key)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsKeyPressDown(key);
}

bool MONO_INPUTS::IsKeyPressUp(i32 key)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsKeyPressUp(key);
}

bool MONO_INPUTS::IsGamepadButtonPress(i32 button)
{
    const auto* inputs = Inputs();
    return inputs && inputs->gamepad && inputs->gamepad->WentDown(button);
}

bool MONO_INPUTS::IsGamepadButtonPressDown(i32 button)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsGamepadButtonPressDown(button);
}

bool MONO_INPUTS::IsGamepadButtonPressUp(i32 button)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsGamepadButtonPressUp(button);
}

bool MONO_INPUTS::IsMousePress(i32 button)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsMousePress(button);
}

bool MONO_INPUTS::IsMouseDown(i32 button)
{
    const auto* inputs = Inputs();
    return inputs && inputs->IsMouseDown(button);
}

bool MONO_INPUTS::IsMouseUp(i32 button)
{
    const auto* inputs = Inputs();
    // This question goes straight to the mouse, so the device pointer needs its own null test
    // before the call.
    return inputs && inputs->mouse && inputs->mouse->WentUp(button);
}
