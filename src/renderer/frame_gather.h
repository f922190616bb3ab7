#pragma once
#include "components/vector.h"
#include "ecs/fwd.h"
#include "ecs/query.h"
#include "renderer/draw_lists.h"

#include <optional>

struct debug_system;
struct free_camera;

namespace corvane::render
{
    // What the render system walks each frame. A query whose types are not all registered is
    // missing and its walk gathers nothing.
    struct gather_queries
    {
        std::optional<query::instance> meshes;
        std::optional<query::instance> lights;
        std::optional<query::instance> texts;
        std::optional<query::instance> cameras;
        std::optional<query::instance> emitters;
    };
    gather_queries BuildGatherQueries(const component::manager& components);

    // Translation, then rotations about x, y and z (degrees), then scale.
    glm::mat4 ModelMatrix(const Vector3f& position, const Vector3f& rotation_degrees, const Vector3f& scale);

    // Fills `frame` from the world: meshes ("Quad" models as interface quads), texts, the debug
    // system's lines, the first ten lights, the camera (the first active camera while the world
    // runs, otherwise `editor_camera`) and every emitter's live particles. Prefabs take no part;
    // particle entities are drawn through their emitters only.
    void GatherFrame(coordinator::instance& world, const gather_queries& queries, const free_camera& editor_camera,
                     const debug_system* debug, frame_lists& frame);
}
