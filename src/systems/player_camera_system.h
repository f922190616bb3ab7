#pragma once
#include "ecs/query.h"
#include "ecs/system.h"
#include "systems/camera_framing.h"

#include <optional>

struct boundingbox;
struct camera;
struct transform;
namespace corvane { struct Vector3f; }

// Keeps scenery from hiding the controlled character: two rays from the character toward
// its camera, a little to either side, find the nearest box in the way, and the orbit radius
// eases toward the room left in front of it (and back out once the way is clear) at "Zoom
// Rate" units per second. The camera system places the eye with the new radius in the next frame.
//
// A character with a box is also kept in the picture: when the camera where the player left
// it (within "Min Theta" and "Max Theta", at the radius the rays allow) would not show it
// whole, above the dialogue box, with nothing between, the camera eases to the nearest orbit
// place that does: nearer, higher or around the character. Its orbit then turns about a point
// a little below the character's middle rather than about the camera offset (which stays the
// eye's place in first person), so the character stands above the middle of the picture,
// clear of the dialogue box along the bottom.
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
    // How fast the camera climbs and turns about the character when it must, in degrees per
    // second.
    static constexpr f32 orbit_rate = 120.0f;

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

    // The point the orbit of a character with a box turns about lies this share of the box's
    // height below its middle.
    static constexpr f32 look_below_middle = 0.25f;

    static corvane::framing::subject Subject(u32 self, const transform& place, const boundingbox& box) noexcept;
    // Where the camera should go: the player's place if it shows the character, else the
    // nearest one that does (the player's place when none does). Neither depends on where the
    // camera is on its way, so it never swings back and forth between two places.
    corvane::framing::orbit FramingGoal(const corvane::framing::subject& unit, const camera& view, const corvane::Vector3f& position) const;
    // Moves the radius at most `radius_step` and each angle at most `angle_step` toward the
    // goal, the azimuth the short way round; each rests once close to its goal.
    static void EaseToward(camera& view, const corvane::framing::orbit& goal, f32 radius_step, f32 angle_step) noexcept;

private:
    std::optional<corvane::query::instance> m_query;
};
