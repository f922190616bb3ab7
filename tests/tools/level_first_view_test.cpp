// Each level as committed opens on its controlled unit: in the first frame, and once the units
// have landed and the camera has eased to its distance, the unit's box lies inside the picture
// above the dialogue box, no wall stands between it and the eye, and the eye is clear of every wall.
#include "loaded_level.h"
#include "unit_in_view.h"

#include "components/collision.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using tools_test::controlled_unit;
    using tools_test::G;
    using tools_test::solid_box;

    class level_first_view : public ::testing::TestWithParam<const char*>, protected tools_test::loaded_level
    {
    protected:
        level_first_view() : loaded_level(GetParam(), 1.0f / 30.0f) {}

        std::vector<solid_box> SolidBoxes(u32 except) { return tools_test::SolidBoxes(*world, except); }
        std::vector<controlled_unit> Controlled() { return tools_test::ControlledUnits(*world); }

        void ExpectUnitInView(const std::string& when)
        {
            SCOPED_TRACE(when);
            const std::vector<controlled_unit> units = Controlled();
            ASSERT_EQ(units.size(), 1u) << "one unit under control";
            const controlled_unit& unit = units.front();
            EXPECT_EQ(tools_test::WhyNotInView(*world, unit), "");

            // Lines of sight from the eye to points near the unit's corners too: at the start
            // the whole unit shows, not only its middle.
            const glm::vec3 low = G(unit.place->Position) + G(unit.box->MinPoint);
            const glm::vec3 high = G(unit.place->Position) + G(unit.box->MaxPoint);
            const glm::vec3 middle = (low + high) * 0.5f;
            const u32 excluded[] = {unit.index};
            for (int corner = 0; corner < 8; ++corner)
            {
                const glm::vec3 p = glm::mix(middle, glm::vec3(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z), 0.8f);
                aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
                world->tree.RayQuery({unit.view->Eye, {p.x, p.y, p.z}}, filter);
                const bool blocked = filter.best.entity != aabb_tree::null_node && filter.best.distance < 1.0f;
                EXPECT_FALSE(blocked) << "entity " << filter.best.entity << " hides " << unit.label << " (sight line " << corner << ")";
            }
        }
    };

    TEST_P(level_first_view, TheControlledUnitIsInViewFromTheFirstFrame)
    {
        RunFrames(1);
        ExpectUnitInView("the first frame");
        RunFrames(150);
        ExpectUnitInView("five seconds later, the camera eased to its distance");
    }

    // The unit backs up to the wall behind its start: the camera rises over the wall and looks
    // down on the unit, which stays drawn, instead of coming into it, looking out of the wall
    // or looking from behind it.
    TEST_P(level_first_view, TheCameraRisesOverAWallRightBehindTheUnit)
    {
        RunFrames(1);
        const std::vector<controlled_unit> units = Controlled();
        ASSERT_EQ(units.size(), 1u);
        const controlled_unit unit = units.front();
        f32 wall_face = 0.0f, wall_top = 0.0f;
        for (const solid_box& wall : SolidBoxes(unit.index))
            if (wall.label == "South Wall")
            {
                wall_face = wall.min.z;
                wall_top = wall.max.y;
            }
        ASSERT_GT(wall_face, unit.place->Position.z) << "the wall behind the start";

        auto& place = const_cast<transform&>(*unit.place);
        place.Position.z = wall_face - unit.box->MaxPoint.z - 0.05f;
        RunFrames(90);
        const glm::vec3 eye = G(unit.view->Eye);
        EXPECT_TRUE(eye.z < wall_face || eye.y > wall_top) << "the eye at (" << eye.x << ", " << eye.y << ", " << eye.z << ") is behind the wall";
        for (const solid_box& wall : SolidBoxes(unit.index))
        {
            const glm::vec3 outside = glm::max(glm::max(wall.min - eye, eye - wall.max), glm::vec3(0.0f));
            EXPECT_GT(glm::length(outside), 0.0f) << "the eye at (" << eye.x << ", " << eye.y << ", " << eye.z << ") is inside " << wall.label;
        }
        // Backed up to the wall the unit fills much of the picture: the camera keeps it in sight
        // and drawn but cannot also keep it whole above the dialogue box.
        EXPECT_EQ(tools_test::WhyHidden(*world, unit, 0.0f), "");
        EXPECT_TRUE(Get<mesh>(unit.index).Active) << "the unit is drawn";
    }

    INSTANTIATE_TEST_SUITE_P(Levels, level_first_view, ::testing::Values("LevelOne", "LevelTwo", "LevelThree"),
                             [](const auto& info) { return std::string(info.param); });
}
