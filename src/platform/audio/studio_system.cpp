/*
 * Runs sound events from bank manifests as playing instances on one output. Loading a bank fills a
 * table of event descriptions; an instance is a slot in a reusable array, reached through an index
 * and a generation number. Starting an instance borrows one of a limited number of voices, and
 * StopNow gives it back. Update, called once a frame, passes on the listener, moves each used slot
 * through its states and frees released slots that have stopped. Teardown goes from slots to
 * buffers to descriptions to the output, because each depends on the next.
 */
#include "platform/audio/studio_system.h"
#include "platform/audio/bank_manifest.h"
#include "platform/printable.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <filesystem>

namespace corvane::audio
{
    namespace
    {
        float Length(const vector3& v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

        // Scales a vector to length 1, so (0, 3, 4) gives (0, 0.6, 0.8). A length that is NaN,
        // infinite or below 1e-6 gives the fallback instead, which keeps the division from
        // spreading bad values to the output.
        vector3 Normalised(const vector3& v, const vector3& fallback) noexcept
        {
            const float length = Length(v);
            if (!std::isfinite(length) || length < 1e-6f) return fallback;
            return {v.x / length, v.y / length, v.z / length};
        }
    }

    studio_system::studio_system(std::unique_ptr<backend> output, std::size_t sound_budget)
        : m_output(std::move(output)), m_sound_budget(sound_budget) {}

    // Harmless after an explicit Release: the tables are empty by then and the output pointer is
    // null.
    studio_system::~studio_system() { Release(); }

    // Start compares against this limit, so lowering it takes no voice from an instance that
    // already holds one.
    void studio_system::Initialize(std::uint32_t max_channels) { m_max_voices = max_channels; }

    bool studio_system::LoadBankFile(const std::string& path)
    {
        if (!m_output) return false;
        if (m_banks.count(path))
        {
            spdlog::warn("Sound bank \"{}\" is loaded already", platform::Printable(path));
            return false;
        }
        std::optional<bank_manifest> manifest = ReadBankManifestFile(path);
        if (!manifest) return false;

        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        bank_refusals refusals(path);
        for (bank_event& event : manifest->events)
        {
            if (m_events.count(event.path))
            {
                refusals.Refuse(fmt::format("event \"{}\"", event.path), "a loaded bank has it already");
                continue;
            }
            // Sound files are named relative to the folder of the bank that lists them.
            std::string file = (folder / event.file).string();
            // The key has to be copied first, since the event, path included, is moved into its
            // description in the next statement.
            std::string key = event.path;
            m_events.emplace(std::move(key), std::make_unique<event_description>(*this, std::move(event), std::move(file)));
        }
        m_banks.insert(path);
        spdlog::info("Sound bank \"{}\" loaded: {} events, heard through {}", platform::Printable(path), manifest->events.size(), m_output->Name());
        return true;
    }

    void studio_system::SetNumListeners(int count)
    {
        if (count != 1) spdlog::warn("Sound: {} listeners asked for; there is exactly one", count);
    }

    event_description* studio_system::GetEvent(std::string_view path)
    {
        if (!m_output) return nullptr;
        const auto found = m_events.find(path);
        if (found != m_events.end()) return found->second.get();
        // Scene sounds ask again every frame: one message per path is enough.
        if (m_reported_paths.insert(std::string(path)).second)
            spdlog::error("Sound event \"{}\" is not in any loaded bank", platform::Printable(path));
        return nullptr;
    }

    // Calls between two updates overwrite each other, so the output sees only the last one.
    void studio_system::SetListenerAttributes(int listener, const attributes_3d& attributes)
    {
        if (listener != 0) return;
        m_listener = attributes;
        m_listener.forward = Normalised(attributes.forward, attributes_3d{}.forward);
        m_listener.up = Normalised(attributes.up, attributes_3d{}.up);
        m_listener_changed = true;
    }

