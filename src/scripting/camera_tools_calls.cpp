#include "scripting/engine_calls.h"

#include "renderer/free_camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace
{
    // Each call moves the shared camera by one step along one of its own axes, or turns it by
    // one step in degrees; a script holding a key down calls it once a frame.
    constexpr f32 move_step = 0.1f;
    constexpr f32 turn_step = 0.1f;

    // Eye and target move together, so the camera keeps its angles and its axes.
    void Move(glm::vec3 free_camera::*axis, f32 sign)
    {
        free_camera& shared = free_camera::GetInstance();
        const glm::vec3 by = sign * move_step * (shared.*axis);
        shared.eye += by;
        shared.target += by;
        shared.view = glm::lookAtRH(shared.eye, shared.target, shared.up);
    }
}

void MONO_CAMERA_TOOLS::MoveForward() { Move(&free_camera::front, 1.0f); }
void MONO_CAMERA_TOOLS::MoveBackward() { Move(&free_camera::front, -1.0f); }
void MONO_CAMERA_TOOLS::MoveLeft() { Move(&free_camera::right, -1.0f); }
void MONO_CAMERA_TOOLS::MoveRight() { Move(&free_camera::right, 1.0f); }
void MONO_CAMERA_TOOLS::MoveUp() { Move(&free_camera::up, 1.0f); }
void MONO_CAMERA_TOOLS::MoveDown() { Move(&free_camera::up, -1.0f); }
void MONO_CAMERA_TOOLS::RotateUp() { free_camera::GetInstance().RotateUp(turn_step); }
void MONO_CAMERA_TOOLS::RotateDown() { free_camera::GetInstance().RotateDown(turn_step); }
void MONO_CAMERA_TOOLS::RotateLeft() { free_camera::GetInstance().RotateLeft(turn_step); }
void MONO_CAMERA_TOOLS::RotateRight() { free_camera::GetInstance().RotateRight(turn_step); }
