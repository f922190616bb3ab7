/*
 * Tests a tree of bounding boxes that answers overlap and ray queries for entities. Plain boxes
 * test the ray and merge arithmetic, hand-built nodes test rotation and deep walks, and entities
 * test insertion, growth, refresh and filtering, with a long random run checked against brute
 * force. A leaf holds its entity's box widened by a margin, and the two kinds of query differ in
 * what they answer for: overlaps go by the leaf, rays by the box as it is now. Component data may
 * change without the tree knowing, until UpdateProxy or Refresh is called.
 */
#include "physics_world.h"
#include "systems/tree_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

namespace
{
    using namespace corvane;
    using test::V;
    using tree_t = aabb_tree;
    // Marks both a missing node and, in a ray result, a missing entity.
    constexpr u32 null = aabb_tree::null_node;
    // Distances are fractions of the way from start to end, with 1 at the end. This value stands
    // for none, is larger than a real distance in the minimum searches below, and as a reach sets
    // no limit.
    constexpr f32 no_hit = aabb_tree::no_hit;

    // In the tests below, Box takes a centre and a half size, 0.5 on each axis when left out, and
    // gives the entity a leaf. Create gives it none, so such an entity is unknown to the tree
    // until AddLeaf or Refresh.
    struct aabb_tree_fixture : test::physics_world
    {
        aabb_tree& tree = world.tree;

        // The reach is left at its default, so a box beyond the end is reported too, with a
        // distance above 1. A test that cares about the segment has to ask WithinSegment.
        tree_t::ray_hit Ray(Vector3f start, Vector3f end, std::span<const u32> excluded = {}, bool allow_bounding_volume = false)
        {
            tree_t::ray_filter filter;
            filter.excluded = excluded;
            filter.allow_bounding_volume = allow_bounding_volume;
            tree.RayQuery({start, end}, filter);
            return filter.best;
        }
    };

    // ---- the slab test --------------------------------------------------------------------

    struct slab_case
    {
        const char* name;
        Vector3f start;
        Vector3f end;
        bool hit;
        // Where the box is entered, as a fraction of the segment: from x = -3 to 3 the face at -1
        // lies 2 of 6 along, so 1/3. A start inside the box, or a box behind the start, is a hit
        // with no_hit, which cannot win a nearest search.
        f32 distance;
    };

    // The unit box [-1, 1]^3.
    constexpr slab_case slab_cases[] = {
        {"straight in along x", {-3, 0, 0}, {3, 0, 0}, true, 1.0f / 3.0f},
        {"box beyond the end is still hit", {-5, 0, 0}, {-4, 0, 0}, true, 4.0f},
        {"start inside is a hit that never wins", {0, 0, 0}, {5, 0, 0}, true, no_hit},
        {"box behind the start", {3, 0, 0}, {5, 0, 0}, true, no_hit},
        {"parallel to x inside the y and z slabs", {-3, 0.5f, -0.5f}, {3, 0.5f, -0.5f}, true, 1.0f / 3.0f},
        {"parallel to x outside the y slab", {-3, 2, 0}, {3, 2, 0}, false, no_hit},
        {"starting on a face plane, parallel to it", {-3, 1, 0}, {3, 1, 0}, true, 1.0f / 3.0f},
        {"starting on the entry plane", {-1, 0, 0}, {3, 0, 0}, true, 0.0f},
        {"diagonal", {-3, -3, -3}, {3, 3, 3}, true, 1.0f / 3.0f},
        {"passing beside", {-3, 3, 0}, {3, 3.1f, 0}, false, no_hit},
        {"zero length inside", {0.5f, 0, 0}, {0.5f, 0, 0}, true, no_hit},
        {"zero length outside", {5, 0, 0}, {5, 0, 0}, false, no_hit},
    };

    TEST(AabbTreeRay, SlabTestCases)
    {
        const tree_t::box unit{{-1, -1, -1}, {1, 1, 1}};
        for (const slab_case& c : slab_cases)
        {
            const auto result = tree_t::RayVsBox(unit, c.start, c.end);
            EXPECT_EQ(result.hit, c.hit) << c.name;
            // Checked for misses as well. A ray that does not move along an axis and starts on a
            // face plane is where slab arithmetic can meet zero times infinity, and comparisons
            // with the resulting NaN are false.
            EXPECT_FALSE(std::isnan(result.distance)) << c.name;
            if (c.hit) EXPECT_FLOAT_EQ(result.distance, c.distance) << c.name;
        }
    }

    TEST(AabbTreeRay, ZeroExtentBoxIsHitWithoutNaN)
    {
        const tree_t::box flat{{-1, 0, -1}, {1, 0, 1}};
        const auto down = tree_t::RayVsBox(flat, V(0, 2, 0), V(0, -2, 0));
        EXPECT_FALSE(down.hit); // a flat box has no inside for the ray to run through
        EXPECT_FALSE(std::isnan(down.distance));
        // This ray runs within the plane of the box, where both y faces lie at the ray's own y.
        // Whether that is a hit is left open; just NaN is ruled out.
        const auto along = tree_t::RayVsBox(flat, V(-2, 0, 0), V(2, 0, 0));
        EXPECT_FALSE(std::isnan(along.distance));
    }

    TEST(AabbTreeRay, FatBoxUsesTheMarginOnEverySide)
    {
        boundingbox local;
        local.MinPoint = V(-1, -2, -3);
        local.MaxPoint = V(1, 2, 3);
        // A negative margin widens the box just as a positive one does: the minimum x is 10 - 1 -
        // 0.5 = 8.5 and the maximum 10 + 1 + 0.5 = 11.5.
        const tree_t::box fat = tree_t::MakeFatBox(local, V(10, 0, 0), -0.5f);
        EXPECT_EQ(fat.min, V(8.5f, -2.5f, -3.5f));
        EXPECT_EQ(fat.max, V(11.5f, 2.5f, 3.5f));
    }

