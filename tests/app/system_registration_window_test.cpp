/*
 * Registers the engine's real systems in a fresh world and compares the result with fixed tables
 * and counts. The tables pin index, guid, name and kind of the records; the counts pin how many
 * systems subscribe to the frame and scene callbacks. Update systems are registered first and
 * event systems after them, so the second table is read from the offset where the first one ends.
 * Adding, removing or moving a system means changing the tables and counts here as well.
 */
#include "ecs/coordinator.h"
#include "scripting/scripting_system.h"
#include "systems/collision_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
    using namespace corvane;

    // One row of an expected table; its position in the array is the registration index it is
    // compared with.
    struct expected_system
    {
        u64 guid;
        const char* name;
    };

    // Order, guids and record names are fixed: later callbacks depend on the order.
    constexpr expected_system expected_systems[] = {
        {0x89aaa65b2cf27a28, "debug_system"},    {0x7c519fc53a5a8f9c, "path_system"},
        {0x2e2c3a93be3a747f, "physics_system"},  {0xa966b41464837479, "parentchild_system"},
        {0x2a989ef1891694b1, "window_system"},   {0xb793c22141c12d00, "scripting_system"},
        {0x53ad2a78a95ec4c5, "collision_system"}, {0x420a2be7a1d513f2, "sound_system"},
        {0x6b209c726e5aaa03, "UI System"},       {0x71d3c201dd0a0963, "Particle System"},
        {0x6be798b43fb34593, "render_system"},   {0x6e9ff7852613a7d9, "animator_system"},
        {0x438666deb805a674, "timer_system"},    {0x4757944a35aed743, "imgui_system"},
        {0x819be54590f2e170, "camera_system"},   {0x6530d55b243c7f61, "icon_system"},
        {0x9ee64c57f2c2fdaf, "player_camera_system"}, {0xfc24bbf189aac7f0, "path_system"},
        {0xe181d345740e9a55, "tree_system"},
    };

    // A world with every system registered, shut down as the engine does, so the next test in
    // this process opens its window and editor afresh.
    struct registered_world
    {
        // The member initialiser of world has already run here, so the pointer is set. Components
        // are registered before the systems that are handed the same world.
        registered_world()
        {
            world->component_manager.RegisterComponents();
            world->system_manager.RegisterSystems(*world);
        }
        // The destructor's body runs before its members are destroyed, so the terminate callbacks
        // still find a living world.
        ~registered_world() { world->system_manager.OnTerminate.Fire(); }
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
    };

    TEST(SystemRegistration, UpdateSystemsKeepTheirOrderGuidsAndNames)
    {
        registered_world registered;
        auto& world = registered.world;

        // A fatal check: with a different count the loop below could ask for a record that does
        // not exist. The table has 19 rows.
        ASSERT_EQ(world->system_manager.SystemCount(), std::size(expected_systems));
        for (std::size_t i = 0; i < std::size(expected_systems); ++i)
        {
            const auto& record = world->system_manager.RecordAt(i);
            // The guid tells apart what the name cannot: rows 1 and 17 are both named path_system.
            EXPECT_EQ(record.guid, expected_systems[i].guid) << i;
            // Wrapping the name in a string compares the text, not the addresses of two character
            // arrays.
            EXPECT_EQ(std::string(record.name), expected_systems[i].name) << i;
            EXPECT_EQ(record.kind, system::type::type_kind::update) << i;
        }
    }

    TEST(SystemRegistration, ContactsReachTheScriptingSystem)
    {
        registered_world registered;
        auto& world = registered.world;

        scripting_system* scripts = world->GetSystem<scripting_system>();
        collision_system* collisions = world->GetSystem<collision_system>();
        ASSERT_TRUE(scripts && collisions);
        // Comparing addresses proves that both systems use the same list; an equal copy would
        // fail.
        EXPECT_EQ(collisions->ScriptCalls(), &scripts->CollisionCalls());
    }

    constexpr expected_system expected_event_systems[] = {
        {0x4e19621893dd365b, "onevent_unittrigger_system"},
        {0xd4603c778333242c, "onevent_unittriggerstay_system"},
        {0xefbef20cb7093863, "onevent_unittriggerexit_system"},
        {0x292d21c8f8b8510f, "OnEvent_ParentDeleted"},
        {0x7a0584d490664d96, "OnEvent_ChildDeleted"},
        {0xf508aecb4fa3d73c, "OnEvent_ReferencePrefabDeleted"},
        {0x0b4bf9138ee62170, "OnEvent Point Captured System"},
        {0xb4d598a5bc11f139, "OnEvent Capture Point Damage System"},
        {0x8dcc123b67aafe9d, "onevent_ResetAnimation"},
        {0x5eba386ae5bb9d56, "onevent_FallingAnimation"},
    };

    TEST(SystemRegistration, EventSystemsFollowTheUpdateSystemsAndAddNoListEntries)
    {
        registered_world registered;
        auto& world = registered.world;
        // Taken before the event systems are registered, so that the last check can show the
        // update list did not grow.
        const std::size_t update_entries = world->system_manager.OnUpdate.delegates.size();
        world->system_manager.RegisterEventSystems(*world);

        const std::size_t first = std::size(expected_systems);
        ASSERT_EQ(world->system_manager.SystemCount(), first + std::size(expected_event_systems));
        for (std::size_t i = 0; i < std::size(expected_event_systems); ++i)
        {
            // With 19 update systems, event row 0 is record 19 and row 9 is record 28.
            const auto& record = world->system_manager.RecordAt(first + i);
            EXPECT_EQ(record.guid, expected_event_systems[i].guid) << i;
            EXPECT_EQ(std::string(record.name), expected_event_systems[i].name) << i;
            EXPECT_EQ(record.kind, system::type::type_kind::event) << i;
        }
        EXPECT_EQ(world->system_manager.OnUpdate.delegates.size(), update_entries);
    }

    TEST(SystemRegistration, FrameListsHoldOneEntryPerSubscribingSystem)
    {
        registered_world registered;
        auto& world = registered.world;
        const auto& systems = world->system_manager;

        // The counts depend on which callbacks each system defines, so giving a system a new hook,
        // even an empty one, changes a number here.
        EXPECT_EQ(systems.OnFrameStart.delegates.size(), 1u);
        EXPECT_EQ(systems.OnEarlyUpdate.delegates.size(), 0u);
        EXPECT_EQ(systems.OnPreUpdate.delegates.size(), 2u); // the scripts, and the animator's empty hook
        // With 19 systems registered, 17 entries mean that two of them have no update callback.
        EXPECT_EQ(systems.OnUpdate.delegates.size(), 17u);
        EXPECT_EQ(systems.OnPostUpdate.delegates.size(), 2u);
        EXPECT_EQ(systems.OnFrameEnd.delegates.size(), 3u);
        EXPECT_EQ(systems.OnTerminate.delegates.size(), 4u);
        EXPECT_EQ(systems.OnSceneLoadBegin.delegates.size(), 7u);
        EXPECT_EQ(systems.OnSceneLoadEnd.delegates.size(), 6u);
        EXPECT_EQ(systems.OnSceneChangeRequest.delegates.size(), 1u);
        EXPECT_EQ(systems.OnPause.delegates.size(), 11u);
    }
}
