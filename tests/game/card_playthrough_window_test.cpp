// The first steps of a card level played by recorded keys and mouse buttons: the Jump Unit
// walks to the level's first card, picks it up, aims at the card's target and shoots, and the
// target takes the card's look. The last frame of each is saved under build/. LevelTwo is
// played whole, its Freeze card on the way, by the level_two play-through; here its sliding
// wagon is frozen and crossed at the few frames a second of a software renderer.
#include "game/level_two_wagons.h"
#include "game/played_level.h"

#include "components/collision.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/player_camera_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace game_test;

    // The card levels' first steps need no jump, so a coarser frame than the jump levels'
    // keeps a software-rendered play short.
    constexpr f32 frame_time = 1.0f / 30.0f;
    // The software renderer's drawing is most of a frame's time; the game runs the same
    // whether a frame is drawn or not.
    constexpr int draw_every = 10;

    struct first_steps
    {
        const char* scene;
        const char* recording;
        const char* card;
        const char* target;
        const char* used_look; // the target's model once the card has acted on it
        const char* screenshot;
        // A platform the recording is timed to: it starts once this one is back where the
        // level put it. Null when nothing moves on the way.
        const char* timed_to;
    };

    void PrintTo(const first_steps& play, std::ostream* out) { *out << play.scene; }

    const first_steps plays[] = {
        {"LevelThree", "level_three.txt", "Shrink Card", "Shrink Wall", "Interactable3x3_Shrink", "playthrough_level_three_first_card.png", nullptr},
    };

    struct card_level : played_level<::testing::TestWithParam<first_steps>>
    {
        // The recording was made with the pointer wherever the game left it.
        void SetUp() override { ASSERT_TRUE(StartLevel(GetParam().scene, frame_time, false)); }

        static bool UnitInControl() { return Controlled("Jump Unit"); }

        static bool Near(const Vector3f& a, const Vector3f& b)
        {
            return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f && std::fabs(a.z - b.z) < 0.1f;
        }

        static std::string Where(const char* entity)
        {
            const transform* place = game->PlaceOf(entity);
            if (!place) return std::string(entity) + " missing";
            std::ostringstream text;
            text << entity << " at (" << place->Position.x << ", " << place->Position.y << ", " << place->Position.z << ")";
            if (const camera* view = game->ComponentOf<camera>(entity)) text << " looking " << view->Theta << " from straight up";
            if (const player_controller* control = game->ComponentOf<player_controller>(entity))
                text << (control->PlayerFPSStatus ? ", aiming" : "") << (control->PlayerFreezeAvailable || control->PlayerGrowAvailable || control->PlayerShrinkAvailable ? ", holding a card" : "");
            return text.str();
        }
    };

    TEST_P(card_level, TheFirstCardIsPickedUpAndUsedOnItsTarget)
    {
        const first_steps& wanted = GetParam();
        // Where the platform the play is timed to starts, before anything moves it.
        Vector3f start{};
        if (wanted.timed_to && game->PlaceOf(wanted.timed_to)) start = game->PlaceOf(wanted.timed_to)->Position;
        const replay::recording play = replay::Load(std::string(CORVANE_SOURCE_DIR) + "/tests/game/recordings/" + wanted.recording);
        ASSERT_TRUE(play.Ok()) << play.errors.front();

        // The level opens with a camera flying over it; the recording starts when the unit
        // has its own view back.
        ASSERT_TRUE(UndrawnFramesUntil([] { return !UnitInControl(); }, 60 * 30)) << "no opening fly-over";
        ASSERT_TRUE(UndrawnFramesUntil(UnitInControl, 300 * 30)) << "the fly-over never hands the view back";
        if (wanted.timed_to)
        {
            ASSERT_NE(game->PlaceOf(wanted.timed_to), nullptr) << wanted.timed_to;
            EXPECT_TRUE(UndrawnFramesUntil([&] { return Near(game->PlaceOf(wanted.timed_to)->Position, start); }, 300 * 30)) << wanted.timed_to << " stays away";
        }

        // The pointer rests over the window, as a player's hand on the mouse would: the X
        // server tells a window only of moves made over it.
        int width = 0, height = 0;
        glfwGetWindowSize(game->windows->window, &width, &height);
        XWarpPointer(game->XDisplay(), 0, game->XWindow(), 0, 0, 0, 0, width / 2, height / 2);
        XSync(game->XDisplay(), False);

        std::string trail;
        int frame = 0;
        // Aiming puts the eye inside the unit's head: the unit is hidden while it aims (a frame
        // late at most) and shown otherwise, unless the camera stands against it.
        int aiming_frames = 0, shown_wrongly = 0, longest_shown_wrongly = 0;
        game->Replay(play, frame_time, [&] {
            if (frame++ % 15 == 0) trail += "frame " + std::to_string(frame - 1) + ": " + Where("Jump Unit") + ", " + Where(wanted.target) + "\n";
            const player_controller* control = game->ComponentOf<player_controller>("Jump Unit");
            const mesh* look = game->ComponentOf<mesh>("Jump Unit");
            const camera* view = game->ComponentOf<camera>("Jump Unit");
            const transform* place = game->ComponentOf<transform>("Jump Unit");
            const boundingbox* box = game->ComponentOf<boundingbox>("Jump Unit");
            if (control && look && view && place && box)
            {
                aiming_frames += control->PlayerFPSStatus ? 1 : 0;
                const bool hide = control->PlayerFPSStatus || player_camera_system::EyeAgainstUnit(view->Eye, *place, *box);
                shown_wrongly = look->Active == hide ? shown_wrongly + 1 : 0;
                longest_shown_wrongly = std::max(longest_shown_wrongly, shown_wrongly);
            }
            return false;
        }, draw_every);
        EXPECT_GT(aiming_frames, 0) << "the unit never aimed";
        EXPECT_LE(longest_shown_wrongly, 1) << "the unit was drawn while aiming, or hidden while not";

        const mesh* card = game->ComponentOf<mesh>(wanted.card);
        const mesh* target = game->ComponentOf<mesh>(wanted.target);
        ASSERT_TRUE(card && target);
        EXPECT_FALSE(card->Active) << wanted.card << " was not picked up\n" << trail;
        EXPECT_EQ(target->Model, wanted.used_look) << wanted.target << " was not hit; " << Where(wanted.target) << "\n" << trail;
        EXPECT_GT(game->Screenshot(wanted.screenshot), 40.0f) << "a blank frame";
    }

    INSTANTIATE_TEST_SUITE_P(Game, card_level, ::testing::ValuesIn(plays), [](const auto& info) { return std::string(info.param.scene); });
}

