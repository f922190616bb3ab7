// Each level as committed opens on its controlled unit: in the first frame, and once the units
// have landed and the camera has eased to its distance, the unit's box lies inside the picture,
// no wall stands between it and the eye, and the eye is clear of every wall.
#include "loaded_level.h"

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

    glm::vec3 G(const Vector3f& v) { return {v.x, v.y, v.z}; }

    // The near plane's corners lie about 0.3 from the eye: a wall closer than that shows in
    // the picture as a wall across the whole view.
    constexpr f32 near_reach = 0.3f;

    struct solid_box
    {
        std::string label;
        glm::vec3 min, max;
    };

    class level_first_view : public ::testing::TestWithParam<const char*>, protected tools_test::loaded_level
    {
    protected:
        level_first_view() : loaded_level(GetParam(), 1.0f / 30.0f) {}

        // Every box a camera ray stops at: not a trigger volume.
        std::vector<solid_box> SolidBoxes(u32 except)
        {
            std::vector<solid_box> boxes;
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const boundingbox* box = pool.FindComponent<boundingbox>(row);
                    const transform* place = pool.FindComponent<transform>(row);
                    if (!box || !place || pool.FindComponent<bounding_volume>(row) || pool.FindComponent<pure_collider_tag>(row)) continue;
                    if (pool.EntityAt(row).GlobalIndex == except) continue;
                    const ::name* label = pool.FindComponent<::name>(row);
                    boxes.push_back({label ? label->Name : "?", G(place->Position) + G(box->MinPoint), G(place->Position) + G(box->MaxPoint)});
                }
            }
            return boxes;
        }

        struct controlled
        {
            u32 index = 0;
            std::string label;
            const transform* place = nullptr;
            const boundingbox* box = nullptr;
            const camera* view = nullptr;
        };

        std::vector<controlled> Controlled()
        {
            std::vector<controlled> found;
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const player_controller* control = pool.FindComponent<player_controller>(row);
                    const camera* view = pool.FindComponent<camera>(row);
                    if (!control || !view || !control->PlayerActiveStatus || !view->Active) continue;
                    found.push_back({pool.EntityAt(row).GlobalIndex, pool.GetComponent<::name>(row).Name, &pool.GetComponent<transform>(row),
                                     &pool.GetComponent<boundingbox>(row), view});
                }
            }
            return found;
        }

        void ExpectUnitInView(const std::string& when)
        {
            SCOPED_TRACE(when);
            const std::vector<controlled> units = Controlled();
            ASSERT_EQ(units.size(), 1u) << "one unit under control";
            const controlled& unit = units.front();
            const glm::vec3 eye = G(unit.view->Eye);
            const glm::vec3 low = G(unit.place->Position) + G(unit.box->MinPoint);
            const glm::vec3 high = G(unit.place->Position) + G(unit.box->MaxPoint);
            const glm::mat4 clip = unit.view->Projection * unit.view->View;

            for (int corner = 0; corner < 8; ++corner)
            {
                const glm::vec3 p(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
                const glm::vec4 c = clip * glm::vec4(p, 1.0f);
                ASSERT_GT(c.w, 0.0f) << unit.label << "'s corner " << corner << " lies behind the eye";
                EXPECT_LE(std::abs(c.x / c.w), 1.0f) << unit.label << "'s corner " << corner << " is off the picture's side";
                EXPECT_LE(std::abs(c.y / c.w), 1.0f) << unit.label << "'s corner " << corner << " is off the picture's top or bottom";
            }

            for (const solid_box& wall : SolidBoxes(unit.index))
            {
                const glm::vec3 outside = glm::max(glm::max(wall.min - eye, eye - wall.max), glm::vec3(0.0f));
                EXPECT_GT(glm::length(outside), near_reach) << "the eye at (" << eye.x << ", " << eye.y << ", " << eye.z << ") is against or inside "
                                                            << wall.label;
            }

            // Lines of sight from the eye to the unit's middle and to points near its corners.
            const glm::vec3 middle = (low + high) * 0.5f;
            const u32 excluded[] = {unit.index};
            for (int corner = -1; corner < 8; ++corner)
            {
                const glm::vec3 p = corner < 0 ? middle
                                               : glm::mix(middle, glm::vec3(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z),
                                                          0.8f);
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

    // The unit backs up to the wall behind its start: the camera comes in and stays in front
    // of the wall instead of looking out of it.
    TEST_P(level_first_view, TheCameraStaysInFrontOfAWallRightBehindTheUnit)
    {
        RunFrames(1);
        const std::vector<controlled> units = Controlled();
        ASSERT_EQ(units.size(), 1u);
        const controlled unit = units.front();
        f32 wall_face = 0.0f;
        for (const solid_box& wall : SolidBoxes(unit.index))
            if (wall.label == "South Wall") wall_face = wall.min.z;
        ASSERT_GT(wall_face, unit.place->Position.z) << "the wall behind the start";

        auto& place = const_cast<transform&>(*unit.place);
        place.Position.z = wall_face - unit.box->MaxPoint.z - 0.05f;
        RunFrames(90);
        const glm::vec3 eye = G(unit.view->Eye);
        EXPECT_LT(eye.z, wall_face) << "the eye is in front of the wall";
        for (const solid_box& wall : SolidBoxes(unit.index))
        {
            const glm::vec3 outside = glm::max(glm::max(wall.min - eye, eye - wall.max), glm::vec3(0.0f));
            EXPECT_GT(glm::length(outside), 0.0f) << "the eye at (" << eye.x << ", " << eye.y << ", " << eye.z << ") is inside " << wall.label;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Levels, level_first_view, ::testing::Values("LevelOne", "LevelTwo", "LevelThree"),
                             [](const auto& info) { return std::string(info.param); });
}
