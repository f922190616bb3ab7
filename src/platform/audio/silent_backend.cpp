/*
 * Works out from a clock where each voice would be if it were heard. A buffer is kept only as its
 * length in seconds, which CreateVoice copies, so a voice outlives its buffer. Play and SetPaused
 * note times, and Position turns them into seconds played whenever IsFinished or Voice asks; no
 * regular update is needed.
 */
#include "platform/audio/silent_backend.h"

#include "platform/audio/sound_file.h"

#include <algorithm>
#include <cmath>

namespace corvane::audio
{
    silent_backend::silent_backend(clock_kind clock) : m_clock(clock) {}

    double silent_backend::Now()
    {
        if (m_clock == clock_kind::manual) return m_manual_now;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }

    std::optional<buffer_id> silent_backend::CreateBuffer(const sound_data& data)
    {
        // Ids count up instead of being reused, so the id of a destroyed buffer or voice finds
        // nothing.
        const buffer_id id = m_next_buffer++;
        m_buffers.emplace(id, data.Seconds());
        return id;
    }

    void silent_backend::DestroyBuffer(buffer_id buffer) { m_buffers.erase(buffer); }

    std::optional<voice_id> silent_backend::CreateVoice(buffer_id buffer, const voice_settings& settings)
    {
        const auto found = m_buffers.find(buffer);
        if (found == m_buffers.end()) return std::nullopt;
        const voice_id id = m_next_voice++;
        voice& created = m_voices[id];
        created.view.buffer = buffer;
        created.view.settings = settings;
        created.duration = found->second;
        return id;
    }

    void silent_backend::DestroyVoice(voice_id voice) { m_voices.erase(voice); }

    // Time played before the last resume, plus the time since then while the voice runs. Started
    // at 2.0, paused at 5.0 and resumed at 9.0, a voice has `played` 3.0 and `resumed_at` 9.0, so
    // at 10.0 it stands at 4.0.
    double silent_backend::Position(const voice& v, double now) const noexcept
    {
        const bool running = v.view.playing && !v.view.paused;
        return v.played + (running ? now - v.resumed_at : 0.0);
    }

    silent_backend::voice* silent_backend::Find(voice_id id)
    {
        const auto found = m_voices.find(id);
        return found == m_voices.end() ? nullptr : &found->second;
    }

    void silent_backend::Play(voice_id id)
    {
        voice* v = Find(id);
        if (!v) return;
        v->view.playing = true;
        ++v->view.plays;
        // Each start begins at 0, but the pause flag stays: a paused voice waits at 0 until it is
        // resumed.
        v->played = 0.0;
        v->resumed_at = Now();
    }

    void silent_backend::Stop(voice_id id)
    {
        if (voice* v = Find(id)) v->view.playing = false;
    }

    void silent_backend::SetPaused(voice_id id, bool paused)
    {
        voice* v = Find(id);
        if (!v || v->view.paused == paused) return;
        const double now = Now();
        if (paused)
            v->played = Position(*v, now);
        else
            v->resumed_at = now;
        v->view.paused = paused;
    }

    void silent_backend::SetGain(voice_id id, float gain)
    {
        if (voice* v = Find(id)) v->view.gain = gain;
    }

    void silent_backend::SetPlacement(voice_id id, const attributes_3d& placement)
    {
        if (voice* v = Find(id)) v->view.placement = placement;
    }

    bool silent_backend::IsFinished(voice_id id)
    {
        voice* v = Find(id);
        if (!v || !v->view.playing) return true;
        // A loop ends only by Stop; its position grows past the duration.
        return !v->view.settings.loop && Position(*v, Now()) >= v->duration;
    }

    std::optional<silent_backend::voice_view> silent_backend::Voice(voice_id id)
    {
        voice* v = Find(id);
        if (!v) return std::nullopt;
        voice_view view = v->view;
        view.position = Position(*v, Now());
        // Folds a loop's total into the buffer: 7.5 seconds of a 3 second loop reads as 1.5. A
        // duration of 0 is left out because fmod would give NaN.
        if (view.settings.loop && v->duration > 0.0) view.position = std::fmod(view.position, v->duration);
        return view;
    }

    std::vector<voice_id> silent_backend::Voices() const
    {
        std::vector<voice_id> ids;
        for (const auto& [id, v] : m_voices) ids.push_back(id);
        // The map has no order of its own; sorted ids list the voices as they were created.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    bool silent_backend::IsAudible(voice_id id)
    {
        const voice* v = Find(id);
        return v && v->view.playing && !v->view.paused && v->view.gain > 0.0f && !IsFinished(id);
    }
}
