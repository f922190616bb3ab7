/*
 * Builds a complete world for a test and gives short ways to create entities, reach their
 * components and check the tree. Entities are named by their global index, and each helper looks
 * up the entity's record, then its archetype and pool, on every call. Box also puts the entity
 * into the tree, while Create and Shape only write components. TreeIsConsistent walks a whole tree
 * and its free list and reports the first broken rule, so it can be called after any operation.
 */
#pragma once
#include "components/collision.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/aabb_tree.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// A world with the engine's component types, for the physics, collision and tree tests.
namespace corvane::test
{
    using component::info;
    using component::info_v;

    inline Vector3f V(f32 x, f32 y, f32 z) { return {x, y, z}; }

    class physics_world : public ::testing::Test
    {
    protected:
        physics_world()
        {
            // Component types are registered first, because archetypes are built from their infos.
            // Create can be used as soon as this constructor is done.
            world.component_manager.RegisterComponents();
            world.archetype_manager.ThreadFreeList();
            world.tree.Reset();
        }

        // An entity with the entity component and T...
        template <typename... T>
        u32 Create()
        {
            // The entity component is always part of the list, so callers name just the extra
            // types and must not repeat it.
            const std::vector<const info*> infos{&info_v<component::entity>, &info_v<T>...};
            archetype::instance* archetype = world.archetype_manager.GetOrCreateArchetype(infos);
            EXPECT_NE(archetype, nullptr);
            auto created = archetype->CreateEntity();
            EXPECT_TRUE(created.has_value());
            // The expectation above does not stop the test, so a failed creation still has to
            // return something: the invalid index, which is not a usable entity.
            return created ? created->GlobalIndex : entity::invalid_index;
        }

        // Gives null when the record has no archetype, as for an entity that is not alive, or when
        // the archetype lacks T. The index itself must lie within the entity table.
        template <typename T>
        T* Find(u32 global_index)
        {
            const entity::info& record = world.archetype_manager.Entities()[global_index];
            return record.archetype ? record.archetype->FindComponent<T>(record.PoolDetails) : nullptr;
        }

        // For entities known to be alive and to hold T. Use Find where the component may be
        // absent.
        template <typename T>
        T& Get(u32 global_index)
        {
            T* found = Find<T>(global_index);
            EXPECT_NE(found, nullptr);
            return *found;
        }

        // A box of the given half size centred on the entity's origin.
        void Shape(u32 global_index, Vector3f position, Vector3f half)
        {
            // The box is stored relative to the position, so a half size of 0.5 gives corners at
            // -0.5 and 0.5 wherever the entity stands. The tree is not told about the change.
            Get<transform>(global_index).Position = position;
            auto& box = Get<boundingbox>(global_index);
            box.MinPoint = {-half.x, -half.y, -half.z};
            box.MaxPoint = {half.x, half.y, half.z};
        }

        // A transform and box, with the extra types T..., with a leaf in the tree.
        template <typename... T>
        u32 Box(Vector3f position, Vector3f half = {0.5f, 0.5f, 0.5f})
        {
            const u32 index = Create<transform, boundingbox, T...>();
            // The shape has to be written before the leaf is added, because the leaf is made from
            // the box and transform as they are at that moment.
            Shape(index, position, half);
            EXPECT_TRUE(world.tree.AddLeaf(Entity(index), Get<boundingbox>(index), Get<transform>(index)));
            return index;
        }

        const component::entity& Entity(u32 global_index)
        {
            const entity::info& record = world.archetype_manager.Entities()[global_index];
            // The record names the pool and the slot in it. The entity must be alive, as its
            // archetype is used without a check.
            return record.archetype->Pool(record.PoolDetails.PoolKey).EntityAt(record.PoolDetails.PoolIndex);
        }

        void Delete(u32 global_index)
        {
            const entity::info& record = world.archetype_manager.Entities()[global_index];
            record.archetype->DeleteEntity(global_index);
        }

        std::set<u32> Overlaps(u32 global_index, f32 margin = 0.0f)
        {
            // Returned as a set so that tests can compare results without depending on the order
            // of the tree walk. An entity reported twice shows up once.
            const auto found = world.tree.QueryOverlaps(Get<boundingbox>(global_index), Get<transform>(global_index), margin);
            return {found.begin(), found.end()};
        }

        // Must stay declared before the reference below: members are initialised in the order of
        // declaration, and the reference is bound to what this pointer owns.
        std::unique_ptr<coordinator::instance> world_storage = std::make_unique<coordinator::instance>();
        coordinator::instance& world = *world_storage;
    };

