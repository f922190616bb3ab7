/*
 * Checks the two ways of copying a tree of entities: InstantiatePrefab, whose copies trade prefab
 * for reference_prefab and join their source's instance set, and CloneEntity, whose copies keep
 * the source's component types. The tests build trees with Link, copy them, and then look at the
 * copy, the source and the sets that tie them together. Failure is reported as invalid_index. The
 * later cases feed in stale children, looping links and a world short of records, where a copy
 * must leave out what it cannot use, end, or be undone as a whole.
 */
#include "prefab_world.h"

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    using prefab_instancing = prefab_world;

    TEST_F(prefab_instancing, InstancingAPrefabInstancesItsChildPrefabs)
    {
        archetype::instance& tower = NamedArchetype<::prefab, ::parent, ::name, ::transform>("Tower");
        archetype::instance& parts = NamedArchetype<::prefab, ::child, ::name>("Tower Part");
        const u32 root = Create(tower, "tower root with a name longer than the small buffer");
        const u32 left = Create(parts, "left part with a name longer than the small buffer");
        const u32 right = Create(parts, "right part with a name longer than the small buffer");
        Link(root, left);
        Link(root, right);
        Get<::transform>(root).Position = {1, 2, 3};

        const u32 made = Instantiate(root);
        ASSERT_NE(made, entity::invalid_index);
        EXPECT_TRUE(WorldIsConsistent(world));

        archetype::instance& placed = *Record(made).archetype;
        // Worked through, {prefab, parent, name, transform} loses prefab and gains
        // reference_prefab, giving {parent, name, transform, reference_prefab}. The bits are
        // indexed by uid, not by the guid that ModifiedComponents stores.
        tools::bits expected = tower.Bits();
        expected.ClearBit(info_v<::prefab>.uid);
        expected.SetBit(info_v<::reference_prefab>.uid);
        EXPECT_EQ(placed.Bits(), expected);
        EXPECT_EQ(placed.Name(), "Tower");
        EXPECT_EQ(NameOf(made), NameOf(root));
        EXPECT_EQ(Get<::transform>(made).Position, (Vector3f{1, 2, 3}));
        EXPECT_EQ(Get<::reference_prefab>(made).PrefabGID, root);
        // A new instance overrides nothing, so later edits of the prefab reach all its components.
        EXPECT_TRUE(Get<::reference_prefab>(made).ModifiedComponents.empty());
        EXPECT_EQ(Get<::prefab>(root).PrefabInstancesGID, (index_set{made}));

        const index_set children = Get<::parent>(made).ChildrenGID;
        ASSERT_EQ(children.size(), 2u);
        // The children come out of an unordered set, so the test collects the prefab each one
        // names and compares the whole set. Two children with the sources {left, right} also means
        // neither part was instanced twice.
        index_set sources;
        for (const u32 part : children)
        {
            EXPECT_FALSE(Has<::prefab>(part)) << part;
            EXPECT_EQ(Record(part).archetype->Name(), "Tower Part");
            EXPECT_EQ(Get<::child>(part).ParentGID, made);
            const u32 source = Get<::reference_prefab>(part).PrefabGID;
            sources.insert(source);
            // Each child prefab lists its own instance, so an edit to left or right can reach the
            // copies inside a tower.
            EXPECT_EQ(Get<::prefab>(source).PrefabInstancesGID, (index_set{part}));
            EXPECT_EQ(NameOf(part), NameOf(source));
        }
        EXPECT_EQ(sources, (index_set{left, right}));
        // The prefabs keep their own links.
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{left, right}));
        EXPECT_EQ(Get<::child>(left).ParentGID, root);

        // A second instance shares the archetype and joins the same sets.
        const u32 second = Instantiate(root);
        EXPECT_EQ(Record(second).archetype, &placed);
        EXPECT_EQ(Get<::prefab>(root).PrefabInstancesGID, (index_set{made, second}));
        // One instance of left for each of the two towers.
        EXPECT_EQ(Get<::prefab>(left).PrefabInstancesGID.size(), 2u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(prefab_instancing, InstancingABlankPrefabCopiesItsTransformAndName)
    {
        const auto blank = world.CreateBlankPrefab();
        // The result is dereferenced from here on, so the test has to stop if there is none.
        ASSERT_TRUE(blank.has_value());
        Get<::name>(blank->GlobalIndex).Name = "a blank prefab renamed to something long";
        Get<::transform>(blank->GlobalIndex).Position = {4, 5, 6};

        const u32 made = Instantiate(blank->GlobalIndex);
        ASSERT_NE(made, entity::invalid_index);
        EXPECT_EQ(NameOf(made), "a blank prefab renamed to something long");
        EXPECT_EQ(Get<::transform>(made).Position, (Vector3f{4, 5, 6}));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // An instance of a child prefab made on its own belongs to nobody.
    TEST_F(prefab_instancing, AChildPrefabInstancedOnItsOwnHasNoParent)
    {
        archetype::instance& tower = Archetype<::prefab, ::parent>();
        archetype::instance& parts = Archetype<::prefab, ::child, ::name>();
        const u32 root = Create(tower);
        const u32 part = Create(parts, "part");
        // The prefab part names root as its parent, which is the value the instance must not take
        // over.
        Link(root, part);

        const u32 made = Instantiate(part);
        ASSERT_NE(made, entity::invalid_index);
        EXPECT_EQ(Get<::child>(made).ParentGID, entity::invalid_index);
        // Had the parent been kept, root would either list an instance among its child prefabs or
        // be named by a child it does not list.
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{part}));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(prefab_instancing, OnlyLivePrefabsAreInstanced)
    {
        archetype::instance& plain = Archetype<::name>();
        const u32 not_a_prefab = Create(plain, "plain");
        EXPECT_EQ(Instantiate(not_a_prefab), entity::invalid_index);
        // InstantiatePrefab takes a position in the pool, not a global index. This archetype holds
        // one row, so 7 is past its end, and it has no prefab column either.
        EXPECT_EQ(plain.InstantiatePrefab(7), entity::invalid_index);

        archetype::instance& prefabs = Archetype<::prefab, ::name>();
        const u32 source = Create(prefabs, "source");
        // The lock keeps the deleted entity's row in place until Unlock, so position 0 still has a
        // row below but no live prefab behind it.
        prefabs.Lock();
        Delete(source);
        EXPECT_EQ(prefabs.InstantiatePrefab(0), entity::invalid_index);
        prefabs.Unlock();
        // The one left is not_a_prefab: the source is gone and no refused call left an entity
        // behind.
        EXPECT_EQ(LiveCount(), 1u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    using cloning = prefab_world;

    TEST_F(cloning, CloningAnInstanceJoinsItsPrefabsInstances)
    {
        archetype::instance& prefabs = Archetype<::prefab, ::name>();
        const u32 source = Create(prefabs, "source prefab");
        const u32 first = Instantiate(source);
        // The clone must take both the recorded guid and the differing name. With the name alone,
        // the next edit of the prefab would overwrite it.
        Get<::reference_prefab>(first).ModifiedComponents = {info_v<::name>.guid};
        Get<::name>(first).Name = "overridden";

        const u32 clone = Clone(first);
        ASSERT_NE(clone, entity::invalid_index);
        EXPECT_EQ(Record(clone).archetype, Record(first).archetype);
        // The clone has to be entered in the prefab's set, since a change to the prefab finds its
        // instances through that set.
        EXPECT_EQ(Get<::prefab>(source).PrefabInstancesGID, (index_set{first, clone}));
        EXPECT_EQ(Get<::reference_prefab>(clone).PrefabGID, source);
        EXPECT_EQ(Get<::reference_prefab>(clone).ModifiedComponents, (std::unordered_set<u64>{info_v<::name>.guid}));
        EXPECT_EQ(NameOf(clone), "overridden");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Children in the parent's own archetype and in another, and a grandchild below.
    TEST_F(cloning, CloningAParentClonesItsSubtreeAndTheSourceKeepsItsOwn)
    {
        archetype::instance& nodes = Archetype<::parent, ::child, ::name>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        archetype::instance& roots = Archetype<::parent, ::name>();
        const u32 root = Create(roots, "root");
        const u32 branch = Create(nodes, "branch");
        const u32 leaf = Create(leaves, "leaf");
        const u32 twig = Create(leaves, "twig");
        // The tree is root over branch and leaf, with twig under branch: four entities, so a full
        // clone brings the live count to eight.
        Link(root, branch);
        Link(root, leaf);
        Link(branch, twig);

        const u32 clone = Clone(root);
        ASSERT_NE(clone, entity::invalid_index);
        EXPECT_EQ(LiveCount(), 8u);
        EXPECT_TRUE(WorldIsConsistent(world));

        // The source's links are checked as well as the clone's, because a copy that moved
        // children instead of copying them would look right from the clone's side.
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{branch, leaf}));
        EXPECT_EQ(Get<::parent>(branch).ChildrenGID, (index_set{twig}));
        for (const u32 source_child : {branch, leaf}) EXPECT_EQ(Get<::child>(source_child).ParentGID, root);

        EXPECT_EQ(NameOf(clone), "root");
        const index_set children = Get<::parent>(clone).ChildrenGID;
        ASSERT_EQ(children.size(), 2u);
        for (const u32 made : children)
        {
            EXPECT_FALSE(made == branch || made == leaf) << made;
            EXPECT_EQ(Get<::child>(made).ParentGID, clone);
            // The order of the set is not fixed, so branch's copy is picked by name. The copy of
            // leaf has no parent column and must not get as far as the lookup below.
            if (NameOf(made) != "branch") continue;
            const index_set grandchildren = Get<::parent>(made).ChildrenGID;
            ASSERT_EQ(grandchildren.size(), 1u);
            const u32 grandchild = *grandchildren.begin();
            EXPECT_NE(grandchild, twig);
            EXPECT_EQ(NameOf(grandchild), "twig");
            EXPECT_EQ(Get<::child>(grandchild).ParentGID, made);
        }

        // The copies are the clone's own: deleting them leaves the source whole.
        Delete(clone);
        // Deleting the clone takes its two children and its grandchild along: eight less four.
        EXPECT_EQ(LiveCount(), 4u);
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{branch, leaf}));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(cloning, CloningAChildOnItsOwnMakesASibling)
    {
        archetype::instance& roots = Archetype<::parent>();
        archetype::instance& leaves = Archetype<::child, ::name>();
        const u32 root = Create(roots);
        const u32 leaf = Create(leaves, "leaf");
        Link(root, leaf);

        const u32 clone = Clone(leaf);
        ASSERT_NE(clone, entity::invalid_index);
        // Only the cloned entity itself stays under the original parent; children copied along
        // with a parent name their new parent instead.
        EXPECT_EQ(Get<::child>(clone).ParentGID, root);
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{leaf, clone}));

        // Its parent gone, a clone of the left-over child names nobody.
        Get<::parent>(root).ChildrenGID.clear();
        // Deleting a parent also deletes the children it lists, so the set is emptied first to let
        // leaf outlive root.
        Delete(root);
        const u32 orphan = Clone(leaf);
        EXPECT_EQ(Get<::child>(orphan).ParentGID, entity::invalid_index);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // A copied instance set would list instances that name the source, not the clone.
    TEST_F(cloning, CloningAPrefabStartsItWithoutInstances)
    {
        archetype::instance& prefabs = Archetype<::prefab, ::name>();
        const u32 source = Create(prefabs, "source");
        const u32 made = Instantiate(source);

        const u32 clone = Clone(source);
        ASSERT_NE(clone, entity::invalid_index);
        // The instance made above still names source, so listing it here too would put it in two
        // sets with a single PrefabGID to answer for both.
        EXPECT_TRUE(Get<::prefab>(clone).PrefabInstancesGID.empty());
        EXPECT_EQ(Get<::prefab>(source).PrefabInstancesGID, (index_set{made}));
        EXPECT_EQ(NameOf(clone), "source");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(cloning, OnlyLiveEntitiesOfTheArchetypeAreCloned)
    {
        archetype::instance& named = Archetype<::name>();
        archetype::instance& other = Archetype<::transform>();
        const u32 e = Create(named, "named");
        // The entity is alive but lives in named, so another archetype must refuse it and not read
        // a row of its own.
        EXPECT_EQ(other.CloneEntity({e, {0}}), entity::invalid_index);
        // This index lies beyond the max_entities records, so it has to be refused before any
        // record is looked up.
        EXPECT_EQ(named.CloneEntity({entity::max_entities + 3, {0}}), entity::invalid_index);
        Delete(e);
        // The index is in range and nothing has reused it, but its record no longer holds an
        // entity.
        EXPECT_EQ(named.CloneEntity({e, {0}}), entity::invalid_index);
        EXPECT_EQ(LiveCount(), 0u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Links read from files or left by deletions may name nothing, an entity on its way out,
    // or an entity without the expected column; all are left out of the copy.
    TEST_F(cloning, StaleChildIndicesAreLeftOut)
    {
        archetype::instance& roots = Archetype<::parent, ::prefab, ::name>();
        archetype::instance& leaves = Archetype<::child, ::prefab, ::name>();
        // The zombie gets an archetype of its own, so locking it does not hold up changes to the
        // archetypes of root and leaf.
        archetype::instance& dying = Archetype<::child, ::prefab, ::transform>();
        archetype::instance& plain = Archetype<::prefab, ::name>();
        const u32 root = Create(roots, "root");
        const u32 leaf = Create(leaves, "leaf");
        const u32 freed = Create(leaves, "freed");
        const u32 zombie = Create(dying);
        const u32 no_child_column = Create(plain, "plain");
        Link(root, leaf);
        Link(root, freed);
        Link(root, zombie);
        // Inserted directly and not through Link, which would write to a child column that this
        // entity does not have.
        Get<::parent>(root).ChildrenGID.insert(no_child_column);
        Get<::parent>(root).ChildrenGID.insert(entity::invalid_index);
        Get<::parent>(root).ChildrenGID.insert(entity::max_live_entities);
        // With its parent cleared, the deletion has no link to follow back to root, so root goes
        // on listing the dead index.
        Get<::child>(freed).ParentGID = entity::invalid_index;
        Delete(freed);

        // While the lock is held the zombie's row remains although it has been deleted, so both
        // copies below meet an entity halfway through its deletion.
        dying.Lock();
        Delete(zombie);
        // Counted after the deletion, so the difference below comes from the two copies alone,
        // however a dying entity is counted.
        const u32 before = LiveCount();
        const u32 clone = Clone(root);
        const u32 made = Instantiate(root);
        ASSERT_NE(clone, entity::invalid_index);
        ASSERT_NE(made, entity::invalid_index);
        // Two copies of root and two of leaf. The freed, dying and plain entities and the two
        // indices that name nothing add none.
        EXPECT_EQ(LiveCount(), before + 4);
        EXPECT_TRUE(WorldIsConsistent(world));
        // Unlocking lets the pending deletion finish, which is why consistency is checked both
        // before and after it.
        dying.Unlock();

        for (const u32 copy : {clone, made})
        {
            const index_set children = Get<::parent>(copy).ChildrenGID;
            ASSERT_EQ(children.size(), 1u) << copy;
            EXPECT_EQ(NameOf(*children.begin()), "leaf");
        }
        // Being left out of the copies must not harm the entity itself.
        EXPECT_TRUE(Alive(no_child_column));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Parent links that loop: each entity is copied once and the walk ends.
    TEST_F(cloning, LoopingParentLinksEnd)
    {
        // With parent, child and prefab in one archetype, the same kind of node can be used for
        // cloning and for instancing.
        archetype::instance& nodes = Archetype<::parent, ::child, ::prefab, ::name>();
        const u32 a = Create(nodes, "a");
        const u32 b = Create(nodes, "b");
        const u32 c = Create(nodes, "c");
        const u32 d = Create(nodes, "d");
        const u32 self = Create(nodes, "self");
        Link(a, b);
        Link(b, a);
        Link(c, d);
        Link(d, c);
        // There are three loops: a and b for cloning, c and d for instancing, and self, the
        // shortest, for both.
        Link(self, self);

        const u32 clone = Clone(a);
        ASSERT_NE(clone, entity::invalid_index);
        ASSERT_EQ(Get<::parent>(clone).ChildrenGID.size(), 1u);
        const u32 clone_of_b = *Get<::parent>(clone).ChildrenGID.begin();
        EXPECT_EQ(NameOf(clone_of_b), "b");
        // The copy of b has no children, because the one child b lists is a, which this walk has
        // already copied.
        EXPECT_TRUE(Get<::parent>(clone_of_b).ChildrenGID.empty());

        const u32 made = Instantiate(c);
        ASSERT_NE(made, entity::invalid_index);
        ASSERT_EQ(Get<::parent>(made).ChildrenGID.size(), 1u);
        EXPECT_TRUE(Get<::parent>(*Get<::parent>(made).ChildrenGID.begin()).ChildrenGID.empty());

        // self is its own only child and is already copied when the walk comes to it, so neither
        // copy gets a child.
        const u32 self_instance = Instantiate(self);
        const u32 self_clone = Clone(self);
        ASSERT_NE(self_instance, entity::invalid_index);
        ASSERT_NE(self_clone, entity::invalid_index);
        EXPECT_TRUE(Get<::parent>(self_instance).ChildrenGID.empty());
        EXPECT_TRUE(Get<::parent>(self_clone).ChildrenGID.empty());
        // Five originals, two copies each from the loops of a and c, and one from each use of
        // self: eleven in all.
        EXPECT_EQ(LiveCount(), 5u + 2u + 2u + 1u + 1u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    struct full_world_case
    {
        // Becomes the last part of the test's name, so it must be unique among the cases and made
        // of letters and digits.
        const char* label;
        // Must stay below three, the number of records a full copy needs, or the copy would
        // succeed and the test fail.
        u32 free_records;
        bool instance; // instance the root prefab, else clone it
    };

    // prefab_world already derives from testing::Test, so the parameter is added through
    // WithParamInterface; TestWithParam would bring in a second Test base.
    class creation_in_a_full_world : public prefab_world, public ::testing::WithParamInterface<full_world_case>
    {
    };

    // The root and two children need three records. With fewer, whatever was made is taken
    // back: no entity, no set entry and no string is left over.
    TEST_P(creation_in_a_full_world, FailsWithoutLeavingAnythingBehind)
    {
        archetype::instance& roots = Archetype<::parent, ::prefab, ::name>();
        archetype::instance& parts = Archetype<::child, ::prefab, ::name>();
        const u32 root = Create(roots, "root with a name longer than the small buffer");
        const u32 left = Create(parts, "left with a name longer than the small buffer");
        const u32 right = Create(parts, "right with a name longer than the small buffer");
        Link(root, left);
        Link(root, right);
        // Made while there is still room. It gives each of the three prefabs exactly one instance
        // to compare with later, and three entities to delete for the retry.
        const u32 earlier = Instantiate(root);
        ASSERT_NE(earlier, entity::invalid_index);

        FillWorld(GetParam().free_records);
        const u32 before = LiveCount();
        // Pool rows are counted apart from records: a row left behind without a record would not
        // show in LiveCount.
        const u32 rows = roots.Pool(0).RowCount() + parts.Pool(0).RowCount();
        const u32 made = GetParam().instance ? Instantiate(root) : Clone(root);
        EXPECT_EQ(made, entity::invalid_index);
        EXPECT_EQ(LiveCount(), before);
        EXPECT_EQ(roots.Pool(0).RowCount() + parts.Pool(0).RowCount(), rows);
        // The single entry is the one from the earlier instance, so a half-made copy must not
        // remain listed in the set of any prefab it reached.
        for (const u32 source : {root, left, right})
            EXPECT_EQ(Get<::prefab>(source).PrefabInstancesGID.size(), 1u) << source;
        EXPECT_EQ(Get<::parent>(root).ChildrenGID, (index_set{left, right}));
        EXPECT_TRUE(WorldIsConsistent(world));

        // Room again: the same operation succeeds.
        Delete(earlier);
        // Deleting the earlier instance took its two children too and gave back three records,
        // just enough even for the cases that began with none.
        const u32 retry = GetParam().instance ? Instantiate(root) : Clone(root);
        EXPECT_NE(retry, entity::invalid_index);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // With no free record the root itself fails, with one the first child does, and with two the
    // second. The last two have entities to take back, the first has none.
    constexpr full_world_case full_world_cases[] = {
        {"CloneWithNoRecordLeft", 0, false},
        {"CloneOfParentWithRoomForOneChild", 2, false},
        {"InstanceWithNoRecordLeft", 0, true},
        {"InstanceOfParentWithRoomForTheRootOnly", 1, true},
        {"InstanceOfParentWithRoomForOneChild", 2, true},
    };

    // The lambda names each case by its label; without it the cases would be told apart by number
    // only.
    INSTANTIATE_TEST_SUITE_P(PrefabWorld, creation_in_a_full_world, ::testing::ValuesIn(full_world_cases),
                             [](const auto& info) { return std::string(info.param.label); });
}
