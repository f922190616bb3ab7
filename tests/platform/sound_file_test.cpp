#include "platform/audio/sound_file.h"
#include "platform/audio_test_bank.h"
#include "platform/child_process.h"
#include "platform/quit_request.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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
        EXPECT_TRUE(data->whole);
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

    // Sets the byte count of a WAV file's data chunk.
    void ClaimDataBytes(const std::string& path, std::uint32_t bytes)
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        const std::string head(std::istreambuf_iterator<char>(file), {});
        file.clear();
        file.seekp(static_cast<std::streamoff>(head.find("data") + 4));
        const char field[] = {char(bytes & 0xFF), char(bytes >> 8 & 0xFF), char(bytes >> 16 & 0xFF), char(bytes >> 24 & 0xFF)};
        file.write(field, sizeof field);
    }

    // Headers that claim far more than their files hold. A FLAC file of a kilobyte claiming ten
    // minutes at 192 kHz in stereo had the whole claim, 460 MB of samples, set aside and zeroed
    // before decoding began; a WAV file whose data chunk claims 4 GB played what it holds
    // without a word.
    TEST(SoundFile, AHeaderClaimingMoreThanTheFileHoldsIsNamedAndTakesOnlyTheMemoryOfWhatIsDecoded)
    {
        serial_test::temp_folder folder;
        const struct
        {
            const char* file;
            std::function<bool(const std::string&)> make;
            std::size_t frames_held;
            const char* frames_claimed;
        } cases[] = {
            {"claims.flac",
             [](const std::string& path) {
                 if (!audio_test::WriteTone(path, {.name = "claims", .seconds = 0.01, .channels = 2}, 192000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16))
                     return false;
                 ClaimFrames(path, 115'199'999);
                 return true;
             },
             1920, "115199999"},
            {"claims.wav",
             [](const std::string& path) {
                 if (!audio_test::WriteTone(path, {.name = "claims", .seconds = 0.5}, 48000)) return false;
                 ClaimDataBytes(path, 0xFFFFFFF0);
                 return true;
             },
             24000, "2147483640"},
        };
        for (const auto& c : cases)
        {
            const std::string path = folder.File(c.file);
            ASSERT_TRUE(c.make(path)) << c.file;
            const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
                serial_test::log_capture log;
                const auto data = DecodeSoundFile(path);
                const std::string warning = "\"" + path + "\" holds " + std::to_string(c.frames_held) + " frames where its header claims " + c.frames_claimed;
                const bool warned = log.Text().find(warning) != std::string::npos;
                return !data ? 1 : data->FrameCount() != c.frames_held ? 2 : !warned ? 3 : 0;
            });
            EXPECT_EQ(outcome.exit_code, 0) << c.file << " (1: not decoded, 2: not every frame the file holds, 3: no warning naming the file)";
            EXPECT_LT(outcome.growth_kib, 64L << 10) << c.file << ": kilobytes the decode took at its peak";
        }
    }

    // Five minutes of silence in a FLAC file of 5 MB decode to 55 MiB: what one sound keeps is
    // bounded, whatever the file's length, and the rest is left out.
    TEST(SoundFile, ALongSoundKeepsOnlyWhatOneDecodedSoundMayTake)
    {
        serial_test::temp_folder folder;
        const std::string path = folder.File("long.flac");
        if (!audio_test::WriteLongSilence(path, 300)) GTEST_SKIP() << "sox could not make the file";

        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            const auto data = DecodeSoundFile(path);
            if (!data) return 1;
            if (data->whole) return 2;
            return data->samples.size() * sizeof(std::int16_t) == max_decoded_sound_bytes ? 0 : 3;
        });
        EXPECT_EQ(outcome.exit_code, 0) << "1: not decoded, 2: said to be whole, 3: not as much as a sound may take";
        if (platform_test::peaks_are_measured)
            EXPECT_LT(outcome.growth_kib, static_cast<long>(max_decoded_sound_bytes >> 10) + (8L << 10)) << "kilobytes the decode took at its peak";
    }

    // A quit asked for before or during a decode is answered after the block of samples at
    // hand: the decode looks for it before each block and gives nothing once there is one.
    TEST(SoundFile, AQuitRequestStopsTheDecodeBeforeTheNextBlock)
    {
        serial_test::temp_folder folder;
        // 220500 frames: four blocks of samples.
        const std::string path = folder.File("tone.wav");
        ASSERT_TRUE(audio_test::WriteTone(path, {.name = "tone", .seconds = 10.0}, 22050));
        for (const int quit_at_check : {1, 3})
        {
            int checks = 0;
            corvane::platform::SetWindowCloseCheck([&] { return ++checks >= quit_at_check; });
            serial_test::log_capture log;
            const auto data = DecodeSoundFile(path);
            corvane::platform::SetWindowCloseCheck({});
            EXPECT_FALSE(data) << "quit at check " << quit_at_check;
            EXPECT_EQ(checks, quit_at_check) << "blocks decoded after the quit";
            EXPECT_NE(log.Text().find("\"" + path + "\" is not decoded: asked to quit"), std::string::npos) << log.Text();
        }
        int checks = 0;
        corvane::platform::SetWindowCloseCheck([&] { return ++checks > 4; });
        const auto data = DecodeSoundFile(path);
        corvane::platform::SetWindowCloseCheck({});
        ASSERT_TRUE(data) << "no quit while its four blocks are decoded";
        EXPECT_EQ(data->FrameCount(), 220500u);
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
        // An Ogg Vorbis file cut in half: its length is read from its last page.
        ASSERT_TRUE(audio_test::WriteTone(folder.File("cut.ogg"), {.name = "cut", .seconds = 10.0}, 22050, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
        std::filesystem::resize_file(folder.File("cut.ogg"), std::filesystem::file_size(folder.File("cut.ogg")) / 2);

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
            {"cut.ogg", "its length cannot be found; the file is cut short or damaged"},
        };
        for (const refused_file& c : cases)
        {
            serial_test::log_capture log;
            EXPECT_FALSE(DecodeSoundFile(folder.File(c.name))) << c.name;
            EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.name << ": " << log.Text();
        }
    }
}
