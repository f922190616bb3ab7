// The levels as committed hold their units at any frame rate down to one frame a second: a
// unit dropped onto a floor, walked into a wall or walked slantwise into a ramp's thin rail,
// with its keys held every frame, stops at the surface and never comes out on the far side.
#include "loaded_level.h"

#include "components/collision.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/player_movement_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
    using namespace corvane;

    enum class keys { none, forward, forward_left, forward_right };

    struct obstacle_case
    {
        const char* what;
        const char* scene;
        const char* obstacle;
        Vector3f start;  // where the blue unit is put
        f32 azimuth;     // its camera: 0 walks toward -z, 90 toward -x, 270 toward +x
        keys held;
        Vector3f normal; // the side of the obstacle the unit starts on, along one axis
    };

    std::string ObstacleName(const ::testing::TestParamInfo<obstacle_case>& info) { return info.param.what; }

    // Frame times from the smooth to the slowest the game meets on a loaded machine.
    constexpr f32 solidity_frame_times[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.1f, 0.25f, 0.5f, 1.0f};

    const obstacle_case obstacle_cases[] = {
        {"LevelOneFloor", "LevelOne", "Ground", {10, 8, 10}, 0, keys::none, {0, 1, 0}},
        {"LevelOneWall", "LevelOne", "East Wall", {16, 1, 0}, 270, keys::forward, {-1, 0, 0}},
        {"LevelOneRailSlantwise", "LevelOne", "Ramp Rail East", {-12.6f, 1, -3}, 45, keys::forward, {1, 0, 0}},
        {"LevelOneRailSlantwiseUpTheRamp", "LevelOne", "Ramp Rail West", {-16, 3, -3}, 45, keys::forward, {1, 0, 0}},
        {"LevelOneRailSlantwiseDownTheRamp", "LevelOne", "Ramp Rail East", {-16, 3, -6}, 225, keys::forward, {-1, 0, 0}},
        {"LevelTwoTable", "LevelTwo", "Start Table", {0, 6, 14}, 0, keys::none, {0, 1, 0}},
        {"LevelThreeRailSlantwise", "LevelThree", "Base Ramp Rail East", {4.6f, 1, 3}, 45, keys::forward, {1, 0, 0}},
        {"LevelThreeWall", "LevelThree", "South Wall", {5, 1, 16}, 180, keys::forward, {0, 0, -1}},
    };

    struct level_solidity : ::testing::TestWithParam<obstacle_case>
    {
    };

    f32 Along(const Vector3f& v, const Vector3f& axis) { return v.x * axis.x + v.y * axis.y + v.z * axis.z; }

    // The unit's box overlaps the obstacle's across the two axes other than the normal.
    bool Beside(const Vector3f& unit, const boundingbox& unit_box, const Vector3f& at, const boundingbox& box, const Vector3f& normal)
    {
        const auto overlaps = [](f32 a_low, f32 a_high, f32 b_low, f32 b_high) { return a_high > b_low && b_high > a_low; };
        const bool x = normal.x != 0.0f || overlaps(unit.x + unit_box.MinPoint.x, unit.x + unit_box.MaxPoint.x, at.x + box.MinPoint.x, at.x + box.MaxPoint.x);
        const bool y = normal.y != 0.0f || overlaps(unit.y + unit_box.MinPoint.y, unit.y + unit_box.MaxPoint.y, at.y + box.MinPoint.y, at.y + box.MaxPoint.y);
        const bool z = normal.z != 0.0f || overlaps(unit.z + unit_box.MinPoint.z, unit.z + unit_box.MaxPoint.z, at.z + box.MinPoint.z, at.z + box.MaxPoint.z);
        return x && y && z;
    }

    TEST_P(level_solidity, AUnitDrivenIntoItStaysOnItsSideAtEveryFrameRate)
    {
        const obstacle_case& c = GetParam();
        for (const f32 frame : solidity_frame_times)
        {
            tools_test::loaded_level level(c.scene, frame);
            const u32 blue = level.Named("Jump Unit");
            const u32 wall = level.Named(c.obstacle);
            level.Get<transform>(blue).Position = c.start;
            level.Get<camera>(blue).Azimuth = c.azimuth;
            level.Get<camera>(blue).Theta = 75.0f;

            // The face of the obstacle the unit must stay outside of: its box's side toward the
            // unit, and the unit's own half size along the normal.
            const Vector3f centre = level.Get<transform>(wall).Position;
            const boundingbox& box = level.Get<boundingbox>(wall);
            const f32 face = Along(centre, c.normal) + std::max(Along(box.MaxPoint, c.normal), Along(box.MinPoint, c.normal));
            const boundingbox& unit_box = level.Get<boundingbox>(blue);
            const f32 half = std::max(Along(unit_box.MaxPoint, c.normal), Along(unit_box.MinPoint, c.normal));
            constexpr f32 tolerance = 0.3f; // what one step may sink in before it is pushed out

            const int frames = static_cast<int>(6.0f / frame) + 1;
            f32 deepest = 1e9f;
            for (int i = 0; i < frames; ++i)
            {
                switch (c.held)
                {
                case keys::none: level.RunFrames<>(1); break;
                case keys::forward: level.RunFrames<Keyboard_EntityMovement_Forward>(1); break;
                case keys::forward_left: level.RunFrames<Keyboard_EntityMovement_Forward, Keyboard_EntityMovement_Left>(1); break;
                case keys::forward_right: level.RunFrames<Keyboard_EntityMovement_Forward, Keyboard_EntityMovement_Right>(1); break;
                }
                // Only beside the obstacle: walking on past its end, or over it where it is
                // low enough to stand on, is no way through it.
                if (Beside(level.Get<transform>(blue).Position, unit_box, centre, box, c.normal))
                    deepest = std::min(deepest, Along(level.Get<transform>(blue).Position, c.normal) - half - face);
            }
            const Vector3f end = level.Get<transform>(blue).Position;
            const std::string where = std::string(c.obstacle) + " at " + std::to_string(1.0f / frame) + " frames a second, the unit ending at (" +
                                      std::to_string(end.x) + ", " + std::to_string(end.y) + ", " + std::to_string(end.z) + ")";
            EXPECT_LT(deepest, 0.1f) << where << ": the unit never reached it";
            EXPECT_GT(deepest, -tolerance) << where << ": sank " << -deepest << " into it";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Game, level_solidity, ::testing::ValuesIn(obstacle_cases), ObstacleName);
}
