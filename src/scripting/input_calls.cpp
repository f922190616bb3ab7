#include "scripting/engine_calls.h"

bool MONO_INPUTS::IsKeyPress(i32) { return false; }
bool MONO_INPUTS::IsKeyPressDown(i32) { return false; }
bool MONO_INPUTS::IsKeyPressUp(i32) { return false; }
bool MONO_INPUTS::IsGamepadButtonPress(i32) { return false; }
bool MONO_INPUTS::IsGamepadButtonPressDown(i32) { return false; }
bool MONO_INPUTS::IsGamepadButtonPressUp(i32) { return false; }
bool MONO_INPUTS::IsMousePress(i32) { return false; }
bool MONO_INPUTS::IsMouseDown(i32) { return false; }
bool MONO_INPUTS::IsMouseUp(i32) { return false; }
