#pragma once
#include "ecs/query.h"
#include "ecs/system.h"

#include <optional>

struct camera;
namespace corvane { struct Vector3f; }

// Keeps scenery from hiding the controlled character: two rays from the character toward
// its camera, a little to either side, find the nearest box in the way, and the orbit radius
// eases toward the room left in front of it (and back out once the way is clear) at "Zoom
// Rate" units per second. The camera system places the eye with the new radius in the next frame.
struct player_camera_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x9ee64c57f2c2fdaf, .name = "player_camera_system"};

    // The two rays fan out this far about the vertical, in radians (about -16 degrees and
    // its mirror), so a thin post straight behind the character does not pull the camera in.
    static constexpr f32 ray_fan = 6.0f;
    // The radius rests once it is this close to its goal.
    static constexpr f32 settle_distance = 0.02f;
    // How far the eye stays in front of the scenery behind it: the near plane is 0.2 away and
    // its corners about 0.3, so it never cuts into a wall the camera backs onto.
    static constexpr f32 wall_clearance = 0.5f;

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnUpdate();
    void OnPause(const bool& pause) { paused = pause; }

    // The room behind the orbit's target toward the eye: how far along the view, from the
    // target, the nearest hit of the two rays lies (past "Max Radius" when the hit is beyond
    // the rays' ends); none when neither ray hits.
    std::optional<f32> FindRoom(u32 self, const corvane::Vector3f& position, const camera& view) const;

    // Moves the radius at most `step` toward the room less the wall clearance, held within
    // "Min Radius" and "Max Radius"; it rests within the settle distance of that goal.
    static void EaseRadius(camera& view, f32 room, f32 step) noexcept;

private:
    std::optional<corvane::query::instance> m_query;
};
