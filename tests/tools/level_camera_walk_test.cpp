// Each level as committed, each unit under control in turn, set down on every floor, ledge and
// table top of the level (under the overhangs too, where it fits: LevelTwo's tables over its
// carpet and its crane lift raised to the top) and walked from there into
// whatever stops it in eight directions, held there, walked back and held again. At every
// frame, settled or not, scenery does not hide the unit: the eye stands outside every solid box
// and outside the unit's own model while it is drawn, and nothing solid lies on the line from
// the eye to the unit's middle. The camera only comes nearer to keep that: backed into a wall
// or a corner the unit is hidden rather than filling the picture, and may reach below the
// dialogue box or past the picture's edges, so where the unit lies in the picture is not
// checked here (the level's first view checks it). The angles
// stay the player's throughout, and once the unit stands still the camera comes to rest (or
// swings by a step or two where a ray grazes the edge of a box).
#include "loaded_level.h"
#include "own_model.h"
#include "unit_in_view.h"

#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using tools_test::G;
    using tools_test::solid_box;

    constexpr f32 walk_frame = 1.0f / 30.0f;
    // Where the units are set down: every this many units across the room.
    constexpr f32 spot_spacing = 5.0f;
    constexpr int walk_frames = 75;  // two and a half seconds: into whatever is in the way
    constexpr int back_frames = 30;  // one second back out
    constexpr int still_frames = 10;         // a third of a second without moving: the unit stands
    constexpr int most_settling_frames = 150; // what a fall from the top of a level takes
    constexpr int hold_frames = 45;           // a second and a half more: the camera comes to rest
    constexpr int rest_frames = 30;           // a second more, then a second in which it stays there
    constexpr int failures_shown = 8;
    constexpr f32 narrowest_floor = 2.0f;

    struct walk_level
    {
        const char* scene;
        // A lift raised to the top of its ride before the walks (none when empty), so that the
        // units also walk under it.
        const char* raised;
        f32 rise;
    };

    struct orbit_now
    {
        f32 theta, azimuth, radius;
        bool operator==(const orbit_now&) const = default;
    };

    class level_camera_walk : public ::testing::TestWithParam<walk_level>, protected tools_test::loaded_level
    {
    protected:
        level_camera_walk() : loaded_level(GetParam().scene, walk_frame) {}

        void Control(u32 unit)
        {
            for (const char* label : {"Jump Unit", "Push Unit"})
            {
                const u32 other = Named(label);
                Get<player_controller>(other).PlayerActiveStatus = other == unit;
                Get<camera>(other).Active = other == unit;
            }
        }

        // Standing places: on top of every solid box under a point of the grid, where the
        // unit's box meets nothing solid.
        std::vector<glm::vec3> Spots(u32 unit)
        {
            const boundingbox& box = Get<boundingbox>(unit);
            const glm::vec3 half = (G(box.MaxPoint) - G(box.MinPoint)) * 0.5f;
            const std::vector<solid_box> solids = tools_test::SolidBoxes(*world, unit);
            std::vector<glm::vec3> spots;
            for (f32 x = -17.5f; x <= 17.5f; x += spot_spacing)
                for (f32 z = -17.5f; z <= 17.5f; z += spot_spacing)
                    for (const solid_box& under : solids)
                    {
                        if (x < under.min.x || x > under.max.x || z < under.min.z || z > under.max.z) continue;
                        // Nobody stands on a wall, a rail or the toy box's lid.
                        if (under.max.x - under.min.x < narrowest_floor || under.max.z - under.min.z < narrowest_floor) continue;
                        const glm::vec3 spot(x, under.max.y + half.y + 0.05f, z);
                        bool free = true;
                        for (const solid_box& other : solids)
                            free = free && (glm::any(glm::greaterThanEqual(spot - half, other.max)) || glm::any(glm::lessThanEqual(spot + half, other.min)));
                        if (free) spots.push_back(spot);
                    }
            return spots;
        }

        orbit_now Orbit(u32 unit) const
        {
            const camera& view = Get<camera>(unit);
            return {view.Theta, view.Azimuth, view.Radius};
        }

        // Runs frames pushing the unit along `way` as a held key does (none for a zero way),
        // and checks every frame.
        void Walk(u32 unit, const glm::vec3& way, int frames, const std::string& what)
        {
            const f32 push = Get<player_controller>(unit).MovementForce * walk_frame;
            for (int i = 0; i < frames; ++i)
            {
                const orbit_now before = Orbit(unit);
                world->system_manager.OnUpdate.Fire();
                auto& force = Get<rigidforce>(unit);
                force.Moment.x += way.x * push;
                force.Moment.z += way.z * push;
                ++frames_run;
                if (Orbit(unit) == before) ++settled_frames;
                const std::vector<tools_test::controlled_unit> units = tools_test::ControlledUnits(*world);
                ASSERT_EQ(units.size(), 1u);
                const std::string why = tools_test::WhyHidden(*world, units.front(), 0.0f) +
                                        tools_test::WhyInOwnModel(units.front().view->Eye, *units.front().place, Get<scale>(unit), Get<mesh>(unit));
                if (why.empty()) continue;
                if (++failures <= failures_shown) ADD_FAILURE() << what << ", frame " << i << ": " << why;
            }
        }

        // Standing still: frames until the unit has come to rest (it may slide or fall), then
        // long enough for the camera to get where it goes, and then a second in which it stays
        // there.
        void Stand(u32 unit, const std::string& what)
        {
            int still = 0;
            for (int i = 0; i < most_settling_frames && still < still_frames; ++i)
            {
                const Vector3f before = Get<transform>(unit).Position;
                Walk(unit, glm::vec3(0.0f), 1, what);
                const Vector3f after = Get<transform>(unit).Position;
                // A unit on the floor trembles by a fraction of a millimetre.
                still = glm::length(G(after) - G(before)) < 0.005f ? still + 1 : 0;
            }
            Walk(unit, glm::vec3(0.0f), hold_frames, what);
            ExpectSettled(unit, what);
        }

        // The camera may not come quite to rest: where a ray grazes the edge of a box, a step
        // out brings the edge onto the ray and the goal in, and a step in takes it off again, so
        // the radius swings by a step or two. It goes no farther than that.
        void ExpectSettled(u32 unit, const std::string& what)
        {
            const camera& view = Get<camera>(unit);
            const f32 step = view.ZoomRate * walk_frame;
            RunFrames(rest_frames);
            f32 nearest = view.Radius, farthest = view.Radius;
            for (int i = 0; i < rest_frames; ++i)
            {
                RunFrames(1);
                nearest = std::min(nearest, view.Radius);
                farthest = std::max(farthest, view.Radius);
            }
            frames_run += 2 * rest_frames;
            if (farthest - nearest > 2.0f * step * 1.001f && ++unsettled <= failures_shown)
                ADD_FAILURE() << what << ": the camera still moves after the unit stood still, its radius between " << nearest << " and " << farthest;
        }

        int frames_run = 0;
        int settled_frames = 0;
        int failures = 0;
        int unsettled = 0;
    };

    TEST_P(level_camera_walk, EveryUnitStaysInViewWalkingIntoEveryWallAndCorner)
    {
        if (*GetParam().raised) Get<transform>(Named(GetParam().raised)).Position.y += GetParam().rise;
        RunFrames(60); // everything lands
        for (const char* label : {"Jump Unit", "Push Unit"})
        {
            const u32 unit = Named(label);
            Control(unit);
            const orbit_now start = Orbit(unit);
            const std::vector<glm::vec3> spots = Spots(unit);
            ASSERT_GT(spots.size(), 20u) << label;
            // From every other spot straight at the walls, from the rest diagonally into the
            // corners: a wall is met from the spots along it, a corner from the nearest ones.
            for (std::size_t n = 0; n < spots.size(); ++n)
            {
                const glm::vec3& spot = spots[n];
                for (int heading = static_cast<int>(n % 2); heading < 8; heading += 2)
                {
                    Get<transform>(unit).Position = {spot.x, spot.y, spot.z};
                    Get<rigidbody>(unit).Velocity = {};
                    Get<rigidforce>(unit).Moment = {};
                    const f32 angle = static_cast<f32>(heading) * 0.7853982f;
                    const glm::vec3 way(std::sin(angle), 0.0f, std::cos(angle));
                    std::string what = std::string(label) + " from (" + std::to_string(spot.x) + ", " + std::to_string(spot.y) + ", " + std::to_string(spot.z) +
                                       ") heading " + std::to_string(heading * 45);
                    Walk(unit, way, walk_frames, what + ", walking");
                    Stand(unit, what + ", standing at the end");
                    Walk(unit, -way, back_frames, what + ", walking back");
                    Stand(unit, what + ", standing after walking back");
                }
            }
            EXPECT_EQ(Orbit(unit).theta, start.theta) << label << ": only the player turns the camera";
            EXPECT_EQ(Orbit(unit).azimuth, start.azimuth) << label << ": only the player turns the camera";
        }
        EXPECT_EQ(failures, 0) << "frames with the unit hidden or the eye in its drawn model, of " << frames_run;
        EXPECT_EQ(unsettled, 0) << "walks after which the camera swung by more than two steps";
        // Most frames are settled: a check that rarely ran would prove little.
        EXPECT_GT(settled_frames, frames_run / 2);
    }

    // The tightest places of the first level, each unit set down there and left to stand: the
    // camera comes in until scenery no longer hides the unit, however near that is.
    TEST(level_one_tight_places, TheCameraComesInFrontOfTheSceneryAroundTheUnit)
    {
        const struct
        {
            const char* where;
            glm::vec3 spot; // the unit's middle, standing
        } places[] = {
            {"the south-west corner", {-18.95f, 1.05f, 18.95f}},
            {"the south-east corner", {18.95f, 1.05f, 18.95f}},
            {"the north-east corner", {18.95f, 1.05f, -18.95f}},
            {"the north-west corner of the shelf", {-18.95f, 3.55f, -18.95f}},
            {"behind the toy box's lid, against the wall", {-11.0f, 3.55f, -18.97f}},
            {"behind the stacked crates", {0.0f, 1.05f, -5.3f}},
            {"under the lid's overhang, in the toy box", {-11.0f, 3.55f, -16.9f}},
        };
        for (const char* label : {"Jump Unit", "Push Unit"})
            for (const auto& place : places)
            {
                tools_test::loaded_level level("LevelOne", walk_frame);
                level.RunFrames(30);
                for (const char* other : {"Jump Unit", "Push Unit"})
                {
                    const u32 index = level.Named(other);
                    const bool controlled = std::string(other) == label;
                    level.Get<player_controller>(index).PlayerActiveStatus = controlled;
                    level.Get<camera>(index).Active = controlled;
                    // The other unit waits out of the way.
                    if (!controlled) level.Get<transform>(index).Position = {10.0f, 1.05f, 10.0f};
                }
                const u32 unit = level.Named(label);
                level.Get<transform>(unit).Position = {place.spot.x, place.spot.y, place.spot.z};
                level.RunFrames(120);
                const glm::vec3 now = G(level.Get<transform>(unit).Position);
                EXPECT_LT(glm::length(now - place.spot), 0.5f) << label << " in " << place.where << " did not stay there";
                const std::vector<tools_test::controlled_unit> units = tools_test::ControlledUnits(*level.world);
                ASSERT_EQ(units.size(), 1u);
                EXPECT_EQ(tools_test::WhyHidden(*level.world, units.front(), 0.0f), "") << place.where;
            }
    }

    INSTANTIATE_TEST_SUITE_P(Levels, level_camera_walk,
                             ::testing::Values(walk_level{"LevelOne", "", 0.0f}, walk_level{"LevelTwo", "Crane", 4.0f}, walk_level{"LevelThree", "", 0.0f}),
                             [](const auto& info) { return std::string(info.param.scene); });
}
