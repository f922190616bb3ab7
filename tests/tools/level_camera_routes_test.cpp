// The places where a player saw the scenery, or the toy itself, fill the picture: walked,
// turned about and switched through with the keys, at 60, 8 and 3 frames a second. Every
// frame's eye, and the eye a unit taking control starts from, stands outside every solid box
// and outside the unit's own model while it is drawn, with nothing solid between it and the
// unit. In the tight spots where players lost sight of the toy, the toy set down there is also
// drawn in every frame, from the one it lands in: the camera may not hide it there. The camera turns
// by a whole number of degrees a frame, as the mouse turns it, so a slow frame turns it as far
// as a fast one.
#include "loaded_level.h"
#include "own_model.h"
#include "unit_in_view.h"

#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/player_ability_actions.h"
#include "systems/player_movement_actions.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Named: the tools tests build as one unit, and the walk test has helpers of the same names.
namespace level_camera_routes
{
    using namespace corvane;

    enum class key { none, forward, backwards, left, right, switch_units, tilt_low, tilt_high };

    struct step
    {
        key held;
        f32 turn; // degrees of azimuth a frame
        f32 seconds;
    };

    struct route
    {
        const char* level;
        const char* name; // the test's name
        const char* unit; // set down at `spot`, its camera at `azimuth`
        glm::vec3 spot;   // the unit's middle, standing
        f32 azimuth;
        f32 theta; // the level's own when 0
        bool waits; // the other unit has control at first: a switch hands it to this one
        std::vector<step> steps;
        // The toy must be drawn in every frame, not only unhidden by scenery.
        bool in_sight = false;
    };

    void PrintTo(const route& walk, std::ostream* out) { *out << walk.level << " " << walk.name; }

    constexpr int failures_shown = 8;
    // Degrees a frame: a step that turns lasts at least the 45 frames of a whole turn.
    constexpr f32 turning = 8.0f;

    // Standing, then turned all round at the start's tilt, then at the lowest tilt and the
    // highest the player can give it.
    const std::vector<step> standing_turns = {
        {key::none, 0.0f, 1.0f}, {key::none, turning, 1.0f}, {key::tilt_low, turning, 1.0f}, {key::tilt_high, -turning, 1.0f}};

