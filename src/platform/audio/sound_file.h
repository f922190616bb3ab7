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
        // False when the file holds more than the decode was allowed to keep: `samples` is its
        // beginning.
        bool whole = true;

        std::size_t FrameCount() const noexcept { return channels ? samples.size() / channels : 0; }
        double Seconds() const noexcept { return sample_rate ? static_cast<double>(FrameCount()) / sample_rate : 0.0; }
    };

    constexpr std::uint32_t max_channels_per_file = 2;
    constexpr std::uint32_t min_sample_rate = 8000;
    constexpr std::uint32_t max_sample_rate = 192000;
    // A header claiming more than this is corrupt for our purposes; refusing it keeps one bad
    // file from allocating gigabytes.
    constexpr double max_file_seconds = 600.0;
    // No file holding what the limits above allow is longer: that many seconds at the highest rate
    // in stereo, eight bytes a sample (the widest samples a file may store), and a megabyte for
    // its header and other chunks.
    constexpr std::size_t max_sound_file_bytes =
        static_cast<std::size_t>(max_file_seconds) * max_sample_rate * max_channels_per_file * 8 + (std::size_t{1} << 20);

    // What one decoded sound may take: about four and a half minutes of stereo at 44.1 kHz (the
    // game's longest sound, a music loop of 20 seconds, takes 3.5 MiB). A sound is held whole
    // where it plays, so this bounds what one file, however long, costs.
    constexpr std::size_t max_decoded_sound_bytes = std::size_t{48} << 20;

    // Decodes a sound file (Ogg Vorbis, WAV, FLAC: whatever the decoder library reads), at most
    // `max_bytes` of samples of it: the rest of a longer file is left out, and `whole` says so.
    // Nothing, with a message in the log, for a missing, unreadable, oversized or unsupported
    // file. The header's length is only a claim: memory grows with the frames actually decoded,
    // and a file that ends early gives the frames read before the damage, with a warning. A quit
    // request is looked for between blocks of samples (a few milliseconds of work each): once
    // there is one, the decode stops and gives nothing.
    std::optional<sound_data> DecodeSoundFile(const std::string& path, std::size_t max_bytes = max_decoded_sound_bytes);
}
