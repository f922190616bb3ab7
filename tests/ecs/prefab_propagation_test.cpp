/*
 * Checks how a change to a prefab reaches the entities made from it, both value edits pushed with
 * UpdateInstances and structural ones made with AddOrRemoveComponents. The fixture builds one
 * prefab with three instances, the second of which records an override of its name. A value test
 * writes the prefab's own column first and then pushes from it. Later tests plant wrong, dead or
 * looping entries in the instance sets and expect a change to pass over them or to end.
 * WorldIsConsistent is asked in each test after its changes.
 */
#include "prefab_world.h"

#include <array>

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    // A prefab with three instances; the second overrides its name.
    class prefab_propagation : public prefab_world
    {
    protected:
        prefab_propagation()
        {
            source = Create(prefabs, "prefab name long enough to live on the heap");
            // Filled in order, so instances[0] and instances[2] are plain and instances[1] alone
            // takes the override below.
            for (u32& made : instances) made = Instantiate(source);
            // An override is two things: the type's guid in ModifiedComponents, which holds back
            // the push, and a value that differs from the prefab's, which shows whether it was
            // held back.
            Get<::reference_prefab>(instances[1]).ModifiedComponents = {info_v<::name>.guid};
            Get<::name>(instances[1]).Name = "an override that must survive";
        }

        // What the inspector does after editing the prefab's component of type T.
        template <typename T>
        void Edit(const T& value)
        {
            // The value has to be stored before the push, because UpdateInstances is handed the
            // address of the prefab's own column and not the argument.
            Get<T>(source) = value;
            component::info_v<T>.UpdateInstances(&Get<T>(source), Record(source).PoolDetails, prefabs);
        }

        // Member initialisers run after the base class is built and before the constructor body,
        // so the world is ready here and the archetype exists when the body calls Create.
        archetype::instance& prefabs = Archetype<::prefab, ::parent, ::name, ::transform, ::scale>();
        u32 source = entity::invalid_index;
        std::array<u32, 3> instances{};
    };

    TEST_F(prefab_propagation, AChangeReachesEveryInstanceButThoseOverridingIt)
    {
        // Text this long gives each copy a heap buffer of its own; a push that merely duplicated
        // bytes would leave several strings owning one buffer.
        Edit(::name{"renamed prefab, again long enough to live on the heap"});
        EXPECT_EQ(NameOf(instances[0]), "renamed prefab, again long enough to live on the heap");
        EXPECT_EQ(NameOf(instances[1]), "an override that must survive");
        EXPECT_EQ(NameOf(instances[2]), "renamed prefab, again long enough to live on the heap");

        // An override of one type does not hold back the others.
        Edit(::transform{{0, 0, 0}, {7, 8, 9}});
        // instances[1] is included on purpose: its ModifiedComponents lists name alone, so it
        // takes the new position like the others.
        for (const u32 made : instances) EXPECT_EQ(Get<::transform>(made).Position, (Vector3f{7, 8, 9})) << made;

        // The typed entry point does the same.
        Get<::scale>(source).Scale = {2, 2, 2};
        // Here the column is written by hand and then passed by reference, so the component type
        // is deduced instead of coming from its info.
        prefabs.UpdatePrefabInstances(Record(source).PoolDetails, Get<::scale>(source));
        for (const u32 made : instances) EXPECT_EQ(Get<::scale>(made).Scale, (Vector3f{2, 2, 2})) << made;
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // The prefab's links name its own parent, children and instances; its instances keep their own.
    TEST_F(prefab_propagation, LinksAreNeverCopied)
    {
        // One archetype with prefab, parent and child lets node hold each kind of link at once:
        // top above it, part below it and made among its instances.
        archetype::instance& nodes = Archetype<::prefab, ::parent, ::child, ::name>();
        archetype::instance& parts = Archetype<::prefab, ::child>();
        const u32 top = Create(nodes, "top");
        const u32 node = Create(nodes, "node");
        const u32 part = Create(parts);
        Link(top, node);
        Link(node, part);
        const u32 made = Instantiate(node);
        // Taken by value, so it still holds the set from before the pushes when it is compared
        // below.
        const index_set made_children = Get<::parent>(made).ChildrenGID;
        ASSERT_EQ(made_children.size(), 1u);

        const vm::PoolDetails at = Record(node).PoolDetails;
        // The types vary at run time, so each column is looked up by guid. FindColumn's result is
        // cast unchecked, so a type added to this list must be a column of nodes.
        for (const component::info* type : {&info_v<component::entity>, &info_v<::parent>, &info_v<::child>, &info_v<::prefab>})
            type->UpdateInstances(nodes.Pool(0).ElementAt(static_cast<u32>(nodes.Pool(0).FindColumn(type->guid)), at.PoolIndex), at, nodes);
        // Had the links been copied, made would now list part, the prefab's child, and name top as
        // its parent.
        EXPECT_EQ(Get<::parent>(made).ChildrenGID, made_children);
        EXPECT_EQ(Get<::child>(made).ParentGID, entity::invalid_index);
        EXPECT_EQ(Get<::child>(*made_children.begin()).ParentGID, made);

        // Nor is one instance's link carried to its siblings.
        component::info_v<::reference_prefab>.UpdateInstances(&Get<::reference_prefab>(instances[1]), Record(source).PoolDetails, prefabs);
        // instances[1] holds the guid of name in this component, so a copied link would have left
        // that guid here.
        EXPECT_TRUE(Get<::reference_prefab>(instances[0]).ModifiedComponents.empty());
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Stale entries in the instance set: a freed record, a record reused by an entity that is
    // no instance, and an instance that lost the changed type.
    TEST_F(prefab_propagation, StaleInstanceIndicesAreSkipped)
    {
        auto& set = Get<::prefab>(source).PrefabInstancesGID;
        set.insert(entity::invalid_index);
        archetype::instance& plain = Archetype<::name>();
        const u32 bystander = Create(plain, "bystander");
        // The bystander has a name column, so finding the column is not enough: without a check
        // that it is an instance, it would be renamed.
        set.insert(bystander);
        const u32 freed = Create(plain, "freed");
        set.insert(freed);
        // It is inserted while alive and deleted afterwards, which leaves the set naming a record
        // without an entity.
        Delete(freed);
        const std::vector<const component::info*> without_name{&info_v<::name>};
        // instances[2] still names the prefab and stays in its set, but has no name column for the
        // push to write to.
        world.archetype_manager.AddOrRemoveComponents(instances[2], {}, without_name);
        ASSERT_FALSE(Has<::name>(instances[2]));

        Edit(::name{"renamed"});
        EXPECT_EQ(NameOf(instances[0]), "renamed");
        EXPECT_EQ(NameOf(bystander), "bystander");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(prefab_propagation, RemovingATypeFromThePrefabRemovesItFromEveryInstance)
    {
        // The overrides start as {transform, scale}, {name, transform} and {}. Removing transform
        // must drop just that guid, leaving {scale}, {name} and {}.
        Get<::reference_prefab>(instances[0]).ModifiedComponents = {info_v<::transform>.guid, info_v<::scale>.guid};
        Get<::reference_prefab>(instances[1]).ModifiedComponents.insert(info_v<::transform>.guid);
        const std::vector<const component::info*> transform_only{&info_v<::transform>};

        world.archetype_manager.AddOrRemoveComponents(source, {}, transform_only);
        EXPECT_FALSE(Has<::transform>(source));
        // Read after the change, so the loop checks that the three instances moved to one common
        // archetype, whatever their overrides.
        archetype::instance* shared = Record(instances[0]).archetype;
        for (const u32 made : instances)
        {
            EXPECT_FALSE(Has<::transform>(made)) << made;
            EXPECT_FALSE(Get<::reference_prefab>(made).ModifiedComponents.contains(info_v<::transform>.guid)) << made;
            EXPECT_EQ(Record(made).archetype, shared) << made;
            EXPECT_EQ(Get<::reference_prefab>(made).PrefabGID, source);
        }
        EXPECT_EQ(Get<::reference_prefab>(instances[0]).ModifiedComponents, (std::unordered_set<u64>{info_v<::scale>.guid}));
        EXPECT_EQ(Get<::reference_prefab>(instances[1]).ModifiedComponents, (std::unordered_set<u64>{info_v<::name>.guid}));
        EXPECT_EQ(NameOf(instances[1]), "an override that must survive");
        // Moving to another archetype keeps an entity's global index, so the set needs no
        // rewriting and still names the same three.
        EXPECT_EQ(Get<::prefab>(source).PrefabInstancesGID, (index_set{instances.begin(), instances.end()}));
        EXPECT_TRUE(WorldIsConsistent(world));

        // Adding works the same way, and the instances take the added type's defaults.
        world.archetype_manager.AddOrRemoveComponents(source, transform_only, {});
        for (const u32 made : instances) EXPECT_TRUE(Has<::transform>(made)) << made;
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(prefab_propagation, StructuralChangesSkipStaleInstances)
    {
        archetype::instance& plain = Archetype<::name, ::transform>();
        const u32 bystander = Create(plain, "bystander");
        // This reference points into the prefab's row, so it is used up before the removal below
        // moves the prefab to another archetype.
        auto& set = Get<::prefab>(source).PrefabInstancesGID;
        set.insert(bystander);
        set.insert(entity::max_live_entities);
        set.insert(entity::invalid_index);

        const std::vector<const component::info*> transform_only{&info_v<::transform>};
        world.archetype_manager.AddOrRemoveComponents(source, {}, transform_only);
        // The bystander owns a transform that a careless walk over the set would have removed.
        EXPECT_TRUE(Has<::transform>(bystander));
        for (const u32 made : instances) EXPECT_FALSE(Has<::transform>(made)) << made;
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Files restore instance sets unchecked: an entity that is both a prefab and an instance may
    // list itself, or two may list each other. A change then reaches each of them once.
    TEST_F(prefab_propagation, InstanceSetsThatLoopChangeEachEntityOnce)
    {
        archetype::instance& both = Archetype<::prefab, ::reference_prefab, ::name, ::transform>();
        const u32 self = Create(both, "lists itself");
        // Both halves of the link are set, the list here and PrefabGID below, so the entry is a
        // real instance and cannot be passed over as stale.
        Get<::prefab>(self).PrefabInstancesGID = {self};
        Get<::reference_prefab>(self).PrefabGID = self;

        const u32 a = Create(both, "a");
        const u32 b = Create(both, "b");
        Get<::prefab>(a).PrefabInstancesGID = {b};
        Get<::reference_prefab>(a).PrefabGID = b;
        Get<::prefab>(b).PrefabInstancesGID = {a};
        Get<::reference_prefab>(b).PrefabGID = a;

        const std::vector<const component::info*> transform_only{&info_v<::transform>};
        // Changing a alone must also change b, which lists a in turn; the walk has to end there
        // instead of starting on a again.
        for (const u32 changed : {self, a})
        {
            const component::entity moved = world.archetype_manager.AddOrRemoveComponents(changed, {}, transform_only);
            EXPECT_EQ(moved.GlobalIndex, changed);
            ASSERT_TRUE(WorldIsConsistent(world));
        }
        for (const u32 changed : {self, a, b})
        {
            EXPECT_FALSE(Has<::transform>(changed)) << NameOf(changed);
            EXPECT_TRUE(Has<::name>(changed)) << NameOf(changed);
        }
        // All three rows have left the old archetype, so no move left a copy of its row behind.
        EXPECT_EQ(both.Pool(0).RowCount(), 0u);
    }
}
