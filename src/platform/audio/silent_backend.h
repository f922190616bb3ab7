#pragma once
#include "platform/audio/backend.h"

#include <chrono>
#include <optional>
#include <unordered_map>
#include <vector>

namespace corvane::audio
{
    // Plays nothing, but keeps every voice's timeline, so instances start, end and fade just
    // as they would on a device. The engine falls back to it when no audio device opens;
    // tests drive it with a manual clock and look at its voices.
    class silent_backend final : public backend
    {
    public:
        enum class clock_kind { steady, manual };

        struct voice_view
        {
            buffer_id buffer = 0;
            voice_settings settings;
            bool playing = false;
            bool paused = false;
            float gain = 1.0f;
            attributes_3d placement;
            double position = 0.0; // seconds into the buffer
            unsigned plays = 0; // how often it was started
        };

        explicit silent_backend(clock_kind clock = clock_kind::steady);

        // The manual clock only moves here; the steady clock ignores it.
        void Advance(double seconds) noexcept { m_manual_now += seconds; }

        std::optional<voice_view> Voice(voice_id voice);
        std::vector<voice_id> Voices() const;
        std::size_t BufferCount() const noexcept { return m_buffers.size(); }
        const attributes_3d& Listener() const noexcept { return m_listener; }
        // A voice is heard when it plays, is not paused, has not finished and has gain.
        bool IsAudible(voice_id voice);

        const char* Name() const noexcept override { return "no audio device"; }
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
        void SetListener(const attributes_3d& listener) override { m_listener = listener; }

    private:
        struct voice
        {
            voice_view view;
            double duration = 0.0;
            double played = 0.0; // seconds played before `resumed_at`
            double resumed_at = 0.0;
        };

        double Position(const voice& v, double now) const noexcept;
        voice* Find(voice_id id);

        clock_kind m_clock;
        std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
        double m_manual_now = 0.0;
        std::unordered_map<buffer_id, double> m_buffers; // seconds of sound
        std::unordered_map<voice_id, voice> m_voices;
        buffer_id m_next_buffer = 1;
        voice_id m_next_voice = 1;
        attributes_3d m_listener;
    };
}
