#pragma once
#include "ecs/types.h"
#include "scripting/mono_fwd.h"

// The engine services that C# scripts call: the shared free camera, input, lookups of the
// player units and tagged entities, the screen-centre ray, application control and the log.
// An entity index of -1 (0xFFFFFFFF) means "none" in what they answer.

// Moves and turns the shared free camera, never an entity's camera.
struct MONO_CAMERA_TOOLS
{
    static void MoveForward();
    static void MoveBackward();
    static void MoveLeft();
    static void MoveRight();
    static void MoveUp();
    static void MoveDown();
    static void RotateUp();
    static void RotateDown();
    static void RotateLeft();
    static void RotateRight();
};

// Keys, mouse buttons and gamepad buttons by their GLFW numbers; false for an index the
// device does not have, and without the device.
struct MONO_INPUTS
{
    static bool IsKeyPress(i32 key);
    static bool IsKeyPressDown(i32 key);
    static bool IsKeyPressUp(i32 key);
    static bool IsGamepadButtonPress(i32 button);
    static bool IsGamepadButtonPressDown(i32 button);
    static bool IsGamepadButtonPressUp(i32 button);
    static bool IsMousePress(i32 button);
    static bool IsMouseDown(i32 button);
    static bool IsMouseUp(i32 button);
};

struct MONO_PLAYER
{
    static u32 GetJumpUnitID();
    static u32 GetPushUnitID();
    static u32 GetDialogueTextID();
    static void TogglePlayers();
    static MonoArray* GetAllFreezeable();
    static MonoArray* GetAllPushable();
};

struct MONO_RAYCAST
{
    // The nearest entity within 20 units hit by a ray from the camera of `camera_entity`
    // through the centre of the window, trigger volumes included and no entity excluded;
    // 0xFFFFFFFF when nothing is hit or the entity has no camera. (Entity 0 is a real entity,
    // so it cannot stand for "nothing".)
    static u32 rayaab(u32 camera_entity);
};

struct MONO_TAG
{
    static bool IsPushable(u32 entity);
    static bool IsFreezable(u32 entity);
};

struct MONO_APPLICATION
{
    static void Quit();
    static void ChangeScene(MonoString* scene);
    static void TriggerTaggedSound(MonoString* tag);
    static void TriggerGroupTaggedSound(MonoString* tag);
    static void Trigger3DTaggedSound(MonoString* tag, f32 px, f32 py, f32 pz, f32 vx, f32 vy, f32 vz, u32 unused);
    static void StopTaggedSound(MonoString* tag);
    static void StopTaggedSoundComp(u32 sound_event_id);
    // A script's report that its PreUpdate or Update has finished; any thread may call it.
    static void NotifyDone();
};

struct MONO_DEBUG
{
    static void Log(MonoString* message);
    // A line of a script's console of which only `start` was kept: the log shows that start and
    // the line's whole length, `bytes_in_all` bytes of UTF-8.
    static void LogLineStart(MonoString* start, i64 bytes_in_all);
};
