/*
 * Gives the prefab tests a complete world and short helpers that address entities by global index.
 * The constructor registers the components, prepares the free list and hooks up the event systems
 * before a test can create anything. Most helpers go through Record, which finds an entity's
 * archetype and row afresh on each call, so an index stays usable when its entity moves.
 */
#pragma once
#include "components/component_list.h"
#include "ecs/prefab_event_systems.h"
#include "world_fixture.h"

#include <string>
#include <unordered_set>
#include <vector>

// A world of the engine's own component types with the event systems that keep the
// parent-child and prefab-instance links whole, for the prefab tests.
namespace corvane::test
{
    class prefab_world : public ::testing::Test
    {
    protected:
        prefab_world()
        {
            world.component_manager.RegisterComponents();
            world.archetype_manager.ThreadFreeList();
            world.system_manager.RegisterEventSystems(world);
        }

        template <typename... T>
        archetype::instance& Archetype()
        {
            const auto infos = Infos<T...>();
            archetype::instance* found = world.archetype_manager.GetOrCreateArchetype(infos);
            EXPECT_NE(found, nullptr);
            return *found;
        }

        // An archetype of its own name, so tests can tell which archetype an instance took it from.
        template <typename... T>
        archetype::instance& NamedArchetype(std::string archetype_name)
        {
            const auto infos = Infos<T...>();
            // The infos and the bits describe the same types twice, so both are built from the
            // same T list.
            archetype::instance* created = world.archetype_manager.CreateArchetype(infos, BitsOf<T...>(), std::move(archetype_name));
            EXPECT_NE(created, nullptr);
            return *created;
        }

        // A live entity, named so copies can be traced and leaks show under the sanitizers.
        u32 Create(archetype::instance& archetype, const std::string& text = {})
        {
            // A fatal assertion cannot be used in a function that returns a value, so a failure is
            // recorded and invalid_index returned.
            auto created = archetype.CreateEntity();
            EXPECT_TRUE(created.has_value());
            if (!created) return entity::invalid_index;
            // An archetype without a name column simply ignores the text.
            if (!text.empty())
                if (::name* label = archetype.FindComponent<::name>(Record(created->GlobalIndex).PoolDetails)) label->Name = text;
            return created->GlobalIndex;
        }

        // The index is used as given, so callers rule out invalid_index first.
        entity::info& Record(u32 global_index) { return world.archetype_manager.Entities()[global_index]; }
        bool Alive(u32 global_index) { return Record(global_index).archetype != nullptr; }

        template <typename T>
        T& Get(u32 global_index)
        {
            // Needs a live entity that has a T. The reference is into its present row; fetch it
            // again after a structural change.
            entity::info& record = Record(global_index);
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }

        template <typename T>
        bool Has(u32 global_index)
        {
            entity::info& record = Record(global_index);
            // The archetype is tested first, so a freed record answers false.
            return record.archetype && record.archetype->FindComponent<T>(record.PoolDetails);
        }

        std::string NameOf(u32 global_index) { return Get<::name>(global_index).Name; }

        void Link(u32 parent_index, u32 child_index)
        {
            // Both halves are written directly and a previous parent is not told, so linking a
            // child twice leaves it in two sets.
            Get<::parent>(parent_index).ChildrenGID.insert(child_index);
            Get<::child>(child_index).ParentGID = parent_index;
        }

        void Delete(u32 global_index) { Record(global_index).archetype->DeleteEntity(global_index); }

        u32 Clone(u32 global_index)
        {
            return Record(global_index).archetype->CloneEntity(component::entity{global_index, {0}});
        }

        u32 Instantiate(u32 prefab_index)
        {
            // Unlike CloneEntity, this call wants the row's position in the pool.
            return Record(prefab_index).archetype->InstantiatePrefab(Record(prefab_index).PoolDetails.PoolIndex);
        }

        u32 LiveCount() const
        {
            u32 live = 0;
            // Walks the whole table, since live records may lie anywhere in it.
            for (u32 g = 0; g < entity::max_entities; ++g)
                if (world.archetype_manager.Entities()[g].archetype) ++live;
            return live;
        }

        // Takes every free record but `leave`, so the next creations run out of room.
        void FillWorld(u32 leave)
        {
            archetype::instance& filler = Archetype<::transform>();
            // With room for 60 more and leave at 2, free runs from 60 down to 3: 58 creations, two
            // records left.
            for (u32 free = entity::max_live_entities - LiveCount(); free > leave; --free)
                ASSERT_TRUE(filler.CreateEntity().has_value());
        }

        // Declared before the reference that is bound to it, as members are initialised in order.
        std::unique_ptr<coordinator::instance> world_storage = std::make_unique<coordinator::instance>();
        coordinator::instance& world = *world_storage;
    };

    using index_set = std::unordered_set<u32>;
}
