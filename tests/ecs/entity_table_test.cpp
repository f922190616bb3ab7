/*
 * Checks how the entity table hands out and takes back its records. ThreadFreeList sets up the
 * free list and comes before the first TakeRecord; TakeRecord then gives the record at the head,
 * and FreeRecord puts one back in front.
 */
#include "ecs/entity_table.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;

    TEST(EntityTable, NewRecordsAreFreeAndUnlinked)
    {
        entity::table table;
        EXPECT_EQ(table[0].archetype, nullptr);
        EXPECT_EQ(table[0].PoolDetails, (vm::PoolDetails{0xffffffff, 0xffffffff}));
        EXPECT_EQ(table[entity::max_entities - 1].Validation.Value, 0u);
    }

    TEST(EntityTable, TakingEveryRecordHandsThemOutInOrderThenRefuses)
    {
        entity::table table;
        table.ThreadFreeList();
        for (u32 i = 0; i < entity::max_live_entities; ++i)
            ASSERT_EQ(table.TakeRecord(), i);
        // An empty list is a head of invalid_index, and a refused take must leave it that way.
        EXPECT_EQ(table.EntityHead, entity::invalid_index);
        EXPECT_FALSE(table.HasFreeRecord());
        EXPECT_EQ(table.TakeRecord(), entity::invalid_index);
        EXPECT_EQ(table.EntityHead, entity::invalid_index);
    }

    TEST(EntityTable, AFreedRecordIsTakenFirst)
    {
        entity::table table;
        table.ThreadFreeList();
        table.TakeRecord();
        const u32 second = table.TakeRecord();
        // Any nonzero value will do: it lets the check below show that FreeRecord clears it.
        table[second].Validation.Value = 0x80000000u;
        table.FreeRecord(second);
        EXPECT_EQ(table[second].Validation.Value, 0u);
        EXPECT_EQ(table[second].archetype, nullptr);
        EXPECT_EQ(table.TakeRecord(), second);
        // Records 0 and 1 are out again, so the untouched rest of the list goes on at 2.
        EXPECT_EQ(table.TakeRecord(), 2u);
    }

    TEST(EntityTable, ThreadingAgainStartsOver)
    {
        entity::table table;
        table.ThreadFreeList();
        for (int i = 0; i < 10; ++i) table.TakeRecord();
        table.ThreadFreeList();
        EXPECT_EQ(table.TakeRecord(), 0u);
        EXPECT_EQ(table[entity::max_live_entities - 1].PoolDetails.PoolIndex, entity::invalid_index);
    }
}
