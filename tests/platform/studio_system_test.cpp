/*
 * Runs a studio_system against a silent_backend and checks the playback states, voices, decoded
 * sounds and log messages that result. Banks of generated tones are loaded first, events are
 * looked up by path, and the instances made from them are driven by hand. The backend runs on a
 * manual clock, so sound time moves through Advance, while the system notices ends and finished
 * fades at its next Update. Most tests share a fixture with one loaded bank; those about budgets,
 * long files and several banks build their own system. Failures are read from the captured log as
 * well as from return values.
 */
#include "platform/audio/bank_manifest.h"
#include "platform/audio/event_description.h"
#include "platform/audio/silent_backend.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/studio_system.h"
#include "platform/audio_test_bank.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    using namespace corvane::audio;
    using audio_test::EventPath;
    using audio_test::tone_event;

    // Every test event is one second long unless it loops.
    const std::vector<tone_event> test_events = {
        {.name = "OneShot"},
        {.name = "Loop", .loop = true},
        {.name = "NoFade", .fade_out = 0.0f},
        {.name = "Loud", .gain = 2.0f},
        {.name = "Placed", .is_3d = true, .channels = 2},
    };

    // Gives a test its own bank, output and loaded system. The bank is built with the fixture
    // object, so its path is ready when SetUp loads it. Members are destroyed in reverse order, so
    // the system goes before the bank it was loaded from.
    struct studio_fixture : ::testing::Test
    {
        audio_test::tone_bank bank{test_events};
        // Not owned: it points into the backend that the system holds, so it must not be used once
        // the system has let go of that backend.
        silent_backend* output = nullptr;
        std::unique_ptr<studio_system> studio;

        // A fatal failure here makes GoogleTest skip the test body, so the bodies can count on a
        // loaded bank.
        void SetUp() override
        {
            // With the manual clock, the time that passes is exactly what a test hands to Advance,
            // however slow the machine is.
            auto fake = std::make_unique<silent_backend>(silent_backend::clock_kind::manual);
            // The pointer has to be taken before the move below, which leaves `fake` empty.
            output = fake.get();
            studio = std::make_unique<studio_system>(std::move(fake));
            ASSERT_TRUE(studio->LoadBankFile(bank.path));
        }

        // Takes the bare event name and builds the path from it. A name that is not found gives a
        // default instance instead of a null dereference, so a mistyped name shows up as an
        // invalid instance.
        event_instance Make(const std::string& name)
        {
            event_description* description = studio->GetEvent(EventPath(name));
            return description ? description->CreateInstance() : event_instance{};
        }

        // The one voice the output has, if any.
        std::optional<silent_backend::voice_view> OnlyVoice()
        {
            // No voice and several voices both give an empty result, so a test that expects one
            // sound also fails when a second is left over from an earlier start.
            const std::vector<voice_id> voices = output->Voices();
            if (voices.size() != 1) return std::nullopt;
            return output->Voice(voices.front());
        }
    };

    // One step of a state walk and the state expected right after it.
    enum class op { start, update, advance_quarter, stop_fade, stop_now, pause, resume };
    // The expected state is the one read straight after the action, with no hidden Update: a sound
    // that has just run out is still expected as playing until an update step follows.
    struct step
    {
        op action;
        playback_state expected;
    };
    struct state_walk
    {
        const char* name;
        // The bare name, which Make turns into the event's path.
        const char* event;
        std::vector<step> steps;
    };

    // GoogleTest prints a parameter with this operator; without it a failing walk would be shown
    // as raw bytes.
    std::ostream& operator<<(std::ostream& out, const state_walk& walk) { return out << walk.name; }

    using enum playback_state;
    // Times add up in quarters of a second. A OneShot lasts 1 s: after three quarters an update
    // still finds it playing, and after the fourth the next update stops it. The default fade
    // takes 0.5 s, so one quarter leaves the instance stopping and the second lets the update
    // finish it. In the pause walk, the four quarters spent paused do not count: 0.25 s before and
    // 0.75 s after make up the length. In the restart walk 0.75 s are played, then 0.5 s more;
    // without the rewind the update after those would already find the end.
    const state_walk state_walks[] = {
        {"StartIsStartingAtOnceAndPlayingAfterTheUpdate", "OneShot", {{op::start, starting}, {op::update, playing}}},
        {"OneShotIsStoppedOnceItHasPlayedToItsEnd", "OneShot",
         {{op::start, starting}, {op::update, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing},
          {op::advance_quarter, playing}, {op::update, playing}, {op::advance_quarter, playing}, {op::update, stopped}}},
        {"LoopPlaysOnPastItsLength", "Loop",
         {{op::start, starting}, {op::update, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing},
          {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::update, playing}}},
        {"ImmediateStopIsStoppedAtOnce", "Loop", {{op::start, starting}, {op::update, playing}, {op::stop_now, stopped}}},
        {"FadeOutIsStoppingUntilTheFadeHasRunOut", "Loop",
         {{op::start, starting}, {op::update, playing}, {op::stop_fade, stopping}, {op::update, stopping},
          {op::advance_quarter, stopping}, {op::update, stopping}, {op::advance_quarter, stopping}, {op::update, stopped}}},
        {"FadeOutWithoutFadeTimeStopsAtOnce", "NoFade", {{op::start, starting}, {op::update, playing}, {op::stop_fade, stopped}}},
        {"StoppingStartingInstanceFadesIt", "Loop", {{op::start, starting}, {op::stop_fade, stopping}}},
        {"PausedInstanceStaysPlayingAndResumesWhereItWas", "OneShot",
         {{op::start, starting}, {op::update, playing}, {op::advance_quarter, playing}, {op::pause, playing},
          {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing},
          {op::update, playing}, {op::resume, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::update, playing},
          {op::advance_quarter, playing}, {op::update, stopped}}},
        {"PausedBeforeStartStillReportsPlaying", "OneShot", {{op::pause, stopped}, {op::start, starting}, {op::update, playing}}},
        {"FadeOutOfPausedInstanceStopsAtOnce", "Loop", {{op::start, starting}, {op::update, playing}, {op::pause, playing}, {op::stop_fade, stopped}}},
        {"StopOfStoppedInstanceChangesNothing", "OneShot", {{op::stop_fade, stopped}, {op::stop_now, stopped}, {op::update, stopped}}},
        {"StartWhilePlayingRestartsFromTheBeginning", "OneShot",
         {{op::start, starting}, {op::update, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing},
          {op::advance_quarter, playing}, {op::start, starting}, {op::update, playing}, {op::advance_quarter, playing},
          {op::advance_quarter, playing}, {op::update, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::update, stopped}}},
        {"StartWhileStoppingPlaysAgain", "Loop",
         {{op::start, starting}, {op::update, playing}, {op::stop_fade, stopping}, {op::start, starting}, {op::update, playing},
          {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::advance_quarter, playing}, {op::update, playing}}},
    };

    // The fixture derives from plain Test, so the parameter comes in through WithParamInterface,
    // not TestWithParam, which would bring in a second Test base.
    struct state_machine : studio_fixture, ::testing::WithParamInterface<state_walk> {};

    TEST_P(state_machine, FollowsTheWalk)
    {
        event_instance instance = Make(GetParam().event);
        ASSERT_TRUE(instance.IsValid());
        // A new instance is stopped before its first step, which the walks that begin with a stop
        // or a pause build on.
        EXPECT_EQ(instance.GetPlaybackState(), stopped);
        // Counts from zero, so the number in a failure message is the position in the walk's list.
        int index = 0;
        for (const step& s : GetParam().steps)
        {
            // The calls must return true even where they change nothing, such as a stop of a
            // stopped instance: false is kept for handles that are no longer valid. Advancing
            // moves the output's clock without telling the system, which is why it is a step
            // separate from update.
            switch (s.action)
            {
            case op::start: EXPECT_TRUE(instance.Start()); break;
            case op::update: studio->Update(); break;
            case op::advance_quarter: output->Advance(0.25); break;
            case op::stop_fade: EXPECT_TRUE(instance.Stop(stop_mode::allow_fade_out)); break;
            case op::stop_now: EXPECT_TRUE(instance.Stop(stop_mode::immediate)); break;
            case op::pause: EXPECT_TRUE(instance.SetPaused(true)); break;
            case op::resume: EXPECT_TRUE(instance.SetPaused(false)); break;
            }
            // A mismatch does not end the walk, so one run shows how the later states differ too.
            EXPECT_EQ(instance.GetPlaybackState(), s.expected) << "after step " << index;
            ++index;
        }
    }

    // The walk's name becomes part of the test's name, so it must be unique in the table and hold
    // nothing but letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Instances, state_machine, ::testing::ValuesIn(state_walks),
                             [](const auto& info) { return std::string(info.param.name); });

    TEST_F(studio_fixture, StoppedInstanceGivesItsVoiceBack)
    {
        event_instance instance = Make("OneShot");
        instance.Start();
        EXPECT_EQ(studio->VoiceCount(), 1u);
        instance.Stop(stop_mode::immediate);
        // No Update comes between: an immediate stop returns the voice within the call, both in
        // the system's count and in the output.
        EXPECT_EQ(studio->VoiceCount(), 0u);
        EXPECT_TRUE(output->Voices().empty());
    }

    TEST_F(studio_fixture, CallsOnReleasedInstanceAreHarmlessEvenWhenItsPlaceIsReused)
    {
        event_instance old_instance = Make("OneShot");
        // A copy refers to the same instance, so releasing through one handle must make the other
        // invalid as well.
        event_instance copy = old_instance;
        EXPECT_TRUE(old_instance.Release());

        // Made after the release so that it can take over the freed place; the old handles must
        // not reach it.
        event_instance reused = Make("Loop");
        ASSERT_TRUE(reused.IsValid());
        EXPECT_EQ(studio->InstanceCount(), 1u) << "the released stopped instance was freed at once";

        for (event_instance* dead : {&old_instance, &copy})
        {
            EXPECT_FALSE(dead->IsValid());
            EXPECT_FALSE(dead->Start());
            EXPECT_FALSE(dead->Stop(stop_mode::immediate));
            EXPECT_FALSE(dead->SetVolume(0.5f));
            EXPECT_FALSE(dead->SetPaused(true));
            EXPECT_FALSE(dead->Set3DAttributes({}));
            EXPECT_FALSE(dead->Release());
            EXPECT_EQ(dead->GetPlaybackState(), stopped);
        }
        // The dead handles tried to set the volume to 0.5 and to pause. Had either call reached
        // the new instance, its untouched defaults of 1.0 and not paused would be gone.
        EXPECT_EQ(reused.GetPlaybackState(), stopped);
        EXPECT_FALSE(reused.GetPaused());
        EXPECT_EQ(reused.GetVolume(), 1.0f);
        EXPECT_TRUE(output->Voices().empty());
    }

    TEST_F(studio_fixture, ReleasedSoundingInstancePlaysOutThenIsFreed)
    {
        event_instance instance = Make("OneShot");
        instance.Start();
        studio->Update();
        // Release ends the handle's hold at once but not the sound: the instance is still counted
        // and its voice still audible until the tone ends.
        instance.Release();
        EXPECT_EQ(instance.GetPlaybackState(), stopped) << "a dead handle reads stopped";
        EXPECT_EQ(studio->InstanceCount(), 1u);
        // Asserted before front() is called below, which must not be done on an empty list.
        ASSERT_TRUE(OnlyVoice());
        EXPECT_TRUE(output->IsAudible(output->Voices().front()));

        // Past the tone's one second, so the following update finds it finished and frees both the
        // instance and its voice.
        output->Advance(1.1);
        studio->Update();
        EXPECT_EQ(studio->InstanceCount(), 0u);
        EXPECT_TRUE(output->Voices().empty());
    }

    TEST_F(studio_fixture, VoiceGainIsVolumeTimesEventGainAndFadesOut)
    {
        event_instance instance = Make("Loud");
        // Set before there is a voice, so the value has to be kept and applied at the start: 0.25
        // times the event's gain of 2.0 gives the 0.5 expected below.
        instance.SetVolume(0.25f);
        instance.Start();
        studio->Update();
        ASSERT_TRUE(OnlyVoice());
        EXPECT_FLOAT_EQ(OnlyVoice()->gain, 0.5f);

        instance.SetVolume(-1.0f);
        EXPECT_EQ(instance.GetVolume(), 0.0f) << "volume has no negative values";
        instance.SetVolume(0.5f);
        // 0.5 times 2.0. There is no Update since the change, so a new volume must reach a
        // sounding voice directly.
        EXPECT_FLOAT_EQ(OnlyVoice()->gain, 1.0f);

        instance.Stop(stop_mode::allow_fade_out);
        output->Advance(0.25); // half of the fade
        studio->Update();
        // Half of the 0.5 s fade is left, so the gain of 1.0 is scaled by 0.5. The small tolerance
        // allows for rounding in the fade.
        EXPECT_NEAR(OnlyVoice()->gain, 0.5f, 1e-5f);
    }

    TEST_F(studio_fixture, PauseReachesTheVoice)
    {
        event_instance instance = Make("Loop");
        instance.Start();
        studio->Update();
        // Remembered by id so that the same voice is asked before and after the pause; a resume
        // that started a new voice would not pass.
        const voice_id voice = output->Voices().front();
        instance.SetPaused(true);
        EXPECT_TRUE(instance.GetPaused());
        EXPECT_FALSE(output->IsAudible(voice));
        instance.SetPaused(false);
        EXPECT_TRUE(output->IsAudible(voice));
    }

    TEST_F(studio_fixture, PlacementReachesOnlyPlacedEvents)
    {
        attributes_3d where;
        where.position = {1, 2, 3};
        where.velocity = {4, 5, 6};

        event_instance placed = Make("Placed");
        placed.Set3DAttributes(where);
        placed.Start();
        // A copy of the voice's state at this moment; later changes to the voice do not show in
        // it.
        const auto placed_voice = OnlyVoice();
        ASSERT_TRUE(placed_voice);
        EXPECT_TRUE(placed_voice->settings.positional);
        EXPECT_EQ(placed_voice->placement, where) << "placement set before the start is kept";
        // The voice must be gone before the next start, or OnlyVoice would find two and return
        // nothing.
        placed.Stop(stop_mode::immediate);

        event_instance flat = Make("OneShot");
        flat.Start();
        // Here the placement comes after the start, the other order from the placed event. The
        // flat voice must keep the default placement all the same.
        flat.Set3DAttributes(where);
        const auto flat_voice = OnlyVoice();
        ASSERT_TRUE(flat_voice);
        EXPECT_FALSE(flat_voice->settings.positional);
        EXPECT_EQ(flat_voice->placement, attributes_3d{});
    }

    TEST_F(studio_fixture, ListenerReachesTheOutputAtTheUpdateWithUsableOrientation)
    {
        attributes_3d ears;
        ears.position = {5, 0, 0};
        ears.forward = {0, 0, 0};
        ears.up = {0, 3, 0};
        studio->SetListenerAttributes(0, ears);
        // Set last and with another position, so the checks below would see {9, 9, 9} if a
        // listener other than number 0 reached the output.
        studio->SetListenerAttributes(1, attributes_3d{.position = {9, 9, 9}});
        EXPECT_EQ(output->Listener(), attributes_3d{}) << "not before the update";

        studio->Update();
        EXPECT_EQ(output->Listener().position, (vector3{5, 0, 0}));
        EXPECT_EQ(output->Listener().forward, (vector3{0, 0, -1})) << "a forward of no length falls back";
        EXPECT_EQ(output->Listener().up, (vector3{0, 1, 0})) << "up is made unit length";
    }

    TEST_F(studio_fixture, StartsBeyondTheChannelLimitAreSilentAndEnd)
    {
        serial_test::log_capture log;
        // Limits the system to one voice. The bank loaded in SetUp stays usable, as the instances
        // made next show.
        studio->Initialize(1);
        event_instance first = Make("Loop");
        event_instance second = Make("Loop");
        first.Start();
        second.Start();
        // Starting without a free voice is not refused at the call: the instance reports starting
        // like the first one, and the next update turns it into stopped.
        EXPECT_EQ(second.GetPlaybackState(), starting);
        EXPECT_EQ(studio->VoiceCount(), 1u);
        studio->Update();
        EXPECT_EQ(first.GetPlaybackState(), playing);
        EXPECT_EQ(second.GetPlaybackState(), stopped);
        EXPECT_NE(log.Text().find("voices are in use"), std::string::npos);

        // An immediate stop frees the one voice, so the second instance can be started again with
        // the same handle.
        first.Stop(stop_mode::immediate);
        second.Start();
        studio->Update();
        EXPECT_EQ(second.GetPlaybackState(), playing) << "the freed voice is used again";
    }

    TEST_F(studio_fixture, UnloadAllInvalidatesEveryInstanceAndEvent)
    {
        event_instance instance = Make("Loop");
        instance.Start();
        studio->UnloadAll();
        EXPECT_FALSE(instance.IsValid());
        EXPECT_TRUE(output->Voices().empty());
        // The decoded sounds go too, not just the voices that were playing them.
        EXPECT_EQ(output->BufferCount(), 0u);
        serial_test::log_capture log;
        EXPECT_EQ(studio->GetEvent(EventPath("Loop")), nullptr);
    }

    TEST_F(studio_fixture, UnknownEventPathIsLoggedOncePerPath)
    {
        serial_test::log_capture log;
        // Six lookups of two paths must give two messages. The paths alternate, so remembering
        // just the last missing one would log all six, and a single flag for all paths would log
        // one.
        for (int frame = 0; frame < 3; ++frame)
        {
            EXPECT_EQ(studio->GetEvent("event:/Test/Missing"), nullptr);
            EXPECT_EQ(studio->GetEvent("event:/Test/AlsoMissing"), nullptr);
        }
        const std::string text = log.Text();
        std::size_t messages = 0;
        // Searching on from one past the last match counts each occurrence once and ends when find
        // gives npos.
        for (std::size_t at = text.find("not in any loaded bank"); at != std::string::npos; at = text.find("not in any loaded bank", at + 1)) ++messages;
        EXPECT_EQ(messages, 2u);
    }

    TEST_F(studio_fixture, SoundIsDecodedOnceOnFirstUse)
    {
        // Loading the bank has decoded nothing yet. Creating an instance does, even though it is
        // never started, and the second instance shares the first one's buffer.
        EXPECT_EQ(output->BufferCount(), 0u);
        Make("OneShot");
        Make("OneShot");
        EXPECT_EQ(output->BufferCount(), 1u);
    }

    // Sounds stay decoded until everything is unloaded: together they are held to a budget, and
    // a sound that would pass it stays silent, by name, while the others play.
    TEST(StudioSounds, DecodedSoundsPastTheBudgetStaySilentByName)
    {
        // One second of mono at 22050 Hz decodes to 44100 bytes; a placed stereo one to as much.
        audio_test::tone_bank bank({{.name = "First"}, {.name = "Placed", .is_3d = true, .channels = 2}, {.name = "Third"}});
        // The budget of 100000 bytes holds two sounds of 44100, 88200 together; the third would
        // bring the total to 132300.
        studio_system studio(std::make_unique<silent_backend>(silent_backend::clock_kind::manual), 100000);
        ASSERT_TRUE(studio.LoadBankFile(bank.path));
        // The event is used without a null check, so this is for names the bank is known to hold.
        const auto make = [&](const std::string& name) { return studio.GetEvent(EventPath(name))->CreateInstance(); };

        serial_test::log_capture log;
        EXPECT_TRUE(make("First").IsValid());
        EXPECT_TRUE(make("Placed").IsValid());
        EXPECT_EQ(studio.DecodedSoundBytes(), 88200u);
        EXPECT_FALSE(make("Third").IsValid());
        // The refused sound must leave the count as it was, or later sounds would be turned away
        // for bytes nobody holds.
        EXPECT_EQ(studio.DecodedSoundBytes(), 88200u);
        EXPECT_NE(log.Text().find("\"event:/Test/Third\" stays silent: its sound \"" + bank.folder.File("Third.wav") + "\" would take more than"),
                  std::string::npos)
            << log.Text();
        EXPECT_NE(log.Text().find("all decoded sounds may take"), std::string::npos) << log.Text();

        studio.UnloadAll();
        EXPECT_EQ(studio.DecodedSoundBytes(), 0u);
        // A loaded bank cannot be loaded a second time, so this also shows that UnloadAll forgets
        // which banks were loaded.
        ASSERT_TRUE(studio.LoadBankFile(bank.path));
        EXPECT_TRUE(make("Third").IsValid()) << "unloading gives the budget back";
    }

    // A placed sound is mixed down to one channel before it is counted, so its file may decode
    // to twice what is left of the budget; once mixed down it must fit in what is left. Half a
    // second at 22050 Hz is 22050 bytes in mono, twice that in stereo, and the budget leaves
    // that much, a frame less, or a little over half of it after a first sound of 44100 bytes.
    TEST(StudioSounds, APlacedSoundMixedDownMustFitWhatIsLeftOfTheBudget)
    {
        constexpr std::size_t first_bytes = 44100;
        constexpr std::size_t placed_bytes = 22050;
        struct budget_case
        {
            const char* name;
            int channels;
            std::size_t left;
            bool plays;
        };
        // The room left is 22050, 22048 or 11026 bytes. In the third case twice the room is 22052,
        // enough for the 22050 bytes of the mono file, yet the sound must be refused because
        // mixing down does not shrink it. The stereo file decodes to 44100 bytes, just twice
        // 22050, and fits once mixed; with 22048 left, twice the room is 44096 and it does not.
        const budget_case cases[] = {
            {"mono that just fits", 1, placed_bytes, true},
            {"mono a frame past what is left", 1, placed_bytes - 2, false},
            {"mono just under twice what is left", 1, placed_bytes / 2 + 1, false},
            {"stereo whose mix just fits", 2, placed_bytes, true},
            {"stereo whose mix is a frame past what is left", 2, placed_bytes - 2, false},
        };
        for (const budget_case& c : cases)
        {
            // Adds the case's name to any failure inside the loop, which the bare numbers would
            // not tell apart.
            SCOPED_TRACE(c.name);
            audio_test::tone_bank bank({{.name = "First"}, {.name = "Placed", .seconds = 0.5, .is_3d = true, .channels = c.channels}});
            // A new system for each case starts with nothing decoded. Once First has taken its
            // 44100 bytes, exactly `left` remain for Placed.
            studio_system studio(std::make_unique<silent_backend>(silent_backend::clock_kind::manual), first_bytes + c.left);
            ASSERT_TRUE(studio.LoadBankFile(bank.path));
            const auto make = [&](const std::string& name) { return studio.GetEvent(EventPath(name))->CreateInstance(); };

            serial_test::log_capture log;
            ASSERT_TRUE(make("First").IsValid());
            EXPECT_EQ(make("Placed").IsValid(), c.plays);
            // A refused sound adds nothing, so the total stays at First's 44100; one that plays
            // adds its mixed size of 22050, also when the file is stereo.
            EXPECT_EQ(studio.DecodedSoundBytes(), first_bytes + (c.plays ? placed_bytes : 0));
            EXPECT_EQ(log.Text().find("\"event:/Test/Placed\" stays silent") != std::string::npos, !c.plays) << log.Text();
        }
    }

    // Music of five minutes plays its first four and a half, with a warning naming the file.
    TEST(StudioSounds, ASoundLongerThanOneMayBeIsCutWithAWarning)
    {
        audio_test::tone_bank bank({{.name = "Music", .loop = true}});
        const std::string long_file = bank.folder.File("long.flac");
        // Without the tool there is no long file to test with, so the test is skipped and not
        // reported as failed.
        if (!audio_test::WriteLongSilence(long_file, 300)) GTEST_SKIP() << "sox could not make the file";
        // Replaces the generated tone before the bank is loaded. The data is still FLAC under a
        // .wav name, and the instance must be valid regardless.
        std::filesystem::rename(long_file, bank.folder.File("Music.wav"));
        studio_system studio(std::make_unique<silent_backend>(silent_backend::clock_kind::manual));
        ASSERT_TRUE(studio.LoadBankFile(bank.path));

        serial_test::log_capture log;
        EXPECT_TRUE(studio.GetEvent(EventPath("Music"))->CreateInstance().IsValid());
        // The cut sound fills the limit exactly: 48 MiB is 50331648 bytes. Spread over the 262.1
        // seconds of the message that is about 192000 bytes a second, so the full 300 seconds
        // would need some 57.6 million.
        EXPECT_EQ(studio.DecodedSoundBytes(), max_decoded_sound_bytes);
        EXPECT_NE(log.Text().find("\"" + bank.folder.File("Music.wav") + "\" is longer than the 48.0 MiB one decoded sound may take: only its "
                                  "first 262.1 seconds are played"),
                  std::string::npos)
            << log.Text();
    }

    TEST(StudioBanks, FailuresAreLoggedAndLeaveTheRestWorking)
    {
        audio_test::tone_bank first({{.name = "Shared"}, {.name = "Broken"}}, "First.bank");
        audio_test::tone_bank second({{.name = "Shared"}, {.name = "Own"}}, "Second.bank");
        // Removed before the bank is loaded, which must still succeed: a missing sound file
        // matters when its event is first used, not at loading.
        std::filesystem::remove(first.folder.File("Broken.wav"));

        serial_test::log_capture log;
        studio_system studio(std::make_unique<silent_backend>(silent_backend::clock_kind::manual));
        EXPECT_FALSE(studio.LoadBankFile(first.folder.File("Missing.bank")));
        EXPECT_TRUE(studio.LoadBankFile(first.path));
        EXPECT_FALSE(studio.LoadBankFile(first.path)) << "a bank loads once";
        EXPECT_TRUE(studio.LoadBankFile(second.path));

        // A copy of the log so far. The message about Broken comes later, from CreateInstance, so
        // the log is read anew for it at the end.
        const std::string text = log.Text();
        EXPECT_NE(text.find("Missing.bank\" not loaded"), std::string::npos) << text;
        EXPECT_NE(text.find("loaded already"), std::string::npos) << text;
        EXPECT_NE(text.find("\"event:/Test/Shared\" left out"), std::string::npos) << text;

        event_description* shared = studio.GetEvent(EventPath("Shared"));
        ASSERT_NE(shared, nullptr);
        // Both banks have a Shared event; the path to the sound file tells which one was kept.
        EXPECT_EQ(shared->FilePath(), first.folder.File("Shared.wav")) << "the first bank's event is kept";
        EXPECT_NE(studio.GetEvent(EventPath("Own")), nullptr);

        event_description* broken = studio.GetEvent(EventPath("Broken"));
        ASSERT_NE(broken, nullptr);
        EXPECT_FALSE(broken->CreateInstance().IsValid());
        // Asked twice on purpose: a failed first try must not leave something behind that makes
        // the second look valid.
        EXPECT_FALSE(broken->CreateInstance().IsValid());
        EXPECT_NE(log.Text().find("\"event:/Test/Broken\" stays silent"), std::string::npos);
    }

    TEST(StudioBanks, EventsALoadedBankHasAreNamedUpToAFewThenCounted)
    {
        std::vector<audio_test::tone_event> events;
        // Seven events, which must stay above named_refusals_per_bank for the limit to show. Short
        // tones keep the files small, as none of them is played.
        for (int i = 0; i < 7; ++i) events.push_back({.name = "Tone" + std::to_string(i), .seconds = 0.01});
        audio_test::tone_bank first(events, "First.bank");
        audio_test::tone_bank again(events, "Again.bank");

        serial_test::log_capture log;
        studio_system studio(std::make_unique<silent_backend>(silent_backend::clock_kind::manual));
        ASSERT_TRUE(studio.LoadBankFile(first.path));
        // Loading succeeds even though each event in this bank is refused because the first bank
        // has it.
        ASSERT_TRUE(studio.LoadBankFile(again.path));
        const std::string text = log.Text();
        std::size_t named = 0;
        for (std::size_t at = text.find("a loaded bank has it already"); at != std::string::npos; at = text.find("a loaded bank has it already", at + 1))
            ++named;
        // The single refusals stop at the limit, while the closing message still counts all seven.
        EXPECT_EQ(named, named_refusals_per_bank);
        EXPECT_NE(text.find("Again.bank\": 7 events left out in all"), std::string::npos) << text;
    }

    TEST(StudioBanks, ReleasedSystemDoesNothing)
    {
        audio_test::tone_bank bank({{.name = "OneShot"}});
        studio_system studio(std::make_unique<silent_backend>(silent_backend::clock_kind::manual));
        studio.LoadBankFile(bank.path);
        event_instance instance = studio.GetEvent(EventPath("OneShot"))->CreateInstance();
        // The instance handle outlives this on purpose: calls through it must fail quietly once
        // the output and the events are gone.
        studio.Release();
        EXPECT_EQ(studio.Output(), nullptr);
        EXPECT_FALSE(instance.Start());
        EXPECT_EQ(studio.GetEvent(EventPath("OneShot")), nullptr);
        EXPECT_FALSE(studio.LoadBankFile(bank.path));
        // Nothing is checked afterwards; the point is that an update without an output returns
        // normally.
        studio.Update();
    }
}
