#pragma once
#include "platform/audio/audio_types.h"
#include "platform/audio/backend.h"
#include "platform/audio/event_description.h"
#include "platform/audio/event_instance.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::audio
{
    // The engine's audio runtime: loads banks of sound events, makes instances of them, and
    // drives every instance's state, fade and voice on one output. Instance commands act at
    // once on the output; state changes that depend on the sound itself (heard, finished,
    // faded out) and the listener are taken up by Update, once a frame.
    class studio_system
    {
    public:
        static constexpr std::uint32_t default_max_channels = 32;
        // What every decoded sound together may take: four of the longest sounds a file may
        // decode to. The game's own sounds take 26 MiB once every one has been played.
        static constexpr std::size_t default_sound_budget = std::size_t{192} << 20;

        // Sounds are decoded whole on first use and kept until UnloadAll; one that would take
        // decoded sounds past `sound_budget` stays silent, named in the log.
        explicit studio_system(std::unique_ptr<backend> output, std::size_t sound_budget = default_sound_budget);
        ~studio_system();
        studio_system(const studio_system&) = delete;
        studio_system& operator=(const studio_system&) = delete;

        // At most `max_channels` instances are heard at once; a start beyond that is silent
        // (logged once) and the instance ends at the next update.
        void Initialize(std::uint32_t max_channels);

        // Adds the events of a bank manifest; false (logged) when the bank is not loaded. An
        // event whose path another loaded bank already has is left out, with a message.
        bool LoadBankFile(const std::string& path);

        // The output has one listener; other counts are refused with a message.
        void SetNumListeners(int count);

        // The loaded event with this path, or null (each unknown path is logged once). The
        // pointer stays good until UnloadAll.
        event_description* GetEvent(std::string_view path);

        // Taken up by the next Update; only listener 0 exists. A forward or up vector of no
        // length falls back to facing -z with +y up.
        void SetListenerAttributes(int listener, const attributes_3d& attributes);

        void Update();

        // Stops every sound at once, invalidates every instance and forgets every bank.
        void UnloadAll();
        // UnloadAll, then lets the output go: the system does nothing afterwards.
        void Release();

        backend* Output() noexcept { return m_output.get(); }
        std::size_t InstanceCount() const noexcept { return m_slots.size() - m_free_slots.size(); }
        std::size_t VoiceCount() const noexcept { return m_voice_count; }
        // Bytes of samples the decoded sounds take.
        std::size_t DecodedSoundBytes() const noexcept { return m_decoded_bytes; }

    private:
        friend class event_instance;
        friend class event_description;

        struct instance_slot
        {
            std::uint32_t generation = 0;
            bool in_use = false;
            bool released = false;
            event_description* description = nullptr;
            playback_state state = playback_state::stopped;
            float volume = 1.0f;
            bool paused = false;
            attributes_3d placement;
            std::optional<voice_id> voice;
            double fade_started = 0.0;
        };

        event_instance CreateInstanceOf(event_description& description);
        // The slot behind a live handle, or null.
        instance_slot* Live(std::uint32_t slot, std::uint32_t generation);

        bool Start(instance_slot& slot);
        void Stop(instance_slot& slot, stop_mode mode);
        void SetVolume(instance_slot& slot, float volume);
        void SetPaused(instance_slot& slot, bool paused);
        void Set3DAttributes(instance_slot& slot, const attributes_3d& attributes);
        void Release(instance_slot& slot);

        void StopNow(instance_slot& slot);
        void Advance(instance_slot& slot, double now);
        void ApplyGain(instance_slot& slot, double now);
        void FreeSlot(std::uint32_t index);

        std::unique_ptr<backend> m_output;
        std::size_t m_sound_budget;
        std::size_t m_decoded_bytes = 0;
        std::uint32_t m_max_voices = default_max_channels;
        std::size_t m_voice_count = 0;
        bool m_reported_voice_shortage = false;

        std::map<std::string, std::unique_ptr<event_description>, std::less<>> m_events;
        std::set<std::string> m_banks;
        std::set<std::string, std::less<>> m_reported_paths;

        std::vector<instance_slot> m_slots;
        std::vector<std::uint32_t> m_free_slots;

        attributes_3d m_listener;
        bool m_listener_changed = true;
    };
}