    const route routes[] = {
        // The units start facing north with the camera behind them; S walks them back into
        // the south wall, where they stand and the camera is turned all round them.
        {"LevelOne", "BlueBackwardsFromTheStartIntoTheSouthWall", "Jump Unit", {-4.0f, 1.05f, 4.0f}, 0.0f, 0.0f, false,
         {{key::backwards, 0.0f, 9.0f}, {key::none, 0.0f, 1.0f}, {key::none, turning, 1.0f}, {key::backwards, -turning, 1.0f}}},
        {"LevelOne", "BlueBackwardsIntoTheSouthWallLookingLevel", "Jump Unit", {-4.0f, 1.05f, 4.0f}, 0.0f, 95.0f, false,
         {{key::backwards, 0.0f, 9.0f}, {key::none, turning, 1.0f}}},
        {"LevelOne", "RedBackwardsFromTheStartIntoTheSouthWall", "Push Unit", {4.0f, 1.05f, 4.0f}, 0.0f, 0.0f, false,
         {{key::backwards, 0.0f, 9.0f}, {key::none, 0.0f, 1.0f}, {key::none, turning, 1.0f}}},
        // Walked west into the west wall, along it into the south-west corner and turned there.
        {"LevelOne", "AlongTheWestWallIntoItsCorner", "Jump Unit", {-16.0f, 1.05f, 12.0f}, 90.0f, 0.0f, false,
         {{key::forward, 0.0f, 2.0f}, {key::none, turning, 1.0f}, {key::left, 0.0f, 4.0f}, {key::right, 0.0f, 1.0f}, {key::left, turning, 1.0f}}},
        // Up the corridor between the west wall and the shelf ramp's rail to the shelf's face,
        // turned there, and back out.
        {"LevelOne", "UpTheCorridorByTheRampRail", "Jump Unit", {-18.75f, 1.05f, 1.0f}, 0.0f, 0.0f, false,
         {{key::forward, 0.0f, 5.0f}, {key::none, turning, 1.0f}, {key::backwards, 0.0f, 2.0f}, {key::forward, turning, 1.0f}, {key::backwards, 0.0f, 4.0f}}},
        {"LevelOne", "RedUpTheCorridorByTheRampRail", "Push Unit", {-18.75f, 1.05f, 1.0f}, 0.0f, 0.0f, false,
         {{key::forward, 0.0f, 5.0f}, {key::none, turning, 1.0f}, {key::backwards, 0.0f, 5.0f}}},
        // The shelf's corners: its outer one on the floor, walked into and along, and its
        // corners on top, turned about.
        {"LevelOne", "AgainstTheShelfsOuterCorner", "Push Unit", {-3.2f, 1.05f, -7.2f}, 45.0f, 0.0f, false,
         {{key::forward, 0.0f, 2.0f}, {key::none, turning, 1.0f}, {key::left, 0.0f, 2.0f}, {key::right, turning, 3.0f}}},
        {"LevelOne", "OnTheShelfsCornersOnTop", "Jump Unit", {-18.9f, 3.55f, -18.9f}, 45.0f, 0.0f, false,
         {{key::forward, 0.0f, 1.0f}, {key::none, turning, 1.0f}, {key::backwards, 0.0f, 1.0f}}},
        {"LevelOne", "OnTheShelfsFrontCornerOnTop", "Jump Unit", {-4.6f, 3.55f, -8.6f}, 225.0f, 0.0f, false, {{key::none, turning, 1.0f}}},
        // Beside each crate: turned about, then walked round it.
        {"LevelOne", "BesideTheStackedCrates", "Jump Unit", {0.0f, 1.05f, -2.5f}, 180.0f, 0.0f, false,
         {{key::none, turning, 1.0f}, {key::left, 0.0f, 2.0f}, {key::forward, turning, 1.0f}}},
        {"LevelOne", "BesideTheCrateByTheLedge", "Push Unit", {3.0f, 1.05f, -7.6f}, 0.0f, 0.0f, false,
         {{key::none, turning, 1.0f}, {key::backwards, 0.0f, 1.0f}, {key::right, turning, 2.0f}}},
        {"LevelOne", "BesideTheCrateForTheShelf", "Jump Unit", {-4.4f, 1.05f, -2.0f}, 270.0f, 0.0f, false,
         {{key::none, turning, 1.0f}, {key::backwards, 0.0f, 1.0f}, {key::left, turning, 2.0f}}},
        // A switch hands control to a unit beside the ramp's rails, its camera turned toward
        // the rail and left as far out as it was at the start; switched away and back.
        {"LevelOne", "SwitchingToTheBlueUnitBesideTheRampRail", "Jump Unit", {-18.75f, 1.05f, -5.0f}, 90.0f, 0.0f, true,
         {{key::none, 0.0f, 0.5f}, {key::switch_units, 0.0f, 1.0f}, {key::none, turning, 0.5f}, {key::switch_units, 0.0f, 1.0f}, {key::switch_units, 0.0f, 1.0f}}},
        {"LevelOne", "SwitchingToTheRedUnitBesideTheRampRail", "Push Unit", {-13.5f, 1.05f, -5.0f}, 270.0f, 0.0f, true,
         {{key::none, 0.0f, 0.5f}, {key::switch_units, 0.0f, 1.0f}, {key::none, turning, 0.5f}}},
        // The last level: beside the crate on the floor and the one on the tower's first tier,
        // and facing the tower's walls.
        {"LevelThree", "BesideTheCrateOnTheFloor", "Push Unit", {8.0f, 1.05f, 9.6f}, 180.0f, 0.0f, false,
         {{key::none, turning, 1.0f}, {key::left, 0.0f, 2.0f}, {key::forward, turning, 1.0f}}},
        {"LevelThree", "BesideTheCrateOnTheTier", "Jump Unit", {-1.0f, 3.05f, -3.6f}, 180.0f, 0.0f, false,
         {{key::none, turning, 1.0f}, {key::right, 0.0f, 1.0f}}},
        {"LevelThree", "FacingTheTowerBase", "Jump Unit", {6.0f, 1.05f, 1.0f}, 0.0f, 0.0f, false,
         {{key::forward, 0.0f, 2.0f}, {key::none, turning, 1.0f}, {key::right, 0.0f, 2.0f}, {key::backwards, turning, 1.0f}}},
        {"LevelThree", "FacingTheTowerTop", "Push Unit", {4.0f, 3.05f, -6.0f}, 0.0f, 0.0f, false,
         {{key::forward, 0.0f, 2.0f}, {key::none, turning, 1.0f}, {key::left, 0.0f, 2.0f}, {key::backwards, turning, 1.0f}}},
        // Tight spots where the toy stands in sight: set down, left to stand, then the camera
        // turned all round it, at the player's angle and tilted as low and as high as it goes.
        {"LevelTwo", "BlueOnTheFarLedgeBesideTheCraneLift", "Jump Unit", {5.0f, 1.05f, -14.6f}, 90.0f, 0.0f, false, standing_turns, true},
        {"LevelTwo", "BlueOnTheFarLedgeBetweenTheGateAndTheLift", "Jump Unit", {4.7f, 1.05f, -12.8f}, 0.0f, 0.0f, false, standing_turns, true},
        {"LevelTwo", "RedOnTheCraneLift", "Push Unit", {2.5f, 1.05f, -15.0f}, 270.0f, 0.0f, false, standing_turns, true},
        {"LevelTwo", "BlueAfterCrossingTheFrozenWagon", "Jump Unit", {-6.0f, 1.05f, -11.1f}, 180.0f, 0.0f, false, standing_turns, true},
        {"LevelThree", "BlueInTheGapBetweenTheCrateAndTheRedBlock", "Jump Unit", {-1.0f, 3.05f, -6.9f}, 180.0f, 0.0f, false, standing_turns, true},
        {"LevelThree", "BlueBesideTheBlueRamp", "Jump Unit", {3.55f, 1.05f, 0.5f}, 270.0f, 0.0f, false, standing_turns, true},
        {"LevelThree", "BlueAgainstTheTopRampWall", "Jump Unit", {3.95f, 3.05f, -6.0f}, 270.0f, 0.0f, false, standing_turns, true},
        {"LevelOne", "BlueAgainstTheGreenRamp", "Jump Unit", {-13.45f, 1.05f, -4.5f}, 270.0f, 0.0f, false, standing_turns, true},
        {"LevelOne", "RedAgainstTheGreenRamp", "Push Unit", {-13.45f, 1.05f, -6.0f}, 270.0f, 0.0f, false, standing_turns, true},
    };

