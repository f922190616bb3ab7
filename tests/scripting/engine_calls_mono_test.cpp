#include "mono_fixture.h"

#include "platform/audio/silent_backend.h"
#include "platform/audio_test_bank.h"
#include "scripting/engine_calls.h"
#include "systems/sound_system.h"
#include "scripting/managed_string.h"
#include "scripting/script_world.h"
#include "serialization/log_capture.h"

#include <mono/metadata/object.h>

#include <vector>

namespace
{
    using namespace scripting_test;
    using mono::ToManaged;

    class engine_calls_test : public scripted_world
    {
    protected:
        std::vector<u32> Elements(MonoArray* array)
        {
            std::vector<u32> values;
            if (!array) return values;
            for (uintptr_t i = 0; i < mono_array_length(array); ++i)
                values.push_back(*reinterpret_cast<u32*>(mono_array_addr_with_size(array, sizeof(u32), i)));
            return values;
        }

        u32 Named(const char* label)
        {
            const u32 entity = Create<name, player_controller>();
            Get<name>(entity).Name = label;
            return entity;
        }
    };

    TEST_F(engine_calls_test, UnitsAreFoundByTheirExactNames)
    {
        EXPECT_EQ(MONO_PLAYER::GetJumpUnitID(), entity::invalid_index);
        Named("Jump Unit ");
        Named("jump unit");
        const u32 jumper = Named("Jump Unit");
        const u32 pusher = Named("Push Unit");
        Named("Jump Unit");
        const u32 prefab_text = Create<name, dialogue_text, ::prefab>();
        Get<name>(prefab_text).Name = "Dialogue Text";
        const u32 untextured = Create<name>();
        Get<name>(untextured).Name = "Dialogue Text";

        EXPECT_EQ(MONO_PLAYER::GetJumpUnitID(), jumper) << "the first in search order";
        EXPECT_EQ(MONO_PLAYER::GetPushUnitID(), pusher);
        EXPECT_EQ(MONO_PLAYER::GetDialogueTextID(), entity::invalid_index) << "prefabs and entities without the component never match";

        const u32 dialogue = Create<name, dialogue_text>();
        Get<name>(dialogue).Name = "Dialogue Text";
        EXPECT_EQ(MONO_PLAYER::GetDialogueTextID(), dialogue);
    }

    TEST_F(engine_calls_test, TaggedEntitiesComeBackInSearchOrder)
    {
        EXPECT_TRUE(Elements(MONO_PLAYER::GetAllPushable()).empty());
        ASSERT_NE(MONO_PLAYER::GetAllPushable(), nullptr) << "an empty array, not none";

        const u32 a = Create<pushable>();
        const u32 b = Create<pushable, freezable>();
        const u32 c = Create<pushable>();
        Create<pushable, ::prefab>();
        const u32 gone = Create<freezable>();
        world.archetype_manager.Entities()[gone].archetype->DeleteEntity(gone);

        EXPECT_EQ(Elements(MONO_PLAYER::GetAllPushable()), (std::vector<u32>{a, c, b}));
        EXPECT_EQ(Elements(MONO_PLAYER::GetAllFreezeable()), (std::vector<u32>{b}));
        EXPECT_TRUE(MONO_TAG::IsPushable(b));
        EXPECT_TRUE(MONO_TAG::IsFreezable(b));
        EXPECT_FALSE(MONO_TAG::IsFreezable(a));
        EXPECT_FALSE(MONO_TAG::IsFreezable(gone));
        EXPECT_FALSE(MONO_TAG::IsPushable(entity::max_entities));
    }

