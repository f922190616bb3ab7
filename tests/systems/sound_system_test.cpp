/*
 * Drives sound_system in a real coordinator world against a silent backend on a manual clock, so
 * sounds begin, end and fade as the tests step time. A test creates entities with sound or
 * bulksound components, or calls the trigger and stop services, and then runs frames. Requests are
 * carried out in OnUpdate, a starting sound becomes playing in OnFrameEnd, and the clock moves
 * last. Results are read from system->records, from the component fields and from the backend's
 * voices. Tests about a state inside a frame call OnUpdate and OnFrameEnd themselves instead of
 * Frame.
 */
#include "components/audio.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "platform/audio/silent_backend.h"
#include "platform/audio/studio_system.h"
#include "platform/audio_test_bank.h"
#include "serialization/log_capture.h"
#include "systems/sound_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using audio::playback_state;
    using audio_test::EventPath;
    using component::info;
    using component::info_v;

    // With this step, the half-second tones last about 30 frames. Frame(40) is about 0.67 s and so
    // outlasts one play but not two, and Frame(60) is one second.
    constexpr double frame_time = 1.0 / 60.0;

    // The system is built on *world, so it is declared after the world and destroyed before it.
    struct sound_fixture : ::testing::Test
    {
        // The first three tones end by themselves after half a second; the looping ones sound
        // until they are stopped. Tests choose between them by whether an end has to come.
        audio_test::tone_bank bank{{
            {.name = "Blip", .seconds = 0.5},
            {.name = "Other", .seconds = 0.5},
            {.name = "Third", .seconds = 0.5},
            {.name = "Loop", .loop = true},
            {.name = "Placed", .loop = true, .is_3d = true},
        }};
        std::unique_ptr<coordinator::instance> world;
        std::unique_ptr<sound_system> system;
        // Not owned: the system receives the backend in StartAudio. A test that terminates the
        // audio and then still runs frames must set this to null first.
        audio::silent_backend* output = nullptr;

        void SetUp() override
        {
            world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            system = std::make_unique<sound_system>(*world);
            auto fake = std::make_unique<audio::silent_backend>(audio::silent_backend::clock_kind::manual);
            // The pointer has to be taken before the move below, which leaves `fake` empty.
            output = fake.get();
            system->StartAudio(std::move(fake), {bank.path});
        }

        // Some tests have already called OnTerminate by the time this runs, so it must bear a
        // second call.
        void TearDown() override { system->OnTerminate(); }

        // One frame as the world runs it: update, end of frame, then time passes.
        void Frame(int count = 1)
        {
            for (int i = 0; i < count; ++i)
            {
                system->OnUpdate();
                system->OnFrameEnd();
                // Time passes after the frame end, so a sound started in this frame has already
                // played for one step when Frame returns.
                if (output) output->Advance(frame_time);
            }
        }

        // Returns the global index, which is the key Get looks entities up by. The list is taken
        // by value, so adding to it leaves the caller's list alone.
        u32 Create(std::vector<const info*> infos)
        {
            infos.push_back(&info_v<component::entity>);
            auto* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            return archetype->CreateEntity()->GlobalIndex;
        }

        // The record is looked up anew on each call, so tests keep the index and not a reference.
        // The result of FindComponent is dereferenced unchecked: the entity must have been created
        // with T.
        template <typename T>
        T& Get(u32 global_index)
        {
            const auto& record = world->archetype_manager.Entities()[global_index];
            return *record.archetype->FindComponent<T>(record.PoolDetails);
        }

        // With `triggerable` false the sound starts in the next update without being asked; with
        // true it waits for the component's Trigger flag.
        u32 SceneSound(const std::string& event, bool triggerable)
        {
            const u32 entity = Create({&info_v<sound>, &info_v<transform>});
            Get<sound>(entity).Path = EventPath(event);
            Get<sound>(entity).Triggerable = triggerable;
            return entity;
        }

        // `paths` and `tags` are comma-separated lists matched by position: the second tag names
        // the second path.
        u32 BulkSound(const std::string& paths, const std::string& tags, bool triggerable = true)
        {
            const u32 entity = Create({&info_v<bulksound>});
            Get<bulksound>(entity).Path = paths;
            Get<bulksound>(entity).Tags = tags;
            Get<bulksound>(entity).Triggerable = triggerable;
            return entity;
        }

        // Finds the first record with the tag, so it can't tell apart records that share one. The
        // pointer leads into system->records and is of use only while that record stays there.
        sound_system::playing_event* Tagged(const std::string& tag)
        {
            for (auto& record : system->records)
                if (record.tag == tag) return &record;
            return nullptr;
        }

        // A missing record also reads as stopped, so tests that care whether the record was kept
        // check that separately.
        playback_state StateOf(const std::string& tag)
        {
            auto* record = Tagged(tag);
            return record ? record->instance.GetPlaybackState() : playback_state::stopped;
        }

        // Starts of the output's voices that are playing now, summed.
        unsigned SoundingVoices()
        {
            // Each audible voice counts once, however often it was started. A voice held by a
            // pause is not audible and isn't counted.
            unsigned count = 0;
            for (audio::voice_id voice : output->Voices())
                if (output->IsAudible(voice)) ++count;
            return count;
        }
    };

    TEST_F(sound_fixture, BulkSoundMakesOneTaggedRecordPerPathOnce)
    {
        const u32 bulk = BulkSound(EventPath("Blip") + "," + EventPath("Other"), "A,B");
        Frame();
        ASSERT_EQ(system->records.size(), 2u);
        EXPECT_EQ(system->records[0].tag, "A");
        EXPECT_EQ(system->records[1].tag, "B");
        for (const auto& record : system->records)
        {
            EXPECT_TRUE(record.tagged);
            EXPECT_TRUE(record.deferred);
            EXPECT_EQ(record.instance.GetPlaybackState(), playback_state::stopped);
        }
        EXPECT_TRUE(Get<bulksound>(bulk).Played);
        // The entity is still there in these frames, so without the Played flag each update could
        // add two more records.
        Frame(3);
        EXPECT_EQ(system->records.size(), 2u) << "the played flag stops a second creation";
    }

    TEST_F(sound_fixture, BulkSoundWithFewerTagsThanPathsLeavesTheUntaggedOut)
    {
        // The capture has to exist before the frame that logs the warning.
        serial_test::log_capture log;
        BulkSound(EventPath("Blip") + "," + EventPath("Other") + "," + EventPath("Third"), "A");
        // The list holds a known path, an unknown one and the empty piece after the last comma.
        // Only the first makes a record, so the tags U and Extra go unused.
        BulkSound(EventPath("Loop") + ",event:/Test/Unknown,", "L,U,Extra", false);
        Frame();
        ASSERT_EQ(system->records.size(), 2u);
        EXPECT_EQ(system->records[0].tag, "A");
        EXPECT_EQ(system->records[1].tag, "L");
        EXPECT_EQ(system->records[1].instance.GetPlaybackState(), playback_state::playing) << "not triggerable: started at once";
        EXPECT_NE(log.Text().find("only 1 tags"), std::string::npos);
    }

    TEST_F(sound_fixture, TriggerTwiceInAFrameStartsOnce)
    {
        BulkSound(EventPath("Blip"), "A");
        Frame();
        // Both triggers come before the next update and merge into one request; the tag Nobody
        // matches no record and changes nothing.
        system->TriggerTaggedSound("A");
        system->TriggerTaggedSound("A");
        system->TriggerTaggedSound("Nobody");
        // OnUpdate is called alone here because the starting state is gone once the frame end has
        // run.
        system->OnUpdate();
        EXPECT_EQ(StateOf("A"), playback_state::starting);
        system->OnFrameEnd();
        EXPECT_EQ(StateOf("A"), playback_state::playing);
        ASSERT_EQ(output->Voices().size(), 1u);
        EXPECT_EQ(output->Voice(output->Voices().front())->plays, 1u);

        // A trigger while it plays waits for the end, then plays it again: walk sounds
        // triggered every frame play back to back.
        system->TriggerTaggedSound("A");
        Frame();
        EXPECT_EQ(output->Voice(output->Voices().front())->plays, 1u);
        EXPECT_TRUE(Tagged("A")->start_requested);
        // The first play ends after about 30 frames and the waiting request starts the second,
        // which is some 11 frames in when this returns. The request is used up by then, so no
        // third play follows.
        Frame(40);
        EXPECT_EQ(StateOf("A"), playback_state::playing);
        EXPECT_FALSE(Tagged("A")->start_requested);

        Frame(40); // past its end: stopped, kept because deferred
        EXPECT_EQ(StateOf("A"), playback_state::stopped);
        ASSERT_EQ(system->records.size(), 1u);
        system->TriggerTaggedSound("A");
        Frame();
        EXPECT_EQ(StateOf("A"), playback_state::playing);
    }

    TEST_F(sound_fixture, GroupTriggerIsBlockedWhileOneOfItsOwnPlays)
    {
        BulkSound(EventPath("Blip") + "," + EventPath("Other") + "," + EventPath("Loop"), "Group,Group,Else");
        Frame();
        system->TriggerTaggedSound("Else");
        Frame();
        ASSERT_EQ(StateOf("Else"), playback_state::playing);

        // Two of the three records carry this tag, and one of them is to start. With the loop that
        // makes two sounding voices.
        system->TriggerGroupTaggedSound("Group");
        Frame();
        EXPECT_EQ(SoundingVoices(), 2u) << "another tag playing neither blocks the group nor is started by it";
        EXPECT_EQ(output->Voice(output->Voices().front())->plays, 1u);

        // Tagged would find just the first of the two, and the test doesn't fix which one is
        // picked, so it collects both and counts. The pointers are used across later frames, which
        // works as long as no record is added or dropped meanwhile.
        std::vector<const sound_system::playing_event*> group;
        for (const auto& record : system->records)
            if (record.tag == "Group") group.push_back(&record);
        const auto playing = [&] {
            return std::count_if(group.begin(), group.end(), [](const auto* r) { return r->instance.GetPlaybackState() == playback_state::playing; });
        };
        EXPECT_EQ(playing(), 1);

        system->TriggerGroupTaggedSound("Group");
        Frame();
        EXPECT_EQ(playing(), 1) << "blocked while one of the group plays";

        // Outlasts the half-second tone, which lifts the block, while the loop under the other tag
        // plays on.
        Frame(40);
        EXPECT_EQ(playing(), 0);
        system->TriggerGroupTaggedSound("Group");
        Frame();
        EXPECT_EQ(playing(), 1);
    }

    TEST_F(sound_fixture, StopOfStartingSoundWaitsUntilItPlays)
    {
        BulkSound(EventPath("Loop"), "L");
        Frame();
        system->TriggerTaggedSound("L");
        system->OnUpdate();
        ASSERT_EQ(StateOf("L"), playback_state::starting);
        // A stop asked for while the sound is starting must not be lost: a loop never ends by
        // itself and would sound on.
        system->StopTaggedSound("L");
        system->OnUpdate(); // still starting: the stop stays pending
        EXPECT_TRUE(Tagged("L")->stop_requested);
        system->OnFrameEnd();
        EXPECT_EQ(StateOf("L"), playback_state::playing);
        // This frame's update finds the sound playing, carries out the pending stop and clears the
        // request.
        Frame();
        EXPECT_EQ(StateOf("L"), playback_state::stopped);
        EXPECT_FALSE(Tagged("L")->stop_requested);
    }

    TEST_F(sound_fixture, StartAndStopInOneFrameOfAStoppedSoundDoNotJamIt)
    {
        BulkSound(EventPath("Blip"), "A");
        Frame();
        // Both requests reach the same update. Each flag must be cleared there, since a leftover
        // stop could silence the next start; the trigger further down checks that.
        system->TriggerTaggedSound("A");
        system->StopTaggedSound("A");
        Frame();
        EXPECT_EQ(StateOf("A"), playback_state::stopped) << "the stop wins";
        EXPECT_FALSE(Tagged("A")->start_requested);
        EXPECT_FALSE(Tagged("A")->stop_requested);

        system->TriggerTaggedSound("A");
        Frame();
        EXPECT_EQ(StateOf("A"), playback_state::playing);
    }

    TEST_F(sound_fixture, SceneSoundThatIsNotTriggerablePlaysAgainWheneverItEnds)
    {
        const u32 entity = SceneSound("Blip", false);
        Frame();
        const u64 first_id = Get<sound>(entity).SoundEventID;
        EXPECT_NE(first_id, 0u);
        EXPECT_EQ(SoundingVoices(), 1u);

        Frame(40); // the half-second blip ends, its record goes, a new one starts
        const u64 second_id = Get<sound>(entity).SoundEventID;
        // The new record gets a higher id rather than the old one again, so a stored id can't come
        // to mean a later sound.
        EXPECT_GT(second_id, first_id);
        EXPECT_EQ(SoundingVoices(), 1u);
        EXPECT_EQ(system->records.size(), 1u);
        EXPECT_EQ(system->Studio()->InstanceCount(), 1u) << "the dropped record's instance was released";
    }

    TEST_F(sound_fixture, TriggerableSceneSoundWaitsForItsTriggerFlag)
    {
        const u32 entity = SceneSound("Blip", true);
        // The record is made in the first frame although nothing plays yet, and it is kept while
        // stopped.
        Frame(2);
        ASSERT_EQ(system->records.size(), 1u);
        EXPECT_EQ(system->records[0].instance.GetPlaybackState(), playback_state::stopped);

        Get<sound>(entity).Trigger = true;
        Frame();
        // The system takes the flag back when it acts on it, so one set flag gives one start.
        EXPECT_FALSE(Get<sound>(entity).Trigger);
        EXPECT_EQ(system->records[0].instance.GetPlaybackState(), playback_state::playing);
    }

    TEST_F(sound_fixture, UnknownScenePathMakesNothingAndIsLoggedOnce)
    {
        serial_test::log_capture log;
        const u32 entity = SceneSound("Missing", false);
        Get<sound>(entity).SoundEventID = 0;
        Frame(3);
        EXPECT_TRUE(system->records.empty());
        EXPECT_EQ(Get<sound>(entity).SoundEventID, 0u);
        const std::string text = log.Text();
        EXPECT_NE(text.find("\"event:/Test/Missing\" is not in any loaded bank"), std::string::npos);
        // The first and the last match being at the same place means there is exactly one. The
        // check above rules out that both searches found nothing.
        EXPECT_EQ(text.find("not in any loaded bank"), text.rfind("not in any loaded bank"));
    }

    TEST_F(sound_fixture, MasterVolumeReachesEveryRecordInTheNextUpdate)
    {
        // Not triggerable, so both start in the first frame; with the scene sound that makes three
        // voices.
        BulkSound(EventPath("Loop") + "," + EventPath("Other"), "L,O", false);
        SceneSound("Loop", false);
        Frame();
        ASSERT_EQ(output->Voices().size(), 3u);
        for (audio::voice_id voice : output->Voices()) EXPECT_FLOAT_EQ(output->Voice(voice)->gain, 0.1f);

        // Setting the field touches no voice by itself; the update in the next frame passes it on.
        system->master_volume = 0.04f;
        Frame();
        for (audio::voice_id voice : output->Voices()) EXPECT_FLOAT_EQ(output->Voice(voice)->gain, 0.04f);
    }

    TEST_F(sound_fixture, PauseHoldsSoundingInstancesWhileNewOnesStillPlay)
    {
        BulkSound(EventPath("Loop") + "," + EventPath("Blip"), "Music,Click");
        Frame();
        system->TriggerTaggedSound("Music");
        Frame();
        ASSERT_EQ(SoundingVoices(), 1u);

        system->OnPause(true);
        EXPECT_EQ(SoundingVoices(), 0u);
        // Pausing silences the voice but leaves the playback state at playing, so the state alone
        // doesn't tell whether a sound is heard.
        EXPECT_EQ(StateOf("Music"), playback_state::playing);

        system->TriggerTaggedSound("Click"); // a pause menu button
        Frame();
        EXPECT_EQ(SoundingVoices(), 1u);
        EXPECT_FALSE(Tagged("Click")->instance.GetPaused());

        system->OnPause(false);
        // The click is one frame into its half second, so it still sounds when the music comes
        // back.
        EXPECT_EQ(SoundingVoices(), 2u);
    }

    TEST_F(sound_fixture, StopAllThenTriggerStartsNothingAndFreesEverything)
    {
        BulkSound(EventPath("Loop") + "," + EventPath("Blip"), "Music,Click");
        Frame();
        system->TriggerTaggedSound("Music");
        Frame();

        system->StopAllSounds();
        // Requests made after StopAllSounds in the same frame must be ignored, or a sound would
        // start just as its record is about to go.
        system->TriggerTaggedSound("Click");
        system->TriggerGroupTaggedSound("Click");
        system->StopTaggedSound("Music");
        system->OnUpdate();
        EXPECT_EQ(Tagged("Click")->instance.GetPlaybackState(), playback_state::stopped);
        EXPECT_EQ(output->Voices().size(), 1u) << "only the fading music";
        // Drops even the records that are kept while stopped, such as the untriggered click.
        system->OnFrameEnd();
        EXPECT_TRUE(system->records.empty());
        EXPECT_EQ(system->Studio()->InstanceCount(), 1u) << "released, fading out";

        Frame(60); // the fade-out runs out
        EXPECT_TRUE(output->Voices().empty());
    }

    TEST_F(sound_fixture, SceneLoadStopsEverythingAndForgetsStoredIds)
    {
        const u32 kept = SceneSound("Loop", false);
        Frame();
        const u64 id = Get<sound>(kept).SoundEventID;
        ASSERT_NE(id, 0u);

        // A scene file may carry any id; one that matches a record of the old scene must not
        // adopt it.
        system->OnSceneLoadBegin();
        // Created between begin and end, as a loading scene would do it, and given the old id on
        // purpose. The entity from before is still there too, so both stored ids must be reset.
        const u32 loaded = SceneSound("Blip", true);
        Get<sound>(loaded).SoundEventID = id;
        system->OnSceneLoadEnd();
        EXPECT_EQ(Get<sound>(loaded).SoundEventID, 0u);
        EXPECT_EQ(Get<sound>(kept).SoundEventID, 0u);

        Frame();
        EXPECT_NE(Get<sound>(loaded).SoundEventID, id);
        EXPECT_NE(system->FindEvent(Get<sound>(loaded).SoundEventID), nullptr);
    }

    TEST_F(sound_fixture, ListenerFollowsTheActiveCamerasEyeAndLooksWhereItLooks)
    {
        // The inactive camera is created first and has its own eye position, so taking simply the
        // first camera found would fail the test.
        const u32 idle = Create({&info_v<camera>, &info_v<transform>});
        Get<camera>(idle).Active = false;
        Get<camera>(idle).Eye = {9, 9, 9};
        const u32 active = Create({&info_v<camera>, &info_v<transform>, &info_v<name>});
        Get<camera>(active).Eye = {1, 2, 3};
        Get<camera>(active).Front = {1, 0, 0};
        Get<camera>(active).Up = {0, 1, 0};
        // Far from the eye, to show that the listener is placed by the camera's Eye and not by the
        // entity's transform.
        Get<transform>(active).Position = {100, 100, 100};

        Frame();
        const audio::attributes_3d& ears = output->Listener();
        EXPECT_EQ(ears.position, (audio::vector3{1, 2, 3}));
        EXPECT_EQ(ears.forward, (audio::vector3{1, 0, 0}));
        EXPECT_EQ(ears.up, (audio::vector3{0, 1, 0}));
        EXPECT_EQ(ears.velocity, (audio::vector3{}));
    }

    TEST_F(sound_fixture, ListenerEntityWithoutBodyMovesForwardAndNoneMeansTheOrigin)
    {
        // Without a rigidbody there is no velocity to read, and the listener is expected to report
        // {0, 0, 1} instead.
        const u32 ears = Create({&info_v<sound>, &info_v<transform>, &info_v<listener>});
        Get<transform>(ears).Position = {4, 5, 6};
        Frame(2); // reported in one frame, heard from the next studio update
        EXPECT_EQ(output->Listener().position, (audio::vector3{4, 5, 6}));
        EXPECT_EQ(output->Listener().velocity, (audio::vector3{0, 0, 1}));

        // Removes the listener, and there is no camera to fall back on, so the old position must
        // not linger.
        world->archetype_manager.DestroyAllEntities();
        Frame(2);
        EXPECT_EQ(output->Listener().position, (audio::vector3{}));
    }

    TEST_F(sound_fixture, PlacedSceneSoundFollowsItsEntity)
    {
        const u32 entity = Create({&info_v<sound>, &info_v<transform>, &info_v<rigidbody>});
        Get<sound>(entity).Path = EventPath("Placed");
        Get<sound>(entity).Is3DSound = true;
        Get<transform>(entity).Position = {7, 8, 9};
        // The voice takes its velocity from the rigidbody and its position from the transform.
        Get<rigidbody>(entity).Velocity = {1, 0, 0};
        Frame();
        ASSERT_EQ(output->Voices().size(), 1u);
        const audio::voice_id voice = output->Voices().front();
        EXPECT_EQ(output->Voice(voice)->placement.position, (audio::vector3{7, 8, 9}));
        EXPECT_EQ(output->Voice(voice)->placement.velocity, (audio::vector3{1, 0, 0}));

        Get<transform>(entity).Position = {1, 1, 1};
        Frame();
        // The same voice id is read again: the playing sound is moved, not started anew.
        EXPECT_EQ(output->Voice(voice)->placement.position, (audio::vector3{1, 1, 1}));
    }

    TEST_F(sound_fixture, WorldPausedInTheEditorSkipsTheUpdateOnly)
    {
        struct pause_case
        {
            const char* scene;
            bool paused;
            bool plays;
        };
        // Neither the pause nor the editor scene is enough alone; only both together keep the
        // sound from starting.
        const pause_case cases[] = {{"LevelOne", true, true}, {"Editor", false, true}, {"Editor", true, false}};
        for (const pause_case& c : cases)
        {
            // Each case needs its own world and backend, as a loop left over from the case before
            // would be counted as well.
            SetUp();
            world->scene_manager.scenes = {{.name = c.scene}};
            world->scene_manager.current = 0;
            world->paused = c.paused;
            SceneSound("Loop", false);
            Frame();
            EXPECT_EQ(SoundingVoices(), c.plays ? 1u : 0u) << c.scene << (c.paused ? " paused" : "");
            system->OnTerminate();
        }
    }

    TEST_F(sound_fixture, RecordsNotSeenInAFrameAreDroppedAndSilenced)
    {
        SceneSound("Loop", false);
        Frame();
        ASSERT_EQ(SoundingVoices(), 1u);
        // The frame end inside Frame has already used up what that update saw, so a second one in
        // a row finds every record unseen.
        system->OnFrameEnd(); // no update ran: nothing was seen
        EXPECT_TRUE(system->records.empty());
        // The entity still exists, so the next update gives it a new record, while the dropped
        // loop has a second to fade out and be released.
        Frame(60);
        EXPECT_EQ(system->Studio()->InstanceCount(), 1u) << "only the entity's new instance";
        EXPECT_EQ(SoundingVoices(), 1u);
    }

    TEST_F(sound_fixture, ServicesWithoutAudioDoNothing)
    {
        system->OnTerminate();
        // Frame skips the clock when this is null; otherwise it would advance a backend that is
        // gone.
        output = nullptr; // the backend went with the audio
        EXPECT_FALSE(system->PlaySoundEvent(EventPath("Blip"), false));
        system->TriggerTaggedSound("A");
        system->StopAllSounds();
        system->ReleaseStoppedEvents();
        Frame();
        EXPECT_TRUE(system->records.empty());
    }
}