namespace
{
    using namespace game_test;

    struct slow_aim : level_two_wagon<::testing::TestWithParam<int>>
    {
    };

    // At the frame rates a software renderer manages at full screen, the wagon that slides past
    // the fence's opening in LevelTwo moves one or two units a frame. Aimed at through the
    // opening it takes the aimed look as it passes the crosshair, and a shot fired on seeing
    // that look freezes it across the whole opening, although the game reads the click two or
    // three frames later.
    TEST_P(slow_aim, TheSlidingWagonFreezesWhenShotOnSightOfItsAimedLook)
    {
        ASSERT_TRUE(StartPastTheFirstDialogue(GetParam()));

        transform* unit = game->PlaceOf("Jump Unit");
        player_controller* control = game->ComponentOf<player_controller>("Jump Unit");
        camera* view = game->ComponentOf<camera>("Jump Unit");
        ASSERT_TRUE(unit && control && view);
        // Against the fence, in front of its opening, looking north through it.
        ASSERT_TRUE(SilenceTheMiddleTable());
        unit->Position = {0.0f, 1.0f, -4.0f};
        control->PlayerFreezeAvailable = true;
        control->PlayerFPSStatus = true;
        view->Radius = 0.1f;
        view->Theta = 65.0f;
        view->Azimuth = 0.0f;

        std::string trail;
        int aimed_frames = 0;
        bool shot = false;
        for (int frame = 0; frame < 8 * GetParam() && !shot; ++frame)
        {
            game->FrameUndrawn();
            const mesh* look = game->ComponentOf<mesh>("Train Platform 2");
            ASSERT_NE(look, nullptr);
            trail += Where("Train Platform 2") + " " + look->Model + "\n";
            if (!look->Model.ends_with("_Freeze_Hovered")) continue;
            ++aimed_frames;
            ClickReadTwoFramesLate();
            shot = true;
        }
        EXPECT_GT(aimed_frames, 0) << "never aimed at\n" << trail;
        const freezable* ice = game->ComponentOf<freezable>("Train Platform 2");
        const boundingbox* deck = game->ComponentOf<boundingbox>("Train Platform 2");
        ASSERT_TRUE(ice && deck);
        EXPECT_TRUE(ice->Frozen) << Where("Train Platform 2") << "\n" << trail;
        // The opening in the fence runs from x = -1 to 1: the frozen wagon is the way over.
        const f32 x = game->PlaceOf("Train Platform 2")->Position.x;
        EXPECT_LE(x + deck->MinPoint.x, -1.0f) << Where("Train Platform 2") << " leaves the opening's west side open";
        EXPECT_GE(x + deck->MaxPoint.x, 1.0f) << Where("Train Platform 2") << " leaves the opening's east side open";

        // It holds still while the unit walks across it, after the player has stopped aiming.
        control->PlayerFPSStatus = false;
        rigidforce* walk = game->ComponentOf<rigidforce>("Jump Unit");
        ASSERT_NE(walk, nullptr);
        std::string crossing;
        for (int frame = 0; frame < 5 * GetParam(); ++frame)
        {
            walk->Moment.z = -8.0f;
            game->FrameUndrawn();
            crossing += Where("Jump Unit") + ", " + Where("Train Platform 2") + (ice->Frozen ? " frozen\n" : "\n");
        }
        EXPECT_TRUE(ice->Frozen) << "thawed within five seconds\n" << crossing;
        EXPECT_FLOAT_EQ(game->PlaceOf("Train Platform 2")->Position.x, x) << "moved while frozen\n" << crossing;
        EXPECT_LT(unit->Position.z, -10.5f) << "the unit did not reach the goal table\n" << crossing;
        EXPECT_GT(unit->Position.y, 0.5f) << "the unit fell into the gap\n" << crossing;
    }