    class level_camera_route : public ::testing::TestWithParam<std::tuple<route, int>>
    {
    protected:
        const route& Route() const { return std::get<0>(GetParam()); }
        int Rate() const { return std::get<1>(GetParam()); }

        void Control(tools_test::loaded_level& level, const std::string& label)
        {
            for (const char* other : {"Jump Unit", "Push Unit"})
            {
                const u32 index = level.Named(other);
                level.Get<player_controller>(index).PlayerActiveStatus = label == other;
                level.Get<camera>(index).Active = label == other;
            }
        }

        // What is wrong with the picture the controlled unit's camera takes now; `in_sight`
        // also asks for the toy drawn.
        std::string WhyWrong(tools_test::loaded_level& level, bool in_sight = false)
        {
            const std::vector<tools_test::controlled_unit> units = tools_test::ControlledUnits(*level.world);
            if (units.size() != 1) return "not one unit in control";
            const tools_test::controlled_unit& unit = units.front();
            const std::string hidden = tools_test::WhyHidden(*level.world, unit, 0.0f);
            std::string own = tools_test::WhyInOwnModel(unit.view->Eye, *unit.place, level.Get<scale>(unit.index), level.Get<mesh>(unit.index));
            if (in_sight && !level.Get<mesh>(unit.index).Active) own += " the toy is not drawn, the eye against it;";
            if (own.empty()) return hidden;
            return (hidden.empty() ? tools_test::Describe(unit) : hidden) + own;
        }

