#include "world_fixture.h"

#include <stdexcept>
#include <utility>

namespace
{
    using namespace corvane;
    using namespace corvane::test;

    template <u32 N>
    struct test_numbered
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0x7e57200000000000 + N, .name = "TestNumbered"};
        u32 value;
    };

    template <u32... N>
    void RegisterNumbered(component::manager& registry, std::integer_sequence<u32, N...>)
    {
        (registry.RegisterComponent<test_numbered<N>>(), ...);
    }

    // uid 0 is the entity component's, so a world holds 127 other types; the next is refused
    // loudly instead of leaving a missing record behind for a later lookup to stumble on.
    TEST(ComponentRegistry, RefusesTypesPastTheUidTableLoudly)
    {
        component::manager registry;
        RegisterNumbered(registry, std::make_integer_sequence<u32, component::max_types - 1>{});
        EXPECT_EQ(registry.NextUid(), component::max_types);
        EXPECT_THROW(registry.RegisterComponent<test_position>(), std::length_error);
        EXPECT_EQ(registry.FindInfo(test_position::typedef_v.guid), nullptr);
        // Types it holds already are still found, whatever the table's state.
        EXPECT_EQ(registry.RegisterComponent<test_numbered<5>>()->uid, 6u);
    }

    // Each world counts its own uids: one that registers many types leaves every other world the
    // whole table, and two worlds that register in different orders each keep their own numbers.
    TEST(ComponentRegistry, EachWorldHandsOutItsOwnUids)
    {
        {
            coordinator::instance crowded;
            RegisterNumbered(crowded.component_manager, std::make_integer_sequence<u32, 100>{});
        }
        coordinator::instance first;
        coordinator::instance second;
        first.component_manager.RegisterComponent<test_position>();
        first.component_manager.RegisterComponent<test_velocity>();
        second.component_manager.RegisterComponent<test_velocity>();
        second.component_manager.RegisterComponent<test_position>();
        EXPECT_EQ(first.component_manager.UidOf<test_position>(), 1u);
        EXPECT_EQ(second.component_manager.UidOf<test_position>(), 2u);
        EXPECT_EQ(first.component_manager.NextUid(), 3u);

        // Each world's storage works with its own numbers, whichever world registered last.
        for (coordinator::instance* world : {&first, &second})
        {
            world->archetype_manager.ThreadFreeList();
            const auto infos = Infos<test_position>();
            archetype::instance* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            ASSERT_NE(archetype, nullptr);
            ASSERT_TRUE(archetype->CreateEntity());
            query::instance query;
            query.all_of.SetBit(world->component_manager.UidOf<test_position>());
            EXPECT_EQ(world->Search(query), (std::vector<archetype::instance*>{archetype}));
            EXPECT_TRUE(WorldIsConsistent(*world));
        }
    }

    TEST(ComponentRegistry, InfosFromOutsideAreTakenByGuid)
    {
        coordinator::instance world;
        const component::info* own = world.component_manager.RegisterComponent<test_named>();
        EXPECT_EQ(world.component_manager.Resolve(&info_v<test_named>), own);
        EXPECT_EQ(world.component_manager.Resolve(own), own);
        EXPECT_EQ(world.component_manager.Resolve(&info_v<test_unregistered>), nullptr);
        EXPECT_EQ(world.component_manager.InfoOfUid(own->uid), own);
        EXPECT_EQ(world.component_manager.InfoOfUid(0)->guid, 0u);
        EXPECT_EQ(world.component_manager.InfoOfUid(own->uid + 1), nullptr);
    }
}
