#include "mono_fixture.h"

#include "scripting/engine_calls.h"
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
}
