#include "scripting/engine_calls.h"

void MONO_CAMERA_TOOLS::MoveForward() {}
void MONO_CAMERA_TOOLS::MoveBackward() {}
void MONO_CAMERA_TOOLS::MoveLeft() {}
void MONO_CAMERA_TOOLS::MoveRight() {}
void MONO_CAMERA_TOOLS::MoveUp() {}
void MONO_CAMERA_TOOLS::MoveDown() {}
void MONO_CAMERA_TOOLS::RotateUp() {}
void MONO_CAMERA_TOOLS::RotateDown() {}
void MONO_CAMERA_TOOLS::RotateLeft() {}
void MONO_CAMERA_TOOLS::RotateRight() {}
