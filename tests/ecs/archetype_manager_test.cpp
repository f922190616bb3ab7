/*
 * Checks what the archetype manager does when entities change shape: adding and removing component
 * types, finding or building archetypes, searching, visiting and tearing down. The fixture tests
 * work on one world whose helpers make archetypes and entities; a change goes through the manager,
 * and the entity's record, its component values and the pool's row count then show where it ended
 * up. Entities are held by global index throughout, because rows shift whenever another row is
 * removed. Many tests end with WorldIsConsistent, which must hold even while an archetype is
 * locked and old rows still wait for the unlock. The tests that build a world of their own call
 * ThreadFreeList on it themselves.
 */
#include "world_fixture.h"

#include <functional>
#include <utility>

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    // Each N makes a separate type with its own guid, so one template supplies as many component
    // types as a test wants. N = 5 gives guid 0x7e57100000000005. The name is the same for all of
    // them, so only the guid tells them apart.
    template <u32 N>
    struct test_wide
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57100000000000 + N, .name = "TestWide"};
        u32 value;
    };

    // N... is deduced from the sequence argument. The comma fold registers the types from left to
    // right, and the returned infos stand in the same order. They are the global info_v objects,
    // not the pointers RegisterComponent gives back.
    template <u32... N>
    std::vector<const info*> RegisterWide(component::manager& registry, std::integer_sequence<u32, N...>)
    {
        (registry.RegisterComponent<test_wide<N>>(), ...);
        return {&info_v<test_wide<N>>...};
    }

    class archetype_manager_test : public world_fixture
    {
    protected:
        // world belongs to the base class, which is fully constructed before this reference is
        // bound.
        archetype::manager& manager = world.archetype_manager;

        // Taking vectors by value lets a test write the types in braces, with {} for none. Adds
        // come first, then removes. An invalid GlobalIndex in the result means the entity was not
        // moved.
        component::entity Change(u32 e, std::vector<const info*> adds, std::vector<const info*> removes)
        {
            return manager.AddOrRemoveComponents(e, adds, removes);
        }
    };

    // A run of structural changes of every kind; the world must be consistent after each.
    TEST_F(archetype_manager_test, EveryOperationKeepsTheWorldConsistent)
    {
        archetype::instance& a = Archetype<test_position, test_named>();
        archetype::instance& b = Archetype<test_position, test_velocity>();
        std::vector<u32> e;
        // The steps capture the locals by reference and build on one another, so they only make
        // sense in the order listed.
        struct step
        {
            const char* name;
            std::function<void()> run;
        };
        // Multiples of three go to b and the rest to a: 14 entities in b, 26 in a. Later steps
        // depend on this, as e[3] is the one they take from b. Deleting e[4] moves a's last row,
        // e[38], into the hole, so the next step deletes e[37]; no later step names either of
        // them. The final step shows that a and b can still be used after everything in them was
        // destroyed.
        const step steps[] = {
            {"create in two archetypes", [&] { for (int i = 0; i < 40; ++i) e.push_back(Create(i % 3 ? a : b)); }},
            {"delete from the middle", [&] { a.DeleteEntity(e[4]); }},
            {"delete the last row", [&] { a.DeleteEntity(a.Pool(0).EntityAt(a.Pool(0).RowCount() - 1).GlobalIndex); }},
            {"add a component", [&] { Change(e[1], {&info_v<test_tag>}, {}); }},
            {"remove a component", [&] { Change(e[2], {}, {&info_v<test_named>}); }},
            {"add and remove at once", [&] { Change(e[5], {&info_v<test_velocity>}, {&info_v<test_named>}); }},
            {"lock, delete and move, unlock", [&] {
                 // Deletions and moves alternate so that the unlock finds both kinds of leftover
                 // row in one pool and has to clear them together.
                 a.Lock();
                 a.DeleteEntity(e[7]);
                 Change(e[8], {&info_v<test_raw>}, {});
                 a.DeleteEntity(e[10]);
                 Change(e[11], {&info_v<test_raw>}, {});
                 a.Unlock();
             }},
            {"lock both, move across, unlock", [&] {
                 // The two entities swap archetypes: e[13] trades its name for a velocity and
                 // lands in b, while e[3] does the reverse and lands in a. Each locked archetype
                 // therefore takes in a row while it still keeps an old one.
                 a.Lock();
                 b.Lock();
                 Change(e[13], {&info_v<test_velocity>}, {&info_v<test_named>});
                 Change(e[3], {&info_v<test_named>}, {&info_v<test_velocity>});
                 b.Unlock();
                 a.Unlock();
             }},
            {"destroy everything", [&] { manager.DestroyAllEntities(); }},
            {"create again", [&] { for (int i = 0; i < 10; ++i) Create(i % 2 ? a : b); }},
        };
        for (const step& s : steps)
        {
            s.run();
            // An ASSERT, because the steps after a broken one would run on a broken world and
            // report misleading failures.
            ASSERT_TRUE(WorldIsConsistent(world)) << "after: " << s.name;
        }
    }

    TEST_F(archetype_manager_test, AddingKeepsSharedValuesAndConstructsTheRest)
    {
        archetype::instance& from = Archetype<test_position, test_named>();
        const u32 e = Create(from);
        Get<test_position>(e) = {5, 6, 7};
        Get<test_named>(e).text = "kept across every move of this entity";

        // The target has position and name in common with the source, so those two values must
        // travel; velocity and raw exist only in the target and must be constructed.
        const component::entity moved = Change(e, {&info_v<test_velocity>, &info_v<test_raw>}, {});
        EXPECT_EQ(moved.GlobalIndex, e);
        EXPECT_EQ(moved.validation.Value, 0u);
        EXPECT_EQ(Get<test_position>(e).z, 7.0f);
        EXPECT_EQ(Get<test_named>(e).text, "kept across every move of this entity");
        // 0.5 is written nowhere in this test, so it can only come from constructing the new
        // component.
        EXPECT_EQ(Get<test_velocity>(e).dx, 0.5f);
        EXPECT_EQ(Get<test_raw>(e).value, 0u);
        EXPECT_EQ(from.Pool(0).RowCount(), 0u);
        // Each test_named counts once. A total of 1 means that the move neither left the old copy
        // alive nor destroyed the new one.
        EXPECT_EQ(live_counter::live, 1);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Single-type changes go along edges cached on the archetype, with their column maps. A
    // row reused in the target still holds its previous occupant's bytes (moving out gives
    // no memory back), so the columns the entity brings no value for must be built afresh.
    TEST_F(archetype_manager_test, CachedEdgesCarryValuesAndBuildWhatIsNew)
    {
        archetype::instance& home = Archetype<test_position, test_named, test_tag>();
        std::vector<u32> e;
        for (int i = 0; i < 3; ++i)
        {
            e.push_back(Create(home));
            // Every entity gets its own x and its own text, so values that end up with the wrong
            // entity are noticed at the end.
            Get<test_position>(e.back()) = {float(i), 2, 3};
            Get<test_named>(e.back()).text = "entity " + std::to_string(i) + " keeps a text long enough for the heap";
        }
        // In the first round the target archetype does not exist yet. The later rounds return to
        // it and to rows where dx was left at 99, so a column that was not rebuilt would read 99
        // there instead of 0.5.
        for (int round = 0; round < 3; ++round)
        {
            for (const u32 entity : e)
            {
                const component::entity moved = Change(entity, {&info_v<test_velocity>}, {});
                ASSERT_EQ(moved.GlobalIndex, entity);
                EXPECT_EQ(Get<test_velocity>(entity).dx, 0.5f) << "round " << round;
                Get<test_velocity>(entity).dx = 99; // left behind in the row when it moves out
            }
            // Taking the velocity off again gives the entity home's signature, so it must come
            // back to home itself. This runs only after all three have left, so each pool is
            // emptied in turn.
            for (const u32 entity : e) ASSERT_EQ(Change(entity, {}, {&info_v<test_velocity>}).GlobalIndex, entity);
            EXPECT_TRUE(WorldIsConsistent(world));
        }
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(Record(e[i]).archetype, &home);
            EXPECT_EQ(Get<test_position>(e[i]).x, float(i));
            EXPECT_EQ(Get<test_named>(e[i]).text, "entity " + std::to_string(i) + " keeps a text long enough for the heap");
        }
        EXPECT_EQ(live_counter::live, 3);
        // Home, and home with a velocity. Six crossings per round must not add a third.
        EXPECT_EQ(manager.Archetypes().size(), 2u);
    }

    // Rows of plain bytes move by their edge's list of element copies; moved out of a locked
    // archetype, the old row waits for the unlock. Either way the values come along and the
    // column the entity gains is built afresh over the bytes a previous occupant left.
    TEST_F(archetype_manager_test, PlainRowsMoveAlongEdgesWhetherTheSourceIsLockedOrNot)
    {
        // Both passes use the same world, so the locked pass gets the archetypes the idle pass
        // already made. That is why the entities are destroyed at the end of each pass.
        for (const bool locked : {false, true})
        {
            SCOPED_TRACE(locked ? "locked" : "idle");
            archetype::instance& home = Archetype<test_position, test_tag>();
            std::vector<u32> e;
            for (int i = 0; i < 3; ++i)
            {
                e.push_back(Create(home));
                Get<test_position>(e.back()) = {float(i), 2, 3};
            }
            for (int round = 0; round < 2; ++round)
            {
                // The lock covers only the moves out of home; it is released before the entities
                // come back.
                if (locked) home.Lock();
                for (const u32 entity : e)
                {
                    ASSERT_EQ(Change(entity, {&info_v<test_velocity>}, {}).GlobalIndex, entity);
                    EXPECT_EQ(Get<test_velocity>(entity).dx, 0.5f) << "round " << round;
                    Get<test_velocity>(entity).dx = 99; // left behind in the row when it moves out
                }
                // Under the lock the three old rows still count although their entities have left.
                // Without it each row goes at once. After the unlock both cases must agree on 0.
                EXPECT_EQ(home.Pool(0).RowCount(), locked ? 3u : 0u);
                if (locked) home.Unlock();
                EXPECT_EQ(home.Pool(0).RowCount(), 0u);
                for (const u32 entity : e) ASSERT_EQ(Change(entity, {}, {&info_v<test_velocity>}).GlobalIndex, entity);
                EXPECT_TRUE(WorldIsConsistent(world));
            }
            for (int i = 0; i < 3; ++i)
            {
                EXPECT_EQ(Record(e[i]).archetype, &home);
                EXPECT_EQ(Get<test_position>(e[i]).x, float(i));
            }
            manager.DestroyAllEntities();
        }
    }

    // Deleting every entity frees their records in one order whether the rows go one by one
    // (types with destructors or links) or in one sweep (plain bytes): the order new entities
    // get their indices in must not depend on which.
    TEST_F(archetype_manager_test, DeletingEverythingFreesRecordsInRowOrder)
    {
        // test_raw is plain bytes and test_named has a destructor, so the two archetypes take the
        // two ways of deleting everything.
        for (archetype::instance* archetype : {&Archetype<test_raw>(), &Archetype<test_named>()})
        {
            std::vector<u32> e;
            for (int i = 0; i < 5; ++i) e.push_back(Create(*archetype));
            archetype->DeleteEntity(e[1]); // the last row fills the hole: rows are 0, 4, 2, 3
            std::vector<u32> rows;
            // The order has to be read now, since the rows no longer exist after the sweep.
            for (u32 row = 0; row < archetype->Pool(0).RowCount(); ++row) rows.push_back(archetype->Pool(0).EntityAt(row).GlobalIndex);
            ASSERT_EQ(rows, (std::vector<u32>{e[0], e[4], e[2], e[3]}));

            manager.DestroyAllEntities();
            std::vector<u32> reused;
            // Four new entities must receive the indices in the old row order: e[0], e[4], e[2],
            // e[3]. The record of e[1], freed earlier, must not turn up among them, so the records
            // the sweep freed have to come out ahead of it.
            for (int i = 0; i < 4; ++i) reused.push_back(Create(*archetype));
            // Infos()[0] is the entity itself, so index 1 names the component type being tried.
            EXPECT_EQ(reused, rows) << archetype->Infos()[1]->name;
            manager.DestroyAllEntities();
            EXPECT_TRUE(WorldIsConsistent(world));
        }
    }

    TEST_F(archetype_manager_test, AChangeThatChangesNothingMovesNothing)
    {
        archetype::instance& home = Archetype<test_position>();
        const u32 e = Create(home);
        // Counted beforehand, because a change without effect must not build an archetype either.
        const std::size_t archetypes = manager.Archetypes().size();
        // The cases are adding a type the entity has, removing one it lacks, and both adding and
        // removing the entity component.
        for (const auto& [adds, removes] : std::vector<std::pair<std::vector<const info*>, std::vector<const info*>>>{
                 {{&info_v<test_position>}, {}},
                 {{}, {&info_v<test_velocity>}},
                 {{&info_v<component::entity>}, {&info_v<component::entity>}},
             })
        {
            const component::entity result = manager.AddOrRemoveComponents(e, adds, removes);
            // A refused change gives the same invalid index, so the result alone does not say why
            // nothing moved. The record shows that the entity is still at home.
            EXPECT_EQ(result.GlobalIndex, entity::invalid_index);
            EXPECT_EQ(result.validation.Value, 0u);
            EXPECT_EQ(Record(e).archetype, &home);
        }
        EXPECT_EQ(manager.Archetypes().size(), archetypes);
    }

    TEST_F(archetype_manager_test, ANewArchetypeTakesTheOldNameAnExistingOneKeepsItsOwn)
    {
        tools::bits signature = BitsOf<test_position, test_velocity>();
        archetype::instance& from = *manager.GetOrCreateArchetypeFromBits(signature, "Movers");
        const u32 e = Create(from);
        const u32 f = Create(from);

        // No archetype holds position alone yet, so one is built for e and takes the name of the
        // archetype e came from.
        Change(e, {}, {&info_v<test_velocity>});
        EXPECT_EQ(Record(e).archetype->Name(), "Movers");

        // Made before f changes, so that the signature f ends up with already has an archetype.
        // Only the entity moves then; the name "Movers" must not replace "Drifters".
        archetype::instance& existing = *manager.GetOrCreateArchetypeFromBits(BitsOf<test_velocity>(), "Drifters");
        Change(f, {}, {&info_v<test_position>});
        EXPECT_EQ(Record(f).archetype, &existing);
        EXPECT_EQ(existing.Name(), "Drifters");
    }

    TEST_F(archetype_manager_test, ArchetypesAreFoundBySignatureAndGuid)
    {
        // The types are listed in the opposite order from the lookups below. A signature is a set
        // of bits, so both orders mean the same archetype.
        archetype::instance& first = Archetype<test_velocity, test_position>();
        EXPECT_EQ(manager.GetOrCreateArchetypeFromBits(BitsOf<test_position, test_velocity>(), "Other"), &first);
        // The name passed to a lookup counts only when the archetype has to be built, so "Other"
        // leaves the first name in place.
        EXPECT_EQ(first.Name(), "Unnamed Archetype");
        EXPECT_EQ(manager.FindArchetype(first.Guid()), &first);
        EXPECT_EQ(manager.FindArchetype(BitsOf<test_position, test_velocity>()), &first);
        EXPECT_EQ(manager.GetOrCreateArchetypeFromBits(BitsOf<test_position, test_velocity>(), "Other"), &first);

        // Columns follow the uids, whatever order the infos came in; duplicates go.
        const auto infos = Infos<test_named, test_raw, test_named, test_raw>();
        archetype::instance& deduplicated = *manager.GetOrCreateArchetype(infos);
        // Entity, named and raw remain, once each. The entity has uid 0 and sits first, which is
        // why the order check compares columns 1 and 2.
        ASSERT_EQ(deduplicated.Infos().size(), 3u);
        EXPECT_LT(deduplicated.Infos()[1]->uid, deduplicated.Infos()[2]->uid);
        EXPECT_EQ(deduplicated.Pool(0).ColumnCount(), 3u);
    }

    TEST_F(archetype_manager_test, ArchetypesThatCannotBeBuiltAreRefused)
    {
        const auto wide = RegisterWide(world.component_manager, std::make_integer_sequence<u32, vm::max_columns>{});
        const std::size_t before = manager.Archetypes().size();

        // The entity's column counts towards the limit too: 1 + 64 wide types is one column too
        // many.
        std::vector<const info*> too_many{&info_v<component::entity>};
        too_many.insert(too_many.end(), wide.begin(), wide.end());
        tools::bits too_many_bits;
        for (const info* type : too_many) too_many_bits.SetBit(type->uid);
        EXPECT_EQ(manager.GetOrCreateArchetype(too_many), nullptr) << "65 columns";

        std::vector<const info*> just_enough(too_many.begin(), too_many.end() - 1);
        EXPECT_NE(manager.GetOrCreateArchetype(just_enough), nullptr) << "64 columns";

        tools::bits thirty_three;
        // Building from bits has a lower limit than building from a list. These 33 types, the
        // entity among them, are refused here although the list call has just accepted 64.
        for (u32 i = 0; i < archetype::max_components_from_bits + 1; ++i) thirty_three.SetBit(too_many[i]->uid);
        EXPECT_EQ(manager.GetOrCreateArchetypeFromBits(thirty_three, "Too wide"), nullptr);

        tools::bits unregistered_bit = BitsOf<test_position>();
        // uid 127 lies within the table but belongs to no type here, while 200 lies past its end.
        // Both must be refused, and the second must not be used as an index into the table.
        unregistered_bit.SetBit(component::max_types - 1);
        EXPECT_EQ(manager.GetOrCreateArchetypeFromBits(unregistered_bit, "Unknown"), nullptr);
        tools::bits high_bit = BitsOf<test_position>();
        high_bit.SetBit(200);
        EXPECT_EQ(manager.GetOrCreateArchetypeFromBits(high_bit, "Unknown"), nullptr);

        // The entity's own column is required in every archetype; the list is refused rather than
        // completed.
        const std::vector<const info*> without_entity{&info_v<test_position>};
        EXPECT_EQ(manager.GetOrCreateArchetype(without_entity), nullptr);
        const std::vector<const info*> unregistered{&info_v<component::entity>, &info_v<test_unregistered>};
        EXPECT_EQ(manager.GetOrCreateArchetype(unregistered), nullptr);

        // Of all these attempts only the one with 64 columns succeeded, so a refusal must leave no
        // half-built archetype in the list.
        EXPECT_EQ(manager.Archetypes().size(), before + 1);
        // Being refused must not register the type as a side effect.
        EXPECT_EQ(info_v<test_unregistered>.uid, component::unregistered_uid);
    }

    TEST_F(archetype_manager_test, ChangesThatCannotBeMadeLeaveTheEntityAlone)
    {
        archetype::instance& home = Archetype<test_named>();
        const u32 e = Create(home);
        Get<test_named>(e).text = "still here after the refused changes";

        EXPECT_EQ(Change(e, {&info_v<test_unregistered>}, {}).GlobalIndex, entity::invalid_index);

        // A target pool already full: fill it with bare rows.
        archetype::instance& full = Archetype<test_named, test_tag>();
        // Append adds rows that have no entity record behind them, and gives invalid_row once the
        // pool is full, which ends the loop. DeleteEntity works by entity index, so these rows are
        // taken out with DeleteMoved instead, from the last one down.
        while (full.Pool(0).Append() != vm::invalid_row) {}
        EXPECT_EQ(Change(e, {&info_v<test_tag>}, {}).GlobalIndex, entity::invalid_index);
        EXPECT_EQ(Record(e).archetype, &home);
        EXPECT_EQ(Get<test_named>(e).text, "still here after the refused changes");
        // The move has to find out that the target is full before it touches the source; otherwise
        // the row at home would be marked as moved out while the entity still lives in it.
        EXPECT_TRUE(home.Pool(0).MovedOutRows().empty());
        while (full.Pool(0).RowCount() > 0) full.Pool(0).DeleteMoved(full.Pool(0).RowCount() - 1);

        home.Lock();
        home.DeleteEntity(e);
        // The target has been emptied again, so lack of room cannot be the reason for this
        // refusal: the entity is already marked for deletion and only waits for the unlock.
        EXPECT_EQ(Change(e, {&info_v<test_tag>}, {}).GlobalIndex, entity::invalid_index) << "a zombie is not moved";
        home.Unlock();
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_manager_test, SearchMatchesAllAnyAndNoneAndLeavesOutEmptyArchetypes)
    {
        archetype::instance& position = Archetype<test_position>();
        archetype::instance& moving = Archetype<test_position, test_velocity>();
        archetype::instance& tagged = Archetype<test_velocity, test_tag>();
        // Stays without entities, so it must not appear in a result even where its types match.
        archetype::instance& empty = Archetype<test_position, test_raw>();
        for (archetype::instance* a : {&position, &moving, &tagged}) Create(*a);

        struct search_case
        {
            const char* name;
            // UidsOf gives only the types named. If it included the entity's uid, every "any of"
            // case would match all three filled archetypes and every "none of" case would match
            // nothing.
            tools::bits all_of, any_of, none_of;
            // The vectors are compared in order, so matches must come in the order the archetypes
            // were created.
            std::vector<archetype::instance*> expected;
        };
        // An empty set asks for nothing, so three empty sets match every archetype that has
        // entities. A filled any_of that no archetype meets gives an empty result instead, as the
        // test_named case shows.
        const search_case cases[] = {
            {"all of position", UidsOf<test_position>(), {}, {}, {&position, &moving}},
            {"nothing asked", {}, {}, {}, {&position, &moving, &tagged}},
            {"none of velocity", UidsOf<component::entity>(), {}, UidsOf<test_velocity>(), {&position}},
            {"none of tag", {}, {}, UidsOf<test_tag>(), {&position, &moving}},
            {"any of tag or raw", {}, UidsOf<test_tag, test_raw>(), {}, {&tagged}},
            {"any of position", {}, UidsOf<test_position>(), {}, {&position, &moving}},
            {"all velocity, none tag", UidsOf<test_velocity>(), {}, UidsOf<test_tag>(), {&moving}},
            {"any that nobody has", {}, UidsOf<test_named>(), {}, {}},
            {"only an empty archetype matches", UidsOf<test_raw>(), {}, {}, {}},
        };
        for (const search_case& c : cases)
        {
            query::instance query{c.all_of, c.any_of, c.none_of};
            EXPECT_EQ(world.Search(query), c.expected) << c.name;
        }
        (void)empty;
    }

    TEST_F(archetype_manager_test, DestroyAllEntitiesEmptiesEveryPoolAndKeepsTheArchetypes)
    {
        hierarchy_handler handler{world};
        // With the handler subscribed, removing a parent also deletes its children, so rows
        // disappear from under the sweep while it is running.
        handler.Subscribe();
        archetype::instance& family = Archetype<test_parent, test_child, test_named>();
        archetype::instance& loose = Archetype<test_child, test_named>();
        std::vector<u32> e;
        // Every fifth entity is loose: 4, 9, 14, 19, 24 and 29. The other 24 belong to the family.
        for (int i = 0; i < 30; ++i) e.push_back(Create(i % 5 == 4 ? loose : family));
        // Children spread through the pool being walked and into another archetype.
        for (int i = 0; i < 29; i += 3)
        {
            // Loose entities have no test_parent column to write to, so 9 and 24 are skipped.
            // Entity 3 gets entity 4, a loose one, as its child, which is how a link reaches the
            // other archetype.
            if (Record(e[i]).archetype != &family) continue;
            Get<test_parent>(e[i]).children = {e[i + 1]};
            Get<test_child>(e[i + 1]).parent = e[i];
        }
        const std::size_t archetypes = manager.Archetypes().size();

        manager.DestroyAllEntities();
        EXPECT_EQ(family.Pool(0).RowCount(), 0u);
        EXPECT_EQ(loose.Pool(0).RowCount(), 0u);
        EXPECT_EQ(LiveCount(), 0u);
        EXPECT_EQ(live_counter::live, 0);
        EXPECT_EQ(manager.Archetypes().size(), archetypes);
        // Shows that the deletion handlers did run during the sweep, unlike when a whole world is
        // torn down.
        EXPECT_GT(handler.parents_deleted, 0);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_manager_test, ResetAllEntitiesWorksOnAnEmptyWorld)
    {
        world.ResetAllEntities();
        Create(Archetype<test_position>());
        world.ResetAllEntities();
        EXPECT_EQ(LiveCount(), 0u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_manager_test, BlankPrefabsHaveEntityPrefabTransformAndName)
    {
        const std::optional<component::entity> prefab = world.CreateBlankPrefab();
        ASSERT_TRUE(prefab.has_value());
        const archetype::instance& archetype = *Record(prefab->GlobalIndex).archetype;
        ASSERT_EQ(archetype.Infos().size(), 4u);
        EXPECT_EQ(archetype.Infos()[0]->guid, 0u);
        // Column 0 is the entity's, so each of these types must be found at 1 or higher.
        for (const u64 guid : {archetype::prefab_guid, archetype::transform_guid, archetype::name_guid})
            EXPECT_GE(archetype.Pool(0).FindColumn(guid), 1) << std::hex << guid;
        EXPECT_EQ(Get<test_name>(prefab->GlobalIndex).text, "Unnamed");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST(BlankPrefab, NeedsItsComponentTypesRegistered)
    {
        // A bare world without the fixture's registrations. The call must fail before it builds an
        // archetype, hence the check that the list is still empty.
        coordinator::instance world;
        world.archetype_manager.ThreadFreeList();
        EXPECT_FALSE(world.CreateBlankPrefab().has_value());
        EXPECT_TRUE(world.archetype_manager.Archetypes().empty());
    }

    TEST_F(archetype_manager_test, ForEachVisitsListedLiveNonPrefabsWithTransformAndBox)
    {
        archetype::instance& boxed = Archetype<test_transform, test_boundingbox>();
        archetype::instance& prefab = Archetype<test_transform, test_boundingbox, test_prefab>();
        archetype::instance& unboxed = Archetype<test_transform>();
        const u32 hit = Create(boxed);
        const u32 prefab_entity = Create(prefab);
        const u32 no_box = Create(unboxed);
        // Its index stays in the list below after the deletion, so ForEach meets an index whose
        // record is free.
        const u32 freed = Create(boxed);
        boxed.DeleteEntity(freed);
        Get<test_transform>(hit).position[0] = 9;

        std::vector<u32> visited;
        // The only entity to visit comes last, so ForEach must pass over the other three and carry
        // on rather than stop at the first it cannot use.
        const std::vector<u32> listed{prefab_entity, no_box, freed, hit};
        world.ForEach(listed, [&](component::entity& e, ::transform& t, ::boundingbox& b) {
            visited.push_back(e.GlobalIndex);
            // The callback receives the global transform and boundingbox types. The values were
            // stored as the test types, so they are read back as those.
            EXPECT_EQ(reinterpret_cast<test_transform&>(t).position[0], 9.0f);
            EXPECT_EQ(reinterpret_cast<test_boundingbox&>(b).half[0], 1.0f);
            // ForEach holds one lock on the archetype during the call. That keeps e, t and b valid
            // after the deletion below, and the record still points to boxed.
            EXPECT_EQ(boxed.LockCount(), 1u);
            boxed.DeleteEntity(e.GlobalIndex); // deferred until the call returns
            EXPECT_EQ(Record(hit).archetype, &boxed);
        });
        EXPECT_EQ(visited, std::vector<u32>{hit});
        EXPECT_EQ(Record(hit).archetype, nullptr);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Systems are gone before the archetypes at shut-down: tearing the world down must not
    // call their handlers, but every component must still be destroyed.
    TEST(WorldTearDown, DestroysRowsWithoutDeletionEvents)
    {
        // The counter is static and this test has no fixture, so it sets its own starting value.
        live_counter::live = 0;
        // Held by pointer so that the world can be destroyed in the middle of the test and the
        // counter read afterwards.
        auto world = std::make_unique<coordinator::instance>();
        RegisterTestComponents(world->component_manager);
        world->archetype_manager.ThreadFreeList();
        auto handler = std::make_unique<hierarchy_handler>(hierarchy_handler{*world});
        handler->Subscribe();

        const auto infos = Infos<test_parent, test_child>();
        archetype::instance& family = *world->archetype_manager.GetOrCreateArchetype(infos);
        for (int i = 0; i < 3; ++i) family.CreateEntity();
        EXPECT_EQ(live_counter::live, 3);

        // Copied now, because the handler no longer exists when the value is checked.
        const int parents_deleted = handler->parents_deleted;
        handler.reset(); // a handler that fired now would be used after its destruction
        world.reset();
        EXPECT_EQ(parents_deleted, 0);
        EXPECT_EQ(live_counter::live, 0);
    }
}