    // A corrupt leaf must not turn its ancestors' boxes into NaN: a NaN box overlaps nothing
    // and would hide the whole subtree from every query.
    TEST(AabbTreeMerge, NaNCoordinateIsDroppedFromEitherSide)
    {
        const f32 nan = std::numeric_limits<f32>::quiet_NaN();
        const tree_t::box good{{-1, -2, -3}, {1, 2, 3}};
        struct merge_case
        {
            const char* name;
            tree_t::box corrupt;
        };
        const merge_case cases[] = {
            {"NaN minimum", {{nan, -1, -1}, {0, 0, 0}}},
            {"NaN maximum", {{0, 0, 0}, {1, 1, nan}}},
            {"all NaN", {{nan, nan, nan}, {nan, nan, nan}}},
        };
        for (const merge_case& c : cases)
        {
            // Both orders matter because a comparison with NaN is false: a minimum written as a <
            // b ? a : b drops a NaN in a but returns one in b.
            for (const bool corrupt_first : {true, false})
            {
                const tree_t::box merged = corrupt_first ? tree_t::MergeBoxes(c.corrupt, good) : tree_t::MergeBoxes(good, c.corrupt);
                const std::string label = std::string(c.name) + (corrupt_first ? ", first" : ", second");
                for (const f32 v : {merged.min.x, merged.min.y, merged.min.z, merged.max.x, merged.max.y, merged.max.z})
                    EXPECT_FALSE(std::isnan(v)) << label;
                // The sound box must be kept whole. The bounds are inequalities because the usable
                // coordinates of the corrupt box may still enlarge the result.
                EXPECT_LE(merged.min.x, good.min.x) << label;
                EXPECT_GE(merged.max.z, good.max.z) << label;
            }
        }
        const tree_t::box plain = tree_t::MergeBoxes(good, {{-5, 0, 0}, {0, 7, 0}});
        EXPECT_EQ(plain.min, V(-5, -2, -3));
        EXPECT_EQ(plain.max, V(1, 7, 3));
    }

    // ---- structure --------------------------------------------------------------------------

    TEST_F(aabb_tree_fixture, OneBoxIsTheRootAndMovingItReinsertsIt)
    {
        const u32 only = Box(V(0, 0, 0));
        ASSERT_EQ(tree.Root(), tree.LeafOf(only));

        EXPECT_FALSE(tree.UpdateProxy(Get<boundingbox>(only), Get<transform>(only), only)) << "inside its margin";
        Get<transform>(only).Position = V(10, 0, 0);
        EXPECT_TRUE(tree.UpdateProxy(Get<boundingbox>(only), Get<transform>(only), only));
        // Taking out the single leaf empties the tree for a moment, so putting it back has to make
        // it the root again.
        EXPECT_EQ(tree.Root(), tree.LeafOf(only));
        EXPECT_TRUE(test::TreeIsConsistent(tree));
        EXPECT_EQ(Overlaps(only), std::set<u32>{only});
    }

    TEST_F(aabb_tree_fixture, UnknownEntityIsNotUpdated)
    {
        const u32 loose = Create<transform, boundingbox>();
        // UpdateProxy moves a leaf that exists. For an entity without one it answers false and
        // adds nothing, as the root that stays null shows.
        EXPECT_FALSE(tree.UpdateProxy(Get<boundingbox>(loose), Get<transform>(loose), loose));
        EXPECT_EQ(tree.Root(), null);
    }

    TEST_F(aabb_tree_fixture, EmptyTreeAnswersNothing)
    {
        const u32 loose = Create<transform, boundingbox>();
        // The margin of 100 is far larger than the box, so the empty answer is due to the tree and
        // not to a query too small.
        EXPECT_TRUE(tree.QueryOverlaps(Get<boundingbox>(loose), Get<transform>(loose), 100.0f).empty());
        EXPECT_EQ(Ray(V(-10, 0, 0), V(10, 0, 0)).entity, null);
    }

    TEST_F(aabb_tree_fixture, TouchingBoxesOverlap)
    {
        const u32 left = Box(V(0, 0, 0));
        const u32 right = Box(V(1, 0, 0));
        // Leaves carry a margin; query the exact box from outside the tree's margin.
        const u32 probe = Create<transform, boundingbox>();
        // The right leaf ends at 1 + 0.5 + fat_margin. The probe begins at 2 + fat_margin - 0.5,
        // the same x, so the faces just meet and equality has to count as overlap. The left leaf
        // ends 1 earlier and stays out.
        Shape(probe, V(2.0f + tree_t::fat_margin, 0, 0), V(0.5f, 0.5f, 0.5f));
        EXPECT_EQ(std::set<u32>({left, right}), Overlaps(left));
        const auto touching = tree.QueryOverlaps(Get<boundingbox>(probe), Get<transform>(probe), 0.0f);
        EXPECT_EQ(std::set<u32>(touching.begin(), touching.end()), std::set<u32>{right});
    }

    TEST_F(aabb_tree_fixture, OffsetPlacesTheLeafAndTheQuery)
    {
        const u32 shifted = Create<transform, boundingbox>();
        Shape(shifted, V(0, 0, 0), V(0.5f, 0.5f, 0.5f));
        // The leaf stands at Position plus Offset, here x = 20. The offset is set before AddLeaf,
        // which is handed the transform to place the leaf by.
        Get<transform>(shifted).Offset = V(20, 0, 0);
        ASSERT_TRUE(tree.AddLeaf(Entity(shifted), Get<boundingbox>(shifted), Get<transform>(shifted)));

        const u32 near_origin = Box(V(0, 0, 0));
        const u32 near_offset = Box(V(20, 0, 0));
        EXPECT_EQ(Overlaps(shifted), std::set<u32>({shifted, near_offset}));
        EXPECT_FALSE(Overlaps(near_origin).contains(shifted));
    }

    struct sibling_case
    {
        const char* name;
        tree_t::box leaf;
        u32 expected_child; // 1, 2, or 0 for the root itself
    };