    void studio_system::Update()
    {
        if (!m_output) return;
        if (m_listener_changed)
        {
            m_output->SetListener(m_listener);
            m_listener_changed = false;
        }
        const double now = m_output->Now();
        // Freeing a slot inside this loop only marks it and records its index; the array keeps its
        // size, so the walk stays valid.
        for (std::uint32_t index = 0; index < m_slots.size(); ++index)
        {
            instance_slot& slot = m_slots[index];
            if (!slot.in_use) continue;
            Advance(slot, now);
            if (slot.released && slot.state == playback_state::stopped) FreeSlot(index);
        }
    }

    // Moves one slot on by at most one state. A slot without a voice counts as finished, which is
    // how a start that got no voice ends at the next update.
    void studio_system::Advance(instance_slot& slot, double now)
    {
        const bool finished = !slot.voice || m_output->IsFinished(*slot.voice);
        switch (slot.state)
        {
        case playback_state::starting:
            if (finished)
                StopNow(slot);
            else
                slot.state = playback_state::playing;
            break;
        case playback_state::playing:
        case playback_state::sustaining:
            if (finished) StopNow(slot);
            break;
        case playback_state::stopping:
            // The fade ends when its time has run out or the sound itself ends first, whichever is
            // earlier.
            if (finished || now - slot.fade_started >= slot.description->Settings().fade_out)
                StopNow(slot);
            else
                ApplyGain(slot, now);
            break;
        case playback_state::stopped:
            break;
        }
    }

    void studio_system::UnloadAll()
    {
        // Slots go first: their voices play from the buffers destroyed below, and they point at
        // descriptions that m_events owns.
        for (std::uint32_t index = 0; index < m_slots.size(); ++index)
        {
            if (!m_slots[index].in_use) continue;
            StopNow(m_slots[index]);
            FreeSlot(index);
        }
        if (m_output)
        {
            for (auto& [path, description] : m_events)
                if (description->m_buffer) m_output->DestroyBuffer(*description->m_buffer);
        }
        m_events.clear();
        m_decoded_bytes = 0;
        m_banks.clear();
        m_reported_paths.clear();
    }

    void studio_system::Release()
    {
        UnloadAll();
        m_output.reset();
    }

    event_instance studio_system::CreateInstanceOf(event_description& description)
    {
        // An event whose sound has no buffer yields an empty instance and uses no slot.
        if (!m_output || !description.Buffer(*m_output)) return {};

        std::uint32_t index;
        if (!m_free_slots.empty())
        {
            index = m_free_slots.back();
            m_free_slots.pop_back();
        }
        else
        {
            index = static_cast<std::uint32_t>(m_slots.size());
            // Growing the array may move every slot, so a slot pointer or reference must not be
            // kept across the creation of an instance.
            m_slots.emplace_back();
        }
        instance_slot& slot = m_slots[index];
        // The generation outlives the reset. If it went back to 0, an old handle to this index
        // could match the new instance.
        const std::uint32_t generation = slot.generation;
        slot = instance_slot{};
        slot.generation = generation;
        slot.in_use = true;
        slot.description = &description;
        return event_instance(this, index, generation);
    }

    // Released slots are refused as well, so a handle loses control at release even while its
    // sound plays on.
    studio_system::instance_slot* studio_system::Live(std::uint32_t index, std::uint32_t generation)
    {
        if (index >= m_slots.size()) return nullptr;
        instance_slot& slot = m_slots[index];
        if (!slot.in_use || slot.released || slot.generation != generation) return nullptr;
        return &slot;
    }

