// The whole game in a real window, as scripts/run starts it, driven by synthetic input: from
// the splash screen to the first level, and every scene of the list drawn once. Each scene's
// picture is saved under build/ ("flow_<scene>.png" and "scene_<scene>.png").
#include "game/running_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace game_test;

    // Each test first goes to the scene it starts from.
    struct game_flow : ::testing::Test
    {
        static inline running_game* game = nullptr;

        static void SetUpTestSuite() { game = &shared_game::Get(); }

        static bool GoTo(const std::string& scene) { return game->GoTo(scene); }
    };

    TEST_F(game_flow, FromTheSplashScreenThroughTheFirstCutsceneIntoTheFirstLevel)
    {
        ASSERT_NE(game->windows, nullptr);
        // The small window every game test plays in: the software renderer was seen to stall for
        // minutes when a later test shrank the window this test had left full screen in LevelOne.
        game->SmallWindow(480, 270);
        ASSERT_TRUE(GoTo("Splash"));
        game->SettleAndShoot("flow_Splash.png");

        game->Press(XK_Return);
        ASSERT_TRUE(game->ReachScene("MainMenu"));
        game->SettleAndShoot("flow_MainMenu.png");

        game->ClickAt(0.0f, 140.0f); // Start, the top button
        ASSERT_TRUE(game->ReachScene("Cutscene_First"));
        game->Frame();
        ASSERT_NE(game->PlaceOf("Continue"), nullptr);
        EXPECT_LT(game->PlaceOf("Continue")->Position.y, -540.0f) << "no way on during the ride";
        ASSERT_TRUE(game->FramesUntil([&] { return game->PlaceOf("Continue")->Position.y > -540.0f; }, 90s)) << "the continue button came into view";
        const Vector3f button = game->PlaceOf("Continue")->Position;
        game->SettleAndShoot("flow_Cutscene_First.png");

        game->ClickAt(button.x, button.y);
        ASSERT_TRUE(game->ReachScene("LoadingOne"));
        game->SettleAndShoot("flow_LoadingOne.png", 1);

        // No input: the loading screen's own script goes on to the level.
        ASSERT_TRUE(game->ReachScene("LevelOne", 60s));
        EXPECT_NE(game->PlaceOf("Jump Unit"), nullptr);
        EXPECT_NE(game->PlaceOf("Push Unit"), nullptr);
        game->SettleAndShoot("flow_LevelOne.png");
    }

    TEST_F(game_flow, EverySceneOfTheListIsDrawn)
    {
        std::vector<std::string> names;
        for (const auto& listed : game->world->scene_manager.scenes)
            if (listed.name != scene::editor_scene) names.push_back(listed.name);
        ASSERT_GE(names.size(), 14u);
        // The small window whichever test ran before: the software renderer draws the full
        // screen several times slower.
        game->SmallWindow(480, 270);

        for (const std::string& scene : names)
        {
            SCOPED_TRACE(scene);
            ASSERT_TRUE(GoTo(scene)) << "still in " << game->world->scene_manager.CurrentName() << ", asked for \"" << game->world->pending_scene
                                     << "\", paused " << game->world->paused;
            // Cameras have their first view after a frame; a loading screen is caught at once.
            game->SettleAndShoot("scene_" + scene + ".png", scene.starts_with("Loading") ? 1 : 4);
        }
    }
}
