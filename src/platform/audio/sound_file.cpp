#include "platform/audio/sound_file.h"
#include "platform/printable.h"
#include "platform/quit_request.h"
#include "platform/regular_file.h"

#include <sndfile.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace corvane::audio
{
    namespace
    {
        struct file_closer
        {
            void operator()(SNDFILE* file) const noexcept { sf_close(file); }
        };

        // Decoded a block at a time (under a second and a half at 48 kHz): a quit request is
        // looked for between two blocks, and the room set aside for the samples is touched only
        // as far as the file really fills it.
        constexpr sf_count_t block_frames = 65536;

        // Bytes one sample takes in the file, for the formats whose data chunk is plain samples;
        // 0 for the others.
        int StoredSampleBytes(int format)
        {
            switch (format & SF_FORMAT_SUBMASK)
            {
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_ULAW:
            case SF_FORMAT_ALAW: return 1;
            case SF_FORMAT_PCM_16: return 2;
            case SF_FORMAT_PCM_24: return 3;
            case SF_FORMAT_PCM_32:
            case SF_FORMAT_FLOAT: return 4;
            case SF_FORMAT_DOUBLE: return 8;
            default: return 0;
            }
        }

        // The frames a WAV file's data chunk claims (0 for other files). The decoder trims a
        // chunk that claims more than the file holds to what it holds without a word, so the
        // claim is asked for on its own.
        sf_count_t DataChunkFrames(SNDFILE* file, const SF_INFO& info)
        {
            const int major = info.format & SF_FORMAT_TYPEMASK;
            const int sample_bytes = StoredSampleBytes(info.format);
            if ((major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX) || sample_bytes == 0) return 0;
            SF_CHUNK_INFO wanted{};
            std::memcpy(wanted.id, "data", 4);
            wanted.id_size = 4;
            SF_CHUNK_ITERATOR* chunk = sf_get_chunk_iterator(file, &wanted);
            SF_CHUNK_INFO found{};
            if (!chunk || sf_get_chunk_size(chunk, &found) != SF_ERR_NO_ERROR) return 0;
            return static_cast<sf_count_t>(found.datalen) / (sample_bytes * info.channels);
        }

        bool HasAnotherFrame(SNDFILE* file)
        {
            std::int16_t frame[max_channels_per_file];
            return sf_readf_short(file, frame, 1) == 1;
        }
    }

    std::optional<sound_data> DecodeSoundFile(const std::string& path, std::size_t max_bytes)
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
        if (info.frames == SF_COUNT_MAX)
        {
            spdlog::error("Sound file \"{}\" not read: its length cannot be found; the file is cut short or damaged", shown);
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
        const sf_count_t allowed_frames = static_cast<sf_count_t>(max_bytes / (sizeof(std::int16_t) * data.channels));
        const sf_count_t kept_frames = std::min(info.frames, allowed_frames);
        // Set aside, not touched: a file of a kilobyte may claim ten minutes, and only what it
        // really holds takes memory, while an honest file never moves its samples to grow.
        data.samples.reserve(static_cast<std::size_t>(kept_frames) * data.channels);
        sf_count_t decoded = 0;
        while (decoded < kept_frames)
        {
            if (platform::QuitRequested())
            {
                spdlog::info("Sound file \"{}\" is not decoded: asked to quit", shown);
                return std::nullopt;
            }
            const sf_count_t wanted = std::min(block_frames, kept_frames - decoded);
            const std::size_t at = data.samples.size();
            data.samples.resize(at + static_cast<std::size_t>(wanted) * data.channels);
            const sf_count_t got = std::max<sf_count_t>(sf_readf_short(file.get(), data.samples.data() + at, wanted), 0);
            data.samples.resize(at + static_cast<std::size_t>(got) * data.channels);
            decoded += got;
            if (got < wanted) break;
        }
        data.whole = decoded < kept_frames || kept_frames == info.frames || !HasAnotherFrame(file.get());
        const sf_count_t claimed = std::max(info.frames, DataChunkFrames(file.get(), info));
        if (data.whole && decoded < claimed)
            spdlog::warn("Sound file \"{}\" holds {} frames where its header claims {}; the rest is left out", shown, decoded, claimed);
        if (data.samples.empty() && data.whole)
        {
            spdlog::error("Sound file \"{}\" not read: it holds no sound", shown);
            return std::nullopt;
        }
        return data;
    }
}