    struct change_counter : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x7e57000000000c01, .name = "change counter"};
        using system::instance::instance;
        int requests = 0;
        void OnSceneChangeRequest() { ++requests; }
    };

    TEST_F(engine_calls_test, TheFirstSceneChangeRequestWins)
    {
        auto* counter = world.system_manager.RegisterSystem<change_counter>(world, world.component_manager);
        world.scene_manager.scenes.push_back({.name = "MainMenu"});
        world.scene_manager.scenes.push_back({.name = "Credits"});
        world.scene_change_countdown = -3.0f;

        MONO_APPLICATION::ChangeScene(ToManaged("MainMenu"));
        world.scene_change_countdown = 0.2f;
        MONO_APPLICATION::ChangeScene(ToManaged("Credits"));

        EXPECT_EQ(world.pending_scene, "MainMenu");
        EXPECT_FLOAT_EQ(world.scene_change_countdown, 0.2f) << "the second request does not restart the countdown";
        EXPECT_EQ(counter->requests, 1);

        world.pending_scene.clear();
        MONO_APPLICATION::ChangeScene(nullptr);
        EXPECT_TRUE(world.pending_scene.empty()) << "an empty name is no scene";
    }

    TEST_F(engine_calls_test, ReportsAndQuitReachTheWorld)
    {
        MONO_APPLICATION::NotifyDone();
        MONO_APPLICATION::NotifyDone();
        EXPECT_EQ(Counters(), std::make_pair(0u, 2u));

        ASSERT_TRUE(world.running);
        MONO_APPLICATION::Quit();
        EXPECT_FALSE(world.running);
    }

    TEST_F(engine_calls_test, DebugLogWritesTheMessageAndNullIsEmpty)
    {
        serial_test::log_capture log;
        MONO_DEBUG::Log(ToManaged("lid reached"));
        MONO_DEBUG::Log(nullptr);
        MONO_PLAYER::TogglePlayers();
        EXPECT_NE(log.Text().find("lid reached"), std::string::npos) << log.Text();
        EXPECT_TRUE(world.running);
    }

    TEST_F(engine_calls_test, WithoutAWorldEveryCallAnswersNothing)
    {
        mono::SetScriptWorld(nullptr);
        EXPECT_EQ(MONO_PLAYER::GetJumpUnitID(), entity::invalid_index);
        EXPECT_TRUE(Elements(MONO_PLAYER::GetAllPushable()).empty());
        EXPECT_FALSE(MONO_TAG::IsPushable(0));
        MONO_APPLICATION::NotifyDone();
        MONO_APPLICATION::Quit();
        MONO_APPLICATION::TriggerTaggedSound(ToManaged("SFX_Shoot"));
        EXPECT_TRUE(world.running);
        mono::SetScriptWorld(&world);
    }

    // Scripts place and stop sounds the sound system already holds.
    class sound_calls_test : public scripted_world
    {
    protected:
        sound_calls_test()
        {
            sounds = world.system_manager.RegisterSystem<sound_system>(world, world.component_manager);
            auto silent = std::make_unique<audio::silent_backend>(audio::silent_backend::clock_kind::manual);
            output = silent.get();
            sounds->StartAudio(std::move(silent), {bank.path});
            // The tests hold references to records while making more.
            sounds->records.reserve(8);
        }
        ~sound_calls_test() override { sounds->OnTerminate(); }

        // A tagged record of the looping tone, started or only made.
        sound_system::playing_event& Tagged(const char* tag, bool is_3d, bool started)
        {
            EXPECT_TRUE(sounds->PlaySoundEvent(audio_test::EventPath("Loop"), !started));
            sound_system::playing_event& record = sounds->records.back();
            record.tagged = true;
            record.tag = tag;
            record.is_3d = is_3d;
            return record;
        }

        void Frame()
        {
            sounds->OnUpdate();
            sounds->OnFrameEnd();
            output->Advance(1.0 / 60.0);
        }

        audio_test::tone_bank bank{{{.name = "Loop", .loop = true, .is_3d = true}}};
        sound_system* sounds = nullptr;
        audio::silent_backend* output = nullptr;
    };

    TEST_F(sound_calls_test, A3DTaggedSoundFollowsTheScriptOrIsAskedToStart)
    {
        sound_system::playing_event& playing = Tagged("Engine", true, true);
        Frame();
        ASSERT_EQ(playing.instance.GetPlaybackState(), audio::playback_state::playing);
        sound_system::playing_event& starting = Tagged("Horn", true, true);
        sound_system::playing_event& stopped = Tagged("Bell", true, false);
        sound_system::playing_event& flat = Tagged("Music", false, false);
        ASSERT_EQ(starting.instance.GetPlaybackState(), audio::playback_state::starting);

        for (const char* tag : {"Engine", "Horn", "Bell", "Music", "Nobody"})
            MONO_APPLICATION::Trigger3DTaggedSound(ToManaged(tag), 1, 2, 3, 0, 0, -1, 77);

        bool placed = false;
        for (const audio::voice_id voice : output->Voices())
            if (output->Voice(voice)->placement.position == audio::vector3{1, 2, 3}) placed = true;
        EXPECT_TRUE(placed) << "the playing sound moved where the script put it";
        EXPECT_FALSE(playing.start_requested);
        EXPECT_FALSE(starting.start_requested) << "a starting sound is left to start";
        EXPECT_TRUE(stopped.start_requested);
        EXPECT_FALSE(flat.start_requested) << "only 3-D sounds are placed or restarted";
    }

    TEST_F(sound_calls_test, StoppingByIdReadsTheIdAsUnsigned)
    {
        sound_system::playing_event& small = Tagged("One", false, true);
        sound_system::playing_event& large = Tagged("Two", false, true);
        large.id = 0x80000001u;

        MONO_APPLICATION::StopTaggedSoundComp(0);
        EXPECT_FALSE(small.stop_requested);
        EXPECT_FALSE(large.stop_requested);

        MONO_APPLICATION::StopTaggedSoundComp(static_cast<u32>(small.id));
        MONO_APPLICATION::StopTaggedSoundComp(0x80000001u);
        EXPECT_TRUE(small.stop_requested);
        EXPECT_TRUE(large.stop_requested) << "an id above 0x7fffffff still names its record";
    }

    TEST_F(sound_calls_test, TaggedSoundsAreStartedAndStoppedByName)
    {
        sound_system::playing_event& music = Tagged("Music", false, false);
        MONO_APPLICATION::TriggerTaggedSound(ToManaged("Music"));
        EXPECT_TRUE(music.start_requested);
        MONO_APPLICATION::StopTaggedSound(ToManaged("Music"));
        EXPECT_TRUE(music.stop_requested);
        music.start_requested = false;
        MONO_APPLICATION::TriggerGroupTaggedSound(ToManaged("Music"));
        EXPECT_TRUE(music.start_requested);
    }
}