    // Children at x in [-3, -2] and [2, 3], y and z in [0, 1]; the new box lies between them.
    const sibling_case sibling_cases[] = {
        {"equal costs go to the second child", {{-0.5f, 0, 0}, {0.5f, 1, 1}}, 2},
        {"nearer the first child", {{-2.5f, 0, 0}, {-2.2f, 1, 1}}, 1},
        {"nearer the second child", {{2.2f, 0, 0}, {2.5f, 1, 1}}, 2},
    };

    TEST_F(aabb_tree_fixture, BestSiblingCases)
    {
        for (const sibling_case& c : sibling_cases)
        {
            tree.Reset();
            // The half size is reduced by the margin the leaf will add, so the leaf comes out 0.5
            // to each side of the centre: x from -3 to -2 here, and 2 to 3 for the second box.
            const u32 first = Box(V(-2.5f, 0.5f, 0.5f), V(0.5f - tree_t::fat_margin, 0.5f - tree_t::fat_margin, 0.5f - tree_t::fat_margin));
            const u32 second = Box(V(2.5f, 0.5f, 0.5f), V(0.5f - tree_t::fat_margin, 0.5f - tree_t::fat_margin, 0.5f - tree_t::fat_margin));
            // Fat boxes of zero-size entities are exactly the 1-wide boxes described above.
            ASSERT_EQ(tree.Node(tree.LeafOf(first)).fat.min, V(-3, 0, 0)) << c.name;
            const u32 root = tree.Root();
            const u32 expected = c.expected_child == 0 ? root : c.expected_child == 1 ? tree.LeafOf(first) : tree.LeafOf(second);
            // In the tie case the new box joined with the first child spans x from -3 to 0.5 and
            // with the second from -0.5 to 3, both 3.5 wide. Cost cannot decide there, and the
            // test pins the choice to the second child.
            EXPECT_EQ(tree.FindBestSibling(c.leaf), expected) << c.name;
            (void)root;
        }
    }

    TEST_F(aabb_tree_fixture, BestSiblingStopsWhereDescendingCostsMore)
    {
        // Two far leaves; a large new box costs more under either child than beside the root.
        Box(V(-50, 0, 0));
        Box(V(50, 0, 0));
        const tree_t::box huge{{-200, -200, -200}, {200, 200, 200}};
        // The huge box already contains both leaves, so joined with the root or with either child
        // it gives the same box. Going down would save nothing there, and the old root would have
        // to grow as well.
        EXPECT_EQ(tree.FindBestSibling(huge), tree.Root());
    }

    // Balance cases are built by hand: a node A with children B and C of chosen heights.
    struct balance_fixture : aabb_tree_fixture
    {
        u32 Leaf(f32 x)
        {
            const u32 index = tree.AllocateNode();
            auto& n = tree.Node(index);
            n.fat = {{x, 0, 0}, {x + 1, 1, 1}};
            // A leaf, marked by height 0, keeps its entity index in child1 and its validation
            // value in child2. The numbers here name no entity made by these tests, which is
            // enough for Balance, as it works on the structure. The parent is left for Join to
            // set.
            n.child1 = 4000 + index;
            n.child2 = 0;
            n.height = 0;
            return index;
        }

        // Height and box are worked out from the children, so both must be finished first. The new
        // node's own parent is not set here: either a further Join does it, or the test sets it to
        // null for the top node.
        u32 Join(u32 first, u32 second)
        {
            const u32 index = tree.AllocateNode();
            auto& n = tree.Node(index);
            n.child1 = first;
            n.child2 = second;
            tree.Node(first).parent = index;
            tree.Node(second).parent = index;
            n.height = 1 + std::max(tree.Node(first).height, tree.Node(second).height);
            n.fat = tree_t::MergeBoxes(tree.Node(first).fat, tree.Node(second).fat);
            return index;
        }

        // A subtree of the given height.
        u32 OfHeight(int height, f32& x)
        {
            // A subtree of height h is one of height h - 1 joined with a single leaf, so height 2
            // has three leaves and moves x on by 3. Passing x by reference places the leaves side
            // by side instead of on top of each other.
            if (height == 0) return Leaf(x++);
            const u32 first = OfHeight(height - 1, x);
            const u32 second = OfHeight(0, x);
            return Join(first, second);
        }

        i32 Height(u32 index) { return tree.Node(index).height; }
    };

    struct balance_case
    {
        int b_height;
        int c_height;
        bool rotates;
    };

    TEST_F(balance_fixture, OnlyADifferenceOfTwoRotates)
    {
        const balance_case cases[] = {{0, 0, false}, {0, 1, false}, {1, 0, false}, {0, 2, true}, {2, 0, true}, {1, 3, true}, {3, 1, true}};
        for (const balance_case& c : cases)
        {
            tree.Reset();
            f32 x = 0;
            const u32 b = OfHeight(c.b_height, x);
            const u32 cc = OfHeight(c.c_height, x);
            const u32 a = Join(b, cc);
            // The null parent is what makes this node the top. Reset left the tree without a root
            // and these nodes were linked by hand, so the root checked below can only have been
            // set by Balance.
            tree.Node(a).parent = null;

            const u32 top = tree.Balance(a);
            const std::string label = std::to_string(c.b_height) + "/" + std::to_string(c.c_height);
            if (!c.rotates)
            {
                EXPECT_EQ(top, a) << label;
                continue;
            }
            // The taller child is lifted into the place of a, and a becomes its child.
            const u32 raised = c.c_height > c.b_height ? cc : b;
            EXPECT_EQ(top, raised) << label;
            EXPECT_EQ(tree.Root(), raised) << label;
            EXPECT_EQ(tree.Node(raised).parent, null) << label;
            EXPECT_EQ(tree.Node(a).parent, raised) << label;
            // After the rotation both sides differ by at most one.
            const auto& r = tree.Node(raised);
            // For 0/2, c has children of heights 1 and 0. Giving the lower one to a makes a's
            // height 1, so c ends with 1 against 1. Giving a the taller one would leave 2 against
            // 0, no better than before.
            EXPECT_LE(std::abs(Height(r.child1) - Height(r.child2)), 1) << label;
            const auto& lowered = tree.Node(a);
            // After the rotation a has a different child on one side, so its stored height must be
            // worked out anew and the child it took over must point back to it.
            EXPECT_EQ(lowered.height, 1 + std::max(Height(lowered.child1), Height(lowered.child2))) << label;
            EXPECT_EQ(tree.Node(lowered.child1).parent, a) << label;
            EXPECT_EQ(tree.Node(lowered.child2).parent, a) << label;
        }
    }

