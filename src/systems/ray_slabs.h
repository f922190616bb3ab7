#pragma once
// Slab tests of one line against many boxes: the inner loop of the tree's ray walk.
#include "systems/aabb_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::ray_slabs
{
    inline constexpr f32 infinity = std::numeric_limits<f32>::infinity();

    inline f32 At(const Vector3f& v, int axis) noexcept { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

    struct interval
    {
        f32 enter;
        f32 leave;
    };

    // A walk goes into a box the line crosses, that it leaves ahead of the start, and that
    // it enters before `bound` (the nearest hit so far, never below 0, so a box around the
    // start is always searched).
    inline bool Reachable(const interval& slab, f32 bound) noexcept
    {
        return slab.leave > slab.enter && slab.leave > 0.0f && slab.enter < bound;
    }

    // The line start + t (end - start), prepared for many slab tests. On an axis the line
    // runs parallel to, the slab is everything or nothing: dividing by a zero direction
    // there would give 0 * inf = NaN for a start on the slab's plane.
    struct line
    {
        std::array<f32, 3> origin;
        std::array<f32, 3> inverse;
        std::array<bool, 3> parallel;

        bool any_parallel = false;

        line(const Vector3f& start, const Vector3f& end) noexcept
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                origin[axis] = At(start, axis);
                inverse[axis] = 1.0f / (At(end, axis) - origin[axis]);
                parallel[axis] = !std::isfinite(inverse[axis]);
                any_parallel |= parallel[axis];
            }
        }

        // Where the line enters and leaves the box. Walks
        // pick the variant once per ray: most rays run parallel to no axis, and their slab
        // test is then straight-line code. A parallel axis whose slab holds the start
        // changes nothing; one that misses it makes the enter infinite, so leave > enter
        // fails. Its product, NaN for a start on the plane, is always replaced.
        template <bool WithParallel = true>
        interval Through(const aabb_tree::box& target) const noexcept
        {
            f32 enter = -infinity;
            f32 leave = infinity;
            for (int axis = 0; axis < 3; ++axis)
            {
                const f32 low = At(target.min, axis);
                const f32 high = At(target.max, axis);
                f32 t1 = (low - origin[axis]) * inverse[axis];
                f32 t2 = (high - origin[axis]) * inverse[axis];
                if constexpr (WithParallel)
                {
                    if (parallel[axis])
                    {
                        const bool within = origin[axis] >= low && origin[axis] <= high;
                        t1 = within ? -infinity : infinity;
                        t2 = infinity;
                    }
                }
                enter = std::max(enter, std::min(t1, t2));
                leave = std::min(leave, std::max(t1, t2));
            }
            return {enter, leave};
        }
    };

    // A line tested against boxes that are all shrunk by the same margin: the margin and
    // the start are folded into one bias per side, so each axis costs an add and a
    // multiply per side. Same rules for parallel axes as `line`.
    struct shrunk_line
    {
        std::array<f32, 3> inverse;
        std::array<f32, 3> low_bias;  // shrink - start
        std::array<f32, 3> high_bias; // -shrink - start
        std::array<bool, 3> parallel;
        bool any_parallel;

        shrunk_line(const line& path, f32 shrink) noexcept : inverse(path.inverse), parallel(path.parallel), any_parallel(path.any_parallel)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                low_bias[axis] = shrink - path.origin[axis];
                high_bias[axis] = -shrink - path.origin[axis];
            }
        }

        template <bool WithParallel>
        interval Through(const aabb_tree::box& target) const noexcept
        {
            f32 enter = -infinity;
            f32 leave = infinity;
            for (int axis = 0; axis < 3; ++axis)
            {
                const f32 low = At(target.min, axis) + low_bias[axis];
                const f32 high = At(target.max, axis) + high_bias[axis];
                f32 t1 = low * inverse[axis];
                f32 t2 = high * inverse[axis];
                if constexpr (WithParallel)
                {
                    if (parallel[axis])
                    {
                        const bool within = low <= 0.0f && high >= 0.0f;
                        t1 = within ? -infinity : infinity;
                        t2 = infinity;
                    }
                }
                enter = std::max(enter, std::min(t1, t2));
                leave = std::min(leave, std::max(t1, t2));
            }
            return {enter, leave};
        }
    };

    // What a walk learns about an internal node's two children in one step.
    struct child_pair
    {
        f32 enter_first;
        f32 enter_second;
        int reachable; // bit 0: the first child, bit 1: the second
    };

    // The children one at a time; the form for lines parallel to an axis.
    template <bool WithParallel>
    struct children_one_by_one
    {
        const shrunk_line& path;

        child_pair Test(const aabb_tree::box& first, const aabb_tree::box& second, f32 bound) const noexcept
        {
            const interval a = path.template Through<WithParallel>(first);
            const interval b = path.template Through<WithParallel>(second);
            return {a.enter, b.enter, int(Reachable(a, bound)) | int(Reachable(b, bound)) << 1};
        }
    };

