#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::audio
{
    // Decoded 16-bit PCM, channels interleaved.
    struct sound_data
    {
        std::uint32_t channels = 0;
        std::uint32_t sample_rate = 0;
        std::vector<std::int16_t> samples;

        std::size_t FrameCount() const noexcept { return channels ? samples.size() / channels : 0; }
        double Seconds() const noexcept { return sample_rate ? static_cast<double>(FrameCount()) / sample_rate : 0.0; }
    };

    constexpr std::uint32_t max_channels_per_file = 2;
    constexpr std::uint32_t min_sample_rate = 8000;
    constexpr std::uint32_t max_sample_rate = 192000;
    // A header claiming more than this is corrupt for our purposes; refusing it keeps one bad
    // file from allocating gigabytes.
    constexpr double max_file_seconds = 600.0;

    // Decodes a whole sound file (Ogg Vorbis, WAV, FLAC: whatever the decoder library reads).
    // Nothing, with a message in the log, for a missing, unreadable or unsupported file; a file
    // that ends early gives the frames read before the damage.
    std::optional<sound_data> DecodeSoundFile(const std::string& path);
}
