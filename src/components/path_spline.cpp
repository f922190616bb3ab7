/*
 * Turns a path's control points into a Catmull-Rom curve and lets a distance along it be converted
 * to a position. BuildSpline comes first, since it stores each segment's length in the w of the
 * segment's first point. ParameterAt walks those lengths to find t, and GetSplinePoint evaluates
 * the curve at t.
 */
#include "components/path.h"

#include <cmath>

namespace
{
    // Samples per segment when measuring its length.
    constexpr f32 length_step = 0.05f;

    f32 Distance(const corvane::Vector4f& a, const corvane::Vector4f& b) noexcept
    {
        const f32 dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

corvane::Vector4f path::GetSplinePoint(const spline& curve, f32 t) noexcept
{
    const std::size_t n = curve.points.size();
    if (n < 4) return {};
    // Each segment needs four neighbouring points, so n points give n - 3 segments; five points
    // allow t from 0 to 2.
    const f32 last = static_cast<f32>(n - 3);
    if (t >= last || std::isnan(t))
    {
        const corvane::Vector4f& end = curve.points[n - 2];
        return {end.x, end.y, end.z, 0.0f};
    }
    if (t < 0.0f) t = 0.0f;
    const std::size_t i = static_cast<std::size_t>(t);
    const f32 f = t - static_cast<f32>(i);
    const f32 f2 = f * f, f3 = f2 * f;
    // At f = 0.5 the weights are -0.125, 1.125, 1.125 and -0.125; they sum to 2, hence the 0.5
    // factor below.
    const f32 q0 = -f3 + 2.0f * f2 - f;
    const f32 q1 = 3.0f * f3 - 5.0f * f2 + 2.0f;
    const f32 q2 = -3.0f * f3 + 4.0f * f2 + f;
    const f32 q3 = f3 - f2;
    const corvane::Vector4f& p0 = curve.points[i];
    const corvane::Vector4f& p1 = curve.points[i + 1];
    const corvane::Vector4f& p2 = curve.points[i + 2];
    const corvane::Vector4f& p3 = curve.points[i + 3];
    return {
        0.5f * (p0.x * q0 + p1.x * q1 + p2.x * q2 + p3.x * q3),
        0.5f * (p0.y * q0 + p1.y * q1 + p2.y * q2 + p3.y * q3),
        0.5f * (p0.z * q0 + p1.z * q1 + p2.z * q2 + p3.z * q3),
        0.0f,
    };
}

f32 path::GetSegmentLength(const spline& curve, u32 i) noexcept
{
    const f32 start = static_cast<f32>(i);
    corvane::Vector4f previous = GetSplinePoint(curve, start);
    f32 length = 0.0f;
    for (f32 b = 0.0f; b < 1.0f; b += length_step)
    {
        const corvane::Vector4f here = GetSplinePoint(curve, start + b);
        length += Distance(previous, here);
        previous = here;
    }
    return length;
}

// Lengths 2 and 4 with distance 3 leave 1 for the second segment, giving 1 + 1/4 = 1.25. Negative
// distances count as 0, and those past the end give the final t.
f32 path::ParameterAt(const spline& curve, f32 distance) noexcept
{
    const std::size_t n = curve.points.size();
    if (n < 4) return 0.0f;
    const std::size_t segments = n - 3;
    f32 left = distance > 0.0f ? distance : 0.0f;
    for (std::size_t i = 0; i < segments; ++i)
    {
        const f32 length = curve.points[i].w;
        if (left <= length) return static_cast<f32>(i) + (length > 0.0f ? left / length : 0.0f);
        left -= length;
    }
    return static_cast<f32>(segments);
}

path::spline path::BuildSpline(const corvane::Vector3f& origin) const
{
    spline curve;
    curve.points.reserve(Points.size());
    for (const corvane::Vector3f& p : Points) curve.points.push_back({p.x + origin.x, p.y + origin.y, p.z + origin.z, 0.0f});
    // Writing i + 3 on the left avoids unsigned wraparound when there are fewer than four points.
    for (std::size_t i = 0; i + 3 < curve.points.size(); ++i)
    {
        curve.points[i].w = GetSegmentLength(curve, static_cast<u32>(i));
        curve.total += curve.points[i].w;
    }
    return curve;
}