    TEST_F(balance_fixture, RotationUnderAParentReplacesTheChildSlot)
    {
        f32 x = 0;
        // The two arguments may be evaluated in either order, which changes the x of the leaves
        // but not the heights, 0 against 2, that bring about the rotation.
        const u32 a = Join(OfHeight(0, x), OfHeight(2, x));
        const u32 other = Leaf(x++);
        const u32 top = Join(other, a);
        tree.Node(top).parent = null;

        const u32 raised = tree.Balance(a);
        EXPECT_NE(raised, a);
        // The old node sat in child2 of top, so that slot must now name the raised node. A link
        // changed on one side alone would leave walks from the root and walks to the root in
        // disagreement.
        EXPECT_EQ(tree.Node(top).child2, raised);
        EXPECT_EQ(tree.Node(raised).parent, top);
    }

    // A ray walk keeps the farther child of every level it passes. In a tree this lopsided
    // that is more than the walk's inline stack holds, and it must carry on in a larger one
    // without losing what it kept first: here the nearest box.
    TEST_F(balance_fixture, RayWalkDeeperThanItsInlineStackFindsTheNearestBox)
    {
        constexpr int depth = 200;
        // Builds a leaf with the real entity index and validation value, so that a ray query
        // accepts it as a live entity. AddLeaf would not do here, because its balancing would undo
        // the lopsided shape.
        auto leaf_of = [&](u32 entity) {
            const u32 leaf = tree.AllocateNode();
            auto& n = tree.Node(leaf);
            n.fat = tree_t::MakeFatBox(Get<boundingbox>(entity), Get<transform>(entity).Position, tree_t::fat_margin);
            n.child1 = entity;
            n.child2 = Entity(entity).validation.Value;
            return leaf;
        };
        // Each level holds one box on the ray and, below, all the farther ones plus a box beside
        // the ray near its start: the ray enters that subtree first, so the box of every level
        // waits on the stack while the walk goes down.
        const u32 beside = Box(V(5, 3, 0));
        std::vector<u32> on_ray;
        for (int k = 0; k < depth; ++k) on_ray.push_back(Box(V(static_cast<f32>(1000 + k), 0, 0)));
        // Box has already put these entities into a balanced tree. Reset drops those nodes but not
        // the entities, whose leaves are then made again by hand.
        tree.Reset();
        u32 chain = leaf_of(beside);
        // Going from the farthest box to the nearest puts the box at 1000 on the top level. It is
        // therefore the first one kept on the stack and the last one looked at, so losing the
        // oldest entries would lose the right answer.
        for (auto it = on_ray.rbegin(); it != on_ray.rend(); ++it) chain = Join(leaf_of(*it), chain);
        ASSERT_TRUE(tree.InsertLeaf(chain)); // an empty tree takes it as its root
        // One level is added for each box on the ray, starting from a single leaf of height 0.
        ASSERT_EQ(Height(tree.Root()), depth);
        // One ray runs along the axis and one slightly across it. At x = 1000 the second is at y =
        // 0.25 and z = 0.125, still inside the unit boxes.
        for (const Vector3f end : {V(2000, 0, 0), V(2000, 0.5f, 0.25f)})
        {
            const auto hit = Ray(V(0, 0, 0), end);
            EXPECT_EQ(hit.entity, on_ray.front());
            // The nearest box is centred at 1000 with half size 0.5, so it is entered at x = 999.5
            // of 2000.
            EXPECT_FLOAT_EQ(hit.distance, 999.5f / 2000);
        }
    }

    TEST_F(aabb_tree_fixture, BoxesInALineMakeAShallowTree)
    {
        // Inserting in sorted order is the worst case for a tree that does not rotate. Perfect
        // balance would give height 9, as 512 is 2 to the 9th, and the limit of 20 leaves room for
        // the imbalance that Balance tolerates.
        for (int i = 0; i < 512; ++i) Box(V(static_cast<f32>(i) * 3.0f, 0, 0));
        ASSERT_TRUE(test::TreeIsConsistent(tree));
        // Unbalanced, a line would be 511 deep.
        EXPECT_LE(tree.Node(tree.Root()).height, 20);
    }

    TEST_F(aabb_tree_fixture, PoolGrowsPastItsSceneCapacity)
    {
        std::vector<u32> boxes;
        for (int i = 0; i < 1500; ++i) boxes.push_back(Box(V(static_cast<f32>(i % 40) * 2.0f, static_cast<f32>(i / 40) * 2.0f, 0)));
        EXPECT_GT(tree.Capacity(), tree_t::initial_capacity);
        EXPECT_EQ(tree.LeafCount(), 1500u);
        // Each inner node has two children, so 1500 leaves need 1499 inner nodes, 2999 in all. A
        // larger count would mean that nodes are lost or left over.
        EXPECT_EQ(tree.NodeCount(), 2u * 1500u - 1u);
        ASSERT_TRUE(test::TreeIsConsistent(tree));
        // The first box went in before the pool grew and the last is there after it, so finding
        // both shows that growing kept the nodes and their links.
        for (const u32 index : {boxes.front(), boxes[777], boxes.back()}) EXPECT_TRUE(Overlaps(index).contains(index));
    }

    TEST_F(aabb_tree_fixture, ResetGivesAFreshPool)
    {
        for (int i = 0; i < 1200; ++i) Box(V(static_cast<f32>(i) * 2.0f, 0, 0));
        tree.Reset();
        // Reset gives back the size of the pool as well as its contents.
        EXPECT_EQ(tree.Capacity(), tree_t::initial_capacity);
        EXPECT_EQ(tree.Root(), null);
        EXPECT_EQ(tree.LeafCount(), 0u);
        EXPECT_TRUE(test::TreeIsConsistent(tree));
    }

