#include "platform/audio/event_description.h"

#include "platform/audio/sound_file.h"
#include "platform/audio/studio_system.h"
#include "platform/printable.h"
#include "platform/quit_request.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace corvane::audio
{
    namespace
    {
        // Outputs place only single-channel sounds; a placed stereo sound would be heard
        // everywhere alike.
        void MixDownToMono(sound_data& data)
        {
            if (data.channels != 2) return;
            const std::size_t frames = data.FrameCount();
            for (std::size_t frame = 0; frame < frames; ++frame)
            {
                const int sum = data.samples[2 * frame] + data.samples[2 * frame + 1];
                data.samples[frame] = static_cast<std::int16_t>(sum / 2);
            }
            data.samples.resize(frames);
            data.channels = 1;
        }

        std::size_t SampleBytes(const sound_data& data) { return data.samples.size() * sizeof(std::int16_t); }

        double MiB(std::size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }
    }

    event_instance event_description::CreateInstance() { return m_owner.CreateInstanceOf(*this); }

    std::optional<buffer_id> event_description::Buffer(backend& output)
    {
        if (m_buffer || m_load_failed) return m_buffer;

        // A file longer than one sound may be is cut to its beginning; one that would take the
        // decoded sounds past their budget is not played at all. A placed sound is mixed down to
        // one channel, which halves a stereo one, before it is counted.
        const std::size_t left = m_owner.m_sound_budget - std::min(m_owner.m_decoded_bytes, m_owner.m_sound_budget);
        const std::size_t allowed = std::min(max_decoded_sound_bytes, m_settings.is_3d ? 2 * left : left);
        std::optional<sound_data> data = DecodeSoundFile(m_file_path, allowed);
        if (!data && platform::QuitRequested())
        {
            // The decode was stopped for a quit, and said so; nothing plays any more.
            m_load_failed = true;
            return m_buffer;
        }
        if (data && m_settings.is_3d) MixDownToMono(*data);
        const bool cut_by_budget = data && !data->whole && allowed < max_decoded_sound_bytes;
        if (data && (cut_by_budget || SampleBytes(*data) > left))
        {
            m_load_failed = true;
            spdlog::error("Sound event \"{}\" stays silent: its sound \"{}\" would take more than the {:.1f} MiB left of the {:.1f} MiB all "
                          "decoded sounds may take",
                          platform::Printable(m_settings.path), platform::Printable(m_file_path), MiB(left), MiB(m_owner.m_sound_budget));
            return m_buffer;
        }
        if (data && !data->whole)
            spdlog::warn("Sound \"{}\" is longer than the {:.1f} MiB one decoded sound may take: only its first {:.1f} seconds are played",
                         platform::Printable(m_file_path), MiB(max_decoded_sound_bytes), data->Seconds());
        if (data) m_buffer = output.CreateBuffer(*data);
        if (!m_buffer)
        {
            m_load_failed = true;
            spdlog::error("Sound event \"{}\" stays silent: its sound \"{}\" did not load", platform::Printable(m_settings.path), platform::Printable(m_file_path));
            return m_buffer;
        }
        m_owner.m_decoded_bytes += SampleBytes(*data);
        return m_buffer;
    }
}
