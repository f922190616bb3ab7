#pragma once
#include "ecs/query.h"
#include "ecs/system.h"

#include <optional>

struct boundingbox;
struct camera;
struct mesh;
struct player_controller;
struct transform;
namespace corvane { struct Vector3f; }

// Keeps scenery from hiding the controlled character: rays from the character toward its
// camera find the nearest box in the way, and the orbit radius comes in front of it at once,
// the eye placed again there in the same frame so that no picture is taken from inside the
// scenery, and eases back out at "Zoom Rate" units per second, the camera system placing the
// eye farther out in the next frame. The angles are the player's: this system only moves the
// radius.
//
// Where there is no room behind the unit the eye comes into or against the unit's own model:
// the unit is hidden then, as it is while it aims, and the player looks on from where it
// stands.
struct player_camera_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x9ee64c57f2c2fdaf, .name = "player_camera_system"};

    // Two side rays are turned this far about the vertical, in radians (about -16 degrees and
    // its mirror).
    static constexpr f32 side_ray_turn = 6.0f;
    // The radius rests once it is this close to a goal beyond it (a nearer goal brings it in
    // at once).
    static constexpr f32 settle_distance = 0.02f;
    // How far along the ray the eye stays in front of the scenery it backs onto: the near
    // plane's corners lie about 0.3 from the eye, so a camera resting on the hit would look into
    // the wall. The eye orbits a point above the character, so it lies higher than the ray and
    // nearer the wall across it than along it: 0.7 along keeps it more than 0.3 across for a
    // camera looking down as the game's do.
    static constexpr f32 wall_clearance = 0.7f;
    // An eye nearer than this to the unit's own box may be inside the toy or have the near
    // plane (its corners about 0.3 from the eye) cut into it: the toys' arms reach up to 0.6
    // past the box (the red toy's, held out to push). Farther out, a toy seen from behind
    // fills at most about half the picture's width.
    static constexpr f32 own_model_clearance = 0.9f;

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

    // One frame's easing of the radius toward the room the hit at share `hit` leaves: in at
    // once, out by at most `step`.
    static void EaseRadius(camera& view, f32 hit, f32 step) noexcept;

    // One unit's frame: the camera of the unit under control comes in front of the scenery
    // (out by at most `step`) with its eye placed there at once, and the unit is hidden while
    // that eye is against its own box. A unit that aims is left to the aim, which hides it.
    // Also what a unit taking control runs at once, with no step out, so that its first picture
    // is taken from where its rays allow.
    void FollowUnit(u32 self, const transform& place, const player_controller& controller, camera& view, mesh& look, const boundingbox* box,
                    f32 step) const;

    // Whether `eye` lies within the own-model clearance of the unit's box.
    static bool EyeAgainstUnit(const corvane::Vector3f& eye, const transform& place, const boundingbox& box) noexcept;

private:
    // Whether the rays toward the eye placed at the camera's new radius would bring it back in.
    // They leave the unit's middle, below the orbit's target, so the line they follow to the
    // eye turns as the radius grows: a step out can bring the top of a wall onto it, and coming
    // back in at once takes the line off the wall again, so that the camera would swing in and
    // out for good beside a unit standing still. Such a step is not taken.
    bool StepOutMeetsScenery(u32 self, const transform& place, const camera& view) const;

    std::optional<corvane::query::instance> m_query;
};