        void Report(const std::string& why, const std::string& when)
        {
            if (++wrong_frames <= failures_shown) ADD_FAILURE() << when << ": " << why;
        }

        template <typename Action>
        void Press(tools_test::loaded_level& level)
        {
            Action{*level.world}.OnAction(level.world->frame_clock.dt);
        }

        int wrong_frames = 0;
        int frames_checked = 0;
    };

    TEST_P(level_camera_route, EveryFrameShowsTheUnitClearOfTheSceneryAndItsOwnModel)
    {
        const route& walk = Route();
        const f32 frame = 1.0f / static_cast<f32>(Rate());
        tools_test::loaded_level level(walk.level, frame);
        level.RunFrames(Rate()); // a second: everything lands

        const u32 unit = level.Named(walk.unit);
        const std::string other = std::string(walk.unit) == "Jump Unit" ? "Push Unit" : "Jump Unit";
        Control(level, walk.waits ? other : walk.unit);
        level.Get<transform>(unit).Position = {walk.spot.x, walk.spot.y, walk.spot.z};
        level.Get<rigidbody>(unit).Velocity = {};
        level.Get<rigidforce>(unit).Moment = {};
        level.Get<camera>(unit).Azimuth = walk.azimuth;
        if (walk.theta > 0.0f) level.Get<camera>(unit).Theta = walk.theta;

        for (std::size_t s = 0; s < walk.steps.size(); ++s)
        {
            const step& now = walk.steps[s];
            const int frames = std::max(1, static_cast<int>(std::lround(now.seconds * static_cast<f32>(Rate()))));
            // Turning goes by frames, not seconds: a whole turn at any rate.
            const int turning_frames = now.turn != 0.0f ? static_cast<int>(std::lround(360.0f / std::abs(now.turn))) : 0;
            for (int i = 0; i < std::max(frames, turning_frames); ++i)
            {
                const std::string when = "step " + std::to_string(s) + ", frame " + std::to_string(i);
                level.world->system_manager.OnUpdate.Fire();
                ++frames_checked;
                if (const std::string why = WhyWrong(level, walk.in_sight); !why.empty()) Report(why, when);
                // The input update comes after the physics step and before the cameras are
                // placed, as in the game.
                switch (now.held)
                {
                case key::forward: Press<Keyboard_EntityMovement_Forward>(level); break;
                case key::backwards: Press<Keyboard_EntityMovement_Backwards>(level); break;
                case key::left: Press<Keyboard_EntityMovement_Left>(level); break;
                case key::right: Press<Keyboard_EntityMovement_Right>(level); break;
                case key::switch_units:
                    if (i == 0)
                    {
                        Press<Toggle_Players>(level);
                        // The picture of this very frame is taken with the new unit's camera.
                        ++frames_checked;
                        if (const std::string why = WhyWrong(level); !why.empty()) Report(why, when + ", on the switch");
                    }
                    break;
                case key::tilt_low: level.Get<camera>(unit).Theta = level.Get<camera>(unit).MaxTheta; break;
                case key::tilt_high: level.Get<camera>(unit).Theta = level.Get<camera>(unit).MinTheta; break;
                case key::none: break;
                }
                for (const tools_test::controlled_unit& controlled : tools_test::ControlledUnits(*level.world))
                    level.Get<camera>(controlled.index).Azimuth += now.turn;
            }
        }
        EXPECT_EQ(wrong_frames, 0) << "frames with the unit hidden, out of sight or the eye in its model, of " << frames_checked;
    }

    INSTANTIATE_TEST_SUITE_P(Places, level_camera_route, ::testing::Combine(::testing::ValuesIn(routes), ::testing::Values(60, 8, 3)),
                             [](const auto& info) {
                                 return std::string(std::get<0>(info.param).level) + "_" + std::get<0>(info.param).name + "_" +
                                        std::to_string(std::get<1>(info.param)) + "fps";
                             });
}
