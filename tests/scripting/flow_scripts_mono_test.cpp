// The C# scripts of the scenes between the levels, run by the real runtime in the committed
// scenes: the loading screens' timers and the cut-scenes' director.
#include "mono_fixture.h"

#include "components/core.h"
#include "components/interface.h"
#include "components/path.h"
#include "components/spatial.h"

#include <cmath>
#include <string>

namespace
{
    using namespace scripting_test;

    class flow_scripts_test : public scripted_world
    {
    protected:
        // One frame's script passes with a fixed frame time; every script reports once per pass.
        // The scripts' Update runs in the frame's post-update stage.
        void Frame(f32 dt)
        {
            world.frame_clock.dt = dt;
            world.system_manager.OnPreUpdate.Fire();
            ExpectEveryCallReported();
            world.system_manager.OnUpdate.Fire();
            world.system_manager.OnPostUpdate.Fire();
            ExpectEveryCallReported();
        }

        void ExpectEveryCallReported()
        {
            const auto [issued, reported] = Counters();
            EXPECT_GE(issued, 1u);
            EXPECT_EQ(issued, reported) << "a script left a pass without NotifyDone, or called it twice";
        }

        u32 Named(const std::string& wanted)
        {
            for (const auto& archetype : world.archetype_manager.Archetypes())
                for (u32 key = 0; key < archetype::pool_count; ++key)
                {
                    const vm::instance& pool = archetype->Pool(key);
                    for (u32 row = 0; row < pool.RowCount(); ++row)
                        if (const name* label = pool.FindComponent<name>(row); label && label->Name == wanted) return pool.EntityAt(row).GlobalIndex;
                }
            ADD_FAILURE() << "no entity named " << wanted;
            return entity::invalid_index;
        }
    };

    TEST_F(flow_scripts_test, LoadingScreensAskForTheirLevelAfterTwoSeconds)
    {
        const struct
        {
            const char* scene;
            const char* level;
        } cases[] = {{"LoadingOne", "LevelOne"}, {"LoadingTwo", "LevelTwo"}, {"LoadingThree", "LevelThree"}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.scene);
            world.pending_scene.clear();
            world.scene_manager.ChangeScene(c.scene);
            ASSERT_EQ(world.scene_manager.CurrentName(), c.scene);

            for (int frame = 0; frame < 19; ++frame) Frame(0.1f);
            EXPECT_EQ(world.pending_scene, "") << "still showing the picture after 1.9 seconds";
            Frame(0.1f);
            Frame(0.1f);
            EXPECT_EQ(world.pending_scene, c.level);
        }
    }

    // A request made elsewhere first (a key, a button) is not replaced by the timer's.
    TEST_F(flow_scripts_test, LoadingScreenLeavesAnEarlierRequestAlone)
    {
        world.scene_manager.ChangeScene("LoadingOne");
        world.pending_scene = "MainMenu";
        for (int frame = 0; frame < 30; ++frame) Frame(0.1f);
        EXPECT_EQ(world.pending_scene, "MainMenu");
    }

    TEST_F(flow_scripts_test, CutsceneButtonComesIntoViewOnlyOnceTheRideIsOver)
    {
        world.scene_manager.ChangeScene("Cutscene_First");
        const u32 camera_entity = Named("Cutscene Camera");
        const u32 next = Named("Continue");
        ASSERT_NE(camera_entity, entity::invalid_index);
        ASSERT_NE(next, entity::invalid_index);
        const f32 hidden_y = Get<transform>(next).Position.y;
        ASSERT_LT(hidden_y, -540.0f);

        // Riding: the path system moves the camera on, with stops shorter than a second.
        f32& distance = Get<::path_follower>(camera_entity).Distance;
        for (int frame = 0; frame < 120; ++frame)
        {
            const bool stopping = (frame / 30) % 2 == 1 && frame % 30 < 20; // 0.8 s stops
            if (!stopping) distance += 0.05f;
            Frame(1.0f / 25.0f);
            EXPECT_EQ(Get<transform>(next).Position.y, hidden_y) << "frame " << frame;
        }

        // Arrived: the camera stands still, and after a moment the button is on screen.
        int frames_to_show = 0;
        while (Get<transform>(next).Position.y == hidden_y && frames_to_show < 200)
        {
            Frame(1.0f / 25.0f);
            ++frames_to_show;
        }
        EXPECT_GT(frames_to_show, 30) << "not before the longest stop could be over";
        EXPECT_LT(frames_to_show, 50);
        const transform& place = Get<transform>(next);
        EXPECT_GT(place.Position.y, -540.0f + 50.0f);
        EXPECT_LT(place.Position.y, 540.0f);
        EXPECT_LT(std::abs(place.Position.x), 960.0f);

        // It stays where it came to.
        const f32 shown_y = place.Position.y;
        for (int frame = 0; frame < 60; ++frame) Frame(1.0f / 25.0f);
        EXPECT_EQ(Get<transform>(next).Position.y, shown_y);
    }
}
