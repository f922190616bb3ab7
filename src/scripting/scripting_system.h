#pragma once
#include "ecs/system.h"

// Drives the C# scripts attached to entities.
struct scripting_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0xb793c22141c12d00, .name = "scripting_system"};

    using corvane::system::instance::instance;

    void OnSystemCreated() {}
    void OnPreUpdate() { if (paused) return; }
    void OnPostUpdate() { if (paused) return; }
    void OnTerminate() {}
    void OnSceneLoadBegin() {}
    void OnSceneLoadEnd() {}
    void OnPause(const bool& pause) { paused = pause; }

    // Restart from the last checkpoint: every bound script starts over.
    void ResetScripts() {}
};