    // ---- random operations against brute force ----------------------------------------------

    TEST_F(aabb_tree_fixture, RandomOperationsMatchBruteForce)
    {
        // The fixed seed repeats the same run with the same standard library, so a step number in
        // a failure message can be reached again.
        std::mt19937 random(12345);
        std::uniform_real_distribution<f32> coordinate(-30.0f, 30.0f);
        std::uniform_real_distribution<f32> size(0.1f, 3.0f);
        std::uniform_real_distribution<f32> nudge(-0.8f, 0.8f);
        std::uniform_int_distribution<int> operation(0, 9);
        std::vector<u32> live;

        auto fat_of = [&](u32 entity) { return tree.Node(tree.LeafOf(entity)).fat; };
        // Strict comparisons, so boxes that just touch are not apart, matching what
        // TouchingBoxesOverlap expects of the tree.
        auto apart = [](const tree_t::box& a, const tree_t::box& b) {
            return a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z || b.min.z > a.max.z;
        };

        for (int step = 0; step < 2000; ++step)
        {
            // Draws 0 to 2 add a box, 3 to 5 nudge one, 6 removes one, 7 and 8 ask for overlaps
            // and 9 casts a ray. Below five boxes the step adds one, so the picks by live.size()
            // never divide by zero.
            const int op = live.size() < 5 ? 0 : operation(random);
            if (op <= 2)
            {
                live.push_back(Box(V(coordinate(random), coordinate(random), coordinate(random)), V(size(random), size(random), size(random))));
            }
            else if (op <= 5)
            {
                const u32 moved = live[random() % live.size()];
                Vector3f& position = Get<transform>(moved).Position;
                // A nudge may leave the box inside its leaf or carry it out, and small ones add up
                // over several steps, so UpdateProxy can meet both cases.
                position = V(position.x + nudge(random), position.y + nudge(random), position.z + nudge(random));
                tree.UpdateProxy(Get<boundingbox>(moved), Get<transform>(moved), moved);
            }
            else if (op == 6)
            {
                const std::size_t which = random() % live.size();
                // The leaf goes before the entity, so no leaf of a dead entity is left behind.
                // Deleting the entity first is tested separately further down.
                EXPECT_TRUE(tree.RemoveLeaf(live[which]));
                Delete(live[which]);
                live.erase(live.begin() + static_cast<std::ptrdiff_t>(which));
            }
            else if (op <= 8)
            {
                const u32 asking = live[random() % live.size()];
                const f32 margin = op == 8 ? 1.5f : 0.0f;
                const tree_t::box query = tree_t::MakeFatBox(Get<boundingbox>(asking), Get<transform>(asking).Position, margin);
                // The reference compares the query with the leaves' widened boxes, as an overlap
                // query answers for those, and it includes the asking entity itself.
                std::set<u32> expected;
                for (const u32 other : live)
                    if (!apart(query, fat_of(other))) expected.insert(other);
                ASSERT_EQ(Overlaps(asking, margin), expected) << "step " << step;
            }
            else
            {
                const tree_t::segment ray{V(coordinate(random), coordinate(random), coordinate(random)), V(coordinate(random), coordinate(random), coordinate(random))};
                // Rays meet each entity's box where it is now (its leaf holds it: a nudge
                // within the leaf's margin leaves the leaf where it was).
                auto own_of = [&](u32 entity) {
                    const Vector3f& at = Get<transform>(entity).Position;
                    const boundingbox& local = Get<boundingbox>(entity);
                    return tree_t::box{{at.x + local.MinPoint.x, at.y + local.MinPoint.y, at.z + local.MinPoint.z},
                                       {at.x + local.MaxPoint.x, at.y + local.MaxPoint.y, at.z + local.MaxPoint.z}};
                };
                // Starting from no_hit, a box around the start or behind it changes nothing,
                // because its hit carries the same value.
                f32 nearest = no_hit;
                for (const u32 other : live)
                {
                    const auto hit = tree_t::RayVsBox(own_of(other), ray.start, ray.end);
                    if (hit.hit) nearest = std::min(nearest, hit.distance);
                }
                const auto found = Ray(ray.start, ray.end);
                // Distances are compared instead of entities because two boxes may be entered at
                // the same point. The comparison is exact, so a distance off by the last bit fails
                // too.
                ASSERT_EQ(found.distance, nearest) << "step " << step;
                tree_t::ray_filter within;
                // The same ray limited to its segment must give the same distance if that lies
                // within the segment and nothing otherwise.
                within.reach = 1.0f;
                tree.RayQuery(ray, within);
                ASSERT_EQ(within.best.distance, tree_t::WithinSegment(nearest) ? nearest : no_hit) << "step " << step;
                if (nearest != no_hit)
                {
                    // The entity reported must really be entered at that distance, whichever of
                    // several equal ones it is.
                    EXPECT_EQ(tree_t::RayVsBox(own_of(found.entity), ray.start, ray.end).distance, nearest);
                }
            }
            // Run after each operation, so a failure names the step that broke the tree and not a
            // later query that met the damage.
            ASSERT_TRUE(test::TreeIsConsistent(tree)) << "step " << step;
        }
    }

    // ---- ray queries and their filter -------------------------------------------------------

    TEST_F(aabb_tree_fixture, RayFindsTheNearestBoxEvenPastTheEnd)
    {
        const u32 far = Box(V(10, 0, 0));
        const u32 near = Box(V(5, 0, 0));
        const auto hit = Ray(V(0, 0, 0), V(1, 0, 0));
        EXPECT_EQ(hit.entity, near);
        // The ray is 1 long and the near face is at 4.5, so the distance is 4.5 segment lengths.
        EXPECT_FLOAT_EQ(hit.distance, 4.5f);
        EXPECT_FALSE(tree_t::WithinSegment(hit.distance));
        // From the other side the box at 10 comes first, which shows that the answer depends on
        // the ray and not on the order of insertion.
        EXPECT_EQ(Ray(V(20, 0, 0), V(0, 0, 0)).entity, far);
    }

