/*
 * Checks how an archetype handles creation, deletion and moves, above all while it is locked.
 * Under a lock, deleted and moved-out rows stay in the pool, and the outermost unlock removes
 * them. Each removal may put the last row into the gap, so the tests compare the entity records
 * with the rows both before and after the unlock. Handlers that delete further entities during a
 * removal, and creation once the records run out, are covered as well. The guid test needs no
 * world, as it works on signature bits alone.
 */
#include "world_fixture.h"

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    TEST(ArchetypeGuid, DependsOnTheSignatureAlone)
    {
        tools::bits entity_only;
        // Bit 0 is the entity component's uid.
        entity_only.words[0] = 1;
        EXPECT_EQ(archetype::GuidOf(entity_only), 0x2e4f3f71af780dd4u);

        tools::bits entity_and_transform;
        // 0x4001 sets bits 0 and 14. No type is registered here, so the guid can depend on nothing
        // but these bits, and the fixed values catch a change in how it is computed.
        entity_and_transform.words[0] = 0x4001;
        EXPECT_EQ(archetype::GuidOf(entity_and_transform), 0x6517fa9a3eb6b2e1u);
    }

    using archetype_changes = world_fixture;

    TEST_F(archetype_changes, DeleteWhileLockedIsDeferred)
    {
        archetype::instance& archetype = Archetype<test_named>();
        const u32 first = Create(archetype);
        const u32 second = Create(archetype);

        archetype.Lock();
        archetype.DeleteEntity(first);
        EXPECT_EQ(archetype.Pool(0).RowCount(), 2u);
        // The mark is kept in two places, the record and the entity stored in the row, and both
        // must be set at once even though the row stays.
        EXPECT_TRUE(Record(first).Validation.IsZombie());
        EXPECT_TRUE(archetype.Pool(0).EntityAt(0).validation.IsZombie());
        EXPECT_FALSE(archetype.Pool(0).EntityAt(1).validation.IsZombie());
        EXPECT_TRUE(WorldIsConsistent(world));

        archetype.Unlock();
        EXPECT_EQ(archetype.Pool(0).RowCount(), 1u);
        EXPECT_EQ(Record(first).archetype, nullptr);
        // The second entity moved from row 1 into the hole at row 0, and its record has to follow.
        EXPECT_EQ(Record(second).PoolDetails.PoolIndex, 0u);
        // The freed record becomes the head of the free list.
        EXPECT_EQ(world.archetype_manager.Entities().EntityHead, first);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_changes, NestedLocksFlushOnlyAtTheOutermost)
    {
        archetype::instance& archetype = Archetype<test_position>();
        const u32 e = Create(archetype);
        archetype.Lock();
        archetype.Lock();
        archetype.DeleteEntity(e);
        // Two locks less one unlock leaves one, so the deletion still waits. Only the next unlock
        // brings the count to zero and removes the row.
        archetype.Unlock();
        EXPECT_EQ(archetype.Pool(0).RowCount(), 1u);
        archetype.Unlock();
        EXPECT_EQ(archetype.Pool(0).RowCount(), 0u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_changes, DeletingAnEntityTwiceIsIgnored)
    {
        archetype::instance& archetype = Archetype<test_named>();
        const u32 twice = Create(archetype);
        Create(archetype);

        archetype.Lock();
        archetype.DeleteEntity(twice);
        // The entity is already a zombie, so this must not queue its row again. Removing it twice
        // at the unlock would take the other entity's row as well.
        archetype.DeleteEntity(twice);
        archetype.Unlock();
        EXPECT_TRUE(WorldIsConsistent(world));

        // A free record is not an entity at all.
        archetype.DeleteEntity(twice);
        EXPECT_EQ(archetype.Pool(0).RowCount(), 1u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // A parent whose child sits in the same pool deletes it from inside its own removal.
    // With 513 rows the child is the only row on the entity column's second page.
    TEST_F(archetype_changes, ParentDeletingChildInTheSamePoolDeletesEachOnce)
    {
        hierarchy_handler handler{world};
        handler.Subscribe();
        archetype::instance& archetype = Archetype<test_parent, test_child, test_named>();
        std::vector<u32> entities;
        for (int i = 0; i < 513; ++i) entities.push_back(Create(archetype));
        const u32 parent = entities.front();
        const u32 child = entities.back();
        Get<test_parent>(parent).children = {child};
        Get<test_child>(child).parent = parent;

        // The parent is row 0 and the child is the last row, the very one that would fill the
        // parent's hole. The child's deletion happens inside the parent's, so the last row has to
        // be looked up after the handlers have run.
        archetype.DeleteEntity(parent);
        EXPECT_EQ(Record(parent).archetype, nullptr);
        EXPECT_EQ(Record(child).archetype, nullptr);
        EXPECT_EQ(archetype.Pool(0).RowCount(), 511u);
        // Both entities have a parent and a child component, so each of them raises both events
        // once: two of each in total.
        EXPECT_EQ(handler.parents_deleted, 2);
        EXPECT_EQ(handler.children_deleted, 2);
        // Two of the three components in a row are counted, so 511 remaining rows make 1022.
        EXPECT_EQ(live_counter::live, 2 * 511);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Three levels in one pool, rows interleaved so every removal moves someone.
    TEST_F(archetype_changes, DeletingTheRootOfAChainDeletesTheChain)
    {
        hierarchy_handler handler{world};
        handler.Subscribe();
        archetype::instance& archetype = Archetype<test_parent, test_child>();
        // The creation order sets the rows: grandchild 1, root 2, middle 4, with the bystanders at
        // 0 and 3. The chain thus runs up and down the pool instead of along it.
        const u32 bystander_a = Create(archetype);
        const u32 grandchild = Create(archetype);
        const u32 root = Create(archetype);
        const u32 bystander_b = Create(archetype);
        const u32 middle = Create(archetype);
        Get<test_parent>(root).children = {middle};
        Get<test_child>(middle).parent = root;
        Get<test_parent>(middle).children = {grandchild};
        Get<test_child>(grandchild).parent = middle;

        archetype.DeleteEntity(root);
        for (const u32 gone : {root, middle, grandchild}) EXPECT_EQ(Record(gone).archetype, nullptr) << gone;
        for (const u32 kept : {bystander_a, bystander_b}) EXPECT_EQ(Record(kept).archetype, &archetype) << kept;
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_changes, MovingOutOfALockedArchetypeKeepsTheOldRowToCleanUp)
    {
        archetype::instance& from = Archetype<test_named>();
        const u32 deleted = Create(from);
        const u32 stays = Create(from);
        const u32 moved = Create(from);
        Get<test_named>(moved).text = "this one leaves while the archetype is walked";
        Get<test_named>(stays).text = "this one stays where it is, one row lower";

        const std::vector<const info*> adds{&info_v<test_position>};
        from.Lock();
        const component::entity at = world.archetype_manager.AddOrRemoveComponents(moved, adds, {});
        ASSERT_EQ(at.GlobalIndex, moved);
        // The record names the new archetype at once, while the old row remains in the locked one.
        EXPECT_NE(Record(moved).archetype, &from);
        EXPECT_EQ(Record(moved).Validation.Value, 0u);
        EXPECT_TRUE(WorldIsConsistent(world));

        // Its old row is last, so deleting row 0 moves the left-behind row into the hole.
        from.DeleteEntity(deleted);
        EXPECT_TRUE(WorldIsConsistent(world));
        // Two of the three rows have to go, one deleted and one moved out. The entity that stays
        // started at row 1 and must end up as the only row.
        from.Unlock();

        EXPECT_EQ(from.Pool(0).RowCount(), 1u);
        EXPECT_EQ(Get<test_named>(stays).text, "this one stays where it is, one row lower");
        EXPECT_EQ(Get<test_named>(moved).text, "this one leaves while the archetype is walked");
        // The position was added by the move and never written, so 1 is its constructed value.
        EXPECT_EQ(Get<test_position>(moved).x, 1.0f);
        // One name for each surviving entity. A higher count would mean that the old row's copy
        // was never destroyed.
        EXPECT_EQ(live_counter::live, 2);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_changes, MovingOutAndBackWhileLockedLeavesOneRow)
    {
        archetype::instance& home = Archetype<test_named>();
        const u32 e = Create(home);
        Create(home);
        const std::vector<const info*> tag{&info_v<test_tag>};

        home.Lock();
        world.archetype_manager.AddOrRemoveComponents(e, tag, {});
        // The entity returns while the row it left may still be waiting for cleanup. The unlock
        // must tell the two apart by row, since the entity index is the same, and must not remove
        // the one now in use.
        world.archetype_manager.AddOrRemoveComponents(e, {}, tag);
        EXPECT_EQ(Record(e).archetype, &home);
        EXPECT_TRUE(WorldIsConsistent(world));
        home.Unlock();

        EXPECT_EQ(home.Pool(0).RowCount(), 2u);
        EXPECT_EQ(live_counter::live, 2);
        EXPECT_TRUE(WorldIsConsistent(world));

        // And it can still be deleted normally.
        home.DeleteEntity(e);
        EXPECT_EQ(home.Pool(0).RowCount(), 1u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(archetype_changes, CreationFailsCleanlyWhenEveryRecordIsTaken)
    {
        archetype::instance& a = Archetype<test_position>();
        archetype::instance& b = Archetype<test_velocity>();
        // Alternating between two archetypes shows that the limit applies to the records of the
        // whole world and not to one pool.
        for (u32 i = 0; i < entity::max_live_entities; ++i)
            ASSERT_TRUE((i % 2 ? a : b).CreateEntity().has_value()) << i;

        EXPECT_FALSE(a.CreateEntity().has_value());
        EXPECT_FALSE(b.CreateEntity().has_value());
        // A failed creation must not leave a row behind in either pool; the sum would then exceed
        // the number of records.
        EXPECT_EQ(a.Pool(0).RowCount() + b.Pool(0).RowCount(), entity::max_live_entities);
        EXPECT_TRUE(WorldIsConsistent(world));

        a.DeleteEntity(a.Pool(0).EntityAt(0).GlobalIndex);
        // The record freed in a serves b, because all archetypes draw on one free list.
        EXPECT_TRUE(b.CreateEntity().has_value());
        EXPECT_TRUE(WorldIsConsistent(world));
    }
}
