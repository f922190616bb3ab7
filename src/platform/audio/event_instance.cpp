/*
 * Forwards each call on a handle to the studio system that holds the real instance. A method first
 * hands its slot number and generation to Live and acts only on the slot it gets back, so the
 * handle itself keeps no playback state; a default-made handle has no owner and skips the lookup.
 */
#include "platform/audio/event_instance.h"

#include "platform/audio/studio_system.h"

namespace corvane::audio
{
    bool event_instance::IsValid() const
    {
        return m_owner && m_owner->Live(m_slot, m_generation);
    }

    bool event_instance::Start()
    {
        auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        // False here can also mean that the system did not start a live instance; the other
        // actions report only whether the handle was live.
        return slot && m_owner->Start(*slot);
    }

    bool event_instance::Stop(stop_mode mode)
    {
        auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        if (slot) m_owner->Stop(*slot, mode);
        return slot != nullptr;
    }

    playback_state event_instance::GetPlaybackState() const
    {
        const auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        return slot ? slot->state : playback_state::stopped;
    }

    bool event_instance::SetVolume(float volume)
    {
        auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        if (slot) m_owner->SetVolume(*slot, volume);
        return slot != nullptr;
    }

    float event_instance::GetVolume() const
    {
        const auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        // A dead handle reads as volume 0, just like a muted instance; IsValid tells them apart.
        return slot ? slot->volume : 0.0f;
    }

    bool event_instance::Set3DAttributes(const attributes_3d& attributes)
    {
        auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        if (slot) m_owner->Set3DAttributes(*slot, attributes);
        return slot != nullptr;
    }

    bool event_instance::SetPaused(bool paused)
    {
        auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        if (slot) m_owner->SetPaused(*slot, paused);
        return slot != nullptr;
    }

    bool event_instance::GetPaused() const
    {
        const auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        return slot && slot->paused;
    }

    bool event_instance::Release()
    {
        auto* slot = m_owner ? m_owner->Live(m_slot, m_generation) : nullptr;
        if (slot) m_owner->Release(*slot);
        return slot != nullptr;
    }
}
