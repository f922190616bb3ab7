#pragma once
#include "platform/audio/audio_types.h"

#include <cstdint>

namespace corvane::audio
{
    class studio_system;

    // A handle to one playing copy of a sound event, made by event_description::CreateInstance.
    // Copies are cheap and name the same instance. Once the instance is released (or its
    // studio system unloads everything), every call on any copy of the handle does nothing,
    // reports failure and reads the instance as stopped. A handle must not outlive its studio
    // system.
    //
    // States: start makes it STARTING at once, the next studio update PLAYING once it is
    // heard; a one-shot that has played to its end, or an immediate stop, makes it STOPPED; a
    // stop with fade-out makes it STOPPING until the fade has run out. A paused instance keeps
    // its state.
    class event_instance
    {
    public:
        event_instance() = default;

        bool IsValid() const;

        bool Start();
        bool Stop(stop_mode mode);
        playback_state GetPlaybackState() const;
        bool SetVolume(float volume);
        float GetVolume() const;
        bool Set3DAttributes(const attributes_3d& attributes);
        bool SetPaused(bool paused);
        bool GetPaused() const;
        // The handle dies at once; the sound goes on until it stops by itself or is stopped.
        bool Release();

        bool operator==(const event_instance&) const = default;

    private:
        friend class studio_system;
        event_instance(studio_system* owner, std::uint32_t slot, std::uint32_t generation) noexcept
            : m_owner(owner), m_slot(slot), m_generation(generation) {}

        studio_system* m_owner = nullptr;
        std::uint32_t m_slot = 0;
        std::uint32_t m_generation = 0;
    };
}
