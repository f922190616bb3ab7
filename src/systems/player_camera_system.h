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
// eye farther out in the next frame. The angles stored are the player's: this system only
// moves the radius.
//
// Where that would bring the eye against the unit's own model, the camera rises over what
// presses it in instead: it looks down on the unit along the first line, tilted up 5 degrees
// at a time from the player's (past "Min Theta" where need be), that leaves the eye room clear
// of the unit, and eases its radius along that line as it would along the player's. The
// player's "Theta" is kept, so the camera goes back down as soon as the player's line has room
// again. Only where no line has room (under an overhang) does the eye come against the unit's
// own model: the unit is hidden then, as it is while it aims, and the player looks on from
// where it stands.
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
    // A rising camera tilts up this many degrees at a time, looking down at most this steeply
    // (degrees from straight up): from there it sees a unit backed into a wall however high.
    static constexpr f32 rise_step = 5.0f;
    static constexpr f32 highest_theta = 2.0f;
    // The most lines a search tries: as many steps as lie between straight below and the
    // highest line. A guard only: the search folds the angle it starts from to within 180
    // degrees, so it reaches the highest line and ends there before this bound is met.
    static constexpr int rise_tries = static_cast<int>((180.0f - highest_theta) / rise_step) + 1;
    // A risen camera sees the unit's middle and this point above the bottom of its box.
    static constexpr f32 feet_height = 0.1f;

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

    // The radius the room before a hit at share `hit` leaves: short of the hit by the wall
    // clearance, within the radius limits.
    static f32 GoalRadius(const camera& view, f32 hit) noexcept;

private:
    // Whether the rays toward the eye placed at the camera's new radius would bring it back in.
    // They leave the unit's middle, below the orbit's target, so the line they follow to the
    // eye turns as the radius grows: a step out can bring the top of a wall onto it, and coming
    // back in at once takes the line off the wall again, so that the camera would swing in and
    // out for good beside a unit standing still. Such a step is not taken.
    bool StepOutMeetsScenery(u32 self, const transform& place, const camera& view) const;

    // The radius eases along the player's line; false when the eye is on the unit and gives
    // no line to look along.
    bool FollowPlayersLine(u32 self, const transform& place, camera& view, f32 step) const;

    // The first polar angle up from the one the orbit reads from the player's, in steps of
    // `rise_step` to `highest_theta`, whose line leaves the eye room clear of the unit's box;
    // none where no line does.
    std::optional<f32> RisenTheta(u32 self, const transform& place, const camera& view, const boundingbox& box) const;

    // The camera looks down along the line at `theta`: the radius eases along it and the eye
    // is placed there at once. The player's "Theta" is left as it was.
    void RiseOver(u32 self, const transform& place, camera& view, f32 theta, const boundingbox& box, f32 step) const;

    // The nearest hit of the rays from the orbit's target along the camera's line, on which
    // the eye lies at any radius, as a share of "Max Radius".
    f32 OrbitLineHit(u32 self, const camera& view) const;

    // Whether nothing the rays stop at lies on the segment from `from` to `to`.
    bool SightClear(u32 self, const corvane::Vector3f& from, const corvane::Vector3f& to) const;

    // The nearest hit of the rays from `from` along `reach` and turned either side of it, as a
    // share of `reach`; infinite when none meets anything.
    f32 NearestHitAlong(u32 self, const corvane::Vector3f& from, const corvane::Vector3f& reach) const;

    std::optional<corvane::query::instance> m_query;
};
