#include "platform/audio/sound_file.h"
#include "platform/regular_file.h"

#include <sndfile.h>
#include <spdlog/spdlog.h>

#include <memory>

namespace corvane::audio
{
    namespace
    {
        struct file_closer
        {
            void operator()(SNDFILE* file) const noexcept { sf_close(file); }
        };
    }

    std::optional<sound_data> DecodeSoundFile(const std::string& path)
    {
        const platform::regular_file opened(path);
        if (!opened.IsOpen())
        {
            spdlog::error("Sound file \"{}\" not read: {}", path, opened.Error());
            return std::nullopt;
        }
        SF_INFO info{};
        // The descriptor stays ours: it is closed when `opened` goes, after the decoder.
        std::unique_ptr<SNDFILE, file_closer> file(sf_open_fd(opened.Descriptor(), SFM_READ, &info, SF_FALSE));
        if (!file)
        {
            spdlog::error("Sound file \"{}\" not read: {}", path, sf_strerror(nullptr));
            return std::nullopt;
        }
        if (info.channels < 1 || static_cast<std::uint32_t>(info.channels) > max_channels_per_file)
        {
            spdlog::error("Sound file \"{}\" not read: {} channels (mono or stereo only)", path, info.channels);
            return std::nullopt;
        }
        if (info.samplerate < static_cast<int>(min_sample_rate) || info.samplerate > static_cast<int>(max_sample_rate))
        {
            spdlog::error("Sound file \"{}\" not read: sample rate {} Hz is out of range", path, info.samplerate);
            return std::nullopt;
        }
        if (info.frames < 0 || static_cast<double>(info.frames) > max_file_seconds * info.samplerate)
        {
            spdlog::error("Sound file \"{}\" not read: it claims {} frames, more than {} seconds", path, info.frames, max_file_seconds);
            return std::nullopt;
        }

        sound_data data;
        data.channels = static_cast<std::uint32_t>(info.channels);
        data.sample_rate = static_cast<std::uint32_t>(info.samplerate);
        data.samples.resize(static_cast<std::size_t>(info.frames) * data.channels);
        const sf_count_t read = sf_readf_short(file.get(), data.samples.data(), info.frames);
        if (read < info.frames)
        {
            spdlog::warn("Sound file \"{}\" ends after {} of {} frames; the rest is left out", path, read, info.frames);
            data.samples.resize(static_cast<std::size_t>(read) * data.channels);
        }
        if (data.samples.empty())
        {
            spdlog::error("Sound file \"{}\" not read: it holds no sound", path);
            return std::nullopt;
        }
        return data;
    }
}
