#pragma once
#include "components/vector.h"

#include <glm/glm.hpp>

#include <optional>

struct camera;
namespace corvane::coordinator { class instance; }

// Whether a camera shows the controlled unit, and where on its orbit it would: the unit's box
// lies inside the picture and above the dialogue box, the eye stands clear of the scenery on
// the unit's side of the walls, and the line from the eye to the unit's middle crosses
// nothing solid.
namespace corvane::framing
{
    // The unit as the camera sees it: its box in the world and the point its orbit turns about.
    struct subject
    {
        u32 entity = 0;
        glm::vec3 low{0.0f};
        glm::vec3 high{0.0f};
        glm::vec3 target{0.0f};

        glm::vec3 Middle() const noexcept { return (low + high) * 0.5f; }
    };

    // A place on the orbit: "Theta", "Azimuth" (degrees) and "Radius".
    struct orbit
    {
        f32 theta = 0.0f;
        f32 azimuth = 0.0f;
        f32 radius = 0.0f;
    };

    // Orbit places this close count as the same: the camera rests within these of its goal.
    constexpr f32 same_angle = 0.5f;
    constexpr f32 same_radius = 0.02f;
    bool Same(const orbit& a, const orbit& b) noexcept;

    // How far the unit's box keeps inside the picture's edges (clip units: the half picture is
    // 1) and solid boxes from the eye. A place the camera moves to must keep the wider margins;
    // the place it is at is left only once it breaks the narrower ones, so a unit trembling on
    // the floor does not make the camera tremble in and out.
    struct margins
    {
        f32 picture;
        f32 eye;
    };
    constexpr margins to_move_to{0.04f, 0.35f};
    constexpr margins to_stay_at{0.02f, 0.31f};
    // The top edge of the dialogue box in clip units: the box is 250 high with its middle 390
    // below the middle of the 1920 x 1080 interface frame. The unit is kept above it whether
    // or not a dialogue shows, so a line starting never leaves the camera to catch up.
    constexpr f32 dialogue_top = -265.0f / 540.0f;
    // Nothing solid comes closer to the eye than the near plane's corners, 0.3 from it.
    // The camera climbs at most this near the vertical over the unit: higher, the picture shows
    // little but floor, and the direction "forward" that moves take from the eye is all but lost.
    constexpr f32 top_theta = 30.0f;
    // How far over the unit's head the walls the camera stays inside begin.
    constexpr f32 over_the_top = 0.25f;
    // The orbit places tried when the camera must move are this many degrees apart.
    constexpr f32 orbit_grid = 15.0f;
    // A degree of turn about the unit counts as this many of climb: turning changes which way
    // the player's moves go, climbing does not.
    constexpr f32 turn_cost = 10.0f;

    // The camera aimed at the unit's target from that orbit place (a copy; the view is built as
    // the camera system builds it).
    camera Posed(const camera& view, const orbit& place, const subject& unit);

    // Every corner of the unit's box in front of the eye, inside the picture less its margin,
    // and above the dialogue box.
    bool InPicture(const camera& posed, const subject& unit, const margins& keep);
    // No solid box (the unit's own, trigger volumes and invisible colliders aside) on the line
    // from the unit's middle to the eye and on past it by the eye's margin.
    bool SightClear(const coordinator::instance& world, const subject& unit, const glm::vec3& eye, const margins& keep);
    // No solid box within the eye's margin.
    bool EyeClear(const coordinator::instance& world, const subject& unit, const glm::vec3& eye, const margins& keep);
    // Nothing solid across the level line a little over the unit's head from the unit to below
    // or above the eye: the camera never climbs over a wall and looks in from outside the room.
    // The other unit and crates no taller than the unit are no walls.
    bool OnTheUnitsSide(const coordinator::instance& world, const subject& unit, const glm::vec3& eye);
    bool Shows(const coordinator::instance& world, const camera& posed, const subject& unit, const margins& keep);

    // The orbit place nearest `from` (degrees of climb, and of turn times the turn cost) from
    // which the camera shows the unit (with the margins to stay at for `from` itself, if on
    // the grid), of those on a grid of heights (with `player_theta`) and
    // azimuths, each as far out as the scenery behind and "Max Radius" allow; none when no place
    // on the orbit shows it.
    std::optional<orbit> NearestShowing(const coordinator::instance& world, const camera& view, const subject& unit, const orbit& from, f32 player_theta,
                                        f32 wall_clearance);
}
