#pragma once
#include "ecs/system.h"
#include "components/collision.h"
#include "components/spatial.h"
#include "ecs/debug_hot_keys.h"
#include "ecs/entity.h"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Collects world-space debug lines for one frame, which the render system draws and the end of
// the frame forgets, and draws every collider's outline while `draw_colliders` is on.
struct debug_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x89aaa65b2cf27a28, .name = "debug_system"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<corvane::component::entity, transform>;
    using any_of = corvane::type_list<boundingbox, sphere, LineSegment, Ray, Triangle, Plane, Frustum, slope>;

    // Colour slots of `lines`.
    static constexpr std::size_t normal_lines = 0;
    static constexpr std::size_t highlighted_lines = 1;

    // The shapes one entity may have; absent ones are null.
    struct shapes
    {
        boundingbox* box = nullptr;
        sphere* ball = nullptr;
        LineSegment* segment = nullptr;
        Ray* ray = nullptr;
        Triangle* triangle = nullptr;
        Plane* plane = nullptr;
        Frustum* frustum = nullptr;
        const slope* ramp = nullptr;
    };

    // A path's point at a spline parameter, as the path system evaluates its curves.
    using spline_point = std::function<glm::vec3(f32 t)>;

    void OnSystemCreated();
    void OnUpdate();
    void OnFrameEnd();

    // Appends the points to the list of the slot (0 normal, 1 highlighted) and empties them.
    void AddLines(std::vector<glm::vec3>& points, std::size_t slot);
    // A small sphere on every point of the path, and, with four points or more, the curve
    // sampled every 0.05 of its parameter.
    void DrawPath(std::vector<glm::vec3> points, const spline_point& curve);
    // The entity's shapes at its transform, each in the slot its "Is Collide" flag picks, which
    // is then cleared; nothing (and every flag kept) while `draw_colliders` is off.
    void DrawColliders(const transform& place, const shapes& found);

    std::array<std::vector<glm::vec3>, 2> lines;
    // Entities with a transform and any collider shape, prefabs left out.
    std::optional<corvane::query::instance> shape_query;
    bool draw_colliders = false;

    // The frame in which directions become angles (corvane::math::DirectionToEulerDegrees):
    // forward is -z, right +x, up +y. Pi is the rounded value the game's facing was tuned with.
    corvane::Vector3f reference_forward{0.0f, 0.0f, -1.0f};
    corvane::Vector3f reference_right{1.0f, 0.0f, 0.0f};
    corvane::Vector3f reference_up{0.0f, 1.0f, 0.0f};
    f32 pi = 3.14159f;
};
