#pragma once
#include "platform/audio/backend.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace corvane::audio
{
    // Voices as OpenAL Soft sources: positional voices fade with distance (inverse distance,
    // clamped to the voice's range), the others sit on the listener. Sources are kept for
    // reuse, so starting a sound allocates nothing on the device after the first few.
    class openal_backend final : public backend
    {
    public:
        // The system's default playback device; nothing (no message) when none opens.
        static std::unique_ptr<openal_backend> OpenDefaultDevice();
        // A device that plays into RenderSamples instead of a sound card (stereo, 32-bit
        // float); nothing when the library cannot make one.
        static std::unique_ptr<openal_backend> OpenLoopback(std::uint32_t sample_rate);

        ~openal_backend() override;
        openal_backend(const openal_backend&) = delete;
        openal_backend& operator=(const openal_backend&) = delete;

        // Loopback devices only: mixes the next frames (two floats each) into `frames`.
        void RenderSamples(std::span<float> frames);
        bool IsLoopback() const noexcept { return m_loopback; }

        const char* Name() const noexcept override { return m_loopback ? "an OpenAL loopback device" : "OpenAL"; }
        double Now() override;
        std::optional<buffer_id> CreateBuffer(const sound_data& data) override;
        void DestroyBuffer(buffer_id buffer) override;
        std::optional<voice_id> CreateVoice(buffer_id buffer, const voice_settings& settings) override;
        void DestroyVoice(voice_id voice) override;
        void Play(voice_id voice) override;
        void Stop(voice_id voice) override;
        void SetPaused(voice_id voice, bool paused) override;
        void SetGain(voice_id voice, float gain) override;
        void SetPlacement(voice_id voice, const attributes_3d& placement) override;
        bool IsFinished(voice_id voice) override;
        void SetListener(const attributes_3d& listener) override;

    private:
        struct device_handles;
        openal_backend(std::unique_ptr<device_handles> handles, bool loopback);
        // OpenAL keeps one current context per process; every call first makes ours current.
        void MakeCurrent() const;

        std::unique_ptr<device_handles> m_handles;
        bool m_loopback;
        std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
        std::vector<std::uint32_t> m_idle_sources;
        std::unordered_map<voice_id, bool> m_paused; // voices that exist, and whether they are paused
    };
}