    INSTANTIATE_TEST_SUITE_P(FramesASecond, slow_aim, ::testing::Values(8, 3), [](const auto& info) { return std::to_string(info.param); });
}

namespace
{
    using namespace game_test;

    // Where the player froze the wagon from: the Jump Unit on the middle table in line with the
    // fence's opening, aiming through it along `azimuth` (0 looks straight across the gap),
    // `theta` degrees from straight up.
    struct shot_spot
    {
        const char* name;
        f32 z;
        f32 azimuth;
        f32 theta;
    };

    void PrintTo(const shot_spot& spot, std::ostream* out) { *out << spot.name; }

    const shot_spot shot_spots[] = {
        {"AgainstTheOpeningLookingStraightAcross", -4.0f, 0.0f, 65.0f},
        {"AgainstTheOpeningLookingFarLeft", -4.0f, 40.0f, 65.0f},
        {"AgainstTheOpeningLookingFarRight", -4.0f, 320.0f, 65.0f},
        {"AtTheBackOfTheMiddleTable", -0.5f, 0.0f, 75.0f},
        {"AtTheBackOfTheMiddleTableLookingLeft", -0.5f, 10.0f, 75.0f},
    };

    struct freeze_crossing : level_two_wagon<::testing::TestWithParam<shot_spot>>
    {
        // A full-screen game on a loaded machine.
        static constexpr int frames_a_second = 3;
    };

