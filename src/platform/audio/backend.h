#pragma once
#include "platform/audio/audio_types.h"

#include <cstdint>
#include <optional>

namespace corvane::audio
{
    struct sound_data;

    using buffer_id = std::uint32_t;
    using voice_id = std::uint32_t;

    // How a voice plays its buffer.
    struct voice_settings
    {
        bool loop = false;
        // A positional voice is placed in the world and fades with distance from the listener
        // between the two distances; any other voice plays at the listener, unattenuated.
        bool positional = false;
        float min_distance = 1.0f;
        float max_distance = 20.0f;
    };

    // Where the studio system's voices are heard. It owns sample buffers and voices (one
    // playing buffer each); the studio system decides when voices start, stop and fade, and
    // asks the output only what it alone knows: the time, and whether a voice has finished.
    class backend
    {
    public:
        virtual ~backend() = default;

        // For log messages: which output plays the sound.
        virtual const char* Name() const noexcept = 0;
        // Seconds on the output's clock; fades are measured on it.
        virtual double Now() = 0;

        virtual std::optional<buffer_id> CreateBuffer(const sound_data& data) = 0;
        // Only once no voice plays the buffer any more.
        virtual void DestroyBuffer(buffer_id buffer) = 0;

        // A stopped voice at the listener, gain 1; nothing when the output has no voice left.
        virtual std::optional<voice_id> CreateVoice(buffer_id buffer, const voice_settings& settings) = 0;
        virtual void DestroyVoice(voice_id voice) = 0;

        // Plays from the beginning, also when the voice is already playing.
        virtual void Play(voice_id voice) = 0;
        virtual void Stop(voice_id voice) = 0;
        virtual void SetPaused(voice_id voice, bool paused) = 0;
        virtual void SetGain(voice_id voice, float gain) = 0;
        // Ignored by voices that are not positional.
        virtual void SetPlacement(voice_id voice, const attributes_3d& placement) = 0;
        // Stopped, or a one-shot that has played to its end. A paused voice has not finished.
        virtual bool IsFinished(voice_id voice) = 0;

        virtual void SetListener(const attributes_3d& listener) = 0;
    };
}
