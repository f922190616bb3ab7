/*
 * Plays generated tones through studio_system and an openal_backend on a loopback device, and
 * judges them by the loudness of the samples rendered. Each test starts an event, changes its
 * state, volume or place, and compares Loudness before and after, mostly as a ratio so that the
 * device's own level cancels out. Rendering is also what moves playback on: sound advances only as
 * RenderSamples asks for it, so the tests need no waiting.
 */
#include "platform/audio/event_description.h"
#include "platform/audio/openal_backend.h"
#include "platform/audio/studio_system.h"
#include "platform/audio_test_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using namespace corvane::audio;

    constexpr std::uint32_t sample_rate = 44100;

    // Renders through OpenAL Soft's loopback device, so the test hears what a sound card would
    // be given, with no sound card.
    struct openal_loopback : ::testing::Test
    {
        // Quiet and Amplified differ only in gain, so their ratio shows the gain alone. The low
        // amplitude leaves room for it: 0.1 times 3 peaks at 0.3, well below clipping at 1.
        audio_test::tone_bank bank{{{.name = "Tone", .loop = true},
                                    {.name = "Placed", .loop = true, .is_3d = true},
                                    {.name = "Quiet", .loop = true, .amplitude = 0.1},
                                    {.name = "Amplified", .loop = true, .gain = 3.0f, .amplitude = 0.1}}};
        // Not owned: the backend belongs to studio once SetUp has moved it there, so this pointer
        // is good only while studio lives.
        openal_backend* output = nullptr;
        std::unique_ptr<studio_system> studio;

        void SetUp() override
        {
            auto loopback = openal_backend::OpenLoopback(sample_rate);
            ASSERT_NE(loopback, nullptr) << "OpenAL Soft has no loopback device";
            // The pointer has to be taken before the move on the next line, which leaves loopback
            // empty.
            output = loopback.get();
            studio = std::make_unique<studio_system>(std::move(loopback));
            ASSERT_TRUE(studio->LoadBankFile(bank.path));
        }

        event_instance Make(const char* name) { return studio->GetEvent(audio_test::EventPath(name))->CreateInstance(); }

        // Root mean square of both channels over 0.1 s, after 0.05 s in which the mixer may
        // still be ramping to new gains.
        double Loudness()
        {
            // Samples are interleaved in two channels, so 2 * 44100 / 20 = 4410 floats make 0.05 s
            // and the 8820 below make 0.1 s.
            std::vector<float> settle(2 * sample_rate / 20);
            output->RenderSamples(settle);
            std::vector<float> frames(2 * sample_rate / 10);
            output->RenderSamples(frames);
            double sum = 0.0;
            for (float sample : frames) sum += static_cast<double>(sample) * sample;
            return std::sqrt(sum / static_cast<double>(frames.size()));
        }
    };

    TEST_F(openal_loopback, StartedEventIsHeardPausedIsSilentAndVolumeScalesIt)
    {
        event_instance tone = Make("Tone");
        EXPECT_LT(Loudness(), 1e-4) << "nothing plays before the start";

        tone.Start();
        studio->Update();
        EXPECT_EQ(tone.GetPlaybackState(), playback_state::playing);
        const double full = Loudness();
        // Such a sine has a root mean square of about 0.35, so the bound leaves room for the level
        // at which the device mixes it into two channels.
        EXPECT_GT(full, 0.1) << "a sine of amplitude 0.5 at the listener";

        tone.SetPaused(true);
        EXPECT_LT(Loudness(), 1e-4);
        // A paused event still counts as playing; only its sound stops.
        EXPECT_EQ(tone.GetPlaybackState(), playback_state::playing);

        tone.SetPaused(false);
        tone.SetVolume(0.5f);
        EXPECT_NEAR(Loudness() / full, 0.5, 0.05);

        tone.Stop(stop_mode::immediate);
        EXPECT_LT(Loudness(), 1e-4);
    }

    TEST_F(openal_loopback, BankGainAboveOneAmplifies)
    {
        event_instance quiet = Make("Quiet");
        quiet.Start();
        // No Update comes between Start and this reading, so Start alone has to set the voice
        // going.
        const double plain = Loudness();
        quiet.Stop(stop_mode::immediate);
        event_instance amplified = Make("Amplified");
        amplified.Start();
        EXPECT_NEAR(Loudness() / plain, 3.0, 0.2);
    }

    TEST_F(openal_loopback, PlacedEventFadesWithItsDistanceFromTheListener)
    {
        event_instance placed = Make("Placed");
        attributes_3d near_place;
        near_place.position = {0, 0, -1}; // at the minimum distance, in front of the listener
        // The place is set before Start, so the sound is at the minimum distance from its first
        // sample.
        placed.Set3DAttributes(near_place);
        placed.Start();
        studio->Update();
        const double near_loudness = Loudness();
        ASSERT_GT(near_loudness, 0.05);

        attributes_3d far_place;
        far_place.position = {0, 0, -10};
        placed.Set3DAttributes(far_place);
        // Ten units away with a minimum distance of 1 gives a gain of 1 / 10. The event's move is
        // heard without an Update, while the listener's move below is followed by one.
        EXPECT_NEAR(Loudness() / near_loudness, 0.1, 0.03) << "inverse distance from the minimum distance of 1";

        attributes_3d ears;
        // The event stays at -10, so a listener at -9 is again 1 unit from it and the first
        // loudness should return.
        ears.position = {0, 0, -9};
        studio->SetListenerAttributes(0, ears);
        studio->Update();
        EXPECT_NEAR(Loudness() / near_loudness, 1.0, 0.1) << "the listener walked up to it";
    }

    TEST_F(openal_loopback, OneShotEndsOnTheDevice)
    {
        audio_test::tone_bank short_bank({{.name = "Blip", .seconds = 0.05}}, "Short.bank");
        ASSERT_TRUE(studio->LoadBankFile(short_bank.path));
        event_instance blip = studio->GetEvent(audio_test::EventPath("Blip"))->CreateInstance();
        blip.Start();
        studio->Update();
        Loudness(); // 0.15 s of output: the blip has played out
        // The blip ran out while Loudness was rendering, after the last Update; this one lets the
        // studio notice the end before the state and the voice count are read.
        studio->Update();
        EXPECT_EQ(blip.GetPlaybackState(), playback_state::stopped);
        EXPECT_EQ(studio->VoiceCount(), 0u);
    }
}