    // A player who freezes the wagon as it passes the crosshair, lets go of the aim, turns the
    // camera to face straight across the gap and walks over, reaches the goal table with the
    // wagon still frozen and a good part of the freeze to spare, at the few frames a second of a
    // software renderer at full screen.
    TEST_P(freeze_crossing, AWagonFrozenOnSightIsCrossedWithTimeToSpare)
    {
        const shot_spot& spot = GetParam();
        const f32 frame_time = 1.0f / static_cast<f32>(frames_a_second);
        ASSERT_TRUE(StartPastTheFirstDialogue(frames_a_second));

        transform* unit = game->PlaceOf("Jump Unit");
        player_controller* control = game->ComponentOf<player_controller>("Jump Unit");
        camera* view = game->ComponentOf<camera>("Jump Unit");
        const freezable* ice = game->ComponentOf<freezable>("Train Platform 2");
        const mesh* wagon = game->ComponentOf<mesh>("Train Platform 2");
        ASSERT_TRUE(unit && control && view && ice && wagon);
        // The dialogues of the middle table were heard on the way in.
        ASSERT_TRUE(SilenceTheMiddleTable());
        unit->Position = {0.0f, 1.0f, spot.z};
        control->PlayerFreezeAvailable = true;
        control->PlayerFPSStatus = true;
        view->Radius = 0.1f;
        view->Theta = spot.theta;
        view->Azimuth = spot.azimuth;
        XSetInputFocus(game->XDisplay(), game->XWindow(), RevertToParent, CurrentTime);
        x11::Button(game->XDisplay(), game->XWindow(), 3, true); // the aim held

        // The player watches the wagon come into the opening from the side the view is turned
        // to, or from the west when looking straight across.
        const bool from_east = std::remainder(spot.azimuth, 360.0f) < 0.0f;
        const transform* wagon_place = game->PlaceOf("Train Platform 2");
        ASSERT_NE(wagon_place, nullptr);
        const auto at_its_end = [&] { return from_east ? wagon_place->Position.x > 5.0f : wagon_place->Position.x < -5.0f; };
        ASSERT_TRUE(UndrawnFramesUntil(at_its_end, 10 * frames_a_second)) << Where("Train Platform 2");
        const mesh* held = game->ComponentOf<mesh>("Held Freeze Card");
        EXPECT_TRUE(held && held->Active) << "the interface does not show the card the unit holds";

        // The click is read two frames after the picture that showed the wagon under the crosshair.
        bool shot = false;
        for (int frame = 0; frame < 8 * frames_a_second && !shot; ++frame)
        {
            game->FrameUndrawn();
            if (!wagon->Model.ends_with("_Freeze_Hovered")) continue;
            ClickReadTwoFramesLate();
            shot = true;
        }
        ASSERT_TRUE(shot) << "the wagon never came under the crosshair: " << Where("Jump Unit");
        ASSERT_TRUE(ice->Frozen) << "the shot missed: " << Where("Train Platform 2");

        int frames = 0;
        std::string trail;
        const auto frame = [&] {
            game->FrameUndrawn();
            ++frames;
            trail += Where("Jump Unit") + " looking " + std::to_string(view->Azimuth) + (ice->Frozen ? ", frozen\n" : "\n");
        };
        x11::Button(game->XDisplay(), game->XWindow(), 3, false);
        for (int let_go = 0; let_go < 3 && control->PlayerFPSStatus; ++let_go) frame();
        ASSERT_FALSE(control->PlayerFPSStatus) << "still aiming";
        // A pointer moving right turns the view right, lowering the azimuth. Each position the
        // pointer is reported at turns the view a step, no more than a step for each 60th of a
        // second the motion took, and no more than a frame's worth of steps: the player drags
        // the mouse on for a third of a second while the view is more than a frame's turn off
        // straight, then nudges it a step at a time, and brings it within half a step. The game
        // sees a move a frame after it is made: the player waits to see each move before the next.
        const auto off_straight = [&] { return std::remainder(view->Azimuth, 360.0f); };
        const f32 step = control->CameraRotationSpeed * game->world->mouse_sensitivity * 0.01f;
        const f32 frame_turn = step * 60.0f * frame_time;
        const auto move = [&](int dx) {
            XWarpPointer(game->XDisplay(), 0, 0, 0, 0, 0, 0, dx, 0);
            XSync(game->XDisplay(), False);
        };
        for (int turn = 0; turn < 60 * frames_a_second && std::fabs(off_straight()) > step / 2; ++turn)
        {
            const int dx = off_straight() > 0.0f ? 3 : -3;
            if (std::fabs(off_straight()) > frame_turn)
            {
                for (int report = 0; report < 40; ++report)
                {
                    move(dx);
                    std::this_thread::sleep_for(std::chrono::milliseconds(8));
                }
            }
            else
            {
                move(dx);
            }
            frame();
            frame();
        }
        x11::Key(game->XDisplay(), game->XWindow(), XK_w, true);
        const auto across = [&] { return unit->Position.z < -11.0f || unit->Position.y < -1.0f; };
        for (int walk = 0; walk < 30 * frames_a_second && !across(); ++walk) frame();
        x11::Key(game->XDisplay(), game->XWindow(), XK_w, false);
        const f32 crossing = static_cast<f32>(frames) * frame_time;
        EXPECT_GT(unit->Position.y, 0.5f) << "fell into the gap\n" << trail;
        ASSERT_TRUE(ice->Frozen) << "thawed after " << crossing << " s, before the unit was across\n" << trail;

        int thaw = 0;
        while (ice->Frozen && thaw < 120 * frames_a_second)
        {
            game->FrameUndrawn();
            ++thaw;
        }
        const f32 freeze = crossing + static_cast<f32>(thaw) * frame_time;
        EXPECT_GE(freeze, 1.5f * crossing) << "across in " << crossing << " s of a " << freeze << " s freeze\n" << trail;
    }

