// The rest of the game's flow, by clicks as a player makes them: each level's goal, its win
// screen and "Next Level", the loading scenes, the cut-scenes and their continue buttons, the
// credits back to the main menu, and the level select. Every scene reached must let the
// player go on: not paused, the cursor shown on menus, its own music playing, the wipe gone.
// The last frame of each cut-scene, each win screen and the credits are saved under build/ as
// "flow_cutscene_<name>.png", "flow_win_<level>.png" and "flow_credits.png".
#include "game/running_game.h"

#include "components/audio.h"
#include "components/dialogue.h"
#include "components/rendering.h"
#include "scripting/scripting_system.h"
#include "systems/sound_system.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

namespace
{
    using namespace game_test;

    // Small enough that the frames drawn for the clicks and pictures stay cheap on a
    // software renderer.
    constexpr int window_width = 960;
    constexpr int window_height = 540;

    bool IsLevel(const std::string& scene) { return scene.starts_with("Level") && scene != "LevelSelect"; }

    struct scene_flow : ::testing::Test
    {
        static inline running_game* game = nullptr;

        static void SetUpTestSuite() { game = &shared_game::Get(); }

        void SetUp() override
        {
            game->SmallWindow(window_width, window_height);
            // Synthetic clicks reach the window that has the focus under a bare X server.
            XSetInputFocus(game->XDisplay(), game->XWindow(), RevertToParent, CurrentTime);
            XSync(game->XDisplay(), False);
        }

        void TearDown() override
        {
            game->world->frame_clock.fixed_step.reset();
            game->world->SetPaused(false);
            game->FullScreen();
        }

        static std::string Current() { return game->world->scene_manager.CurrentName(); }