#if defined(__SSE2__)
    // Both children at once, three axes to a register. A box is six floats (min xyz, max
    // xyz), read as two overlapping groups of four: floats 0-3 hold the min corner and
    // floats 2-5 the max corner, one lane later. Every lane read is a coordinate, so no lane
    // ever computes on the bits of a node index (tiny denormal floats, slow to multiply on
    // some processors). The fourth lane of each result is not looked at.
    //
    // Gives the same numbers as shrunk_line for a line parallel to no axis: same folded
    // bias, and each minimum and maximum keeps the operand std::min and std::max keep.
    class children_together
    {
    public:
        explicit children_together(const shrunk_line& path) noexcept
            : m_low_bias(_mm_setr_ps(path.low_bias[0], path.low_bias[1], path.low_bias[2], 0.0f)),
              m_low_inverse(_mm_setr_ps(path.inverse[0], path.inverse[1], path.inverse[2], 0.0f)),
              m_high_bias(_mm_setr_ps(0.0f, path.high_bias[0], path.high_bias[1], path.high_bias[2])),
              m_high_inverse(_mm_setr_ps(0.0f, path.inverse[0], path.inverse[1], path.inverse[2]))
        {
        }

        child_pair Test(const aabb_tree::box& first, const aabb_tree::box& second, f32 bound) const noexcept
        {
            __m128 near_first, far_first, near_second, far_second;
            Axes(first, near_first, far_first);
            Axes(second, near_second, far_second);

            // Lanes 0 and 1 become the first and the second child's enter and leave.
            const __m128 near_xy = _mm_unpacklo_ps(near_first, near_second);
            const __m128 near_z = _mm_unpackhi_ps(near_first, near_second);
            const __m128 enter = _mm_max_ps(near_z, _mm_max_ps(_mm_movehl_ps(near_xy, near_xy), near_xy));
            const __m128 far_xy = _mm_unpacklo_ps(far_first, far_second);
            const __m128 far_z = _mm_unpackhi_ps(far_first, far_second);
            const __m128 leave = _mm_min_ps(far_z, _mm_min_ps(_mm_movehl_ps(far_xy, far_xy), far_xy));

            const __m128 crosses = _mm_and_ps(_mm_cmpgt_ps(leave, enter), _mm_cmpgt_ps(leave, _mm_setzero_ps()));
            const __m128 reachable = _mm_and_ps(crosses, _mm_cmplt_ps(enter, _mm_set1_ps(bound)));
            return {_mm_cvtss_f32(enter), _mm_cvtss_f32(_mm_shuffle_ps(enter, enter, _MM_SHUFFLE(1, 1, 1, 1))), _mm_movemask_ps(reachable) & 3};
        }

    private:
        static_assert(sizeof(aabb_tree::box) == 6 * sizeof(f32) && std::is_standard_layout_v<aabb_tree::box>);
        static_assert(offsetof(aabb_tree::box, max) == 3 * sizeof(f32));

        void Axes(const aabb_tree::box& target, __m128& near, __m128& far) const noexcept
        {
            const f32* floats = reinterpret_cast<const f32*>(&target);
            const __m128 low = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(floats), m_low_bias), m_low_inverse);
            const __m128 high_shifted = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(floats + 2), m_high_bias), m_high_inverse);
            const __m128 high = _mm_shuffle_ps(high_shifted, high_shifted, _MM_SHUFFLE(0, 3, 2, 1));
            near = _mm_min_ps(high, low); // high < low ? high : low, as std::min(low, high)
            far = _mm_max_ps(high, low);  // high > low ? high : low, as std::max(low, high)
        }

        __m128 m_low_bias;
        __m128 m_low_inverse;
        __m128 m_high_bias;
        __m128 m_high_inverse;
    };
#endif
}