    INSTANTIATE_TEST_SUITE_P(FramesASecond3, freeze_crossing, ::testing::ValuesIn(shot_spots), [](const auto& info) { return std::string(info.param.name); });
}

namespace
{
    using namespace game_test;

    // Which of the pictures that show the wagon's aimed look during one pass past the fence's
    // opening the player shoots on, and which way the wagon is sliding.
    struct sighting
    {
        const char* name;
        bool eastward;
        enum { first, middle, last } which;
    };

    void PrintTo(const sighting& seen, std::ostream* out) { *out << seen.name; }

    const sighting sightings[] = {
        {"EnteringFromTheWest", true, sighting::first},
        {"MidPassEastward", true, sighting::middle},
        {"AboutToLeaveEastward", true, sighting::last},
        {"EnteringFromTheEast", false, sighting::first},
        {"MidPassWestward", false, sighting::middle},
        {"AboutToLeaveWestward", false, sighting::last},
    };

    struct shot_on_sight : level_two_wagon<::testing::TestWithParam<sighting>>
    {
        // A full-screen game on a loaded machine.
        static constexpr int frames_a_second = 3;

        // A case cut short leaves no button or key held down for the next one: a button already
        // down is not pressed again.
        void TearDown() override
        {
            x11::Button(game->XDisplay(), game->XWindow(), 3, false);
            x11::Key(game->XDisplay(), game->XWindow(), XK_w, false);
            game->FrameUndrawn();
            played_level::TearDown();
        }
    };

