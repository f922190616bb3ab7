/*
 * Places the free camera so that the level's goal fits the picture. The first entity found with
 * the goal script gives a box in world space, and the eye is set back from the box's centre,
 * raised above it and on the side of the world's origin. Without a goal the view stays untouched
 * and the caller gets false.
 */
#include "scripting/goal_view.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "renderer/free_camera.h"
#include "systems/component_query.h"
#include "systems/row_walk.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane::script
{
    namespace
    {
        constexpr const char* goal_script = "LevelGoal";
        // How far below level the view looks down on the goal.
        constexpr f32 look_down_degrees = 35.0f;
        // Room around the goal's box at the picture's top and bottom.
        constexpr f32 margin = 1.1f;

        struct goal_box
        {
            glm::vec3 min, max;
        };

        std::optional<goal_box> FindGoal(coordinator::instance& world)
        {
            const auto query = systems::BuildQuery<type_list<::entityscript, ::transform, ::boundingbox>, type_list<>, type_list<::prefab>>(world.component_manager);
            if (!query) return std::nullopt;
            std::optional<goal_box> found;
            systems::ForEachRow(world, *query, [&](vm::instance& pool, u32 row) {
                const auto& scripts = pool.GetComponent<::entityscript>(row).ScriptIDs;
                // A match does not stop the walk; later rows return here at once, so the first
                // goal met is kept.
                if (found || std::none_of(scripts.begin(), scripts.end(), [](const ::entityscript::ScriptID& s) { return s.ID == goal_script; })) return;
                const Vector3f& at = pool.GetComponent<::transform>(row).Position;
                const ::boundingbox& box = pool.GetComponent<::boundingbox>(row);
                const glm::vec3 centre(at.x, at.y, at.z);
                found = goal_box{centre + glm::vec3(box.MinPoint.x, box.MinPoint.y, box.MinPoint.z), centre + glm::vec3(box.MaxPoint.x, box.MaxPoint.y, box.MaxPoint.z)};
            });
            return found;
        }
    }

    bool AimAtGoal(coordinator::instance& world, free_camera& view)
    {
        const std::optional<goal_box> goal = FindGoal(world);
        if (!goal) return false;
        const glm::vec3 centre = (goal->min + goal->max) * 0.5f;
        const f32 reach = glm::length(goal->max - goal->min) * 0.5f;

        // Toward the room's middle across the floor; straight toward +z from the middle itself.
        glm::vec3 across(-centre.x, 0.0f, -centre.z);
        // A goal on the vertical axis through the origin has no direction, and normalizing a zero
        // vector would give NaN.
        across = glm::length(across) > 1e-3f ? glm::normalize(across) : glm::vec3(0.0f, 0.0f, 1.0f);
        const f32 down = glm::radians(look_down_degrees);
        // Still of length 1, since `across` is level and of length 1, so `distance` below is the
        // true distance from centre to eye.
        const glm::vec3 back = across * std::cos(down) + glm::vec3(0.0f, std::sin(down), 0.0f);
        // The sphere round the box fits between the picture's top and bottom.
        const f32 distance = reach / std::sin(free_camera::half_fov) * margin;

        view.eye = centre + back * distance;
        view.distance = distance;
        // Measured from straight up, so looking down by 35 degrees gives 55. The clamp keeps a
        // rounding error from taking acos out of its domain.
        view.polar = glm::degrees(std::acos(std::clamp(back.y, -1.0f, 1.0f)));
        view.azimuth = glm::degrees(std::atan2(back.x, back.z));
        // atan2 answers from -180 to 180 degrees; -90 becomes 270.
        if (view.azimuth < 0.0f) view.azimuth += 360.0f;
        view.UpdateVectors();
        view.view = glm::lookAtRH(view.eye, view.target, view.up);
        return true;
    }
}