        // Waits without drawing: rides and loading timers run on the frame clock alone. As
        // the game's own wait, a frame or two past the deadline let a stalled one finish.
        static bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit)
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            int late_frames = 0;
            while (!done())
            {
                if (std::chrono::steady_clock::now() > deadline && ++late_frames > 2) return false;
                game->FrameUndrawn();
            }
            return true;
        }

        static bool Reach(const std::string& scene, std::chrono::seconds limit = 120s)
        {
            return WaitFor([&] { return Current() == scene; }, limit);
        }

        // Clicks the middle of the named button, where it stands now, once the pointer shows:
        // a scene loads with it captured and its mode shows it in the next frame, and a
        // pointer moved while captured jumps back when it is released.
        static void Click(const std::string& label)
        {
            ASSERT_TRUE(WaitFor([] { return game->world->cursor_visible; }, 30s)) << "the pointer never showed in " << Current();
            const transform* place = game->PlaceOf(label);
            ASSERT_NE(place, nullptr) << "no \"" << label << "\" in " << Current();
            const Vector3f at = place->Position;
            game->ClickAt(at.x, at.y);
        }

        // What keeps a player from going on in the scene just reached; empty when nothing does.
        static std::string Stuck()
        {
            const std::string scene = Current();
            std::string trouble;
            if (game->world->paused) trouble += scene + " started paused. ";
            const scripting_system* scripts = game->world->GetSystem<scripting_system>();
            if (scripts && scripts->paused) trouble += "the scripts of " + scene + " do not run. ";
            // Menus need the pointer; a running level captures it for the camera.
            if (game->world->cursor_visible == IsLevel(scene)) trouble += std::string("the cursor is ") + (IsLevel(scene) ? "shown" : "hidden") + " in " + scene + ". ";
            return trouble;
        }

        // The wipe that covered the change slides off to the left within a second or two.
        static bool WipeGone()
        {
            const bool gone = WaitFor([] {
                const transition* wipe = game->ComponentOf<transition>("Screen Wipe");
                const transform* place = game->PlaceOf("Screen Wipe");
                const scale* size = game->ComponentOf<scale>("Screen Wipe");
                return wipe && place && size && wipe->State == transition::TransitionState::Idle && place->Position.x < -size->Scale.x;
            }, 30s);
            return gone;
        }

        // Only this scene's music sounds: the loop of the scene before stopped with it.
        static std::string MusicTrouble()
        {
            sound_system* sounds = game->world->GetSystem<sound_system>();
            if (!sounds || !sounds->Studio()) return {}; // no audio on this machine
            const sound* music = game->ComponentOf<sound>("Music");
            if (!music) return "no music in " + Current();
            const sound_system::playing_event* own = sounds->FindEvent(music->SoundEventID);
            std::string trouble;
            if (!own) trouble += "the music of " + Current() + " was never started. ";
            else if (own->instance.GetPaused()) trouble += "the music of " + Current() + " is paused. ";
            for (const sound_system::playing_event& record : sounds->records)
            {
                if (&record == own || record.released) continue;
                const audio::playback_state state = record.instance.GetPlaybackState();
                if (!record.tagged && !record.deferred && state != audio::playback_state::stopped)
                    trouble += "a sound of no entity of " + Current() + " still plays. ";
            }
            return trouble;
        }

        // Drawn, and slid in over more than half the view.
        static bool WipeInView()
        {
            const mesh* look = game->ComponentOf<mesh>("Screen Wipe");
            const transform* place = game->PlaceOf("Screen Wipe");
            const scale* size = game->ComponentOf<scale>("Screen Wipe");
            return look && place && size && look->Active && place->Position.x < size->Scale.x * 0.5f;
        }

        // A scene just reached, a few frames on: everything a player needs to go on.
        static void ExpectPlayable(const std::string& scene)
        {
            SCOPED_TRACE(scene);
            // The scene changes at the end of a frame; its mode script first runs in the next.
            game->FrameUndrawn();
            EXPECT_EQ(Stuck(), "");
            EXPECT_TRUE(WipeGone()) << "the wipe still covers " << scene;
            for (int i = 0; i < 3; ++i) game->FrameUndrawn(); // the music starts in the scene's first updates
            EXPECT_EQ(MusicTrouble(), "");
        }

        // The ride ends and its continue button rises into view from below the screen.
        static void RideToTheEnd(const std::string& picture)
        {
            ASSERT_NE(game->PlaceOf("Continue"), nullptr);
            EXPECT_LT(game->PlaceOf("Continue")->Position.y, -540.0f) << "no way on during the ride";
            ASSERT_TRUE(WaitFor([] { return game->PlaceOf("Continue")->Position.y > -540.0f; }, 180s)) << "the continue button never came into view";
            game->SettleAndShoot(picture, 2);
        }
    };

    // ---- Each level's goal, through "Next Level" ----

    struct goal_case
    {
        const char* level;
        const char* win_screen;
        const char* next; // the scene "Next Level" leads to
        const char* then; // where that scene leads on by itself, if anywhere
    };

    void PrintTo(const goal_case& c, std::ostream* out) { *out << c.level; }

    struct level_goal : scene_flow
    {
        // The goal box is a trigger on its own; the units stand in it once their feet are
        // inside. Walking there is proven by the recorded play-throughs: here they are set
        // down in it, one either side of its middle.
        static void PutBothUnitsInTheGoal()
        {
            const transform* goal = game->PlaceOf("Goal");
            ASSERT_NE(goal, nullptr) << "no goal in " << Current();
            const Vector3f middle = goal->Position;
            for (const auto& [unit, side] : {std::pair{"Jump Unit", -1.0f}, std::pair{"Push Unit", 1.0f}})
            {
                transform* place = game->PlaceOf(unit);
                ASSERT_NE(place, nullptr) << unit;
                place->Position = {middle.x + side, middle.y, middle.z};
            }
        }

        static bool WinScreenShown(const char* win_screen)
        {
            const transform* screen = game->PlaceOf(win_screen);
            return screen && screen->Position.y > -540.0f;
        }
    };

    struct level_end : level_goal, ::testing::WithParamInterface<goal_case>
    {
    };

    TEST_P(level_end, TheGoalShowsTheWinScreenAndNextLevelLeadsOn)
    {
        const goal_case& c = GetParam();
        ASSERT_TRUE(game->Restart(c.level)) << "still in " << Current();
        game->FrameUndrawn();
        ASSERT_FALSE(WinScreenShown(c.win_screen)) << "the win screen is up before the goal";

        PutBothUnitsInTheGoal();
        ASSERT_TRUE(WaitFor([&] { return WinScreenShown(c.win_screen); }, 30s)) << "both units stand in the goal of " << c.level;
        // The goal's script brings the screen up after the level's game mode has run; the mode
        // sees the next-level button in view in the following frame.
        game->FrameUndrawn();
        EXPECT_TRUE(game->world->paused) << "the units stop at the goal";
        EXPECT_TRUE(game->world->cursor_visible) << "the pointer shows for the button";
        const transform* next = game->PlaceOf("Next Level");
        ASSERT_NE(next, nullptr);
        EXPECT_GT(next->Position.y, -540.0f) << "\"Next Level\" came into view";
        game->Frame();
        EXPECT_GT(game->Screenshot(std::string("flow_win_") + c.level + ".png"), 40.0f) << "a blank frame";

        Click("Next Level");
        // The game stays paused until the level is left, and the wipe with it: the next scene
        // opens under its own.
        bool covered = false;
        WaitFor([&] { return Current() != c.level || (covered = WipeInView()); }, 30s);
        EXPECT_FALSE(covered) << "the wipe moved over " << c.level << " while the game was paused";
        ASSERT_TRUE(Reach(c.next)) << "still in " << Current();
        ExpectPlayable(c.next);

        if (!c.then) return;
        ASSERT_TRUE(Reach(c.then)) << c.next << " never led on; still in " << Current();
        ExpectPlayable(c.then);
    }

    INSTANTIATE_TEST_SUITE_P(EveryLevel, level_end,
                             ::testing::Values(goal_case{"LevelOne", "Level1WinScreen", "LoadingTwo", "LevelTwo"},
                                               goal_case{"LevelTwo", "Level2WinScreen", "Cutscene_Second", nullptr},
                                               goal_case{"LevelThree", "Level3WinScreen", "Cutscene_Third", nullptr}),
                             [](const auto& info) { return std::string(info.param.level); });

    // The pause key at the win screen, however often pressed, never leaves the level running
    // under it with the pointer captured, where its button could be neither clicked nor
    // reached with the gamepad.
    TEST_F(level_goal, ThePauseKeyAtTheWinScreenLeavesNextLevelWithinReach)
    {
        ASSERT_TRUE(game->Restart("LevelOne")) << "still in " << Current();
        game->FrameUndrawn();
        PutBothUnitsInTheGoal();
        ASSERT_TRUE(WaitFor([] { return WinScreenShown("Level1WinScreen"); }, 30s));

        for (int press = 1; press <= 3; ++press)
        {
            SCOPED_TRACE("after pressing the pause key " + std::to_string(press) + " times");
            game->Press(XK_Escape);
            for (int frame = 0; frame < 3; ++frame) game->FrameUndrawn();
            EXPECT_TRUE(game->world->paused);
            EXPECT_TRUE(game->world->cursor_visible);
        }
        EXPECT_TRUE(WinScreenShown("Level1WinScreen"));
        const mesh* button = game->ComponentOf<mesh>("Next Level");
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->Active) << "\"Next Level\" is hidden";
        Click("Next Level");
        EXPECT_TRUE(Reach("LoadingTwo")) << "still in " << Current();
    }

    // ---- The cut-scenes after the first, each to its continue button ----

    struct cutscene_case
    {
        const char* cutscene;
        const char* picture;
        const char* next; // where its continue button leads
        const char* then; // where that scene leads on by itself, if anywhere
    };

    void PrintTo(const cutscene_case& c, std::ostream* out) { *out << c.cutscene; }

    struct cutscene_end : scene_flow, ::testing::WithParamInterface<cutscene_case>
    {
    };

    TEST_P(cutscene_end, TheContinueButtonAppearsAfterTheRideAndLeadsOn)
    {
        const cutscene_case& c = GetParam();
        // From its start, so the ride is seen whole.
        ASSERT_TRUE(game->Restart(c.cutscene)) << "still in " << Current();
        // From its first frame on, frames of a fixed length: the one after the load, or any long
        // frame on a loaded machine, could otherwise carry the ride past its end before the
        // first look at it.
        game->world->frame_clock.fixed_step = 1.0f / 30.0f;
        game->FrameUndrawn();
        ExpectPlayable(c.cutscene);
        RideToTheEnd(c.picture);

        Click("Continue");
        ASSERT_TRUE(Reach(c.next)) << "still in " << Current();
        ExpectPlayable(c.next);

        if (!c.then) return;
        ASSERT_TRUE(Reach(c.then)) << c.next << " never led on; still in " << Current();
        ExpectPlayable(c.then);
    }

    INSTANTIATE_TEST_SUITE_P(AfterTheFirstLevel, cutscene_end,
                             ::testing::Values(cutscene_case{"Cutscene_Second", "flow_cutscene_second.png", "LoadingThree", "LevelThree"},
                                               cutscene_case{"Cutscene_Third", "flow_cutscene_third.png", "Cutscene_Last", nullptr},
                                               cutscene_case{"Cutscene_Last", "flow_cutscene_last.png", "Credits", nullptr}),
                             [](const auto& info) { return std::string(info.param.cutscene); });

    // ---- The credits, and the level select ----

    TEST_F(scene_flow, TheCreditsLeadBackToTheMainMenu)
    {
        ASSERT_TRUE(game->GoTo("MainMenu")) << "still in " << Current();
        Click("Credits");
        ASSERT_TRUE(Reach("Credits")) << "still in " << Current();
        ExpectPlayable("Credits");
        game->SettleAndShoot("flow_credits.png", 2);

        Click("Back");
        ASSERT_TRUE(Reach("MainMenu")) << "still in " << Current();
        ExpectPlayable("MainMenu");
    }

    struct level_select_case
    {
        const char* button;
        const char* loading;
        const char* level;
    };

    void PrintTo(const level_select_case& c, std::ostream* out) { *out << c.button; }

    struct level_select : scene_flow, ::testing::WithParamInterface<level_select_case>
    {
    };

    TEST_P(level_select, EachLevelStartsThroughItsLoadingScene)
    {
        const level_select_case& c = GetParam();
        ASSERT_TRUE(game->GoTo("MainMenu")) << "still in " << Current();
        Click("Level Select");
        ASSERT_TRUE(Reach("LevelSelect")) << "still in " << Current();
        ExpectPlayable("LevelSelect");

        Click(c.button);
        ASSERT_TRUE(Reach(c.loading)) << "still in " << Current();
        ASSERT_TRUE(Reach(c.level)) << c.loading << " never led on; still in " << Current();
        ExpectPlayable(c.level);
        EXPECT_NE(game->PlaceOf("Jump Unit"), nullptr);
        EXPECT_NE(game->PlaceOf("Push Unit"), nullptr);
    }

    INSTANTIATE_TEST_SUITE_P(EveryLevel, level_select,
                             ::testing::Values(level_select_case{"Level 1", "LoadingOne", "LevelOne"},
                                               level_select_case{"Level 2", "LoadingTwo", "LevelTwo"},
                                               level_select_case{"Level 3", "LoadingThree", "LevelThree"}),
                             [](const auto& info) { return std::string(info.param.level); });
}