    // Standing at the fence's opening, aiming straight through it, the player clicks on seeing the
    // wagon's aimed look, whichever picture of its pass that was, and the click is read two frames
    // later; then lets go of the aim and walks straight over. However late in the pass the wagon
    // was seen, it is frozen across the whole opening and the unit reaches the goal table.
    TEST_P(shot_on_sight, TheWagonShotOnAnySightOfItsAimedLookIsCrossedWalkingStraight)
    {
        const sighting& seen = GetParam();
        ASSERT_TRUE(StartPastTheFirstDialogue(frames_a_second));

        transform* unit = game->PlaceOf("Jump Unit");
        player_controller* control = game->ComponentOf<player_controller>("Jump Unit");
        camera* view = game->ComponentOf<camera>("Jump Unit");
        const freezable* ice = game->ComponentOf<freezable>("Train Platform 2");
        const mesh* wagon = game->ComponentOf<mesh>("Train Platform 2");
        const transform* wagon_place = game->PlaceOf("Train Platform 2");
        const boundingbox* deck = game->ComponentOf<boundingbox>("Train Platform 2");
        ASSERT_TRUE(unit && control && view && ice && wagon && wagon_place && deck);
        ASSERT_TRUE(SilenceTheMiddleTable());
        unit->Position = {0.0f, 1.0f, -4.0f};
        control->PlayerFreezeAvailable = true;
        view->Radius = 0.1f;
        view->Theta = 65.0f;
        view->Azimuth = 0.0f;
        XSetInputFocus(game->XDisplay(), game->XWindow(), RevertToParent, CurrentTime);
        x11::Button(game->XDisplay(), game->XWindow(), 3, true); // the aim held
        ASSERT_TRUE(UndrawnFramesUntil([&] { return control->PlayerFPSStatus; }, frames_a_second)) << "not aiming";

        // One pass watched from the end the wagon sets off from, noting the frames that show its
        // aimed look; the next pass the same way, a round trip later, is shot at.
        const auto at_its_start = [&] { return seen.eastward ? wagon_place->Position.x < -5.0f : wagon_place->Position.x > 5.0f; };
        const auto at_its_end = [&] { return seen.eastward ? wagon_place->Position.x > 5.0f : wagon_place->Position.x < -5.0f; };
        // Both passes are watched from the first frame on which the wagon has come back to its start.
        const auto back_at_its_start = [&] {
            return UndrawnFramesUntil([&] { return !at_its_start(); }, 10 * frames_a_second) && UndrawnFramesUntil(at_its_start, 10 * frames_a_second);
        };
        ASSERT_TRUE(back_at_its_start()) << Where("Train Platform 2");
        std::vector<int> aimed_frames;
        std::string watched;
        for (int frame = 0; frame < 10 * frames_a_second && !(frame > 0 && at_its_end()); ++frame)
        {
            game->FrameUndrawn();
            watched += Where("Train Platform 2") + " " + wagon->Model + "\n";
            if (wagon->Model.ends_with("_Freeze_Hovered")) aimed_frames.push_back(frame);
        }
        ASSERT_FALSE(aimed_frames.empty()) << "never aimed at\n" << watched;
        const int shoot_after = seen.which == sighting::first ? aimed_frames.front() : seen.which == sighting::last ? aimed_frames.back() : aimed_frames[aimed_frames.size() / 2];
        ASSERT_TRUE(back_at_its_start()) << Where("Train Platform 2");
        for (int wait = 0; wait <= shoot_after; ++wait) game->FrameUndrawn();
        const std::string sighted = Where("Train Platform 2") + " " + wagon->Model;
        EXPECT_TRUE(wagon->Model.ends_with("_Freeze_Hovered")) << "the second pass differs from the first: " << sighted << "\n" << watched;
        ClickReadTwoFramesLate();
        ASSERT_TRUE(ice->Frozen) << "the shot missed; seen as " << sighted << ", now " << Where("Train Platform 2") << "\n" << watched;
        const f32 x = wagon_place->Position.x;
        EXPECT_LE(x + deck->MinPoint.x, -1.0f) << "seen as " << sighted << ", frozen leaving the opening's west side open: " << Where("Train Platform 2");
        EXPECT_GE(x + deck->MaxPoint.x, 1.0f) << "seen as " << sighted << ", frozen leaving the opening's east side open: " << Where("Train Platform 2");

        x11::Button(game->XDisplay(), game->XWindow(), 3, false);
        std::string trail;
        for (int let_go = 0; let_go < 3 && control->PlayerFPSStatus; ++let_go) game->FrameUndrawn();
        ASSERT_FALSE(control->PlayerFPSStatus) << "still aiming";
        x11::Key(game->XDisplay(), game->XWindow(), XK_w, true);
        for (int walk = 0; walk < 15 * frames_a_second && unit->Position.z > -11.0f && unit->Position.y > -1.0f; ++walk)
        {
            game->FrameUndrawn();
            trail += Where("Jump Unit") + (ice->Frozen ? ", frozen\n" : "\n");
        }
        x11::Key(game->XDisplay(), game->XWindow(), XK_w, false);
        EXPECT_GT(unit->Position.y, 0.5f) << "seen as " << sighted << ", the unit fell into the gap\n" << trail;
        EXPECT_LT(unit->Position.z, -10.5f) << "seen as " << sighted << ", the unit did not reach the goal table\n" << trail;
        EXPECT_TRUE(ice->Frozen) << "thawed before the unit was across\n" << trail;
    }

    INSTANTIATE_TEST_SUITE_P(FramesASecond3, shot_on_sight, ::testing::ValuesIn(sightings), [](const auto& info) { return std::string(info.param.name); });
}
