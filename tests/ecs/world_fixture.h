/*
 * Gives storage tests their component types, a world that knows them and a check of that world's
 * bookkeeping. The fixture registers the types and then threads the free list, after which a test
 * gets an archetype by its types, creates entities in it and reads them back through their
 * records. WorldIsConsistent follows the links between records, pool rows and free list in both
 * directions. The count of live objects is shared by the whole process and must be back at zero
 * once a fixture's world is gone.
 */
#pragma once
#include "ecs/coordinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// Component types the storage tests are written against, and a world that has them.
namespace corvane::test
{
    using component::info;
    using component::info_v;

    // Counts live objects, so a leak or a double destruction shows as a wrong count.
    struct live_counter
    {
        // Inline, so the test files that include this header share one count instead of each
        // defining their own.
        static inline int live = 0;
        live_counter() noexcept { ++live; }
        // Declaring this leaves the type without a move constructor, so a move also lands here and
        // counts the new object. The object moved from still counts until its own destructor runs.
        live_counter(const live_counter&) noexcept { ++live; }
        // Both objects exist before and after an assignment, so the count must not change.
        live_counter& operator=(const live_counter&) noexcept = default;
        ~live_counter() { --live; }
    };

    struct test_position
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57000000000001, .name = "TestPosition"};
        // Three different values, none of them zero, so a row that was only zeroed or had its
        // fields mixed up can be told from a constructed one.
        float x = 1, y = 2, z = 3;
    };
    struct test_velocity
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57000000000002, .name = "TestVelocity"};
        float dx = 0.5f, dy = 0, dz = 0;
    };
    // No default values, so no Constructor: a new row must read as zeros.
    struct test_raw
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57000000000003, .name = "TestRaw"};
        u64 value;
    };
    // Owns memory (Destructor, Copy and Move) and counts itself.
    struct test_named
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57000000000004, .name = "TestNamed"};
        std::string text = "a default long enough to live on the heap";
        live_counter counter;
    };
    // Declared as a tag and without fields, so it covers an archetype member that has no data to
    // store.
    struct test_tag
    {
        static constexpr auto typedef_v = component::type::tag{.guid = 0x7e57000000000005, .name = "TestTag"};
    };
    // One value fills 4096 bytes, so with pages of that size each further row needs another page.
    struct test_page
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57000000000006, .name = "TestPage"};
        unsigned char bytes[4096];
    };
    // Does not divide a 4096-byte page evenly: with rows packed from the start of a page, row 1
    // takes bytes 3000 to 5999 and crosses the boundary at 4096.
    struct test_straddle
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57000000000007, .name = "TestStraddle"};
        unsigned char bytes[3000];
    };
    // Carry the links whose deletion the pool announces (the stand-ins for parent, child and
    // reference_prefab; their handler below knows these layouts).
    struct test_parent
    {
        static constexpr auto typedef_v = component::type::data{.guid = vm::parent_guid, .name = "TestParent"};
        static constexpr auto link_v = component::link_kind::children;
        std::vector<u32> children;
        live_counter counter;
    };
    struct test_child
    {
        static constexpr auto typedef_v = component::type::data{.guid = vm::child_guid, .name = "TestChild"};
        static constexpr auto link_v = component::link_kind::parent;
        // All bits set means no parent, and OnChildDeleted returns early on this value.
        u32 parent = 0xffffffff;
    };
    struct test_reference_prefab
    {
        static constexpr auto typedef_v = component::type::data{.guid = vm::reference_prefab_guid, .name = "TestReferencePrefab"};
        static constexpr auto link_v = component::link_kind::prefab;
        u32 prefab = 0xffffffff;
    };
    // Stand in for the world-level types the blank prefab and ray loops are defined over.
    struct test_prefab
    {
        static constexpr auto typedef_v = component::type::data{.guid = archetype::prefab_guid, .name = "TestPrefab"};
        std::vector<u32> instances;
    };
    struct test_transform
    {
        static constexpr auto typedef_v = component::type::data{.guid = archetype::transform_guid, .name = "TestTransform"};
        float position[3] = {0, 0, 0};
    };
    struct test_name
    {
        static constexpr auto typedef_v = component::type::data{.guid = archetype::name_guid, .name = "TestName"};
        std::string text = "Unnamed";
    };
    struct test_boundingbox
    {
        static constexpr auto typedef_v = component::type::data{.guid = archetype::boundingbox_guid, .name = "TestBoundingBox"};
        float half[3] = {1, 1, 1};
    };
    // Never registered.
    struct test_unregistered
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e570000000000ff, .name = "TestUnregistered"};
        u32 value;
    };

    // Mirrors the deletion subscribers of the hierarchy: a deleted parent deletes its
    // children, a deleted child leaves its parent's list.
    struct hierarchy_handler
    {
        // A reference, so the world has to outlive the handler's use of it.
        coordinator::instance& world;
        int parents_deleted = 0;
        int children_deleted = 0;
        // Each event adds two entries: first the prefab stored in the component, then the index of
        // the entity that carried it.
        std::vector<u32> reference_prefabs_deleted;

        // The event is typed for ::parent, but the row was registered as test_parent under the
        // same guid, so the cast reads the layout that is really there. The other two handlers do
        // the same.
        void OnParentDeleted(const ::parent& deleted)
        {
            ++parents_deleted;
            // A copy, because deleting a child can run OnChildDeleted, which erases from the
            // parent's list. Looping over the list itself could then use invalid iterators.
            const std::vector<u32> children = reinterpret_cast<const test_parent&>(deleted).children;
            for (const u32 child : children)
            {
                entity::info& record = world.archetype_manager.Entities()[child];
                // A record without an archetype is not live, so a child that is already gone is
                // passed over.
                if (record.archetype) record.archetype->DeleteEntity(child);
            }
        }

        void OnChildDeleted(const ::child& deleted, const u32& global_index)
        {
            ++children_deleted;
            const u32 parent = reinterpret_cast<const test_child&>(deleted).parent;
            if (parent == 0xffffffff) return;
            entity::info& record = world.archetype_manager.Entities()[parent];
            // The parent may have been deleted before its child, in which case there is no list
            // left to correct.
            if (!record.archetype) return;
            // The parent can be live and still lack the component, so this uses the lookup that
            // may return null.
            if (test_parent* p = record.archetype->FindComponent<test_parent>(record.PoolDetails))
                std::erase(p->children, global_index);
        }

        void OnReferencePrefabDeleted(const ::reference_prefab& deleted, const u32& global_index)
        {
            reference_prefabs_deleted.push_back(reinterpret_cast<const test_reference_prefab&>(deleted).prefab);
            reference_prefabs_deleted.push_back(global_index);
        }

        // Subscribes this very object, so it must stay alive and in place for as long as the world
        // can announce deletions.
        void Subscribe()
        {
            auto& events = world.event_manager;
            events.Subscribe<vm::instance::OnEvent_ParentDeleted, hierarchy_handler, &hierarchy_handler::OnParentDeleted>(*this);
            events.Subscribe<vm::instance::OnEvent_ChildDeleted, hierarchy_handler, &hierarchy_handler::OnChildDeleted>(*this);
            events.Subscribe<vm::instance::OnEvent_ReferencePrefabDeleted, hierarchy_handler, &hierarchy_handler::OnReferencePrefabDeleted>(*this);
        }
    };

    // test_unregistered is left out on purpose, so tests have a type the world does not know. Uids
    // depend on the order of registration, so a test should ask for a uid rather than assume its
    // number.
    inline void RegisterTestComponents(component::manager& registry)
    {
        registry.RegisterComponent<test_position>();
        registry.RegisterComponent<test_velocity>();
        registry.RegisterComponent<test_raw>();
        registry.RegisterComponent<test_named>();
        registry.RegisterComponent<test_tag>();
        registry.RegisterComponent<test_page>();
        registry.RegisterComponent<test_straddle>();
        registry.RegisterComponent<test_child>();
        registry.RegisterComponent<test_parent>();
        registry.RegisterComponent<test_prefab>();
        registry.RegisterComponent<test_transform>();
        registry.RegisterComponent<test_boundingbox>();
        registry.RegisterComponent<test_reference_prefab>();
        registry.RegisterComponent<test_name>();
    }

    // Puts the entity component in front of the given types. Only addresses are taken, so no uid
    // is read here.
    template <typename... T>
    std::vector<const info*> Infos()
    {
        return {&info_v<component::entity>, &info_v<T>...};
    }

    // The bits of T..., for queries.
    template <typename... T>
    tools::bits UidsOf()
    {
        // Uids are read at the time of the call, so the types must be registered first. Setting
        // bits makes the order of the types irrelevant.
        tools::bits result;
        (result.SetBit(info_v<T>.uid), ...);
        return result;
    }

    // The signature of an archetype of T...: the entity component is always in it.
    template <typename... T>
    tools::bits BitsOf()
    {
        return UidsOf<component::entity, T...>();
    }

    // Everything the storage promises between operations: each live record names a row
    // that names it back, every row belongs to a live record or waits in a pending list of
    // a locked archetype, and the free list holds every other linkable record exactly once.
    inline ::testing::AssertionResult WorldIsConsistent(const coordinator::instance& world)
    {
        const auto& manager = world.archetype_manager;
        const entity::table& entities = manager.Entities();
        u32 live = 0;
        // Walks the whole table, not just the records the free list may hold, so a live record
        // beyond that limit is counted too and upsets the total at the end.
        for (u32 g = 0; g < entity::max_entities; ++g)
        {
            const entity::info& record = entities[g];
            if (!record.archetype) continue;
            ++live;
            const vm::instance& pool = record.archetype->Pool(record.PoolDetails.PoolKey);
            // Checked before the row is read below, since an index past the row count names no
            // entity.
            if (record.PoolDetails.PoolIndex >= pool.RowCount())
                return ::testing::AssertionFailure() << "record " << g << " names row " << record.PoolDetails.PoolIndex << " past the row count " << pool.RowCount();
            if (pool.EntityAt(record.PoolDetails.PoolIndex).GlobalIndex != g)
                return ::testing::AssertionFailure() << "record " << g << " names a row holding entity " << pool.EntityAt(record.PoolDetails.PoolIndex).GlobalIndex;
            // A non-zero value marks an entity deleted while its archetype was locked. Once the
            // last lock is gone, such a record should have been cleaned up.
            if (record.Validation.Value != 0 && record.archetype->LockCount() == 0)
                return ::testing::AssertionFailure() << "record " << g << " is a zombie in an unlocked archetype";
        }

        for (const auto& archetype : manager.Archetypes())
        {
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                const vm::instance& pool = archetype->Pool(key);
                if (pool.CommittedRows() < pool.RowCount())
                    return ::testing::AssertionFailure() << "\"" << archetype->Name() << "\" has pages for " << pool.CommittedRows() << " of its " << pool.RowCount() << " rows";
                if (archetype->LockCount() == 0 && pool.HasPendingChanges())
                    return ::testing::AssertionFailure() << "\"" << archetype->Name() << "\" is unlocked with changes pending";
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const component::entity& entity = pool.EntityAt(row);
                    const entity::info& record = entities[entity.GlobalIndex];
                    // The archetype, the pool and the row must all agree. An entity that has moved
                    // to the other pool, for example, fails on the key even if its row number is
                    // the same.
                    const bool owned = record.archetype == archetype.get() && record.PoolDetails.PoolKey == key && record.PoolDetails.PoolIndex == row;
                    // A row its record no longer names is accepted only as a zombie, that is,
                    // while it waits to be removed.
                    if (!owned && !entity.validation.IsZombie())
                        return ::testing::AssertionFailure() << "row " << row << " of \"" << archetype->Name() << "\" holds entity " << entity.GlobalIndex << " whose record names another row";
                }
            }
        }

        std::set<u32> free;
        // A free record has no row, so its PoolIndex serves as the link to the next free record.
        // If the head is 5 and record 5 holds 6, record 6 is visited next, until invalid_index
        // ends the list.
        for (u32 g = entities.EntityHead; g != entity::invalid_index; g = entities[g].PoolDetails.PoolIndex)
        {
            if (g >= entity::max_live_entities)
                return ::testing::AssertionFailure() << "free list reaches record " << g;
            // A repeated record also means the list loops back on itself, so returning here keeps
            // the walk from running forever.
            if (!free.insert(g).second)
                return ::testing::AssertionFailure() << "free list holds record " << g << " twice";
            if (entities[g].archetype || entities[g].Validation.Value != 0)
                return ::testing::AssertionFailure() << "free record " << g << " is in use";
        }
        // With 3 live entities the list must hold max_live_entities less 3. A smaller number means
        // that records were lost, being neither live nor free.
        if (free.size() != entity::max_live_entities - live)
            return ::testing::AssertionFailure() << free.size() << " free records for " << live << " live entities";
        return ::testing::AssertionSuccess();
    }

    // A world of its own per test, with the test types registered and the free list threaded.
    class world_fixture : public ::testing::Test
    {
    protected:
        world_fixture()
        {
            RegisterTestComponents(world.component_manager);
            world.archetype_manager.ThreadFreeList();
        }

        ~world_fixture() override
        {
            // The world is ended here by hand because the count can be judged only after its
            // components are destroyed. From this line on, the world reference must not be used.
            world_storage.reset();
            EXPECT_EQ(live_counter::live, 0) << "components leaked or destroyed twice";
            // Starts the next test from zero, so one leak is not reported again by the tests that
            // follow.
            live_counter::live = 0;
        }

        template <typename... T>
        archetype::instance& Archetype()
        {
            // Kept in a named variable so that the list outlives the call that reads it.
            const auto infos = Infos<T...>();
            archetype::instance* found = world.archetype_manager.GetOrCreateArchetype(infos);
            EXPECT_NE(found, nullptr);
            return *found;
        }

        // Returns the global index, which stays the entity's name when its row moves. A failed
        // creation is reported and gives invalid_index, which must not be passed on to Record or
        // Get.
        u32 Create(archetype::instance& archetype)
        {
            auto created = archetype.CreateEntity();
            EXPECT_TRUE(created.has_value());
            return created ? created->GlobalIndex : entity::invalid_index;
        }

        entity::info& Record(u32 global_index) { return world.archetype_manager.Entities()[global_index]; }

        // The entity must be live and have the component: the archetype pointer is used without a
        // check. The row is looked up afresh on each call, so call again after a change that may
        // move rows instead of keeping the reference.
        template <typename T>
        T& Get(u32 global_index)
        {
            entity::info& record = Record(global_index);
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }

        // Counts records that have an archetype, so a zombie in a locked archetype is still
        // included.
        u32 LiveCount() const
        {
            u32 live = 0;
            for (u32 g = 0; g < entity::max_entities; ++g)
                if (world.archetype_manager.Entities()[g].archetype) ++live;
            return live;
        }

        std::unique_ptr<coordinator::instance> world_storage = std::make_unique<coordinator::instance>();
        // Declared after the storage because members are initialised in order, and this one needs
        // the world to exist.
        coordinator::instance& world = *world_storage;
    };
}
