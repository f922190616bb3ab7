#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <vector>

// Splines through control points and the entities that travel along them.

struct path
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xada2fcd2866bed32, .name = "Path"};

    std::vector<corvane::Vector3f> Points; // control points, relative to the entity's position
    i32 PathID{};

    // A path's Catmull-Rom curve in world space. Point i holds control point i, and in w the
    // length of segment i (0 for the last three points). With n points there are n - 3
    // segments: segment i runs from point i + 1 to point i + 2 over the parameters i to i + 1;
    // points 0 and n - 1 only shape the ends.
    struct spline
    {
        std::vector<corvane::Vector4f> points;
        u8 looped = 0; // always open
        f32 total = 0.0f;
    };

    // The curve's point at parameter t, with w = 0; the origin for fewer than four points, the
    // last point of the curve from n - 3 on.
    static corvane::Vector4f GetSplinePoint(const spline& curve, f32 t) noexcept;
    // The length of segment i, summed over 20 samples from i to about i + 0.95.
    static f32 GetSegmentLength(const spline& curve, u32 i) noexcept;
    // The parameter at a distance along the curve; distances past the end give the end and
    // zero-length segments are stepped over.
    static f32 ParameterAt(const spline& curve, f32 distance) noexcept;
    // The curve through `Points` placed at `origin`, with its segment lengths and total.
    spline BuildSpline(const corvane::Vector3f& origin) const;
};

struct path_follower
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x03189e6836294513, .name = "Path Follower"};

    i32 PathID = 0; // the PathID of the path to follow
    f32 Distance = 0.0f; // travelled along the path
    f32 TravelSpeed = 0.0f;
    bool BackAndForth = false;
    bool Reversed = false;
    bool PauseTravel = false;
    corvane::Vector3f SplinePoint; // where the follower stands on the spline
    // A plain follower: whether it stood at its end (its start when reversed) at its last step.
    // A cut-scene follower: set for good once it has travelled the whole path.
    bool Arrived = false;
};
