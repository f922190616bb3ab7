// LevelTwo's moving platforms that the units must ride, boarded and left at the three frames a
// second of a full-screen game on a loaded machine, by keys sent through the X server as a
// player presses them: each platform stands at its ends long enough for either unit to walk on
// from the edge, come to rest with its middle over the deck, and walk off at the other end,
// with room to spare.
#include "game/level_two_wagons.h"

#include "components/physics.h"
#include "components/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    using namespace game_test;

    constexpr int frames_a_second = 3;
    constexpr f32 frame_time = 1.0f / static_cast<f32>(frames_a_second);
    // How much longer than the step on or off a platform stands still: what a player at a few
    // frames a second needs to see it has stopped and press the key.
    constexpr f32 room_to_spare = 1.5f;

    // Where a unit sets off from: its front `back` behind the edge it steps over, its middle
    // `aside` off the platform's middle line.
    struct boarding
    {
        const char* name;
        const char* unit;
        f32 back;
        f32 aside;
    };

    void PrintTo(const boarding& spot, std::ostream* out) { *out << spot.name; }

    const boarding spots[] = {
        {"JumpUnitAtTheEdge", "Jump Unit", 0.0f, 0.0f},
        {"JumpUnitTwoBack", "Jump Unit", 2.0f, 0.0f},
        {"JumpUnitAtTheEdgeToOneSide", "Jump Unit", 0.0f, 1.0f},
        {"PushUnitAtTheEdge", "Push Unit", 0.0f, 0.0f},
        {"PushUnitTwoBack", "Push Unit", 2.0f, 0.0f},
        {"PushUnitAtTheEdgeToOneSide", "Push Unit", 0.0f, -1.0f},
    };

    // A platform's box where it stands now.
    struct deck
    {
        Vector3f low, high;

        bool Under(const Vector3f& middle) const
        {
            return middle.x > low.x && middle.x < high.x && middle.z > low.z && middle.z < high.z;
        }
    };

    struct platform_boarding : level_two_wagon<::testing::TestWithParam<boarding>>
    {
        // A case cut short leaves no key held down for the next one.
        void TearDown() override
        {
            for (const KeySym key : {XK_w, XK_s, XK_a, XK_d}) x11::Key(game->XDisplay(), game->XWindow(), key, false);
            game->FrameUndrawn();
            level_two_wagon::TearDown();
        }

        static deck DeckOf(const char* platform)
        {
            const transform* place = game->PlaceOf(platform);
            const boundingbox* box = game->ComponentOf<boundingbox>(platform);
            if (!place || !box) return {};
            const Vector3f& p = place->Position;
            return {{p.x + box->MinPoint.x, p.y + box->MinPoint.y, p.z + box->MinPoint.z}, {p.x + box->MaxPoint.x, p.y + box->MaxPoint.y, p.z + box->MaxPoint.z}};
        }

        // Takes control of `unit` and stands it at `at`, its camera turned so that W walks
        // toward `forward`, one of -z, +x, +z and -x.
        static ::testing::AssertionResult StandAt(const char* unit, Vector3f at, Vector3f forward)
        {
            if (!Controlled(unit))
            {
                x11::Key(game->XDisplay(), game->XWindow(), XK_q, true);
                x11::Key(game->XDisplay(), game->XWindow(), XK_q, false);
                if (!UndrawnFramesUntil([&] { return Controlled(unit); }, 2 * frames_a_second)) return ::testing::AssertionFailure() << "Q gives no control of " << unit;
            }
            transform* place = game->PlaceOf(unit);
            rigidforce* force = game->ComponentOf<rigidforce>(unit);
            camera* view = game->ComponentOf<camera>(unit);
            if (!place || !force || !view) return ::testing::AssertionFailure() << "no " << unit;
            place->Position = at;
            force->Moment = {};
            // Azimuth 0 looks toward -z; a higher one turns the view left.
            view->Azimuth = forward.z < 0 ? 0.0f : forward.x < 0 ? 90.0f : forward.z > 0 ? 180.0f : 270.0f;
            game->FrameUndrawn();
            return ::testing::AssertionSuccess();
        }

        static bool AtRest(const char* unit)
        {
            const rigidbody* motion = game->ComponentOf<rigidbody>(unit);
            return motion && std::fabs(motion->Velocity.x) < 0.01f && std::fabs(motion->Velocity.y) < 0.01f && std::fabs(motion->Velocity.z) < 0.01f;
        }

        // Standing on a surface whose top is at `top`: the unit is two high.
        static bool StandsAt(const char* unit, f32 top)
        {
            const transform* place = game->PlaceOf(unit);
            return place && std::fabs(place->Position.y - (top + 1.0f)) < 0.1f;
        }
    };

    // One step on or off a platform at the end where it stands still at `end`: `key` walks the
    // unit over the edge until its middle is over what `onto` accepts, whose top is at `top`.
    struct step
    {
        const char* what;
        Vector3f end;
        KeySym key;
        std::function<bool(const Vector3f&)> onto;
        f32 top;
    };

    // How long the unit took from the frame the platform stood still at its end to the frame it
    // stood at rest where it went, and how long the platform stood still there.
    struct step_timing
    {
        f32 step = 0.0f;
        f32 wait = 0.0f;
        std::string trail;
    };

    // Plays a step as a careful player does at a few frames a second, where a key is read two
    // frames after it goes down and a unit walks most of a unit a frame: once the platform has
    // come to its end and stopped, the key is pressed for two frames, one stride, and once the
    // unit has come to rest, again, until the unit stands at rest with its middle over where it
    // goes. Then the platform is watched until it sets off again.
    step_timing StepOver(const char* unit, const char* platform, const step& wanted)
    {
        using fixture = platform_boarding;
        step_timing timing;
        const transform* moving = fixture::game->PlaceOf(platform);
        const transform* place = fixture::game->PlaceOf(unit);
        if (!moving || !place) return timing;
        const auto at_end = [&] {
            const Vector3f& p = moving->Position;
            const Vector3f& e = wanted.end;
            return std::fabs(p.x - e.x) < 1e-3f && std::fabs(p.y - e.y) < 1e-3f && std::fabs(p.z - e.z) < 1e-3f;
        };
        // The whole wait is timed from the platform's arrival.
        if (!fixture::UndrawnFramesUntil([&] { return !at_end(); }, 60 * frames_a_second) || !fixture::UndrawnFramesUntil(at_end, 60 * frames_a_second))
            return timing;

        int frames = 0;
        const auto frame = [&] {
            fixture::game->FrameUndrawn();
            ++frames;
            timing.trail += fixture::Where(unit) + ", " + fixture::Where(platform) + "\n";
        };
        const auto arrived = [&] { return wanted.onto(place->Position) && fixture::AtRest(unit) && fixture::StandsAt(unit, wanted.top); };
        while (frames < 30 * frames_a_second && !arrived())
        {
            if (!fixture::AtRest(unit))
            {
                frame();
                continue;
            }
            x11::Key(fixture::game->XDisplay(), fixture::game->XWindow(), wanted.key, true);
            frame();
            frame();
            x11::Key(fixture::game->XDisplay(), fixture::game->XWindow(), wanted.key, false);
            // The release is read two frames later too: the unit cannot have stopped before.
            frame();
            frame();
        }
        if (!arrived()) return timing;
        timing.step = static_cast<f32>(frames) * frame_time;

        int still = frames;
        for (; still < 60 * frames_a_second && at_end(); ++still) frame();
        timing.wait = static_cast<f32>(still) * frame_time;
        return timing;
    }

    // Each step in turn, each fitting in the platform's wait at its end with room to spare.
    void StepsFitTheWaits(const boarding& spot, const char* platform, const std::vector<step>& steps)
    {
        for (const step& each : steps)
        {
            const step_timing timing = StepOver(spot.unit, platform, each);
            ASSERT_GT(timing.step, 0.0f) << each.what << ": never came to rest there\n" << timing.trail;
            EXPECT_GE(timing.wait, room_to_spare * timing.step) << each.what << " took " << timing.step << " s of a " << timing.wait << " s wait\n"
                                                                << timing.trail;
        }
    }

    // From the start table onto the first wagon, off it at the middle table, back onto it there
    // and off it again at the start table.
    TEST_P(platform_boarding, BothEndsOfTheFirstWagonAreSteppedOverWithinItsWait)
    {
        const boarding& spot = GetParam();
        ASSERT_TRUE(StartPastTheFirstDialogue(frames_a_second));
        ASSERT_TRUE(SilenceTheMiddleTable());
        constexpr const char* wagon = "Train Platform 1";
        const transform* wagon_place = game->PlaceOf(wagon);
        ASSERT_NE(wagon_place, nullptr);
        // It sets off from the middle table's edge (z = 0) and stops at the start table's (z = 9).
        const Vector3f middle_end = wagon_place->Position;
        const Vector3f start_end{middle_end.x, middle_end.y, middle_end.z + 6.0f};
        constexpr f32 middle_edge = 0.0f, start_edge = 9.0f, tables = 0.0f;
        const f32 deck_top = DeckOf(wagon).high.y;

        ASSERT_TRUE(StandAt(spot.unit, {middle_end.x + spot.aside, tables + 1.0f, start_edge + 0.5f + spot.back}, {0, 0, -1}));
        const auto aboard = [&](const Vector3f& middle) { return DeckOf(wagon).Under(middle); };
        StepsFitTheWaits(spot, wagon,
                         {
                             {"onto the wagon from the start table", start_end, XK_w, aboard, deck_top},
                             {"off the wagon onto the middle table", middle_end, XK_w, [&](const Vector3f& m) { return m.z < middle_edge; }, tables},
                             {"onto the wagon from the middle table", middle_end, XK_s, aboard, deck_top},
                             {"off the wagon onto the start table", start_end, XK_s, [&](const Vector3f& m) { return m.z > start_edge; }, tables},
                         });
    }

    // From the goal table onto the crane's lift, off it onto the toy box's stand at the top,
    // back onto it there and off it again at the bottom.
    TEST_P(platform_boarding, BothEndsOfTheCraneLiftAreSteppedOverWithinItsWait)
    {
        const boarding& spot = GetParam();
        ASSERT_TRUE(StartPastTheFirstDialogue(frames_a_second));
        // The crane's dialogue, whose volume covers the lift, out of the way; the lift powered.
        transform* crane_dialogue = game->PlaceOf("Dialogue Level2-B");
        mesh* power = game->ComponentOf<mesh>("Crane Switch");
        constexpr const char* lift = "Crane";
        const transform* lift_place = game->PlaceOf(lift);
        ASSERT_TRUE(crane_dialogue && power && lift_place);
        crane_dialogue->Position.y = -100.0f;
        power->Model = "Button_CraneLiftON";
        // It rides from the goal table's top up to the stand's, whose edge runs along x = 1.
        const Vector3f bottom = lift_place->Position;
        constexpr f32 rise = 4.0f, stand_edge = 1.0f, table = 0.0f;
        const Vector3f top{bottom.x, bottom.y + rise, bottom.z};
        const deck at_bottom = DeckOf(lift);

        ASSERT_TRUE(StandAt(spot.unit, {at_bottom.high.x + 0.5f + spot.back, table + 1.0f, bottom.z + spot.aside}, {-1, 0, 0}));
        const auto aboard = [&](const Vector3f& middle) { return DeckOf(lift).Under(middle); };
        const auto beside = [&](const Vector3f& middle) { return middle.x > at_bottom.high.x; };
        StepsFitTheWaits(spot, lift,
                         {
                             {"onto the lift from the goal table", bottom, XK_w, aboard, at_bottom.high.y},
                             {"off the lift onto the stand", top, XK_w, [&](const Vector3f& m) { return m.x < stand_edge; }, table + rise},
                             {"onto the lift from the stand", top, XK_s, aboard, at_bottom.high.y + rise},
                             {"off the lift onto the goal table", bottom, XK_s, beside, table},
                         });
    }

    INSTANTIATE_TEST_SUITE_P(FramesASecond3, platform_boarding, ::testing::ValuesIn(spots), [](const auto& info) { return std::string(info.param.name); });
}
