#pragma once
#include "ecs/query.h"
#include "ecs/system.h"

#include <optional>

struct camera;
struct free_camera;
namespace corvane { struct Vector3f; }

// Places every camera component on an orbit around its entity: the target is the entity's
// position plus the camera's offset, the eye sits "Radius" away at the angles "Theta" (from
// straight up) and "Azimuth" (about the vertical, 0 toward +z). Runs while the game is paused
// too, so a camera that the editor or a script moves follows at once.
//
// A right-button drag turns the shared free camera, which the scripts' camera tools and the
// paused game's view use.
struct camera_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x819be54590f2e170, .name = "camera_system"};

    static constexpr f32 degrees_to_radians = 0.017453292f;
    // A drag turns the free camera 0.01 degree per pixel, counting at most this many pixels.
    static constexpr f32 max_drag_pixels = 50.0f;
    static constexpr f32 degrees_per_pixel = 0.01f;
    static constexpr u64 right_mouse_button = 1;

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnUpdate();

    // The input events' handler: a held right button turns the shared camera by the
    // cursor's movement this frame.
    void OnInput(const u64& code, const bool& released);

    // The angles and radius an orbit places the eye with. A scene file or the inspector may
    // store any number: one that is none (not a number, or infinite) reads as a new camera's,
    // and an angle is taken modulo 360 degrees before it is turned into radians, since the
    // radians of a huge angle in floats keep nothing of its degrees. Stored values are left
    // as they are.
    struct orbit
    {
        f32 theta;   // degrees, within (-360, 360)
        f32 azimuth; // degrees, within (-360, 360)
        f32 radius;
    };
    static orbit OrbitOf(const camera& view) noexcept;

    // Aims the camera at `target` from its orbit. A camera on its target (radius 0) or
    // straight above or below it still gets unit vectors and a finite view, and its eye is a
    // point whatever it stores.
    static void OrbitView(camera& view, const corvane::Vector3f& target) noexcept;
    // The unit vector from the orbit's target toward its eye, from "Theta" and "Azimuth".
    static corvane::Vector3f OrbitDirection(const camera& view) noexcept;
    // Orbits the entity at `position`: the target is that position plus the camera's offset.
    static void OrbitEntity(camera& view, const corvane::Vector3f& position) noexcept;

    // Turns the camera by a drag of (dx, dy) window pixels.
    static void TurnByDrag(free_camera& shared, f32 dx, f32 dy);

    // The camera the drag turns; the shared free camera unless a caller sets another first.
    free_camera* shared_camera = nullptr;

private:
    std::optional<corvane::query::instance> m_query;
};
