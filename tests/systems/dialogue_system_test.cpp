/*
 * Follows a dialogue from its file to the screen: text is parsed into lines, kept by name in a
 * manager, and played by dialogue_system in a box that grows, types each line, holds it and
 * shrinks away. A line can lend the view to a camera on the way, and the same system moves the
 * wipes between scenes. The fixtures build a small world and step it by calling OnUpdate() by
 * hand, one call per frame at a set frame time, so the tests count frames and read components in
 * between.
 */
#include "components/dialogue.h"
#include "components/path.h"
#include "components/rendering.h"
#include "physics_world.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"
#include "systems/dialogue_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace
{
    using namespace corvane;
    using dialogue::line;
    using test::V;

    // Position decides a member's role: sound, camera, then words, with the third key naming the
    // speaker. Keys repeat, so they cannot be looked up by name. Seven members make two lines; the
    // seventh is dropped and reported in `problem`, which can therefore be set while lines are
    // still returned.
    TEST(dialogue_parse, MembersInThreesMakeLinesAndATrailingPartIsLeftOut)
    {
        const dialogue::parse_result read = dialogue::ParseDialogue(R"({
            "Sound": "VO_1", "Camera": "", "JT": "Hello!",
            "Sound": "VO_2", "Camera": "Cam A", "ST": "Hi.",
            "Sound": "VO_3"
        })");
        ASSERT_EQ(read.lines.size(), 2u);
        // A line holds speaker, sound, words, camera, so the last two are swapped against the
        // file's order.
        EXPECT_EQ(read.lines[0], (line{1, "VO_1", "Hello!", ""}));
        EXPECT_EQ(read.lines[1], (line{0, "VO_2", "Hi.", "Cam A"}));
        EXPECT_NE(read.problem, "");
    }

    // The first two keys are arbitrary here and the files still parse, as their names play no
    // part. The codes other than an exact "JT" give speaker 0 and are not reported as a problem.
    TEST(dialogue_parse, OnlyTheExactCodeJTMeansTheJumpUnit)
    {
        const struct
        {
            const char* code;
            i32 speaker;
        } cases[] = {{"JT", 1}, {"ST", 0}, {"jt", 0}, {"J", 0}, {"JTX", 0}, {"", 0}};
        for (const auto& c : cases)
        {
            const std::string json = std::string(R"({"a": "", "b": "", ")") + c.code + R"(": "words"})";
            const dialogue::parse_result read = dialogue::ParseDialogue(json);
            ASSERT_EQ(read.lines.size(), 1u) << c.code;
            EXPECT_EQ(read.lines[0].speaker, c.speaker) << c.code;
            EXPECT_EQ(read.problem, "") << c.code;
        }
    }

    TEST(dialogue_parse, BadFilesGiveNoLinesAndSayWhy)
    {
        const struct
        {
            const char* what;
            const char* json;
            // Not 0 in the row with wrong value types: six members still make two lines, and the
            // values that are not strings are read as empty ones.
            std::size_t lines;
        } cases[] = {
            {"not JSON", "{\"a\": ", 0},
            {"an array", R"(["a", "b", "c"])", 0},
            {"empty", "", 0},
            {"values that are not strings", R"({"a": 5, "b": null, "JT": {"x": 1}, "c": "t", "d": [], "ST": true})", 2},
            // Scene files refuse these bytes; a dialogue showed them as they came.
            {"text that is not UTF-8", "{\"Tag\": \"t\", \"Cam\": \"c\", \"JT\": \"caf\xE9 \xFF\xFE\"}", 0},
        };
        for (const auto& c : cases)
        {
            const dialogue::parse_result read = dialogue::ParseDialogue(c.json);
            EXPECT_EQ(read.lines.size(), c.lines) << c.what;
            EXPECT_NE(read.problem, "") << c.what;
        }
        const dialogue::parse_result mixed = dialogue::ParseDialogue(R"({"a": 5, "b": null, "JT": {"x": 1}})");
        ASSERT_EQ(mixed.lines.size(), 1u);
        EXPECT_EQ(mixed.lines[0], (line{1, "", "", ""}));
    }

    // A dialogue nested about 110,000 deep (220 KB) overflowed the stack of a recursive parse.
    TEST(dialogue_load, DeepNestingIsRefusedWithAMessage)
    {
        constexpr std::size_t depth = 110000;
        serial_test::temp_folder folder;
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before LoadFile reads it.
        std::ofstream(folder.File("deep.dialogue")) << R"({"s": "", "c": "", "JT": )" << std::string(depth, '[') << std::string(depth, ']') << "}";
        dialogue::manager dialogues;
        serial_test::log_capture log;
        dialogues.LoadFile(folder.File("deep.dialogue"), "deep");

        // A file that exists but is refused still gets an entry, one without lines. A missing file
        // gets none, as the next test checks.
        ASSERT_NE(dialogues.Find("deep"), nullptr);
        EXPECT_TRUE(dialogues.Find("deep")->empty());
        EXPECT_NE(log.Text().find("deep.dialogue"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("nest deeper"), std::string::npos) << log.Text();
    }

    TEST(dialogue_load, FilesThatFailAreLoggedWithTheReason)
    {
        serial_test::temp_folder folder;
        std::ofstream(folder.File("good.dialogue")) << R"({"s": "VO", "c": "", "JT": "Hi"})";
        std::ofstream(folder.File("broken.dialogue")) << "{ nope";
        dialogue::manager dialogues;
        serial_test::log_capture log;
        dialogues.LoadFile(folder.File("good.dialogue"), "good");
        dialogues.LoadFile(folder.File("broken.dialogue"), "broken");
        dialogues.LoadFile(folder.File("missing.dialogue"), "missing");

        ASSERT_NE(dialogues.Find("good"), nullptr);
        EXPECT_EQ(dialogues.Find("good")->size(), 1u);
        ASSERT_NE(dialogues.Find("broken"), nullptr);
        EXPECT_TRUE(dialogues.Find("broken")->empty());
        EXPECT_EQ(dialogues.Find("missing"), nullptr);
        EXPECT_NE(log.Text().find("\"broken\" has no lines"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("\"missing\" not loaded"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("\"good\""), std::string::npos) << log.Text();
    }

    struct dialogue_fixture : test::physics_world
    {
        dialogue_fixture()
        {
            system = world.system_manager.RegisterSystem<dialogue_system>(world, world.component_manager);
            system->dialogues = &dialogues;
            world.frame_clock.dt = 0.1f;

            // The box and its words are two entities. The box carries size and texture, the words
            // carry the text and the dialogue's state, and ParentGID leads from the words to the
            // box.
            box = Create<scale, mesh>();
            speech = Create<dialogue_text, text, child>();
            Get<child>(speech).ParentGID = box;
            auto& d = Get<dialogue_text>(speech);
            // Letters per second, so 2 a frame at the frame time of 0.1 s. With the hold of 0.5 s,
            // a line of 11 letters lasts about a second.
            d.TextSpeed = 20.0f;
            d.HoldTime = 0.5f;
            d.InitialScale = V(400, 100, 1);
            d.DialogueName = "talk";

            jump = Unit("Jump Unit", true);
            push = Unit("Push Unit", false);
        }

        u32 Unit(const char* label, bool active)
        {
            const u32 index = Create<player_controller, camera, name>();
            Get<name>(index).Name = label;
            Get<camera>(index).Active = active;
            return index;
        }

        u32 DialogueCamera(const char* label)
        {
            const u32 index = Create<camera, name, path_follower>();
            Get<name>(index).Name = label;
            Get<camera>(index).Active = false;
            Get<path_follower>(index).PauseTravel = true;
            return index;
        }

        dialogue_text& Dialogue() { return Get<dialogue_text>(speech); }
        const std::string& Shown() { return Get<text>(speech).Text; }

        // Leaves the box's size and elapsed time as they are, so a test that plays several times
        // from the same start has to reset those itself.
        void Start(u32 index = 0)
        {
            Dialogue().CurrentIndex = index;
            Dialogue().State = dialogue_system::growing;
        }

        // Frames until the box reaches `state`, at most `limit`.
        int RunUntil(i32 state, int limit = 1000)
        {
            // Updates before it looks, so the result is at least 1 even when the box is in `state`
            // already. -1 means the limit ran out, which is why callers test for > 0.
            for (int frame = 1; frame <= limit; ++frame)
            {
                system->OnUpdate();
                if (Dialogue().State == state) return frame;
            }
            return -1;
        }

        dialogue::manager dialogues;
        dialogue_system* system = nullptr;
        u32 box = 0, speech = 0, jump = 0, push = 0;
    };

    const std::string forty_one = "Twenty letters then twenty more letters!!"; // 41 characters

    TEST_F(dialogue_fixture, TheBoxGrowsShowsEveryLineAndShrinksAway)
    {
        dialogues.Add("talk", {{1, "", "One.", ""}, {0, "", "Two.", ""}, {1, "", "Three.", ""}});
        Start();
        ASSERT_GT(RunUntil(dialogue_system::showing), 0);
        EXPECT_EQ(Get<scale>(box).Scale, V(400, 100, 1));
        EXPECT_EQ(Get<mesh>(box).Texture, dialogue_system::jump_box_texture);

        for (int frame = 0; frame < 1000 && !(Dialogue().CurrentIndex == 2 && Dialogue().OnHold); ++frame) system->OnUpdate();
        EXPECT_EQ(Shown(), "Three.");
        ASSERT_GT(RunUntil(dialogue_system::shrinking), 0);
        // One past the last of the three lines: running out of lines is what starts the shrinking.
        EXPECT_EQ(Dialogue().CurrentIndex, 3u);
        EXPECT_EQ(Shown(), "Three.") << "the last line stays until the box starts to shrink";
        system->OnUpdate();
        EXPECT_LT(Get<scale>(box).Scale.x, 400.0f);
        EXPECT_EQ(Shown(), "") << "the words go as the box starts to shrink";
        ASSERT_GT(RunUntil(dialogue_system::hidden), 0);
        EXPECT_EQ(Get<scale>(box).Scale, V(0, 0, 0));
        EXPECT_EQ(Shown(), "");
    }

    // At 20 letters a second and 0.5 s a frame, an update is worth 10 letters, so 20 show after
    // two. After four, which is 2 s or 40 letters' worth, all 41 are expected and the hold has
    // begun, with ElapsedTime back at 0.
    TEST_F(dialogue_fixture, LinesAreTypedAtTheTextSpeedThenHeld)
    {
        ASSERT_EQ(forty_one.size(), 41u);
        dialogues.Add("talk", {{0, "", forty_one, ""}});
        // Skips the growing, so the typing starts with the first update.
        Dialogue().State = dialogue_system::showing;
        world.frame_clock.dt = 0.5f;
        system->OnUpdate();
        system->OnUpdate();
        EXPECT_EQ(Shown(), forty_one.substr(0, 20));
        EXPECT_FALSE(Dialogue().OnHold);
        EXPECT_EQ(Get<mesh>(box).Texture, dialogue_system::push_box_texture);
        system->OnUpdate();
        system->OnUpdate();
        EXPECT_EQ(Shown(), forty_one);
        EXPECT_TRUE(Dialogue().OnHold);
        EXPECT_EQ(Dialogue().ElapsedTime, 0.0f);
    }

    struct box_pace
    {
        f32 frame_time;
        int opening_frames; // until the box is open and its lines start
        int closing_frames; // until it is gone
    };

    // The box grows and shrinks by a step each frame, along a curve of the elapsed time, so it
    // opens in about as many frames at any frame rate. A slow frame takes at most a second
    // along the curve: a frame of exactly 2 s would land every growth step on a zero of it.
    TEST_F(dialogue_fixture, TheBoxGrowsAndShrinksByAStepEachFrame)
    {
        dialogues.Add("talk", {{1, "", "One.", ""}});
        const box_pace paces[] = {{1.0f / 60.0f, 23, 8}, {0.1f, 8, 12}, {0.5f, 6, 7}, {2.0f, 6, 6}, {5.0f, 6, 6}};
        for (const box_pace& pace : paces)
        {
            SCOPED_TRACE(pace.frame_time);
            world.frame_clock.dt = pace.frame_time;
            // The same box serves all the paces, and Start() resets neither of these.
            Get<scale>(box).Scale = V(0, 0, 0);
            Dialogue().ElapsedTime = 0.0f;
            Start();

            // The first step: 90 (cos(pi t + pi) + 1) wide, the other sides in proportion.
            system->OnUpdate();
            // For 0.1 s, cos(1.1 pi) is -0.951, so the step is 90 * 0.049 = 4.4 wide and 1.1 high,
            // the full box being 400 by 100. From 1 s on the step is 180 wide; without the limit,
            // 2 s would give cos(3 pi) + 1 = 0.
            const f32 t = std::min(pace.frame_time, 1.0f);
            const f32 first = 90.0f * (std::cos(3.14159265f * t + 3.14159265f) + 1.0f);
            EXPECT_NEAR(Get<scale>(box).Scale.x, first, 1e-3f);
            EXPECT_NEAR(Get<scale>(box).Scale.y, first / 4.0f, 1e-3f);
            EXPECT_EQ(Get<mesh>(box).Texture, dialogue_system::jump_box_texture) << "the first speaker's box from the start";
            // The + 1 counts the update made above.
            EXPECT_EQ(RunUntil(dialogue_system::showing) + 1, pace.opening_frames);
            EXPECT_EQ(Get<scale>(box).Scale, V(400, 100, 1));

            ASSERT_GT(RunUntil(dialogue_system::shrinking), 0);
            EXPECT_EQ(RunUntil(dialogue_system::hidden), pace.closing_frames);
            EXPECT_EQ(Get<scale>(box).Scale, V(0, 0, 0));
            EXPECT_EQ(Shown(), "") << "the text goes with the box";
        }
    }

    TEST_F(dialogue_fixture, AGrowingBoxTypesNothing)
    {
        dialogues.Add("talk", {{1, "", "One.", ""}});
        Get<text>(speech).Text = "left by a script";
        Start();
        system->OnUpdate();
        EXPECT_EQ(Dialogue().State, dialogue_system::growing);
        EXPECT_EQ(Shown(), "left by a script");
        // The frame the box opens types nothing yet either.
        RunUntil(dialogue_system::showing);
        EXPECT_EQ(Shown(), "left by a script");
    }

    // A name the manager does not know stops the box where it is: it neither grows nor goes on to
    // hidden.
    TEST_F(dialogue_fixture, BoxesOfUnknownDialoguesAreLeftAlone)
    {
        Get<scale>(box).Scale = V(5, 5, 5);
        Dialogue().DialogueName = "nobody wrote this";
        Start();
        system->OnUpdate();
        EXPECT_EQ(Dialogue().State, dialogue_system::growing);
        EXPECT_EQ(Get<scale>(box).Scale, V(5, 5, 5));
    }

    TEST_F(dialogue_fixture, ABadIndexNoLinesOrAMissingBoxNeverLockTheBox)
    {
        const struct
        {
            const char* what;
            std::vector<line> lines;
            u32 start_index;
            bool remove_box;
        } cases[] = {
            {"an index past the end", {{0, "", "Only line.", ""}}, 5, false},
            {"a dialogue without lines", {}, 0, false},
            {"no box entity", {{0, "", "Hi.", ""}}, 0, true},
        };
        // The rows share one fixture. Cutting the link to the box is not undone, so the row that
        // does it has to stay last.
        for (const auto& c : cases)
        {
            dialogues.Add("talk", c.lines);
            if (c.remove_box) Get<child>(speech).ParentGID = entity::invalid_index;
            Start(c.start_index);
            EXPECT_GT(RunUntil(dialogue_system::hidden), 0) << c.what;
            EXPECT_EQ(Shown(), "") << c.what;
        }
    }

    TEST_F(dialogue_fixture, ALineCameraTakesTheViewAndGivesItBackWhenItArrives)
    {
        const u32 ride = DialogueCamera("Cam A");
        // Giving control to the Push Unit first shows that the view goes back to the unit that had
        // it, not to the one the fixture starts with.
        Get<camera>(jump).Active = false;
        Get<camera>(push).Active = true; // the Push Unit is in control
        dialogues.Add("talk", {{0, "VO_1", "Look there.", "Cam A"}, {0, "", "Done.", ""}});
        Start();
        ASSERT_GT(RunUntil(dialogue_system::showing), 0);
        // By the frame the box opens the ride has begun: its path runs, and switching units is
        // locked until the view returns.
        EXPECT_TRUE(Get<camera>(ride).Active);
        EXPECT_FALSE(Get<path_follower>(ride).PauseTravel);
        EXPECT_FALSE(Get<camera>(push).Active);
        EXPECT_FALSE(world.players_may_toggle);

        // The line is typed and held, but waits for the camera.
        for (int frame = 0; frame < 50; ++frame) system->OnUpdate();
        EXPECT_EQ(Dialogue().CurrentIndex, 0u);

        // Set by hand, as nothing in this test moves the camera along its path.
        Get<path_follower>(ride).Arrived = true;
        system->OnUpdate();
        EXPECT_FALSE(Get<camera>(ride).Active);
        EXPECT_TRUE(Get<camera>(push).Active);
        EXPECT_FALSE(Get<camera>(jump).Active);
        EXPECT_TRUE(world.players_may_toggle);
        ASSERT_GT(RunUntil(dialogue_system::hidden), 0);
    }

    TEST_F(dialogue_fixture, CamerasThatCannotRideNeverTakeTheView)
    {
        const u32 ride = DialogueCamera("Cam A");
        const struct
        {
            const char* what;
            line first;
        } cases[] = {
            {"a camera name nothing has", {1, "VO_1", "Where?", "Cam Z"}},
            {"a line without a sound starts no camera", {1, "", "Quiet.", "Cam A"}},
        };
        // A line waits for its camera to arrive, so one whose ride never started must not wait.
        // Reaching hidden shows that it did not.
        for (const auto& c : cases)
        {
            dialogues.Add("talk", {c.first});
            Start();
            ASSERT_GT(RunUntil(dialogue_system::showing), 0) << c.what;
            EXPECT_TRUE(Get<camera>(jump).Active) << c.what;
            EXPECT_FALSE(Get<camera>(ride).Active) << c.what;
            EXPECT_TRUE(world.players_may_toggle) << c.what;
            EXPECT_GT(RunUntil(dialogue_system::hidden), 0) << c.what;
        }
    }

    // The ride has not arrived when the dialogue runs out of lines. Without the hand-back the view
    // would stay on the ride and switching units would stay locked.
    TEST_F(dialogue_fixture, AnEndedDialogueHandsBackAViewStillRiding)
    {
        const u32 ride = DialogueCamera("Cam A");
        dialogues.Add("talk", {{0, "VO_1", "Look.", "Cam A"}});
        Start();
        ASSERT_GT(RunUntil(dialogue_system::showing), 0);
        ASSERT_TRUE(Get<camera>(ride).Active);
        Dialogue().CurrentIndex = 7; // a script jumps past the end
        system->OnUpdate();
        EXPECT_FALSE(Get<camera>(ride).Active);
        EXPECT_TRUE(Get<camera>(jump).Active);
        EXPECT_TRUE(world.players_may_toggle);
    }

    struct wipe_fixture : dialogue_fixture
    {
        wipe_fixture()
        {
            wipe = Create<transition, transform, scale, mesh>();
            // The width of 10 matches the distances checked below: a closing wipe starts at x 10,
            // and an opened one ends past -10.
            Get<scale>(wipe).Scale = V(10, 5, 1);
            Get<mesh>(wipe).Active = false;
        }
        f32 X() { return Get<transform>(wipe).Position.x; }
        transition::TransitionState State() { return Get<transition>(wipe).State; }

        u32 wipe = 0;
    };

    TEST_F(wipe_fixture, ARequestClosesTheWipeOverTheView)
    {
        system->OnSceneChangeRequest();
        EXPECT_TRUE(Get<mesh>(wipe).Active);
        EXPECT_EQ(X(), 10.0f);
        EXPECT_EQ(State(), transition::TransitionState::Closing);
        system->OnUpdate();
        // A step covers a share of the way to -8: (-8 - 10) * 2.2 * 0.1 = -3.96, from 10 to 6.04.
        // Steps shrink as the wipe nears its aim, but the aim lies beyond 0, so it crosses 0
        // instead of creeping up to it. The last step, from 0, is -1.76.
        EXPECT_NEAR(X(), 10.0f + (-8.0f - 10.0f) * 2.2f * 0.1f, 1e-4f);
        for (int frame = 0; frame < 100 && State() != transition::TransitionState::Idle; ++frame) system->OnUpdate();
        EXPECT_EQ(State(), transition::TransitionState::Idle);
        // Set to 0 when it passed it, then that frame's step still applied.
        EXPECT_NEAR(X(), (-8.0f) * 2.2f * 0.1f, 1e-4f);
    }

    // A loaded scene starts with the wipe at x 0, from where it moves toward negative x until it
    // is past its own width.
    TEST_F(wipe_fixture, ALoadOpensTheWipeAndTurnsDialogueCamerasOff)
    {
        const u32 ride = DialogueCamera("Cam A");
        Get<camera>(ride).Active = true;
        world.players_may_toggle = false; // the last scene was left during a ride
        system->OnSceneLoadEnd();
        EXPECT_FALSE(Get<camera>(ride).Active);
        EXPECT_TRUE(world.players_may_toggle);
        EXPECT_EQ(Get<transform>(wipe).Position, V(0, 0, 3));
        EXPECT_EQ(State(), transition::TransitionState::Opening);
        int frames = 0;
        while (State() != transition::TransitionState::Idle && frames < 200)
        {
            system->OnUpdate();
            ++frames;
        }
        EXPECT_EQ(State(), transition::TransitionState::Idle);
        EXPECT_LT(X(), -10.0f);
    }

    // Paused, nothing moves: a wipe asked to close stays where the request put it.
    TEST_F(wipe_fixture, NoWipeMovesWhilePaused)
    {
        // The pause comes before the request, which still shows the mesh and sets the state; the
        // movement is what OnUpdate() holds back. The same goes for the load below, which puts the
        // wipe at 0, where it stays.
        system->OnPause(true);
        system->OnSceneChangeRequest();
        EXPECT_TRUE(Get<mesh>(wipe).Active);
        for (int frame = 0; frame < 10; ++frame) system->OnUpdate();
        EXPECT_EQ(X(), 10.0f);
        EXPECT_EQ(State(), transition::TransitionState::Closing);

        system->OnSceneLoadEnd();
        system->OnUpdate();
        EXPECT_EQ(X(), 0.0f);
        EXPECT_EQ(State(), transition::TransitionState::Opening);
    }

    TEST_F(wipe_fixture, PausingHidesTheWipesAndFreezesTheBoxes)
    {
        dialogues.Add("talk", {{0, "", "Hi.", ""}});
        system->OnSceneLoadEnd();
        // A wipe and a growing box are now both under way, so the update after the pause would
        // move either of them if it were let through.
        Start();
        system->OnPause(true);
        EXPECT_FALSE(Get<mesh>(wipe).Active);
        system->OnUpdate();
        EXPECT_EQ(X(), 0.0f);
        EXPECT_EQ(Get<scale>(box).Scale, V(0, 0, 0));
        system->OnPause(false);
        // Resuming does not show the mesh again, yet the wipe moves on: its movement does not
        // depend on its being visible.
        EXPECT_FALSE(Get<mesh>(wipe).Active);
        system->OnUpdate();
        EXPECT_LT(X(), 0.0f);
    }
}