    // A block a card shrinks keeps its leaf (the smaller box is still inside it): rays pass
    // where the block no longer is, and meet it where it is now.
    TEST_F(aabb_tree_fixture, RaysMeetABoxThatShrankWhereItIsNow)
    {
        const u32 block = Box(V(5, 0, 0), V(2, 2, 2));
        boundingbox& local = Get<boundingbox>(block);
        local.MinPoint = V(-0.25f, -0.25f, -0.25f);
        local.MaxPoint = V(0.25f, 0.25f, 0.25f);
        EXPECT_FALSE(tree.UpdateProxy(local, Get<transform>(block), block)) << "the leaf stays";
        // The ray still crosses the leaf, which was made for a half size of 2, but passes above
        // the box's new top at 0.25. A query that took the leaf for the box would report it.
        EXPECT_EQ(Ray(V(0, 0.75f, 0), V(10, 0.75f, 0)).entity, null) << "past where its top was";
        const auto hit = Ray(V(0, 0, 0), V(10, 0, 0));
        EXPECT_EQ(hit.entity, block);
        // The shrunken box begins at x = 5 - 0.25 = 4.75, and the ray is 10 long.
        EXPECT_FLOAT_EQ(hit.distance, 0.475f);
    }

    // A box nudged less than its leaf's margin keeps its leaf: rays meet it where it is now,
    // also past where it stood when the leaf was made, and from a start inside the leaf but
    // outside the box.
    TEST_F(aabb_tree_fixture, RaysMeetABoxNudgedWithinItsLeaf)
    {
        const u32 crate = Box(V(5, 0, 0), V(2, 2, 2)); // y from -2 to 2, its leaf to 2.5
        Get<transform>(crate).Position = V(5, 0.4f, 0);  // now up to 2.4
        EXPECT_FALSE(tree.UpdateProxy(Get<boundingbox>(crate), Get<transform>(crate), crate)) << "the leaf stays";
        const auto grazing = Ray(V(0, 2.2f, 0), V(10, 2.2f, 0)); // above where its top was
        EXPECT_EQ(grazing.entity, crate);
        // The box begins at x = 5 - 2 = 3 of 10. The ray's height of 2.2 lies above the old top at
        // 2 and below the new one at 2.4.
        EXPECT_FLOAT_EQ(grazing.distance, 0.3f);
        // Starting inside a box counts as a hit that cannot win, so a search that ranked leaves by
        // that distance would lose this box. Being inside the leaf must still lead on to the
        // entity's own box.
        const auto from_the_leaf = Ray(V(5, 2.45f, 0), V(5, -7.55f, 0)); // starts in the leaf, above the box
        EXPECT_EQ(from_the_leaf.entity, crate);
        // From 2.45 down to the top at 2.4 is 0.05 of a ray 10 long. Subtracting two such close
        // floats loses digits, hence the tolerance.
        EXPECT_NEAR(from_the_leaf.distance, 0.005f, 1e-5f);
    }

    TEST_F(aabb_tree_fixture, RayStartingInsideABoxSeesTheNextOne)
    {
        const u32 around = Box(V(0, 0, 0), V(2, 2, 2));
        const u32 ahead = Box(V(6, 0, 0));
        // The surrounding box is hit with no_hit and so cannot hide the one ahead, which is
        // entered at 5.5 of 10.
        const auto hit = Ray(V(0, 0, 0), V(10, 0, 0));
        EXPECT_EQ(hit.entity, ahead);
        EXPECT_NE(hit.entity, around);
    }

    TEST_F(aabb_tree_fixture, RayAlongAFacePlaneHasNoNaN)
    {
        const u32 floor = Box(V(0, -0.5f, 0), V(5, 0.5f, 5));
        const auto hit = Ray(V(-10, 0, 0), V(10, 0, 0)); // along the floor's top face
        EXPECT_EQ(hit.entity, floor);
        EXPECT_FALSE(std::isnan(hit.distance));
        // The floor begins at x = -5, which is 5 of the 20 units from the start at -10.
        EXPECT_FLOAT_EQ(hit.distance, 0.25f);
    }

    struct reach_case
    {
        const char* name;
        f32 length; // the ray runs from the origin along x, this far
        // The largest distance, in segment lengths, at which a box may still be entered; no_hit
        // sets no limit.
        f32 reach;
        std::vector<f32> boxes; // unit boxes centred on the x axis at these x
        int expected;           // the box reported, -1 for none
        f32 distance;
    };

    // A reach ends the search: nothing entered past it is reported, whatever lies beyond.
    // Each case runs along the x axis and slightly across it, as rays parallel to an axis
    // and rays parallel to none are walked differently.
    TEST_F(aabb_tree_fixture, RayReachCases)
    {
        // With length 4, the box at 4.5 is entered at x = 4, a distance of exactly 1, and counts.
        // The box at 5 is entered at 4.5 / 4 = 1.125 and does not. With length 8 it is entered at
        // 0.5625, which is past a reach of 0.5.
        const reach_case cases[] = {
            {"entered within the segment", 8, 1.0f, {5}, 0, 4.5f / 8},
            {"entered past the end is left out", 4, 1.0f, {5}, -1, no_hit},
            {"entered exactly at the end counts", 4, 1.0f, {4.5f}, 0, 1.0f},
            {"a reach shorter than the segment", 8, 0.5f, {5}, -1, no_hit},
            {"the nearest of several within the reach", 8, 1.0f, {7, 3}, 1, 2.5f / 8},
            {"start inside, the next box past the end", 4, 1.0f, {0, 5}, -1, no_hit},
            {"no reach reports past the end", 4, no_hit, {5}, 0, 4.5f / 4},
        };
        for (const reach_case& c : cases)
        {
            for (const bool across : {false, true})
            {
                tree.Reset();
                std::vector<u32> made;
                for (const f32 x : c.boxes) made.push_back(Box(V(x, 0, 0)));
                // Powers of two keep the parameters exact, so entering at the end gives 1.
                const Vector3f end = across ? V(c.length, 0.25f, 0.125f) : V(c.length, 0, 0);
                tree_t::ray_filter filter;
                filter.reach = c.reach;
                tree.RayQuery({V(0, 0, 0), end}, filter);
                const std::string label = std::string(c.name) + (across ? ", across the axis" : ", along the axis");
                EXPECT_EQ(filter.best.entity, c.expected < 0 ? null : made[static_cast<std::size_t>(c.expected)]) << label;
                EXPECT_EQ(filter.best.distance, c.distance) << label;
                // Reset empties the tree but leaves the entities in the world, so they are deleted
                // separately.
                for (const u32 entity : made) Delete(entity);
            }
        }
    }

