#include "platform/audio/sound_file.h"
#include "platform/audio_test_bank.h"
#include "platform/child_process.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace
{
    using namespace corvane::audio;

    TEST(SoundFile, DecodesEveryFrameOfEveryChannel)
    {
        serial_test::temp_folder folder;
        const std::string path = folder.File("tone.wav");
        ASSERT_TRUE(audio_test::WriteTone(path, {.name = "tone", .seconds = 0.5, .channels = 2}, 22050));

        const auto data = DecodeSoundFile(path);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->channels, 2u);
        EXPECT_EQ(data->sample_rate, 22050u);
        EXPECT_EQ(data->FrameCount(), 11025u);
        EXPECT_DOUBLE_EQ(data->Seconds(), 0.5);
        EXPECT_EQ(data->samples[0], 0);
        EXPECT_EQ(data->samples[2 * 10], data->samples[2 * 10 + 1]) << "channels interleaved";
    }

    TEST(SoundFile, CutShortFileGivesTheFramesBeforeTheCut)
    {
        serial_test::temp_folder folder;
        const std::string path = folder.File("cut.wav");
        ASSERT_TRUE(audio_test::WriteTone(path, {.name = "cut", .seconds = 1.0}, 22050));
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2 * 11025);

        const auto data = DecodeSoundFile(path);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->FrameCount(), 22050u - 11025u);
    }

    // Sets the total sample count in a FLAC file's stream header (36 bits, 18 bytes in: after the
    // marker, the block header and ten bytes of block and frame sizes, below the sample rate,
    // channel count and sample width).
    void ClaimFrames(const std::string& path, std::uint64_t frames)
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        unsigned char bytes[8];
        file.seekg(18);
        file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
        std::uint64_t field = 0;
        for (unsigned char byte : bytes) field = field << 8 | byte;
        field = (field & ~((std::uint64_t{1} << 36) - 1)) | frames;
        for (int i = 7; i >= 0; --i, field >>= 8) bytes[i] = static_cast<unsigned char>(field & 0xFF);
        file.seekp(18);
        file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }

    // A FLAC file of a kilobyte whose header claims ten minutes at 192 kHz in stereo: the whole
    // claim, 460 MB of samples, was set aside and zeroed before decoding began.
    TEST(SoundFile, AHeaderClaimingMoreThanTheFileHoldsTakesOnlyTheMemoryOfWhatIsDecoded)
    {
        serial_test::temp_folder folder;
        const std::string path = folder.File("claims.flac");
        ASSERT_TRUE(audio_test::WriteTone(path, {.name = "claims", .seconds = 0.01, .channels = 2}, 192000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
        ClaimFrames(path, 115'199'999);

        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            serial_test::log_capture log;
            const auto data = DecodeSoundFile(path);
            const bool warned = log.Text().find("\"" + path + "\" holds 1920 frames where its header claims 115199999") != std::string::npos;
            return !data ? 1 : data->FrameCount() != 1920 ? 2 : !warned ? 3 : 0;
        });
        EXPECT_EQ(outcome.exit_code, 0) << "1: not decoded, 2: not every frame the file holds, 3: no warning naming the file";
        EXPECT_LT(outcome.growth_kib, 64L << 10) << "kilobytes the decode took at its peak";
    }

    TEST(SoundFile, UnusableFilesAreRefusedWithAMessage)
    {
        serial_test::temp_folder folder;
        ASSERT_TRUE(audio_test::WriteTone(folder.File("surround.wav"), {.name = "surround", .seconds = 0.1, .channels = 6}));
        serial_test::WriteText(folder.File("text.wav"), "this is not a sound file at all");
        ASSERT_TRUE(audio_test::WriteTone(folder.File("empty.wav"), {.name = "empty", .seconds = 0.0}));
        // A playable tone, then a hole up to a size no file of what the decoder takes reaches.
        ASSERT_TRUE(audio_test::WriteTone(folder.File("huge.wav"), {.name = "huge", .seconds = 0.1}));
        std::filesystem::resize_file(folder.File("huge.wav"), max_sound_file_bytes + 1);

        struct refused_file
        {
            const char* name;
            const char* message;
        };
        const refused_file cases[] = {
            {"missing.wav", "not read"},
            {"surround.wav", "6 channels"},
            {"text.wav", "not read"},
            {"empty.wav", "holds no sound"},
            {"huge.wav", "allowed"},
        };
        for (const refused_file& c : cases)
        {
            serial_test::log_capture log;
            EXPECT_FALSE(DecodeSoundFile(folder.File(c.name))) << c.name;
            EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.name << ": " << log.Text();
        }
    }
}
