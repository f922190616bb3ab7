/*
 * Checks that a scene load rebuilds the bounding box tree: the begin event leaves it empty and the
 * end event fills it from the entities present. The fixture registers the tree system, and the
 * tests fire the two events by hand in that order.
 */
#include "physics_world.h"
#include "systems/tree_system.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;
    using test::V;

    struct tree_system_fixture : test::physics_world
    {
        tree_system_fixture() { system = world.system_manager.RegisterSystem<tree_system>(world, world.component_manager); }

        tree_system* system = nullptr;
    };

    TEST_F(tree_system_fixture, SceneLoadBuildsOneLeafPerBoxedEntity)
    {
        std::vector<u32> boxed;
        for (int i = 0; i < 5; ++i)
        {
            boxed.push_back(Create<transform, boundingbox>());
            // The boxes stand three units apart and do not touch, so the overlap query on the
            // third one, at x = 6, finds only itself.
            Shape(boxed.back(), V(static_cast<f32>(i) * 3.0f, 0, 0), V(0.5f, 0.5f, 0.5f));
        }
        const u32 with_mass = Create<transform, boundingbox, mass>();
        const u32 template_box = Create<transform, boundingbox, ::prefab>();
        const u32 no_box = Create<transform>();

        world.system_manager.OnSceneLoadBegin.Fire();
        EXPECT_EQ(world.tree.Root(), aabb_tree::null_node);
        world.system_manager.OnSceneLoadEnd.Fire();

        // Five plain boxes and the one with mass make six; the prefab and the entity without a box
        // get no leaf.
        EXPECT_EQ(world.tree.LeafCount(), 6u);
        for (const u32 index : boxed) EXPECT_NE(world.tree.LeafOf(index), aabb_tree::null_node);
        EXPECT_NE(world.tree.LeafOf(with_mass), aabb_tree::null_node);
        EXPECT_EQ(world.tree.LeafOf(template_box), aabb_tree::null_node);
        EXPECT_EQ(world.tree.LeafOf(no_box), aabb_tree::null_node);
        EXPECT_TRUE(test::TreeIsConsistent(world.tree));
        EXPECT_EQ(Overlaps(boxed[2]), std::set<u32>{boxed[2]});
    }

    TEST_F(tree_system_fixture, EveryLoadStartsFromAnEmptyTree)
    {
        const u32 first = Box(V(0, 0, 0));
        world.system_manager.OnSceneLoadBegin.Fire();
        world.system_manager.OnSceneLoadEnd.Fire();
        world.system_manager.OnSceneLoadBegin.Fire();
        world.system_manager.OnSceneLoadEnd.Fire();
        // A lone leaf is also the root, so one leaf means one node. Anything kept from the first
        // load would raise these counts.
        EXPECT_EQ(world.tree.LeafCount(), 1u);
        EXPECT_EQ(world.tree.NodeCount(), 1u);
        EXPECT_EQ(world.tree.Capacity(), aabb_tree::initial_capacity);
        EXPECT_EQ(world.tree.Root(), world.tree.LeafOf(first));
    }
}