    struct filter_case
    {
        const char* name;
        int kind; // 0 plain, 1 pure collider, 2 bounding volume
        bool excluded;
        bool allow_bounding_volume;
        bool reported;
    };

    TEST_F(aabb_tree_fixture, RayFilterCases)
    {
        const filter_case cases[] = {
            {"plain box", 0, false, false, true},
            {"excluded box", 0, true, false, false},
            {"pure collider", 1, false, true, false},
            {"bounding volume not allowed", 2, false, false, false},
            {"bounding volume allowed", 2, false, true, true},
        };
        for (const filter_case& c : cases)
        {
            tree.Reset();
            const u32 target = c.kind == 0 ? Box(V(5, 0, 0)) : c.kind == 1 ? Box<pure_collider_tag>(V(5, 0, 0)) : Box<bounding_volume>(V(5, 0, 0));
            const u32 behind = Box(V(9, 0, 0));
            const std::vector<u32> excluded = c.excluded ? std::vector<u32>{target} : std::vector<u32>{};
            const auto hit = Ray(V(0, 0, 0), V(10, 0, 0), excluded, c.allow_bounding_volume);
            // The box behind shows that a filtered box lets the ray through instead of ending it.
            // The pure collider is left out even where bounding volumes are allowed, so that
            // permission does not cover it.
            EXPECT_EQ(hit.entity, c.reported ? target : behind) << c.name;
            Delete(target);
            Delete(behind);
        }
    }

    TEST_F(aabb_tree_fixture, FilterKeepsAStartingRecordWhenNothingIsNearer)
    {
        Box(V(5, 0, 0));
        tree_t::ray_filter filter;
        // A record already in the filter is the one to beat: the box is entered at 0.45, which is
        // not nearer than 0.1. One filter can therefore be carried through several rays and keep
        // the nearest hit of them all.
        filter.best = {77, 0.1f};
        tree.RayQuery({V(0, 0, 0), V(10, 0, 0)}, filter);
        EXPECT_EQ(filter.best.entity, 77u);
        EXPECT_EQ(filter.best.distance, 0.1f);
    }

    // ---- deleted, reused and new entities ---------------------------------------------------

    TEST_F(aabb_tree_fixture, DeletedEntityIsNotReportedAndLosesItsLeafOnRefresh)
    {
        const u32 doomed = Box(V(5, 0, 0));
        const u32 asking = Box(V(5, 0, 0));
        // Only the entity goes; its leaf stays in the tree until Refresh. Queries made in between
        // have to notice that the leaf's entity is dead.
        Delete(doomed);
        EXPECT_EQ(Overlaps(asking), std::set<u32>{asking});
        EXPECT_EQ(Ray(V(0, 0, 0), V(10, 0, 0)).entity, asking);

        tree.Refresh();
        EXPECT_EQ(tree.LeafOf(doomed), null);
        EXPECT_EQ(tree.LeafCount(), 1u);
        EXPECT_TRUE(test::TreeIsConsistent(tree));
    }

    TEST_F(aabb_tree_fixture, ReusedRecordGivesNoGhostHitsAndIsFoundWhereItIs)
    {
        const u32 doomed = Box(V(5, 0, 0));
        Delete(doomed);
        // The next entity made takes the freed record.
        const u32 reborn = Create<transform, boundingbox>();
        ASSERT_EQ(reborn, doomed);
        Shape(reborn, V(0, 0, 30), V(0.5f, 0.5f, 0.5f));

        // Both entities have the same index, so the validation value kept in the leaf is what
        // tells them apart. Checking the index alone would report the new entity at x = 5, where
        // it has never been.
        EXPECT_EQ(Ray(V(0, 0, 0), V(10, 0, 0)).entity, null) << "the old leaf must not answer for the new entity";
        tree.Refresh();
        EXPECT_EQ(Ray(V(0, 0, 0), V(10, 0, 0)).entity, null);
        // The new entity had no leaf of its own until Refresh made one from its current box at z =
        // 30.
        EXPECT_EQ(Ray(V(0, 0, 20), V(0, 0, 40)).entity, reborn);
        EXPECT_TRUE(test::TreeIsConsistent(tree));
    }

    TEST_F(aabb_tree_fixture, RefreshAddsNewEntitiesAndDropsThoseThatLostTheirBox)
    {
        const u32 made_later = Create<transform, boundingbox>();
        Shape(made_later, V(3, 0, 0), V(0.5f, 0.5f, 0.5f));
        const u32 kept = Box(V(-3, 0, 0));
        const u32 boxless = Box<name>(V(0, 3, 0));
        const component::info* removed[] = {&component::info_v<boundingbox>};
        world.archetype_manager.AddOrRemoveComponents(boxless, {}, removed);
        const u32 template_box = Create<transform, boundingbox, ::prefab>();

        // Four cases meet here: an entity made without a leaf gains one, a box with a leaf keeps
        // it, an entity whose box component was removed loses it, and a prefab with a box is
        // passed over.
        tree.Refresh();
        EXPECT_NE(tree.LeafOf(made_later), null);
        EXPECT_NE(tree.LeafOf(kept), null);
        EXPECT_EQ(tree.LeafOf(boxless), null);
        EXPECT_EQ(tree.LeafOf(template_box), null);
        EXPECT_TRUE(test::TreeIsConsistent(tree));
    }

