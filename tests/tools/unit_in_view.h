#pragma once
// What a player sees of the controlled unit: whether every corner of its box lies inside the
// picture and none behind the dialogue box (1000 x 250 with its middle 390 below the middle of
// the 1920 x 1080 frame), whether the eye is clear of every solid box, and whether anything
// solid lies on the line from the eye to the unit's middle (the collision tree's ray query).
#include "box_in_picture.h"
#include "components/collision.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"

#include <glm/glm.hpp>

#include <cmath>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace tools_test
{
    inline glm::vec3 G(const corvane::Vector3f& v) { return {v.x, v.y, v.z}; }

    // The near plane's corners lie about 0.3 from the eye: a wall closer than that shows in
    // the picture as a wall across the whole view.
    constexpr f32 near_reach = 0.3f;

    struct solid_box
    {
        u32 index = 0;
        std::string label;
        glm::vec3 min{0.0f}, max{0.0f};
    };

    // Every box a camera ray stops at: no trigger volume, no invisible collider.
    inline std::vector<solid_box> SolidBoxes(corvane::coordinator::instance& world, u32 except)
    {
        std::vector<solid_box> boxes;
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            const corvane::vm::instance& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const boundingbox* box = pool.FindComponent<boundingbox>(row);
                const transform* place = pool.FindComponent<transform>(row);
                if (!box || !place || pool.FindComponent<bounding_volume>(row) || pool.FindComponent<pure_collider_tag>(row)) continue;
                const u32 index = pool.EntityAt(row).GlobalIndex;
                if (index == except) continue;
                const ::name* label = pool.FindComponent<::name>(row);
                const glm::vec3 origin = G(place->Position) + G(place->Offset);
                boxes.push_back({index, label ? label->Name : "?", origin + G(box->MinPoint), origin + G(box->MaxPoint)});
            }
        }
        return boxes;
    }

    struct controlled_unit
    {
        u32 index = 0;
        std::string label;
        const transform* place = nullptr;
        const boundingbox* box = nullptr;
        const camera* view = nullptr;
    };

    inline std::vector<controlled_unit> ControlledUnits(corvane::coordinator::instance& world)
    {
        std::vector<controlled_unit> found;
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            const corvane::vm::instance& pool = archetype->Pool(0);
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

    // Where the unit's box lies in the world.
    inline std::pair<glm::vec3, glm::vec3> UnitBox(const controlled_unit& unit)
    {
        const glm::vec3 origin = G(unit.place->Position) + G(unit.place->Offset);
        return {origin + G(unit.box->MinPoint), origin + G(unit.box->MaxPoint)};
    }

    inline std::string Describe(const controlled_unit& unit)
    {
        std::ostringstream what;
        const glm::vec3 origin = G(unit.place->Position) + G(unit.place->Offset);
        const glm::vec3 eye = G(unit.view->Eye);
        what << unit.label << " at (" << origin.x << ", " << origin.y << ", " << origin.z << "), eye at (" << eye.x << ", " << eye.y << ", " << eye.z
             << "), theta " << unit.view->Theta << ", azimuth " << unit.view->Azimuth << ", radius " << unit.view->Radius << ":";
        return what.str();
    }

    // Empty when the eye stands outside every solid box (at least `wall_margin` from each) and
    // nothing solid lies on the line from the eye to the unit's middle; otherwise what is wrong.
    inline std::string WhyHidden(corvane::coordinator::instance& world, const controlled_unit& unit, f32 wall_margin)
    {
        std::ostringstream why;
        const glm::vec3 eye = G(unit.view->Eye);
        const auto [low, high] = UnitBox(unit);
        const glm::vec3 middle = (low + high) * 0.5f;
        for (const solid_box& wall : SolidBoxes(world, unit.index))
        {
            // A box holding the unit's middle is the slope it walks on, whose box is mostly the
            // air above the slope; the camera's rays, which start there, never meet it.
            if (glm::all(glm::greaterThan(middle, wall.min)) && glm::all(glm::lessThan(middle, wall.max))) continue;
            const glm::vec3 outside = glm::max(glm::max(wall.min - eye, eye - wall.max), glm::vec3(0.0f));
            if (glm::length(outside) <= wall_margin) why << " the eye is against or inside " << wall.label << ";";
        }

        // Cast from the unit's middle: a box holding it, the slope it walks up, is not in the way.
        const u32 excluded[] = {unit.index};
        corvane::aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false};
        world.tree.RayQuery({{middle.x, middle.y, middle.z}, unit.view->Eye}, filter);
        if (filter.best.entity != corvane::aabb_tree::null_node && filter.best.distance < 1.0f)
        {
            const auto& record = world.archetype_manager.Entities()[filter.best.entity];
            const ::name* label = record.archetype ? record.archetype->FindComponent<::name>(record.PoolDetails) : nullptr;
            why << " " << (label ? label->Name : "entity " + std::to_string(filter.best.entity)) << " hides the unit;";
        }
        const std::string wrong = why.str();
        return wrong.empty() ? wrong : Describe(unit) + wrong;
    }

    // Empty when the whole unit is in the picture and above the dialogue box; otherwise which
    // corners are not.
    inline std::string WhyOffPicture(const controlled_unit& unit)
    {
        constexpr f32 box_half_width = 500.0f / 960.0f;
        constexpr f32 box_top = -265.0f / 540.0f;
        std::ostringstream why;
        const auto [low, high] = UnitBox(unit);
        const glm::mat4 clip = unit.view->Projection * unit.view->View;
        why << CornersOffPicture(clip, low, high);
        const auto corners = ProjectedCorners(clip, low, high);
        for (int corner = 0; corner < 8; ++corner)
        {
            if (corners[corner] && std::abs(corners[corner]->x) < box_half_width && corners[corner]->y < box_top && std::abs(corners[corner]->y) <= 1.0f)
                why << " corner " << corner << " behind the dialogue box (" << corners[corner]->x << ", " << corners[corner]->y << ");";
        }
        const std::string wrong = why.str();
        return wrong.empty() ? wrong : Describe(unit) + wrong;
    }

    // Empty when the player sees the whole unit: in the picture above the dialogue box, the eye
    // clear of the scenery by the near plane's reach, nothing between; otherwise what is wrong.
    inline std::string WhyNotInView(corvane::coordinator::instance& world, const controlled_unit& unit)
    {
        return WhyOffPicture(unit) + WhyHidden(world, unit, near_reach);
    }
}
