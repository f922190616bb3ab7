#pragma once
#include "ecs/query.h"
#include "ecs/system.h"

#include <optional>

struct camera;
namespace corvane { struct Vector3f; }

// Keeps scenery from hiding the controlled character: rays from the character toward its
// camera find the nearest box in the way, and the orbit radius eases toward the room left in
// front of it at "Zoom Rate" units per second. The camera system places the eye with the new
// radius in the next frame. The angles are the player's: this system only moves the radius.
struct player_camera_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x9ee64c57f2c2fdaf, .name = "player_camera_system"};

    // Two side rays are turned this far about the vertical, in radians (about -16 degrees and
    // its mirror).
    static constexpr f32 side_ray_turn = 6.0f;
    // The radius rests once it is this close to its goal.
    static constexpr f32 settle_distance = 0.02f;
    // How far along the ray the eye stays in front of the scenery it backs onto: the near
    // plane's corners lie about 0.3 from the eye, so a camera resting on the hit would look into
    // the wall. The eye orbits a point above the character, so it lies higher than the ray and
    // nearer the wall across it than along it: 0.7 along keeps it more than 0.3 across for a
    // camera looking down as the game's do.
    static constexpr f32 wall_clearance = 0.7f;

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnUpdate();
    void OnPause(const bool& pause) { paused = pause; }

    // The nearest hit of the rays from `position` toward the camera's eye, as a share of
    // "Max Radius" (past 1 for a hit beyond it; infinite when no ray meets anything: the way
    // is open, as over the low walls of a room without a ceiling, and the camera eases back
    // out rather than staying wherever a crate or a wall last pulled it); none when the eye is
    // on the position.
    std::optional<f32> NearestHit(u32 self, const corvane::Vector3f& position, const camera& view) const;

    // One frame's easing of the radius toward the room the hit at share `hit` leaves, moving
    // at most `step`.
    static void EaseRadius(camera& view, f32 hit, f32 step) noexcept;

private:
    std::optional<corvane::query::instance> m_query;
};
