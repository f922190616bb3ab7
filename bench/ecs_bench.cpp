/*
 * Compares the entity storage with plain vectors in three kinds of work: filling and emptying,
 * walking positions and velocities, and moving entities between archetypes by adding and removing
 * a tag. Each case builds its own bench_world, which registers the test components before any
 * archetype is requested. Every pass leaves the storage as the next one needs it, empty or with
 * all entities back home. Both sides report items per second over the same number of entities, so
 * the figures can be set side by side.
 */
#include "ecs/coordinator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// The storage against the floor of a plain vector of structs doing the same work.
namespace
{
    using namespace corvane;

    struct bench_position
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0xbe4c000000000001, .name = "BenchPosition"};
        float x = 0, y = 0, z = 0;
    };
    struct bench_velocity
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0xbe4c000000000002, .name = "BenchVelocity"};
        float dx = 1, dy = 2, dz = 3;
    };
    struct bench_health
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0xbe4c000000000003, .name = "BenchHealth"};
        int points = 100;
    };
    // One distinct type for each N. All share a name, so the guid tells them apart; with N from 0
    // to 9 they lie clear of the three data components above.
    template <u32 N>
    struct bench_tag
    {
        static constexpr auto typedef_v = component::type::tag{.guid = 0xbe4c000000000100 + N, .name = "BenchTag"};
    };

    // The vector's counterpart of an entity with three data components: everything about one
    // entity side by side in a single struct, where the archetype has a column per component.
    struct plain_entity
    {
        component::entity entity;
        bench_position position;
        bench_velocity velocity;
        bench_health health;
    };

    // The filling cases create as many entities as may live at once, so each pass has to remove
    // them all before the next begins.
    constexpr u32 entity_count = entity::max_live_entities;
    constexpr u32 archetype_count = 10;
    constexpr u32 moved_count = 1000;

    struct bench_world
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();

        bench_world()
        {
            auto& registry = world->component_manager;
            registry.RegisterComponent<bench_position>();
            registry.RegisterComponent<bench_velocity>();
            registry.RegisterComponent<bench_health>();
            // Calls a lambda on the spot to turn archetype_count into the pack 0 to 9, registering
            // bench_tag<0> to bench_tag<9>. Raising the count registers more tags without other
            // changes.
            [&]<u32... N>(std::integer_sequence<u32, N...>) {
                (registry.RegisterComponent<bench_tag<N>>(), ...);
            }(std::make_integer_sequence<u32, archetype_count>{});
            world->archetype_manager.ThreadFreeList();
        }

        // Takes the list by value because it puts the entity component in front. Asking again for
        // the same components returns the existing archetype, which Query_Ecs relies on when it
        // calls this for each entity.
        archetype::instance& Archetype(std::vector<const component::info*> infos)
        {
            infos.insert(infos.begin(), &component::info_v<component::entity>);
            return *world->archetype_manager.GetOrCreateArchetype(infos);
        }
    };

    const component::info* TagInfo(u32 n)
    {
        // A template argument must be known at compile time, so this table, built once, maps a
        // run-time number to the tag's info. There is no range check: n must be below
        // archetype_count.
        static const std::array<const component::info*, archetype_count> tags = []<u32... N>(std::integer_sequence<u32, N...>) {
            return std::array<const component::info*, archetype_count>{&component::info_v<bench_tag<N>>...};
        }(std::make_integer_sequence<u32, archetype_count>{});
        return tags[n];
    }

    void CreateDelete_Ecs(benchmark::State& state)
    {
        bench_world w;
        archetype::instance& archetype = w.Archetype({&component::info_v<bench_position>, &component::info_v<bench_velocity>, &component::info_v<bench_health>});
        for (auto _ : state)
        {
            for (u32 i = 0; i < entity_count; ++i) benchmark::DoNotOptimize(archetype.CreateEntity());
            // Part of the timed work: one item is a creation together with its share of the
            // removal.
            w.world->archetype_manager.DestroyAllEntities();
        }
        state.SetItemsProcessed(state.iterations() * entity_count);
    }
    BENCHMARK(CreateDelete_Ecs);

    // The same with the scene change's reset, which also gives every page back to the system:
    // the cost of mapping the memory in again on each cycle.
    void CreateReset_Ecs(benchmark::State& state)
    {
        bench_world w;
        archetype::instance& archetype = w.Archetype({&component::info_v<bench_position>, &component::info_v<bench_velocity>, &component::info_v<bench_health>});
        for (auto _ : state)
        {
            // The archetype was looked up once before the loop and is used again after each reset,
            // so this counts on the reset dropping entities but keeping archetypes.
            for (u32 i = 0; i < entity_count; ++i) benchmark::DoNotOptimize(archetype.CreateEntity());
            w.world->ResetAllEntities();
        }
        state.SetItemsProcessed(state.iterations() * entity_count);
    }
    BENCHMARK(CreateReset_Ecs);

    void CreateDelete_Vector(benchmark::State& state)
    {
        std::vector<plain_entity> entities;
        // Reserved ahead, and clear keeps the capacity, so the vector never allocates inside the
        // loop.
        entities.reserve(entity_count);
        for (auto _ : state)
        {
            for (u32 i = 0; i < entity_count; ++i) entities.push_back(plain_entity{{i, {0}}, {}, {}, {}});
            benchmark::DoNotOptimize(entities.data());
            entities.clear();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * entity_count);
    }
    BENCHMARK(CreateDelete_Vector);

    void Query_Ecs(benchmark::State& state)
    {
        bench_world w;
        // Entity i goes to the archetype with tag i % 10, so the entities are spread evenly over
        // ten archetypes that differ only in their tag.
        for (u32 i = 0; i < entity_count; ++i)
            w.Archetype({&component::info_v<bench_position>, &component::info_v<bench_velocity>, TagInfo(i % archetype_count)}).CreateEntity();

        // The tags are not mentioned, so the query matches all ten archetypes.
        query::instance query;
        query.all_of.SetBit(component::info_v<bench_position>.uid);
        query.all_of.SetBit(component::info_v<bench_velocity>.uid);
        for (auto _ : state)
        {
            // The search is inside the timed loop, so finding the matching archetypes counts as
            // part of each pass.
            for (archetype::instance* archetype : w.world->Search(query))
            {
                // The lock is held while raw column pointers are in use. An early exit before
                // Unlock would leave the archetype locked.
                archetype->Lock();
                const vm::instance& pool = archetype->Pool(0);
                bench_position* position = pool.Column<bench_position>();
                const bench_velocity* velocity = pool.Column<bench_velocity>();
                const u32 rows = pool.RowCount();
                for (u32 row = 0; row < rows; ++row)
                {
                    position[row].x += velocity[row].dx;
                    position[row].y += velocity[row].dy;
                    position[row].z += velocity[row].dz;
                }
                archetype->Unlock();
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * entity_count);
    }
    BENCHMARK(Query_Ecs);

    void Query_Vector(benchmark::State& state)
    {
        // Holds just the two components the loop touches, six floats or 24 bytes, so no unused
        // data passes through the cache and the floor is as low as a vector of structs allows.
        struct moving
        {
            bench_position position;
            bench_velocity velocity;
        };
        std::vector<moving> entities(entity_count);
        for (auto _ : state)
        {
            for (moving& m : entities)
            {
                m.position.x += m.velocity.dx;
                m.position.y += m.velocity.dy;
                m.position.z += m.velocity.dz;
            }
            benchmark::DoNotOptimize(entities.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * entity_count);
    }
    BENCHMARK(Query_Vector);

    void AddRemove_Ecs(benchmark::State& state)
    {
        bench_world w;
        archetype::instance& archetype = w.Archetype({&component::info_v<bench_position>, &component::info_v<bench_velocity>, &component::info_v<bench_health>});
        // Global indices, since these stay the same while a change of components moves the entity
        // to another archetype.
        std::vector<u32> entities;
        for (u32 i = 0; i < moved_count; ++i) entities.push_back(archetype.CreateEntity()->GlobalIndex);
        const std::vector<const component::info*> tag{TagInfo(0)};
        auto& manager = w.world->archetype_manager;
        for (auto _ : state)
        {
            // All entities gain the tag before any loses it, so the whole group moves over and
            // back. Each pass ends in the starting archetype, and one item is a full round trip.
            for (const u32 e : entities) manager.AddOrRemoveComponents(e, tag, {});
            for (const u32 e : entities) manager.AddOrRemoveComponents(e, {}, tag);
        }
        state.SetItemsProcessed(state.iterations() * moved_count);
    }
    BENCHMARK(AddRemove_Ecs);

    // The floor: move each element to a second vector and back, filling holes from the back.
    void AddRemove_Vector(benchmark::State& state)
    {
        struct tagged : plain_entity
        {
            u8 tag;
        };
        std::vector<plain_entity> home(moved_count);
        std::vector<tagged> away;
        away.reserve(moved_count);
        for (auto _ : state)
        {
            while (!home.empty())
            {
                // Takes the front and fills its place with the last element: A, B, C leaves as A,
                // C, B. With one element left, front and back are the same, and the assignment to
                // itself does no harm before the pop.
                away.push_back(tagged{home.front(), 0});
                home.front() = home.back();
                home.pop_back();
            }
            while (!away.empty())
            {
                // Copies only the plain_entity part, which drops the tag. home needs no reserve,
                // as pop_back never gave up its capacity.
                home.push_back(away.front());
                away.front() = away.back();
                away.pop_back();
            }
            benchmark::DoNotOptimize(home.data());
        }
        state.SetItemsProcessed(state.iterations() * moved_count);
    }
    BENCHMARK(AddRemove_Vector);
}
