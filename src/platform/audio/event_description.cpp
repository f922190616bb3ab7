#include "platform/audio/event_description.h"

#include "platform/audio/sound_file.h"
#include "platform/audio/studio_system.h"
#include "platform/printable.h"

#include <spdlog/spdlog.h>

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
    }

    event_instance event_description::CreateInstance() { return m_owner.CreateInstanceOf(*this); }

    std::optional<buffer_id> event_description::Buffer(backend& output)
    {
        if (m_buffer || m_load_failed) return m_buffer;

        std::optional<sound_data> data = DecodeSoundFile(m_file_path);
        if (data && m_settings.is_3d) MixDownToMono(*data);
        if (data) m_buffer = output.CreateBuffer(*data);
        if (!m_buffer)
        {
            m_load_failed = true;
            spdlog::error("Sound event \"{}\" stays silent: its sound \"{}\" did not load", platform::Printable(m_settings.path), platform::Printable(m_file_path));
        }
        return m_buffer;
    }
}
