// Each level as committed: under its win screen the paused game is drawn from the render
// system's own camera, which the goal's arrival aims at the goal. Its whole box lies inside the
// picture and no wall or floor stands between it and the eye.
#include "box_in_picture.h"
#include "loaded_level.h"

#include "renderer/free_camera.h"
#include "scripting/goal_view.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>

namespace
{
    using namespace corvane;

    class win_screen_view : public ::testing::TestWithParam<const char*>, protected tools_test::loaded_level
    {
    protected:
        win_screen_view() : loaded_level(GetParam(), 1.0f / 30.0f) {}
    };

    TEST_P(win_screen_view, ShowsTheWholeGoal)
    {
        RunFrames(1); // the collision tree
        free_camera view;
        ASSERT_TRUE(script::AimAtGoal(*world, view));

        const u32 goal = Named("Goal");
        const glm::vec3 at(Get<transform>(goal).Position.x, Get<transform>(goal).Position.y, Get<transform>(goal).Position.z);
        const boundingbox& box = Get<boundingbox>(goal);
        const glm::vec3 low = at + glm::vec3(box.MinPoint.x, box.MinPoint.y, box.MinPoint.z);
        const glm::vec3 high = at + glm::vec3(box.MaxPoint.x, box.MaxPoint.y, box.MaxPoint.z);
        const glm::vec3 middle = (low + high) * 0.5f;
        const glm::mat4 clip = view.projection * view.view;
        EXPECT_EQ(tools_test::CornersOffPicture(clip, low, high), "");
        const glm::vec4 q = clip * glm::vec4(middle, 1.0f);
        EXPECT_NEAR(q.x / q.w, 0.0f, 0.05f) << "the goal in the middle of the picture";
        EXPECT_NEAR(q.y / q.w, 0.0f, 0.05f) << "the goal in the middle of the picture";

        // The eye stands in the room, and sees the goal's middle and the corners of its floor
        // (half a unit in: the solid lid stands over the box's back rim).
        constexpr f32 rim = 0.5f;
        for (int corner = -1; corner < 4; ++corner)
        {
            const glm::vec3 p = corner < 0 ? middle : glm::vec3(corner & 1 ? high.x - rim : low.x + rim, low.y + 0.05f, corner & 2 ? high.z - rim : low.z + rim);
            aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = {}, .allow_bounding_volume = false};
            world->tree.RayQuery({{view.eye.x, view.eye.y, view.eye.z}, {p.x, p.y, p.z}}, filter);
            const bool blocked = filter.best.entity != aabb_tree::null_node && filter.best.distance < 1.0f;
            EXPECT_FALSE(blocked) << "entity " << filter.best.entity << " hides the goal (sight line " << corner << ") from the eye at (" << view.eye.x << ", "
                                  << view.eye.y << ", " << view.eye.z << ")";
        }
    }

    INSTANTIATE_TEST_SUITE_P(Levels, win_screen_view, ::testing::Values("LevelOne", "LevelTwo", "LevelThree"),
                             [](const auto& info) { return std::string(info.param); });
}
