#pragma once
#include "ecs/system.h"
#include "components/audio.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/spatial.h"

#include <string>

// Plays the sounds of entities through the audio layer.
struct sound_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x420a2be7a1d513f2, .name = "sound_system"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<sound>;
    using any_of = corvane::type_list<transform, rigidbody, listener>;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnFrameEnd() {}
    void OnTerminate() {}
    void OnSceneLoadBegin() {}
    void OnPause(const bool&) {}

    // Services for the rest of the game; requests take effect in the next update.
    bool PlaySoundEvent(const std::string& /*event_path*/, bool /*defer*/) { return false; }
    void TriggerTaggedSound(const std::string& /*tag*/) {}
    void TriggerGroupTaggedSound(const std::string& /*tag*/) {}
    void StopTaggedSound(const std::string& /*tag*/) {}
    void StopAllSounds() {}
    void ReleaseStoppedEvents() {}

    f32 master_volume = 0.1f;
    f32 volume_step = 0.02f;
    f32 maximum_volume = 0.1f;
};
