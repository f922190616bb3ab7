#include "mapping_limit.h"
#include "world_fixture.h"

#include "platform/virtual_memory.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    // Bytes of [base, base + length) mapped read/write, as the kernel reports them.
    std::size_t CommittedBytes(const std::byte* base, std::size_t length)
    {
        const auto begin = reinterpret_cast<std::uintptr_t>(base);
        const auto end = begin + length;
        std::ifstream maps("/proc/self/maps");
        std::string line;
        std::size_t committed = 0;
        while (std::getline(maps, line))
        {
            std::uintptr_t from = 0, to = 0;
            char permissions[5] = {};
            if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &from, &to, permissions) != 3) continue;
            if (permissions[0] != 'r' || permissions[1] != 'w') continue;
            const auto low = std::max(from, begin);
            const auto high = std::min(to, end);
            if (low < high) committed += high - low;
        }
        return committed;
    }

    std::size_t PagesFor(u32 rows, u32 size) { return platform::RoundUpToPages(std::size_t{rows} * size); }

    struct paging_case
    {
        const char* name;
        const info* type;
        std::vector<u32> rows; // row counts to pass through, up then down again
    };

    void PrintTo(const paging_case& c, std::ostream* out) { *out << c.name; }

    class pool_paging : public world_fixture, public ::testing::WithParamInterface<paging_case>
    {
    };

    // Exactly the pages under live rows are committed, whatever the element size.
    TEST_P(pool_paging, CommitsAndDecommitsAtRowBoundaries)
    {
        const paging_case& c = GetParam();
        const std::vector<const info*> infos{&info_v<component::entity>, c.type};
        archetype::instance& archetype = *world.archetype_manager.GetOrCreateArchetype(infos);
        vm::instance& pool = archetype.Pool(0);
        ASSERT_EQ(pool.InfoAt(1).guid, c.type->guid);
        const std::byte* column = pool.ColumnBase(1);
        const std::size_t reserved = pool.ReservedBytes(1);
        EXPECT_EQ(CommittedBytes(column, reserved), 0u);

        auto check = [&](u32 rows) {
            while (pool.RowCount() < rows) ASSERT_NE(pool.Append(), vm::invalid_row);
            while (pool.RowCount() > rows) pool.DeleteMoved(pool.RowCount() - 1);
            EXPECT_EQ(CommittedBytes(column, reserved), PagesFor(rows, c.type->size)) << c.name << " at " << rows << " rows";
            EXPECT_EQ(CommittedBytes(pool.ColumnBase(0), pool.ReservedBytes(0)), PagesFor(rows, 8)) << "entity column at " << rows << " rows";
        };
        for (const u32 rows : c.rows) check(rows);
        for (auto it = c.rows.rbegin(); it != c.rows.rend(); ++it) check(*it);
        check(0);
    }

    INSTANTIATE_TEST_SUITE_P(ElementSizes, pool_paging,
        ::testing::Values(
            paging_case{"8 bytes", &info_v<test_raw>, {1, 511, 512, 513, 1023, 1024, 1025}},
            paging_case{"4096 bytes", &info_v<test_page>, {1, 2, 3, 4}},
            paging_case{"3000 bytes", &info_v<test_straddle>, {1, 2, 3, 4, 5, 6}},
            paging_case{"a tag", &info_v<test_tag>, {1, 4096, 4097}}),
        [](const auto& info) {
            std::string name = info.param.name;
            for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
            return name;
        });

    using pool_rows = world_fixture;

    TEST_F(pool_rows, AppendStopsAtTheRowLimit)
    {
        vm::instance& pool = Archetype<test_raw>().Pool(0);
        for (u32 row = 0; row < vm::max_rows - 1; ++row) ASSERT_EQ(pool.Append(), row);
        EXPECT_EQ(pool.Append(), vm::max_rows - 1);
        EXPECT_EQ(pool.Append(), vm::invalid_row);
        EXPECT_EQ(pool.RowCount(), vm::max_rows);
        while (pool.RowCount() > 0) pool.DeleteMoved(pool.RowCount() - 1);
    }

    TEST_F(pool_rows, NewRowsAreZeroedThenConstructed)
    {
        archetype::instance& archetype = Archetype<test_raw, test_position>();
        const u32 first = Create(archetype);
        Get<test_raw>(first).value = 0xdeadbeef;
        Get<test_position>(first).x = 42;
        archetype.DeleteEntity(first);

        const u32 second = Create(archetype);
        EXPECT_EQ(Record(second).PoolDetails.PoolIndex, 0u);
        EXPECT_EQ(Get<test_raw>(second).value, 0u);
        EXPECT_EQ(Get<test_position>(second).x, 1.0f);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(pool_rows, DeleteFillsTheHoleFromTheBack)
    {
        archetype::instance& archetype = Archetype<test_named>();
        vm::instance& pool = archetype.Pool(0);
        std::vector<u32> entities;
        for (int i = 0; i < 3; ++i)
        {
            entities.push_back(Create(archetype));
            Get<test_named>(entities.back()).text = "entity number " + std::to_string(i) + " with a long text";
        }

        // Straight on the pool, so the return values show; the records are patched by it too.
        EXPECT_EQ(pool.Delete(0), entities[2]);
        EXPECT_EQ(pool.EntityAt(0).GlobalIndex, entities[2]);
        EXPECT_EQ(Record(entities[2]).PoolDetails.PoolIndex, 0u);
        EXPECT_EQ(Get<test_named>(entities[2]).text, "entity number 2 with a long text");
        EXPECT_EQ(pool.Delete(1), entity::invalid_index);
        EXPECT_EQ(pool.RowCount(), 1u);
        EXPECT_EQ(live_counter::live, 1);

        EXPECT_FALSE(pool.DeleteMoved(1));
        EXPECT_TRUE(pool.DeleteMoved(0));
        EXPECT_EQ(live_counter::live, 0);
    }

    TEST_F(pool_rows, DeletionEventsCarryTheDeletedEntitysOwnValues)
    {
        hierarchy_handler handler{world};
        handler.Subscribe();
        archetype::instance& archetype = Archetype<test_reference_prefab, test_child>();
        const u32 doomed = Create(archetype);
        const u32 last = Create(archetype);
        Get<test_reference_prefab>(doomed).prefab = 77;
        Get<test_reference_prefab>(last).prefab = 88;

        archetype.DeleteEntity(doomed);
        EXPECT_EQ(handler.children_deleted, 1);
        EXPECT_EQ(handler.reference_prefabs_deleted, (std::vector<u32>{77, doomed}));
        EXPECT_EQ(Get<test_reference_prefab>(last).prefab, 88u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(pool_rows, MovingCopiesSharedColumnsAndLeavesTheSourceRowPending)
    {
        archetype::instance& from = Archetype<test_position, test_named>();
        archetype::instance& to = Archetype<test_named, test_velocity>();
        const u32 moved = Create(from);
        Get<test_named>(moved).text = "carried over to the other pool intact";

        const vm::PoolDetails source = Record(moved).PoolDetails;
        const u32 row = to.Pool(0).MoveEntityFrom(source, from.Pool(0));
        EXPECT_EQ(to.Pool(0).GetComponent<test_named>(row).text, "carried over to the other pool intact");
        EXPECT_EQ(to.Pool(0).GetComponent<test_velocity>(row).dx, 0.5f);
        EXPECT_EQ(to.Pool(0).EntityAt(row).GlobalIndex, moved);
        EXPECT_TRUE(from.Pool(0).EntityAt(source.PoolIndex).validation.IsZombie());
        EXPECT_EQ(from.Pool(0).MovedOutRows(), (std::vector<u32>{source.PoolIndex}));

        Record(moved).archetype = &to;
        Record(moved).PoolDetails = {0, row};
        from.UpdateStructuralChanges();
        EXPECT_EQ(from.Pool(0).RowCount(), 0u);
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(pool_rows, LookupsFindColumnsWherever)
    {
        archetype::instance& archetype = Archetype<test_velocity, test_position>();
        const u32 e = Create(archetype);
        EXPECT_EQ(&archetype.GetComponent<test_position>(Record(e).PoolDetails), archetype.FindComponent<test_position>(Record(e).PoolDetails));
        EXPECT_EQ(archetype.FindComponent<test_named>(Record(e).PoolDetails), nullptr);
        EXPECT_EQ(archetype.Pool(1).ColumnCount(), archetype.Pool(0).ColumnCount());
        EXPECT_EQ(archetype.Pool(1).RowCount(), 0u);
    }

    // Each pool is one reservation, committed page by page; a world of many archetypes can run
    // the process out of mappings. A row or an archetype the system refuses memory for is
    // refused, with nothing written to memory that is not there.
    TEST(PoolMemory, RowsAndArchetypesWithoutMemoryAreRefused)
    {
        auto run_out = [] {
            coordinator::instance world;
            RegisterTestComponents(world.component_manager);
            world.archetype_manager.ThreadFreeList();
            const auto wide = Infos<test_position, test_velocity, test_raw, test_named>();
            archetype::instance* before = world.archetype_manager.GetOrCreateArchetype(wide);
            if (!before) std::_Exit(2);

            const auto other = Infos<test_page, test_straddle>();
            std::vector<void*> pages = UseUpMappings(0);
            const bool row_made = before->CreateEntity().has_value();
            const bool archetype_made = world.archetype_manager.GetOrCreateArchetype(other) != nullptr;
            // Room again for the heap, before anything else allocates.
            GiveBackMappings(pages, 64);
            if (row_made || before->Pool(0).RowCount() != 0) std::_Exit(3);
            if (archetype_made) std::_Exit(5);
            if (!WorldIsConsistent(world)) std::_Exit(6);

            if (!before->CreateEntity()) std::_Exit(7);
            archetype::instance* after = world.archetype_manager.GetOrCreateArchetype(other);
            if (!after || !after->CreateEntity()) std::_Exit(8);
            std::_Exit(WorldIsConsistent(world) ? 0 : 9);
        };
        EXPECT_EXIT(run_out(), ::testing::ExitedWithCode(0), "");
    }
}
