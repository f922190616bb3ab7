/*
 * Exercises the row storage behind archetypes: when pages are committed and given back, how rows
 * are appended, deleted and moved between pools, and what happens when the system refuses memory.
 * The paging tests compare the pool's own mark of committed rows with what /proc/self/maps
 * reports, once for each element type in the table. The other fixture tests create entities
 * through the world or work straight on a pool, then check records, values and the consistency of
 * the world. The last test uses up the process's mappings, so its body runs in a child process.
 */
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
        // As integers, the pool's addresses can be compared with the ones parsed from the maps
        // file.
        const auto begin = reinterpret_cast<std::uintptr_t>(base);
        const auto end = begin + length;
        std::ifstream maps("/proc/self/maps");
        std::string line;
        std::size_t committed = 0;
        while (std::getline(maps, line))
        {
            std::uintptr_t from = 0, to = 0;
            // Four permission characters and the terminator, which is as much as %4s writes.
            char permissions[5] = {};
            // Only the first three fields are read; a line that does not give all three is
            // skipped.
            if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %4s", &from, &to, permissions) != 3) continue;
            if (permissions[0] != 'r' || permissions[1] != 'w') continue;
            // The kernel may merge neighbouring mappings of equal protection, so one line can
            // start before the column or run past it. Only the overlap counts: for a column at
            // 0x1000 to 0x5000 and a mapping from 0x0 to 0x3000, low is 0x1000, high is 0x3000,
            // and 0x2000 bytes are added.
            const auto low = std::max(from, begin);
            const auto high = std::min(to, end);
            if (low < high) committed += high - low;
        }
        return committed;
    }

    // The rows are widened before the multiplication, so a large pool cannot overflow 32 bits.
    // With 4096-byte pages, 256 rows of 8 bytes make 2048 bytes and round up to one page.
    std::size_t PagesFor(u32 rows, u32 size) { return platform::RoundUpToPages(std::size_t{rows} * size); }

    // Bytes committed in every column of a pool, against what its mark promises.
    ::testing::AssertionResult CommittedAsMarked(const vm::instance& pool)
    {
        if (pool.CommittedRows() < pool.RowCount())
            return ::testing::AssertionFailure() << pool.RowCount() << " live rows but pages for only " << pool.CommittedRows();
        for (u32 c = 0; c < pool.ColumnCount(); ++c)
        {
            // Looks over the column's whole reservation, not just the part under the mark, so
            // pages left behind past the mark are found too.
            const std::size_t committed = CommittedBytes(pool.ColumnBase(c), pool.ReservedBytes(c));
            const std::size_t expected = PagesFor(pool.CommittedRows(), pool.InfoAt(c).size);
            if (committed != expected)
                return ::testing::AssertionFailure() << "column \"" << pool.InfoAt(c).name << "\" has " << committed << " bytes committed, its mark of "
                                                     << pool.CommittedRows() << " rows needs " << expected;
        }
        return ::testing::AssertionSuccess();
    }

    struct paging_case
    {
        const char* name;
        const info* type;
    };

    // gtest finds this by its name and signature and prints the case's name in messages instead of
    // its raw bytes.
    void PrintTo(const paging_case& c, std::ostream* out) { *out << c.name; }

    class pool_paging : public world_fixture, public ::testing::WithParamInterface<paging_case>
    {
    protected:
        // The entity column goes in beside the type under test, so each case checks at least two
        // columns with element sizes of their own.
        archetype::instance& Make()
        {
            const std::vector<const info*> infos{&info_v<component::entity>, GetParam().type};
            return *world.archetype_manager.GetOrCreateArchetype(infos);
        }
    };

    // Pages are committed in chunks: the mark starts at 256 rows and doubles, so the system is
    // called a handful of times on the way up, and every live row always has its pages.
    TEST_P(pool_paging, LiveRowsAreCommittedInDoublingChunks)
    {
        archetype::instance& archetype = Make();
        vm::instance& pool = archetype.Pool(0);
        // A new archetype has its pool but no pages; the first row brings the first chunk.
        EXPECT_EQ(pool.CommittedRows(), 0u);
        EXPECT_TRUE(CommittedAsMarked(pool));

        std::vector<u32> marks;
        // 1100 rows cross each of the first boundaries: row 1 commits 256, row 257 makes it 512,
        // row 513 makes it 1024 and row 1025 makes it 2048.
        for (u32 i = 0; i < 1100; ++i)
        {
            Create(archetype);
            // Only changes are noted, so the list ends up holding each mark once, in the order it
            // was reached.
            if (marks.empty() || marks.back() != pool.CommittedRows()) marks.push_back(pool.CommittedRows());
            ASSERT_TRUE(CommittedAsMarked(pool)) << GetParam().name << " at " << pool.RowCount() << " rows";
        }
        EXPECT_EQ(marks, (std::vector<u32>{256, 512, 1024, 2048}));
        // The rest of the rows go in without reading the maps after each one; the full pool is
        // checked once at the end.
        for (u32 i = 1100; i < vm::max_rows; ++i) Create(archetype);
        EXPECT_EQ(pool.CommittedRows(), vm::max_rows) << "the last chunk stops at the row limit";
        EXPECT_TRUE(CommittedAsMarked(pool));
    }

    // Deleting gives memory back with hysteresis: half the mark once the rows fall under a
    // quarter of it, everything when the pool empties; never on the way up and down a boundary.
    TEST_P(pool_paging, DeletionsGiveBackUnderAQuarterAndWhenEmpty)
    {
        archetype::instance& archetype = Make();
        vm::instance& pool = archetype.Pool(0);
        std::vector<u32> entities;
        for (u32 i = 0; i < 1100; ++i) entities.push_back(Create(archetype));
        ASSERT_EQ(pool.CommittedRows(), 2048u);

        // Deletes from the back of the list, which is also the last row of the pool, so no other
        // row moves and the list stays in step with the rows.
        auto delete_down_to = [&](u32 rows) {
            while (pool.RowCount() > rows)
            {
                archetype.DeleteEntity(entities.back());
                entities.pop_back();
            }
        };
        delete_down_to(512);
        EXPECT_EQ(pool.CommittedRows(), 2048u) << "a quarter of the mark is not under it";
        // A quarter of 2048 is 512. At 512 rows nothing happens, and the one deletion to 511
        // halves the mark to 1024.
        delete_down_to(511);
        EXPECT_EQ(pool.CommittedRows(), 1024u);
        EXPECT_TRUE(CommittedAsMarked(pool));

        // Back and forth over the boundary: no chunk comes or goes.
        for (int i = 0; i < 3; ++i)
        {
            // The new row makes 512, still within the mark of 1024, and deleting it leaves 511,
            // far above that mark's quarter of 256.
            entities.push_back(Create(archetype));
            delete_down_to(511);
        }
        EXPECT_EQ(pool.CommittedRows(), 1024u);

        // The same rule one step down: 255 is under 256, a quarter of 1024, so the mark becomes
        // 512.
        delete_down_to(255);
        EXPECT_EQ(pool.CommittedRows(), 512u);
        // On the way down, 127 rows fall under a quarter of 512 and leave 256. Falling under 64
        // changes nothing more, because 256 rows is the smallest mark a pool with rows can have.
        delete_down_to(1);
        EXPECT_EQ(pool.CommittedRows(), 256u) << "the first chunk stays while a row lives";
        delete_down_to(0);
        EXPECT_EQ(pool.CommittedRows(), 0u);
        EXPECT_TRUE(CommittedAsMarked(pool));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // The sizes meet page boundaries differently: 256 rows of 8 bytes do not fill one 4096-byte
    // page, elements of 4096 bytes fill one each, and 256 rows of 3000 bytes end in the middle of
    // a page, at 187.5 pages, which rounds up to 188.
    INSTANTIATE_TEST_SUITE_P(ElementSizes, pool_paging,
        ::testing::Values(
            paging_case{"8 bytes", &info_v<test_raw>},
            paging_case{"4096 bytes", &info_v<test_page>},
            paging_case{"3000 bytes", &info_v<test_straddle>},
            paging_case{"a tag", &info_v<test_tag>}),
        [](const auto& info) {
            std::string name = info.param.name;
            // gtest accepts only letters, digits and underscores here, so "8 bytes" becomes
            // "8_bytes". The cast is needed because isalnum is undefined for negative char values.
            for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
            return name;
        });

    using pool_memory = world_fixture;

    // Entities going back and forth between two archetypes never call the system: a pool
    // emptied by moves keeps its pages, and so does one emptied by deleting every entity,
    // until the scene change gives them back.
    TEST_F(pool_memory, MovesAndDeletingEverythingKeepPagesUntilTheSceneChanges)
    {
        archetype::instance& home = Archetype<test_raw>();
        archetype::instance& tagged = Archetype<test_raw, test_tag>();
        std::vector<u32> entities;
        for (u32 i = 0; i < 300; ++i) entities.push_back(Create(home));
        for (const u32 e : entities) world.archetype_manager.AddOrRemoveComponents(e, Infos<test_tag>(), {});
        EXPECT_EQ(home.Pool(0).RowCount(), 0u);
        // The 300 rows had raised the mark to 512. Moving them all out leaves it there, whereas
        // deleting them one by one would have brought it to 0.
        EXPECT_EQ(home.Pool(0).CommittedRows(), 512u);
        EXPECT_EQ(tagged.Pool(0).CommittedRows(), 512u);

        world.archetype_manager.DestroyAllEntities();
        EXPECT_EQ(tagged.Pool(0).RowCount(), 0u);
        EXPECT_EQ(tagged.Pool(0).CommittedRows(), 512u);
        EXPECT_TRUE(WorldIsConsistent(world));

        // Unlike DestroyAllEntities above, this gives the pages back as well, also for the pool
        // that the moves had emptied earlier.
        world.ResetAllEntities();
        for (const vm::instance* pool : {&home.Pool(0), &tagged.Pool(0)})
        {
            EXPECT_EQ(pool->CommittedRows(), 0u);
            EXPECT_TRUE(CommittedAsMarked(*pool));
        }
    }

    // A page given back and committed again holds zeros, not what was written before, even in
    // the rows past the live ones that nothing has initialised since.
    TEST_F(pool_memory, ReturnedPagesReadAsZeros)
    {
        archetype::instance& archetype = Archetype<test_raw>();
        vm::instance& pool = archetype.Pool(0);
        const u32 first = Create(archetype);
        // Column 0 holds the entities, so the component is in column 1. The row may lie past the
        // live ones but must be under the committed mark, as there is no memory to read beyond it.
        auto raw_at = [&](u32 row) { return static_cast<test_raw*>(pool.ElementAt(1, row))->value; };
        // Writes to all 256 committed rows although only row 0 is live, so that old values would
        // show up in any page that was kept.
        for (u32 row = 0; row < pool.CommittedRows(); ++row) static_cast<test_raw*>(pool.ElementAt(1, row))->value = 0xdeadbeef;

        archetype.DeleteEntity(first);
        ASSERT_EQ(pool.CommittedRows(), 0u);
        Create(archetype);
        // Row 0 belongs to the new entity; rows 1, 100 and 255 have not been written since the
        // commit and show what the fresh pages hold.
        for (const u32 row : {0u, 1u, 100u, 255u}) EXPECT_EQ(raw_at(row), 0u) << "row " << row;
    }

    using pool_rows = world_fixture;

    TEST_F(pool_rows, AppendStopsAtTheRowLimit)
    {
        // Appends straight on the pool, without entities behind the rows; the loop at the end
        // takes the rows out again before the fixture goes.
        vm::instance& pool = Archetype<test_raw>().Pool(0);
        for (u32 row = 0; row < vm::max_rows - 1; ++row) ASSERT_EQ(pool.Append(), row);
        EXPECT_EQ(pool.Append(), vm::max_rows - 1);
        // A full pool answers with invalid_row and keeps its row count, so a caller has to check
        // the result before using it as a row.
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
        // The second entity must land in the row the first one had, or the values below would say
        // nothing about reuse.
        EXPECT_EQ(Record(second).PoolDetails.PoolIndex, 0u);
        EXPECT_EQ(Get<test_raw>(second).value, 0u);
        // The 1 comes from the component's constructor: a row that was only zeroed would read 0,
        // and a row left as it was would read 42.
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
            // The text is too long for the usual small-string buffer, so each row owns heap memory
            // that has to move, or be freed, with it.
            Get<test_named>(entities.back()).text = "entity number " + std::to_string(i) + " with a long text";
        }

        // Straight on the pool, so the return values show; the records are patched by it too.
        EXPECT_EQ(pool.Delete(0), entities[2]);
        // Delete returned the entity that now fills the hole: row 2 moved to row 0, and entity 1
        // stayed in row 1.
        EXPECT_EQ(pool.EntityAt(0).GlobalIndex, entities[2]);
        EXPECT_EQ(Record(entities[2]).PoolDetails.PoolIndex, 0u);
        EXPECT_EQ(Get<test_named>(entities[2]).text, "entity number 2 with a long text");
        // Row 1 is the last one now, so nothing moves and there is no entity to report.
        EXPECT_EQ(pool.Delete(1), entity::invalid_index);
        EXPECT_EQ(pool.RowCount(), 1u);
        EXPECT_EQ(live_counter::live, 1);

        // Only row 0 is left, so row 1 is out of range and is refused without touching the live
        // one.
        EXPECT_FALSE(pool.DeleteMoved(1));
        EXPECT_TRUE(pool.DeleteMoved(0));
        EXPECT_EQ(live_counter::live, 0);
    }

    TEST_F(pool_rows, DeletionEventsCarryTheDeletedEntitysOwnValues)
    {
        hierarchy_handler handler{world};
        // Must come before the deletion, as the handler sees only what is broadcast after it has
        // subscribed.
        handler.Subscribe();
        archetype::instance& archetype = Archetype<test_reference_prefab, test_child>();
        const u32 doomed = Create(archetype);
        const u32 last = Create(archetype);
        Get<test_reference_prefab>(doomed).prefab = 77;
        Get<test_reference_prefab>(last).prefab = 88;

        archetype.DeleteEntity(doomed);
        EXPECT_EQ(handler.children_deleted, 1);
        // The event has to be sent while the row still holds the doomed entity's data. Once the
        // last row has filled the hole, the prefab read there would be 88 instead of 77.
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

        // Taken as a copy, because the record is overwritten further down while the old row number
        // is still needed.
        const vm::PoolDetails source = Record(moved).PoolDetails;
        // Only test_named exists on both sides and is carried over. test_velocity is new in the
        // target and gets its constructed value, the 0.5 checked below; test_position has no
        // column to go to.
        const u32 row = to.Pool(0).MoveEntityFrom(source, from.Pool(0));
        EXPECT_EQ(to.Pool(0).GetComponent<test_named>(row).text, "carried over to the other pool intact");
        EXPECT_EQ(to.Pool(0).GetComponent<test_velocity>(row).dx, 0.5f);
        EXPECT_EQ(to.Pool(0).EntityAt(row).GlobalIndex, moved);
        // The old row is still there, marked as a zombie and listed as moved out, until
        // UpdateStructuralChanges removes it.
        EXPECT_TRUE(from.Pool(0).EntityAt(source.PoolIndex).validation.IsZombie());
        EXPECT_EQ(from.Pool(0).MovedOutRows(), (std::vector<u32>{source.PoolIndex}));

        // The move was made on the pools alone, so the test points the record at the new
        // archetype, pool and row itself before the old row is dropped.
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
        // Both lookups must give the same address; the find variant answers null for a component
        // the archetype does not have.
        EXPECT_EQ(&archetype.GetComponent<test_position>(Record(e).PoolDetails), archetype.FindComponent<test_position>(Record(e).PoolDetails));
        EXPECT_EQ(archetype.FindComponent<test_named>(Record(e).PoolDetails), nullptr);
        // The second pool has the same columns as the first and stays empty while the first has
        // room.
        EXPECT_EQ(archetype.Pool(1).ColumnCount(), archetype.Pool(0).ColumnCount());
        EXPECT_EQ(archetype.Pool(1).RowCount(), 0u);
    }

    // Each pool is one reservation, committed page by page; a world of many archetypes can run
    // the process out of mappings. A row or an archetype the system refuses memory for is
    // refused, with nothing written to memory that is not there.
    TEST(PoolMemory, RowsAndArchetypesWithoutMemoryAreRefused)
    {
        if (corvane::test::sanitizer_maps_memory) GTEST_SKIP() << "the sanitizer's own mappings run out first";
        // Runs in the child process. Each exit code names the step that failed, since a failed
        // expectation in the child would not reach the parent's results.
        auto run_out = [] {
            coordinator::instance world;
            RegisterTestComponents(world.component_manager);
            // No fixture does this here, and without a threaded free list there are no records to
            // create entities from.
            world.archetype_manager.ThreadFreeList();
            const auto wide = Infos<test_position, test_velocity, test_raw, test_named>();
            archetype::instance* before = world.archetype_manager.GetOrCreateArchetype(wide);
            if (!before) std::_Exit(2);

            // Both type lists are built before the mappings run out, so that the calls under test
            // are the ones that meet the shortage.
            const auto other = Infos<test_page, test_straddle>();
            std::vector<void*> pages = UseUpMappings(0);
            // The outcomes are only stored here and judged after mappings have been given back,
            // because the checks may allocate themselves.
            const bool row_made = before->CreateEntity().has_value();
            const bool archetype_made = world.archetype_manager.GetOrCreateArchetype(other) != nullptr;
            // Room again for the heap, before anything else allocates.
            GiveBackMappings(pages, 64);
            if (row_made || before->Pool(0).RowCount() != 0) std::_Exit(3);
            if (archetype_made) std::_Exit(5);
            if (!WorldIsConsistent(world)) std::_Exit(6);

            // The same two requests must succeed now, which shows that the refusals left the pool
            // and the archetype manager usable.
            if (!before->CreateEntity()) std::_Exit(7);
            archetype::instance* after = world.archetype_manager.GetOrCreateArchetype(other);
            if (!after || !after->CreateEntity()) std::_Exit(8);
            std::_Exit(WorldIsConsistent(world) ? 0 : 9);
        };
        EXPECT_EXIT(run_out(), ::testing::ExitedWithCode(0), "");
    }
}
