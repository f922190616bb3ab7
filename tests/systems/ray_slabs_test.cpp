#include "systems/ray_slabs.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    using namespace corvane;
    using ray_slabs::child_pair;

#if defined(__SSE2__)
    // The ray walk tests a node's two children together in registers; one lane mixed up
    // (an axis, a corner, or the children swapped) would steer the walk wrong without
    // failing loudly. Both forms must give the very same answer.
    TEST(RaySlabs, ChildrenTogetherMatchOneByOne)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<f32> coordinate(-20.0f, 20.0f);
        std::uniform_real_distribution<f32> size(0.0f, 6.0f);
        std::uniform_real_distribution<f32> reach(0.2f, 3.0f);
        auto any_box = [&] {
            const Vector3f low{coordinate(random), coordinate(random), coordinate(random)};
            return aabb_tree::box{low, {low.x + size(random), low.y + size(random), low.z + size(random)}};
        };
        const f32 bounds[] = {aabb_tree::no_hit, 1.0f, 0.25f, 0.0f};
        int reached = 0;
        for (int i = 0; i < 20000; ++i)
        {
            const aabb_tree::box first = any_box();
            const aabb_tree::box second = any_box();
            // Most lines aim at the first box's corner, so both hits and misses are common.
            const Vector3f start{coordinate(random), coordinate(random), coordinate(random)};
            const f32 stretch = reach(random);
            const Vector3f end{start.x + (first.max.x - start.x) * stretch, start.y + (first.max.y - start.y) * stretch, start.z + (first.max.z - start.z) * stretch};
            const ray_slabs::line exact(start, end);
            if (exact.any_parallel) continue;
            const ray_slabs::shrunk_line path(exact, aabb_tree::fat_margin);
            const f32 bound = bounds[i % std::size(bounds)];

            const child_pair expected = ray_slabs::children_one_by_one<false>{path}.Test(first, second, bound);
            const child_pair got = ray_slabs::children_together(path).Test(first, second, bound);
            ASSERT_EQ(got.reachable, expected.reachable) << "case " << i;
            if (expected.reachable & 1) ASSERT_EQ(got.enter_first, expected.enter_first) << "case " << i;
            if (expected.reachable & 2) ASSERT_EQ(got.enter_second, expected.enter_second) << "case " << i;
            reached += expected.reachable != 0;
        }
        EXPECT_GT(reached, 500);  // the cases reach boxes, not only miss them
    }
#endif

    struct reach_case
    {
        const char* name;
        Vector3f start;
        Vector3f end;
        f32 bound;
        bool reachable;
    };

    // The box [-1, 1]^3 after the walk's shrink, so its children are given grown by the margin.
    constexpr reach_case reach_cases[] = {
        {"entered ahead", {-3, 0.1f, 0.2f}, {3, 0.3f, 0.1f}, aabb_tree::no_hit, true},
        {"entered past the bound", {-3, 0.1f, 0.2f}, {3, 0.3f, 0.1f}, 0.3f, false},
        {"start inside, bound at 0", {0.2f, 0.1f, 0.3f}, {5, 0.3f, 0.1f}, 0.0f, true},
        {"wholly behind the start", {3, 0.1f, 0.2f}, {5, 0.3f, 0.1f}, aabb_tree::no_hit, false},
        {"passing beside", {-3, 3, 0.2f}, {3, 3.1f, 0.1f}, aabb_tree::no_hit, false},
    };

    TEST(RaySlabs, ReachCases)
    {
        const f32 m = aabb_tree::fat_margin;
        const aabb_tree::box grown{{-1 - m, -1 - m, -1 - m}, {1 + m, 1 + m, 1 + m}};
        const aabb_tree::box elsewhere{{100, 100, 100}, {101, 101, 101}};
        for (const reach_case& c : reach_cases)
        {
            const ray_slabs::line exact(c.start, c.end);
            const ray_slabs::shrunk_line path(exact, m);
            const child_pair alone = ray_slabs::children_one_by_one<false>{path}.Test(grown, elsewhere, c.bound);
            EXPECT_EQ(alone.reachable, c.reachable ? 1 : 0) << c.name;
#if defined(__SSE2__)
            const child_pair together = ray_slabs::children_together(path).Test(elsewhere, grown, c.bound);
            EXPECT_EQ(together.reachable, c.reachable ? 2 : 0) << c.name;
#endif
        }
    }
}
