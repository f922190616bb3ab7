#include "platform/audio/sound_file.h"
#include "platform/printable.h"
#include "platform/regular_file.h"

#include <sndfile.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace corvane::audio
{
    namespace
    {
        struct file_closer
        {
            void operator()(SNDFILE* file) const noexcept { sf_close(file); }
        };

        // Decoded a block at a time; the first blocks' room is set aside at once, since most
        // files are as long as they say (half a minute of stereo at 48 kHz).
        constexpr sf_count_t block_frames = 65536;
        constexpr sf_count_t frames_reserved = 1440000;
    }

    std::optional<sound_data> DecodeSoundFile(const std::string& path)
    {
        const std::string shown = platform::Printable(path);
        const platform::regular_file opened(path);
        if (!opened.IsOpen())
        {
            spdlog::error("Sound file \"{}\" not read: {}", shown, opened.Error());
            return std::nullopt;
        }
        if (const std::string fault = platform::SizeFault(opened.Size(), max_sound_file_bytes); !fault.empty())
        {
            spdlog::error("Sound file \"{}\" not read: {}", shown, fault);
            return std::nullopt;
        }
        SF_INFO info{};
        // The descriptor stays ours: it is closed when `opened` goes, after the decoder.
        std::unique_ptr<SNDFILE, file_closer> file(sf_open_fd(opened.Descriptor(), SFM_READ, &info, SF_FALSE));
        if (!file)
        {
            spdlog::error("Sound file \"{}\" not read: {}", shown, sf_strerror(nullptr));
            return std::nullopt;
        }
        if (info.channels < 1 || static_cast<std::uint32_t>(info.channels) > max_channels_per_file)
        {
            spdlog::error("Sound file \"{}\" not read: {} channels (mono or stereo only)", shown, info.channels);
            return std::nullopt;
        }
        if (info.samplerate < static_cast<int>(min_sample_rate) || info.samplerate > static_cast<int>(max_sample_rate))
        {
            spdlog::error("Sound file \"{}\" not read: sample rate {} Hz is out of range", shown, info.samplerate);
            return std::nullopt;
        }
        if (info.frames < 0 || static_cast<double>(info.frames) > max_file_seconds * info.samplerate)
        {
            spdlog::error("Sound file \"{}\" not read: it claims {} frames, more than {} seconds", shown, info.frames, max_file_seconds);
            return std::nullopt;
        }

        sound_data data;
        data.channels = static_cast<std::uint32_t>(info.channels);
        data.sample_rate = static_cast<std::uint32_t>(info.samplerate);
        // A file of a kilobyte may claim ten minutes: only what it really holds takes memory.
        data.samples.reserve(static_cast<std::size_t>(std::min(info.frames, frames_reserved)) * data.channels);
        sf_count_t decoded = 0;
        while (decoded < info.frames)
        {
            const sf_count_t wanted = std::min(block_frames, info.frames - decoded);
            const std::size_t at = data.samples.size();
            data.samples.resize(at + static_cast<std::size_t>(wanted) * data.channels);
            const sf_count_t got = std::max<sf_count_t>(sf_readf_short(file.get(), data.samples.data() + at, wanted), 0);
            data.samples.resize(at + static_cast<std::size_t>(got) * data.channels);
            decoded += got;
            if (got < wanted) break;
        }
        if (decoded < info.frames)
            spdlog::warn("Sound file \"{}\" holds {} frames where its header claims {}; the rest is left out", shown, decoded, info.frames);
        if (data.samples.empty())
        {
            spdlog::error("Sound file \"{}\" not read: it holds no sound", shown);
            return std::nullopt;
        }
        return data;
    }
}
