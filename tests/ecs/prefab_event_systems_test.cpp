/*
 * Checks what deleting an entity does to the entities linked to it, through the handlers
 * registered for the parent, child and prefab-reference deletion events. The first test pins where
 * those systems stand in the registration order. The others build small worlds with Create, Link,
 * Instantiate and Clone, delete something, and check who is left and whether both sides of each
 * link still agree. Some lock an archetype to hold deletions back until the unlock, and two delete
 * every entity at once.
 */
#include "prefab_world.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    TEST(PrefabEventSystems, SitBetweenTheTriggerAndTheCaptureSystems)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->system_manager.RegisterEventSystems(*world);

        struct expected_system
        {
            std::size_t position;
            u64 guid;
            const char* name;
        };
        // The position is part of what is tested: a system added, dropped or moved ahead of these
        // shifts them and fails the comparison.
        constexpr expected_system expected[] = {
            {2, 0xefbef20cb7093863, "onevent_unittriggerexit_system"},
            {3, 0x292d21c8f8b8510f, "OnEvent_ParentDeleted"},
            {4, 0x7a0584d490664d96, "OnEvent_ChildDeleted"},
            {5, 0xf508aecb4fa3d73c, "OnEvent_ReferencePrefabDeleted"},
            {6, 0x0b4bf9138ee62170, "OnEvent Point Captured System"},
        };
        // Stops the test if the count is off, before any record is read by its position.
        ASSERT_EQ(world->system_manager.SystemCount(), 10u);
        for (const expected_system& system : expected)
        {
            const auto& record = world->system_manager.RecordAt(system.position);
            EXPECT_EQ(record.guid, system.guid) << system.position;
            EXPECT_EQ(std::string(record.name), system.name) << system.position;
            EXPECT_EQ(record.kind, system::type::type_kind::event) << system.position;
        }
        // The manager answers null for an event nobody registered, so these show that registering
        // the systems brought the events in as well.
        EXPECT_NE(world->event_manager.FindEvent<vm::instance::OnEvent_ParentDeleted>(), nullptr);
        EXPECT_NE(world->event_manager.FindEvent<vm::instance::OnEvent_ChildDeleted>(), nullptr);
        EXPECT_NE(world->event_manager.FindEvent<vm::instance::OnEvent_ReferencePrefabDeleted>(), nullptr);
    }

    using hierarchy_deletion = prefab_world;

    TEST_F(hierarchy_deletion, DeletingAChildRemovesExactlyItsIndex)
    {
        archetype::instance& roots = Archetype<::parent, ::name>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        const u32 root = Create(roots, "root");
        const u32 first = Create(leaves, "first");
        const u32 second = Create(leaves, "second");
        const u32 third = Create(leaves, "third");
        for (const u32 leaf : {first, second, third}) Link(root, leaf);

        // The last leaf fills the hole, so "third" moves from row 2 to row 1. The set holds global
        // indices, not rows, and must not change for it.
        Delete(second);
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{first, third}));
        EXPECT_TRUE(Alive(first));
        EXPECT_TRUE(Alive(third));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Says where each level of the chain lives, because a deletion that sets off another one in
    // the same pool can move rows the first is still working with.
    struct chain_case
    {
        const char* label;
        // Which of three archetypes (0, 1, 2) holds the root, the middle and the leaf.
        int root, middle, leaf;
    };

    class chain_deletion : public prefab_world, public ::testing::WithParamInterface<chain_case>
    {
    };

    // Bystanders are made around the chain so every removal moves some row into a hole.
    TEST_P(chain_deletion, DeletingTheRootOfAThreeLevelChainDeletesAllThree)
    {
        // All three have the parent, child and name columns the chain needs; the extra component
        // only makes them different archetypes.
        std::array<archetype::instance*, 3> kinds{
            &Archetype<::parent, ::child, ::name>(),
            &Archetype<::parent, ::child, ::name, ::transform>(),
            &Archetype<::parent, ::child, ::name, ::scale>(),
        };
        std::vector<u32> bystanders;
        // Puts a bystander in the same pool ahead of each member of the chain.
        auto make = [&](int kind, const char* text) {
            bystanders.push_back(Create(*kinds[kind], "bystander"));
            return Create(*kinds[kind], text);
        };
        const u32 leaf = make(GetParam().leaf, "leaf");
        const u32 root = make(GetParam().root, "root");
        const u32 middle = make(GetParam().middle, "middle");
        // With a bystander after them too, no member of the chain starts out as the last row of
        // its pool.
        for (int kind = 0; kind < 3; ++kind) bystanders.push_back(Create(*kinds[kind], "bystander"));
        Link(root, middle);
        Link(middle, leaf);
        // The root has a child column like the others, so it has to say that it has no parent; its
        // own deletion then has no set to update.
        Get<::child>(root).ParentGID = entity::invalid_index;

        Delete(root);
        for (const u32 gone : {root, middle, leaf}) EXPECT_FALSE(Alive(gone)) << gone;
        for (const u32 kept : bystanders)
        {
            EXPECT_TRUE(Alive(kept)) << kept;
            // The name shows that a bystander moved into a hole took its own data along and that
            // its record points at the new row.
            EXPECT_EQ(NameOf(kept), "bystander");
        }
        // Nine entities were made, three in the chain and six bystanders, and exactly the six
        // remain.
        EXPECT_EQ(LiveCount(), bystanders.size());
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // With 0, 1, 0 the cascade goes from pool 0 to pool 1 and back into pool 0, the pool the root
    // itself is being removed from.
    constexpr chain_case chain_cases[] = {
        {"AllInOnePool", 0, 0, 0},
        {"EachInItsOwnPool", 0, 1, 2},
        {"LeafInTheRootsPoolMiddleElsewhere", 0, 1, 0},
        {"MiddleInTheRootsPoolLeafElsewhere", 0, 0, 2},
    };

    INSTANTIATE_TEST_SUITE_P(PrefabWorld, chain_deletion, ::testing::ValuesIn(chain_cases),
                             [](const auto& info) { return std::string(info.param.label); });

    TEST_F(hierarchy_deletion, LoopingParentLinksAreDeletedOnce)
    {
        archetype::instance& nodes = Archetype<::parent, ::child, ::name>();
        archetype::instance& others = Archetype<::parent, ::child, ::transform>();
        const u32 a = Create(nodes, "a");
        const u32 b = Create(others);
        const u32 c = Create(nodes, "c");
        const u32 self = Create(nodes, "self");
        const u32 bystander = Create(nodes, "bystander");
        // The links run a to b to c and back to a. Deleting b therefore comes round to b again,
        // which must not be deleted a second time; "self" is the shortest such loop.
        Link(a, b);
        Link(b, c);
        Link(c, a);
        Link(self, self);

        Delete(b);
        Delete(self);
        // Five entities were made; the loop of three and the self-linked one are gone.
        EXPECT_EQ(LiveCount(), 1u);
        EXPECT_TRUE(Alive(bystander));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Indices of freed records, of entities without a child column, and out of the table.
    TEST_F(hierarchy_deletion, StaleChildIndicesAreSkipped)
    {
        archetype::instance& roots = Archetype<::parent, ::name>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        archetype::instance& plain = Archetype<::name>();
        const u32 root = Create(roots, "root");
        const u32 leaf = Create(leaves, "leaf");
        const u32 not_a_child = Create(plain, "not a child");
        Link(root, leaf);
        auto& children = Get<::parent>(root).ChildrenGID;
        children.insert(not_a_child);
        children.insert(entity::max_live_entities);
        children.insert(entity::invalid_index);

        Delete(root);
        EXPECT_FALSE(Alive(leaf));
        // Being listed is not enough to be deleted with the parent: this one is alive, but it has
        // no child column.
        EXPECT_TRUE(Alive(not_a_child));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // A child in an archetype that is being walked goes when the walk ends.
    TEST_F(hierarchy_deletion, AChildInALockedArchetypeGoesAtTheUnlock)
    {
        archetype::instance& roots = Archetype<::parent>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        const u32 root = Create(roots);
        const u32 leaf = Create(leaves, "leaf");
        Link(root, leaf);

        // Only the leaves are locked, so the root goes at once while the deletion of its child has
        // to wait.
        leaves.Lock();
        Delete(root);
        EXPECT_FALSE(Alive(root));
        // Marked but not yet removed: the record stays taken until the unlock, so no new entity
        // can be given its index.
        EXPECT_TRUE(Record(leaf).Validation.IsZombie());
        EXPECT_TRUE(WorldIsConsistent(world));
        leaves.Unlock();
        EXPECT_FALSE(Alive(leaf));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // A parent waiting to be deleted still loses a child deleted meanwhile; otherwise a new
    // entity given the child's freed record would go with the parent.
    TEST_F(hierarchy_deletion, APendingParentForgetsAChildDeletedMeanwhile)
    {
        archetype::instance& roots = Archetype<::parent>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        const u32 root = Create(roots);
        const u32 leaf = Create(leaves, "leaf");
        Link(root, leaf);

        roots.Lock();
        Delete(root);
        // The leaf's archetype is not locked, so it goes at once and must take itself out of the
        // set of a parent that is already marked.
        Delete(leaf);
        EXPECT_TRUE(Get<::parent>(root).ChildrenGID.empty());
        const u32 newcomer = Create(leaves, "newcomer");
        // The record freed last is handed out first, so the newcomer gets the leaf's old index.
        // The rest of the test depends on that.
        ASSERT_EQ(newcomer, leaf);
        Get<::child>(newcomer).ParentGID = entity::invalid_index;
        // The root's deletion finishes here and takes along whatever its set still lists; a stale
        // index in it would now mean the newcomer.
        roots.Unlock();

        EXPECT_FALSE(Alive(root));
        EXPECT_TRUE(Alive(newcomer));
        EXPECT_EQ(NameOf(newcomer), "newcomer");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(hierarchy_deletion, DestroyingEveryEntityDeletesEachOnce)
    {
        archetype::instance& nodes = Archetype<::parent, ::child, ::name>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        std::vector<u32> made;
        // Every third entity, starting with the first, has no parent column and so can have no
        // children.
        for (int i = 0; i < 40; ++i) made.push_back(Create(i % 3 ? nodes : leaves, "member of a deep hierarchy"));
        // Builds trees in which entity i hangs under entity i / 2. Entity 8 goes under 4, but 7
        // stays unlinked, because 3 is one of those without a parent column.
        for (std::size_t i = 1; i < made.size(); ++i)
            if (Has<::parent>(made[i / 2])) Link(made[i / 2], made[i]);

        // An entity can be reached twice, by the walk over the archetypes and through its parent's
        // deletion, but its record must be freed once.
        world.ResetAllEntities();
        EXPECT_EQ(LiveCount(), 0u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    using instance_deletion = prefab_world;

    TEST_F(instance_deletion, DeletingAnInstanceLeavesItsPrefabsSet)
    {
        archetype::instance& prefabs = Archetype<::prefab, ::name>();
        const u32 source = Create(prefabs, "source");
        const u32 first = Instantiate(source);
        const u32 second = Instantiate(source);

        Delete(first);
        // Instantiate entered both instances in the set, and deleting one must remove just that
        // entry.
        EXPECT_EQ(Get<::prefab>(source).PrefabInstancesGID, (index_set{second}));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(instance_deletion, DeletingAPrefabTurnsItsInstancesIntoOrdinaryEntities)
    {
        archetype::instance& prefabs = Archetype<::prefab, ::parent, ::name>();
        archetype::instance& parts = Archetype<::prefab, ::child, ::name>();
        const u32 source = Create(prefabs, "source");
        const u32 part = Create(parts, "part");
        Link(source, part);
        const u32 made = Instantiate(source);
        // The prefab has one child, so the first entry is the instance's copy of it.
        const u32 made_part = *Get<::parent>(made).ChildrenGID.begin();

        // The prefab's own child prefab goes with it; the instances stay, children and all, but
        // name no prefab any more.
        Delete(source);
        EXPECT_FALSE(Alive(source));
        EXPECT_FALSE(Alive(part));
        for (const u32 kept : {made, made_part})
        {
            EXPECT_TRUE(Alive(kept));
            // Dropping the component moves the instance to another archetype in the middle of the
            // prefab's deletion, which is why its links and its name are checked again below.
            EXPECT_FALSE(Has<::reference_prefab>(kept));
        }
        EXPECT_EQ(NameOf(made), "source");
        EXPECT_EQ(Get<::parent>(made).ChildrenGID, (index_set{made_part}));
        EXPECT_TRUE(WorldIsConsistent(world));

        // A new prefab takes the freed record: the former instances are not its instances, and a
        // clone of one joins no prefab.
        const u32 newcomer = Create(prefabs, "newcomer");
        // The free list hands out the last freed record first, so the prefab's record was freed
        // after its child's. The checks below need this match.
        ASSERT_EQ(newcomer, source);
        const u32 clone = Clone(made);
        EXPECT_TRUE(Get<::prefab>(newcomer).PrefabInstancesGID.empty());
        EXPECT_FALSE(Has<::reference_prefab>(clone));
        // Had the old link survived, this deletion would now reach the former instances through
        // the reused index.
        Delete(newcomer);
        EXPECT_TRUE(Alive(made));
        EXPECT_TRUE(Alive(clone));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // An instance listed by a prefab it does not name belongs to another prefab: it stays one.
    TEST_F(instance_deletion, DeletingAPrefabLeavesInstancesOfOtherPrefabs)
    {
        archetype::instance& prefabs = Archetype<::prefab, ::name>();
        const u32 kept_source = Create(prefabs, "kept");
        const u32 deleted_source = Create(prefabs, "deleted");
        const u32 made = Instantiate(kept_source);
        // Put in by hand, so the set of one prefab and the reference held by the instance
        // disagree.
        Get<::prefab>(deleted_source).PrefabInstancesGID.insert(made);

        Delete(deleted_source);
        // Stops the test if the component is gone, since the next line reads it.
        ASSERT_TRUE(Has<::reference_prefab>(made));
        EXPECT_EQ(Get<::reference_prefab>(made).PrefabGID, kept_source);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Scene changes delete every entity: instances moved out of their archetype by their prefab's
    // deletion must not survive in an archetype the walk has passed.
    TEST_F(instance_deletion, DestroyingEveryEntityTakesTheFormerInstancesToo)
    {
        // Has to be created before the prefabs: the walk passes this archetype first, so a former
        // instance that moved into it afterwards would be missed.
        archetype::instance& plain = Archetype<::name>();
        archetype::instance& prefabs = Archetype<::prefab, ::name>();
        Create(plain, "first archetype, walked first");
        const u32 source = Create(prefabs, "source");
        for (int i = 0; i < 3; ++i) Instantiate(source);

        world.archetype_manager.DestroyAllEntities();
        EXPECT_EQ(LiveCount(), 0u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }
}