    // A slot that still has its voice, such as one fading out, reuses it and returns to full gain.
    // Without a voice the start still succeeds, silently.
    bool studio_system::Start(instance_slot& slot)
    {
        const bank_event& settings = slot.description->Settings();
        if (!slot.voice)
        {
            if (m_voice_count < m_max_voices)
            {
                const voice_settings voice{settings.loop, settings.is_3d, settings.min_distance, settings.max_distance};
                slot.voice = m_output->CreateVoice(*slot.description->m_buffer, voice);
            }
            if (slot.voice)
                ++m_voice_count;
            else if (!m_reported_voice_shortage)
            {
                m_reported_voice_shortage = true;
                spdlog::warn("Sound: all {} voices are in use; \"{}\" and later sounds past that are not heard", m_max_voices, platform::Printable(settings.path));
            }
        }
        slot.state = playback_state::starting;
        if (!slot.voice) return true;

        // Placement, pause and gain are set before Play so that the voice does not begin with
        // other values.
        if (settings.is_3d) m_output->SetPlacement(*slot.voice, slot.placement);
        m_output->SetPaused(*slot.voice, slot.paused);
        ApplyGain(slot, m_output->Now());
        m_output->Play(*slot.voice);
        return true;
    }

    void studio_system::Stop(instance_slot& slot, stop_mode mode)
    {
        // A second fading stop must not restart the fade, but an immediate stop may still cut it
        // short.
        if (slot.state == playback_state::stopped || (slot.state == playback_state::stopping && mode == stop_mode::allow_fade_out)) return;
        // Nothing is heard from a paused voice, so there is nothing to fade.
        const bool fades = mode == stop_mode::allow_fade_out && slot.voice && !slot.paused && slot.description->Settings().fade_out > 0.0f;
        if (!fades)
        {
            StopNow(slot);
            return;
        }
        slot.state = playback_state::stopping;
        slot.fade_started = m_output->Now();
    }

    // The one place where a voice is given back, which keeps m_voice_count in step with the voices
    // held. Calling it on a slot without a voice only sets the state.
    void studio_system::StopNow(instance_slot& slot)
    {
        if (slot.voice)
        {
            m_output->Stop(*slot.voice);
            m_output->DestroyVoice(*slot.voice);
            slot.voice.reset();
            --m_voice_count;
        }
        slot.state = playback_state::stopped;
    }

    // A non-finite volume leaves the old one in place, and a negative one becomes 0. There is no
    // upper limit here. A running fade continues from the new volume.
    void studio_system::SetVolume(instance_slot& slot, float volume)
    {
        if (!std::isfinite(volume)) return;
        slot.volume = volume < 0.0f ? 0.0f : volume;
        ApplyGain(slot, m_output->Now());
    }

    void studio_system::ApplyGain(instance_slot& slot, double now)
    {
        if (!slot.voice) return;
        const bank_event& settings = slot.description->Settings();
        float gain = slot.volume * settings.gain;
        if (slot.state == playback_state::stopping && settings.fade_out > 0.0f)
        {
            // Linear fade: with volume 0.5, event gain 0.8 and a fade of 2 seconds, 0.5 seconds in
            // leaves 0.75, so the gain is 0.4 * 0.75 = 0.3.
            const double left = 1.0 - (now - slot.fade_started) / settings.fade_out;
            gain *= static_cast<float>(left < 0.0 ? 0.0 : left);
        }
        m_output->SetGain(*slot.voice, gain);
    }

    void studio_system::SetPaused(instance_slot& slot, bool paused)
    {
        // Kept in the slot even without a voice, so that Start can apply it to the voice it
        // creates.
        slot.paused = paused;
        if (slot.voice) m_output->SetPaused(*slot.voice, paused);
    }

    void studio_system::Set3DAttributes(instance_slot& slot, const attributes_3d& attributes)
    {
        slot.placement = attributes;
        if (slot.voice && slot.description->Settings().is_3d) m_output->SetPlacement(*slot.voice, attributes);
    }

    void studio_system::Release(instance_slot& slot)
    {
        slot.released = true;
        // A stopped instance has nothing left to play; a sounding one is freed by the update
        // that sees it stop.
        if (slot.state == playback_state::stopped) FreeSlot(static_cast<std::uint32_t>(&slot - m_slots.data()));
    }

    void studio_system::FreeSlot(std::uint32_t index)
    {
        instance_slot& slot = m_slots[index];
        slot.in_use = false;
        slot.released = false;
        slot.description = nullptr;
        // Makes every handle to the old instance stale before the index can be handed out again.
        ++slot.generation;
        m_free_slots.push_back(index);
    }
}
