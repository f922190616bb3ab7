#include "platform/audio/sound_file.h"
#include "platform/audio_test_bank.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>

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

    TEST(SoundFile, UnusableFilesAreRefusedWithAMessage)
    {
        serial_test::temp_folder folder;
        ASSERT_TRUE(audio_test::WriteTone(folder.File("surround.wav"), {.name = "surround", .seconds = 0.1, .channels = 6}));
        serial_test::WriteText(folder.File("text.wav"), "this is not a sound file at all");
        ASSERT_TRUE(audio_test::WriteTone(folder.File("empty.wav"), {.name = "empty", .seconds = 0.0}));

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
        };
        for (const refused_file& c : cases)
        {
            serial_test::log_capture log;
            EXPECT_FALSE(DecodeSoundFile(folder.File(c.name))) << c.name;
            EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.name << ": " << log.Text();
        }
    }
}