    TEST_F(aabb_tree_fixture, RefreshMovesLeavesOfTeleportedEntities)
    {
        const u32 moved = Box(V(0, 0, 0));
        // Written straight to the component, so the tree is not told and the leaf stays at the old
        // place until Refresh.
        Get<transform>(moved).Position = V(0, 50, 0);
        EXPECT_EQ(Ray(V(0, 40, -5), V(0, 40, 5)).entity, null);
        tree.Refresh();
        EXPECT_EQ(Ray(V(0, 50, -5), V(0, 50, 5)).entity, moved);
    }

    // ---- raycast from an entity -------------------------------------------------------------

    struct raycast_fixture : aabb_tree_fixture
    {
        // Four segments down from a unit's corners, as the ground probe builds them.
        std::vector<tree_t::segment> GroundProbe(u32 unit)
        {
            const Vector3f p = Get<transform>(unit).Position;
            // MinPoint is negative, so multiplying it by 1 and by -1 gives both sides. MaxPoint is
            // not read, which suits boxes centred on their origin. With a half height of 0.5 each
            // segment ends 1.8 * 0.5 = 0.9 below the origin.
            const Vector3f m = Get<boundingbox>(unit).MinPoint;
            std::vector<tree_t::segment> segments;
            for (const f32 sx : {1.0f, -1.0f})
                for (const f32 sz : {1.0f, -1.0f})
                    segments.push_back({V(p.x + sx * m.x, p.y, p.z + sz * m.z), V(p.x + sx * m.x, p.y + 1.8f * m.y, p.z + sz * m.z)});
            return segments;
        }
    };

    struct ground_case
    {
        const char* name;
        f32 unit_height; // of the unit's origin above the floor's top
        bool within;
    };

    TEST_F(raycast_fixture, GroundProbeComparesSegmentParameters)
    {
        // A unit of half height 0.5 reaches 0.9 below its origin with its probes.
        const ground_case cases[] = {
            {"standing", 0.5f, true},
            {"a little above", 0.8f, true},
            {"just past the probe", 0.95f, false},
            {"high above", 3.0f, false},
        };
        for (const ground_case& c : cases)
        {
            tree.Reset();
            const u32 floor = Box(V(0, -0.5f, 0), V(10, 0.5f, 10));
            const u32 unit = Box(V(0, c.unit_height, 0), V(0.5f, 0.5f, 0.5f));
            const u32 self[] = {unit};
            const auto segments = GroundProbe(unit);
            // The fourth argument widens the search around the unit, here by 0.6. The unit itself
            // is excluded, since its own probes start on its box.
            const auto hit = tree.RaycastFromEntity(segments, unit, Get<transform>(unit), 1.2f * 0.5f, self);
            if (c.within)
            {
                EXPECT_EQ(hit.entity, floor) << c.name;
                EXPECT_TRUE(tree_t::WithinSegment(hit.distance)) << c.name;
                // The floor's top is at y = 0 and a probe is 0.9 long, so heights of 0.5 and 0.8
                // give about 0.556 and 0.889. At 0.95 the result would be about 1.056, past the
                // end.
                EXPECT_NEAR(hit.distance, c.unit_height / 0.9f, 1e-5f) << c.name;
            }
            else
            {
                // Finding no entity and finding one past the end of the segment both count as not
                // standing, so either answer passes.
                EXPECT_FALSE(hit.entity != null && tree_t::WithinSegment(hit.distance)) << c.name;
            }
            Delete(floor);
            Delete(unit);
        }
    }

    TEST_F(raycast_fixture, RaycastSearchesOnlyAroundTheEntity)
    {
        const u32 unit = Box(V(0, 0.5f, 0));
        Box(V(0, -0.5f, 0), V(10, 0.5f, 10));
        const u32 self[] = {unit};
        // The ray passes straight through the box at x = 100, so a search of the whole tree would
        // report it. Getting nothing shows that boxes are gathered around the unit first and the
        // segments tested against those.
        const std::vector<tree_t::segment> far_ray{{V(100, 0.5f, 0), V(100, -5, 0)}};
        Box(V(100, -1, 0));
        EXPECT_EQ(tree.RaycastFromEntity(far_ray, unit, Get<transform>(unit), 1.0f, self).entity, null);
    }

    TEST_F(raycast_fixture, EntityWithoutBoxSearchesAroundItsPosition)
    {
        const u32 marker = Create<transform>();
        Get<transform>(marker).Position = V(0, 1, 0);
        const u32 floor = Box(V(0, -0.5f, 0), V(2, 0.5f, 2));
        const std::vector<tree_t::segment> down{{V(0, 1, 0), V(0, -1, 0)}};
        // Without a box the search starts from the position alone: 1.5 down from y = 1 reaches
        // past the floor's top at 0. The floor is then met after 1 of 2 units.
        const auto near = tree.RaycastFromEntity(down, marker, Get<transform>(marker), 1.5f, {});
        EXPECT_EQ(near.entity, floor);
        EXPECT_FLOAT_EQ(near.distance, 0.5f);
        // The same ray still crosses the floor, but a search of 0.1 around y = 1 ends above it, so
        // the floor is not among the boxes tested.
        const auto too_small = tree.RaycastFromEntity(down, marker, Get<transform>(marker), 0.1f, {});
        EXPECT_EQ(too_small.entity, null);
    }

    TEST_F(raycast_fixture, MissingEntityHitsNothing)
    {
        Box(V(0, 0, 0));
        const std::vector<tree_t::segment> through{{V(-5, 0, 0), V(5, 0, 0)}};
        transform anywhere;
        // No entity was made for either index, and the second is far above those handed out here,
        // so it must be refused before it is used to look up a record. The segment does cross the
        // box, so the empty result comes from the missing entity.
        for (const u32 index : {u32{4000}, u32{0xfffffff0}})
        {
            const auto hit = tree.RaycastFromEntity(through, index, anywhere, 10.0f, {});
            EXPECT_EQ(hit.entity, null);
            EXPECT_EQ(hit.distance, no_hit);
        }
    }
}
