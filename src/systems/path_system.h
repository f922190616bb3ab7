#pragma once
#include "ecs/system.h"
#include "components/path.h"

#include <map>
#include <optional>

struct cinematic;
struct debug_system;
struct transform;
struct offset;

// Moves path followers along their paths' Catmull-Rom curves, easing in and out and, when asked,
// back and forth. Cut-scene followers (with `cinematic`) travel in legs, stopping on each
// control point for its hold time. Curves are built again every frame, so edits to a path show
// at once; with debug drawing on, each path and each follower's tie to its curve are drawn.
//
// Followers move only after the world has been unpaused once (every scene load outside the
// editor does that); the curves are built and drawn while paused too.
struct path_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x7c519fc53a5a8f9c, .name = "path_system"};

    using spline = path::spline;

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnUpdate();
    void OnPause(const bool& pause)
    {
        paused = pause;
        running = !pause;
    }

    // The easing of a follower's speed over its progress p (0 to 1): 0.9 at both ends, 2.5
    // half way.
    static f32 SpeedFactor(f32 progress) noexcept;

    // One step of a plain follower on its curve; `shift` moves it by changing its offset.
    void StepFollower(path_follower& follower, transform& place, offset* shift, const spline& curve, f32 dt);
    // One step of a cut-scene follower.
    void StepCinematic(path_follower& follower, cinematic& legs, transform& place, offset* shift, const spline& curve, f32 dt);

    bool running = false;

private:
    // Puts the follower on the curve's point: through its offset when it has one.
    void MoveTo(const corvane::Vector4f& point, path_follower& follower, transform& place, offset* shift);

    const debug_system* DrawingDebug() const noexcept;

    std::optional<corvane::query::instance> m_paths;
    std::optional<corvane::query::instance> m_followers;
    std::optional<corvane::query::instance> m_cinematics;
    debug_system* m_debug = nullptr;
    std::map<i32, spline> m_splines;
};