    // Everything the tree promises between operations: parent links both ways, heights,
    // boxes that hold their children, one leaf per mapped entity, and a free list that holds
    // exactly the nodes not in use.
    inline ::testing::AssertionResult TreeIsConsistent(const aabb_tree& tree)
    {
        constexpr u32 null = aabb_tree::null_node;
        // Touching faces count as contained, so a parent may fit its children exactly.
        auto contains = [](const aabb_tree::box& outer, const aabb_tree::box& inner) {
            return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z
                && outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
        };

        // Marks per node: 1 reached from the root, 2 on the free list.
        std::vector<u8> mark(tree.Capacity(), 0);
        u32 reached = 0;
        u32 leaves = 0;
        if (tree.Root() != null && tree.Node(tree.Root()).parent != null)
            return ::testing::AssertionFailure() << "the root has a parent";
        // Nodes still to visit. The order does not matter, since every check looks at one node and
        // its direct children.
        std::vector<u32> pending;
        if (tree.Root() != null) pending.push_back(tree.Root());
        while (!pending.empty())
        {
            const u32 index = pending.back();
            pending.pop_back();
            if (index >= tree.Capacity()) return ::testing::AssertionFailure() << "node " << index << " is past the pool";
            // A second visit means a cycle or a child shared by two parents. Stopping here also
            // keeps the walk from running forever on a cycle.
            if (mark[index]) return ::testing::AssertionFailure() << "node " << index << " is reached twice";
            mark[index] = 1;
            ++reached;
            const aabb_tree::node& n = tree.Node(index);
            // The height tells the kinds of node apart: -1 is free, 0 is a leaf, and anything
            // above has two children.
            if (n.height < 0) return ::testing::AssertionFailure() << "node " << index << " in the tree is free";
            if (n.height == 0)
            {
                ++leaves;
                // A leaf has no children and keeps its entity's index in child1, so the map from
                // entity to leaf must lead back to this node.
                if (tree.LeafOf(n.child1) != index)
                    return ::testing::AssertionFailure() << "leaf " << index << " of entity " << n.child1 << " is not that entity's leaf";
                continue;
            }
            for (const u32 child : {n.child1, n.child2})
            {
                // Tested before the child is read, so a null or wild index ends in a message
                // instead of a read outside the pool.
                if (child >= tree.Capacity()) return ::testing::AssertionFailure() << "node " << index << " has a missing child";
                if (tree.Node(child).parent != index)
                    return ::testing::AssertionFailure() << "node " << child << " does not name its parent " << index;
                if (!contains(n.fat, tree.Node(child).fat))
                    return ::testing::AssertionFailure() << "node " << index << " does not hold child " << child;
                pending.push_back(child);
            }
            // Two leaves under one node give it height 1. Each child is checked in its own turn,
            // so the heights are right all the way up if every node passes.
            const i32 expected = 1 + std::max(tree.Node(n.child1).height, tree.Node(n.child2).height);
            if (n.height != expected)
                return ::testing::AssertionFailure() << "node " << index << " has height " << n.height << ", not " << expected;
        }
        // The loop showed that each leaf is mapped; equal counts now show that no mapped entity
        // lacks a leaf.
        if (leaves != tree.LeafCount())
            return ::testing::AssertionFailure() << leaves << " leaves in the tree, " << tree.LeafCount() << " mapped";
        if (reached != tree.NodeCount())
            return ::testing::AssertionFailure() << reached << " nodes in the tree, count says " << tree.NodeCount();

        u32 free = 0;
        // Free nodes are chained through their parent field. The list is walked after the tree so
        // that the marks can show a node that is in both.
        for (u32 index = tree.FreeHead(); index != null; index = tree.Node(index).parent)
        {
            if (index >= tree.Capacity()) return ::testing::AssertionFailure() << "free list leaves the pool";
            if (mark[index] == 2) return ::testing::AssertionFailure() << "free list loops at " << index;
            if (mark[index] == 1) return ::testing::AssertionFailure() << "node " << index << " is free and in the tree";
            if (tree.Node(index).height != -1) return ::testing::AssertionFailure() << "free node " << index << " has a height";
            mark[index] = 2;
            ++free;
        }
        // Catches nodes that are in neither place: with a capacity of 16, 3 nodes in the tree and
        // 12 free leave one lost.
        if (free + reached != tree.Capacity())
            return ::testing::AssertionFailure() << free << " free and " << reached << " used nodes in a pool of " << tree.Capacity();
        return ::testing::AssertionSuccess();
    }
}
