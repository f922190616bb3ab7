/*
 * Checks how systems are registered, queried, called, paused, timed and destroyed. Small systems
 * append to a shared journal as their hooks run, so comparing it proves both the order and the
 * number of calls. Components have to be registered before a system that asks for them, and each
 * Run call then carries out a single frame. The clock tests move the last frame's time by hand
 * instead of waiting, while the timing tests sleep for real and rely on lower bounds.
 */
#include "ecs/coordinator.h"
#include "ecs/entity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace corvane;

    // System destructors write here too, and a fixture's world is destroyed after its test body.
    // Entries are therefore left behind, and each test that reads the journal starts from a
    // cleared one.
    std::vector<std::string> journal;

    // Takes the guid that archetypes reserve for prefabs, so the exclusion built into default
    // queries has a registered component to find.
    struct fake_prefab
    {
        static constexpr auto typedef_v = component::type::data{.guid = archetype::prefab_guid, .name = "Prefab"};
        u32 value;
    };

    struct fake_position
    {
        static constexpr auto typedef_v = component::type::data{.guid = 0xabc1, .name = "FakePosition"};
        float x;
    };

    struct first_system : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x1001, .name = "first"};
        using system::instance::instance;
        using all_of = type_list<fake_position>;

        // Starts as true, the opposite of the expected answer, so a false proves that the creation
        // hook ran.
        bool found_self_at_creation = true;

        void OnSystemCreated() { found_self_at_creation = coordinator.GetSystem<first_system>() != nullptr; }
        void OnUpdate() { journal.push_back("first.update"); }
        void OnFrameEnd() { journal.push_back("first.end"); }
        void OnTerminate() { journal.push_back("first.terminate"); }
        // The flag is stored by the hook itself. The pause test reads it back from the system,
        // separately from the world's own flag.
        void OnPause(const bool& p) { paused = p; journal.push_back(p ? "first.pause" : "first.resume"); }
        ~first_system() { journal.push_back("first.destroyed"); }
    };

    struct second_system : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x1002, .name = "second"};
        using system::instance::instance;

        // Holds what the creation hook found, so the test can compare it with the pointer that
        // registration returned.
        first_system* earlier = nullptr;
        bool found_self_at_creation = true;

        void OnSystemCreated()
        {
            earlier = coordinator.GetSystem<first_system>();
            found_self_at_creation = coordinator.GetSystem<second_system>() != nullptr;
        }
        // Only this system has a frame start hook. Its entry comes before those of the system
        // registered earlier, which shows that the stage decides first and registration order only
        // within a stage.
        void OnFrameStart() { journal.push_back("second.start"); }
        void OnUpdate()
        {
            journal.push_back("second.update");
            // Clearing the flag in the middle of a frame does not cut that frame short: first.end
            // is still expected after it.
            coordinator.running = false;
        }
        void OnTerminate() { journal.push_back("second.terminate"); }
        ~second_system() { journal.push_back("second.destroyed"); }
    };

    // Sleeps in two stages, so its time is known to be at least two naps.
    struct sleeping_system : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x1003, .name = "sleeping"};
        using system::instance::instance;

        std::chrono::milliseconds nap{10};

        void OnUpdate() { std::this_thread::sleep_for(nap); }
        void OnFrameEnd() { std::this_thread::sleep_for(nap); }
    };

    // Its one hook is not called during a frame, so a timed frame must list it with exactly zero
    // nanoseconds.
    struct hookless_system : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x1004, .name = "hookless"};
        using system::instance::instance;

        void OnTerminate() {}
    };

    struct world_fixture : ::testing::Test
    {
        void SetUp() override
        {
            journal.clear();
            world = std::make_unique<coordinator::instance>();
            // The prefab is registered before the position. EachWorldKeepsItsOwnQuery depends on
            // this order, because it registers them the other way round in its second world.
            world->component_manager.RegisterComponent<fake_prefab>();
            world->component_manager.RegisterComponent<fake_position>();
        }

        std::unique_ptr<coordinator::instance> world;
    };

    TEST_F(world_fixture, CallbacksRunInRegistrationOrder)
    {
        world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);
        world->system_manager.RegisterSystem<second_system>(*world, world->component_manager);

        world->system_manager.Run();

        // Frame start comes first, then both updates in registration order, then frame end. No
        // terminate entry appears, so Run alone does not end the systems.
        EXPECT_EQ(journal, (std::vector<std::string>{"second.start", "first.update", "second.update", "first.end"}));
    }

    TEST_F(world_fixture, SystemIsNotFoundInsideItsOwnCreationHook)
    {
        auto* first = world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);
        auto* second = world->system_manager.RegisterSystem<second_system>(*world, world->component_manager);

        EXPECT_FALSE(first->found_self_at_creation);
        EXPECT_FALSE(second->found_self_at_creation);
        // A system registered earlier can already be found in a later one's creation hook, and it
        // is the same object that registration returned.
        EXPECT_EQ(second->earlier, first);
        EXPECT_EQ(world->GetSystem<second_system>(), second);
    }

    TEST_F(world_fixture, EveryDefaultQueryExcludesPrefabs)
    {
        world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);
        world->system_manager.RegisterSystem<second_system>(*world, world->component_manager);
        const u32 prefab_uid = component::info_v<fake_prefab>.uid;
        const u32 position_uid = component::info_v<fake_position>.uid;

        // The second system declares no component list at all, yet its query must exclude prefabs
        // like the first one's.
        for (const auto* record : {&system::info_v<first_system>, &system::info_v<second_system>})
            EXPECT_TRUE(record->query.none_of.GetBit(prefab_uid)) << record->name;

        EXPECT_TRUE(system::info_v<first_system>.query.all_of.GetBit(position_uid));
        tools::bits prefab_row;
        prefab_row.SetBit(0);
        prefab_row.SetBit(position_uid);
        EXPECT_TRUE(system::info_v<first_system>.query.Matches(prefab_row));
        // The row matched a moment ago and only gains the prefab bit, so the exclusion wins over a
        // satisfied all_of.
        prefab_row.SetBit(prefab_uid);
        EXPECT_FALSE(system::info_v<first_system>.query.Matches(prefab_row));
    }

    // A query that lost a component would match the wrong entities: the system is refused
    // before it is made, with a message naming what is missing.
    TEST(SystemRegistry, ASystemWhoseComponentIsNotRegisteredIsRefused)
    {
        // This test does not use the fixture, so it has to clear the journal itself before
        // checking that it stays empty.
        journal.clear();
        coordinator::instance world;
        try
        {
            world.system_manager.RegisterSystem<first_system>(world, world.component_manager);
            // Reached only if registration returned without throwing, which would otherwise let
            // the test pass unnoticed.
            ADD_FAILURE() << "registered without its component";
        }
        catch (const std::logic_error& error)
        {
            EXPECT_NE(std::string(error.what()).find("FakePosition"), std::string::npos) << error.what();
        }
        // A refusal must leave no trace: nothing to look up, nothing counted and no update hook
        // subscribed.
        EXPECT_EQ(world.GetSystem<first_system>(), nullptr);
        EXPECT_EQ(world.system_manager.SystemCount(), 0u);
        EXPECT_TRUE(world.system_manager.OnUpdate.delegates.empty());
        EXPECT_TRUE(journal.empty()) << "no system object was made";
    }

    // Each manager keeps the query it built against its own world's uids.
    TEST_F(world_fixture, EachWorldKeepsItsOwnQuery)
    {
        coordinator::instance other;
        // The reverse of the fixture's order, which gives the position another uid here. With
        // equal uids the two queries would be equal and the comparison below would prove nothing.
        other.component_manager.RegisterComponent<fake_position>();
        other.component_manager.RegisterComponent<fake_prefab>();
        world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);
        other.system_manager.RegisterSystem<first_system>(other, other.component_manager);

        const query::instance here = world->system_manager.QueryOf<first_system>();
        const query::instance there = other.system_manager.QueryOf<first_system>();
        EXPECT_TRUE(here.all_of.GetBit(world->component_manager.UidOf<fake_position>()));
        EXPECT_TRUE(there.all_of.GetBit(other.component_manager.UidOf<fake_position>()));
        EXPECT_NE(here.all_of, there.all_of);
        // Record 0 belongs to the first system registered in this world, and it must hold this
        // world's bits even though the other world registered the same system type later.
        EXPECT_EQ(world->system_manager.RecordAt(0).query.all_of, here.all_of);
    }

    TEST_F(world_fixture, SystemsAreDestroyedInReverseOrder)
    {
        world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);
        world->system_manager.RegisterSystem<second_system>(*world, world->component_manager);
        world.reset();

        // The later system goes first, so it may still use an earlier one while it is being
        // destroyed. Destruction by itself does not call OnTerminate.
        EXPECT_EQ(journal, (std::vector<std::string>{"second.destroyed", "first.destroyed"}));
    }

    TEST_F(world_fixture, SetPausedFiresOnPauseEveryTime)
    {
        auto* first = world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);

        world->SetPaused(true);
        // The state does not change here, but the hook fires again, which gives the second
        // "first.pause".
        world->SetPaused(true);
        world->SetPaused(false);

        EXPECT_EQ(journal, (std::vector<std::string>{"first.pause", "first.pause", "first.resume"}));
        EXPECT_FALSE(first->paused);
        EXPECT_FALSE(world->paused);
        EXPECT_FALSE(world->cursor_visible);
    }

    TEST_F(world_fixture, FrameTimeCoversTheTimeSinceTheWorldWasBuilt)
    {
        // Moves the last frame two seconds into the past, as if building the world had taken that
        // long. The first frame's dt is then at least 2.0, and the second counts only from the
        // first.
        world->frame_clock.last_time_ns -= 2'000'000'000;
        world->system_manager.Run();
        EXPECT_GE(world->frame_clock.dt, 2.0f);
        world->system_manager.Run();
        EXPECT_LT(world->frame_clock.dt, 1.0f);
    }

    TEST_F(world_fixture, AFixedStepIsEveryFramesTimeWhateverTheWallClockSays)
    {
        world->frame_clock.fixed_step = 1.0f / 30.0f;
        world->frame_clock.last_time_ns -= 2'000'000'000; // a long start-up is not seen
        world->system_manager.Run();
        EXPECT_FLOAT_EQ(world->frame_clock.dt, 1.0f / 30.0f);
        world->system_manager.Run();
        EXPECT_FLOAT_EQ(world->frame_clock.dt, 1.0f / 30.0f);

        // Back to measured time, counted from the last frame rather than from the start.
        world->frame_clock.fixed_step.reset();
        world->system_manager.Run();
        // Frames with a fixed step still move the last time forward. Otherwise the two seconds
        // taken off above would show up in this dt.
        EXPECT_LT(world->frame_clock.dt, 1.0f);
    }

    TEST(FrameClock, SkippedTimeIsNotPartOfTheNextFrame)
    {
        corvane::clock frames;
        frames.Tick(1'000'000'000);
        frames.Skip(700'000'000); // a stall during the frame that began at 1 s
        // 1.75 s less 1.0 s is 0.75 s, and taking off the skipped 0.7 s leaves 0.05 s. The next
        // tick is 1.8 s less 1.75 s, again 0.05 s, with nothing more taken off.
        frames.Tick(1'750'000'000);
        EXPECT_FLOAT_EQ(frames.dt, 0.05f);
        frames.Tick(1'800'000'000);
        EXPECT_FLOAT_EQ(frames.dt, 0.05f) << "only that frame is shortened";
    }

    // Adds the time of each system to that of hooks owned by none. The sum can be compared with
    // the time of the whole stages, which must be at least as long.
    i64 TimedTotal(const system::frame_timing& timing)
    {
        return std::accumulate(timing.systems.begin(), timing.systems.end(), timing.unowned_nanoseconds,
                               [](i64 sum, const system::frame_timing::entry& e) { return sum + e.nanoseconds; });
    }

    TEST_F(world_fixture, TimedFrameGivesEachSystemTheTimeOfItsOwnHooks)
    {
        world->system_manager.RegisterSystem<first_system>(*world, world->component_manager);
        world->system_manager.RegisterSystem<sleeping_system>(*world, world->component_manager);
        world->system_manager.RegisterSystem<hookless_system>(*world, world->component_manager);
        // A hook whose context is no system: its time must not land on a system's entry.
        static sleeping_system* not_a_system = nullptr;
        // The context is the address of a static pointer, which cannot be the address of a system,
        // so these 10 ms belong in the unowned time.
        world->system_manager.OnUpdate.Subscribe([](void*) { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }, &not_a_system);

        system::frame_timing timing;
        // The manager keeps this pointer and writes through it in Run, so the record has to
        // outlive the frames that are run while it is set.
        world->system_manager.SetFrameTiming(&timing);
        world->system_manager.Run();

        // One entry per system in registration order, and none for the extra hook. This is an
        // assertion that stops the test, since the lines below index the entries.
        ASSERT_EQ(timing.systems.size(), 3u);
        EXPECT_STREQ(timing.systems[0].name, "first");
        EXPECT_STREQ(timing.systems[1].name, "sleeping");
        EXPECT_STREQ(timing.systems[2].name, "hookless");
        EXPECT_EQ(timing.systems[1].guid, sleeping_system::typedef_v.guid);
        constexpr i64 two_naps_ns = 20'000'000;
        // sleep_for never returns early, so 10 ms in the update and 10 ms at frame end give a
        // dependable lower bound.
        EXPECT_GE(timing.systems[1].nanoseconds, two_naps_ns) << "both stages' hooks count";
        EXPECT_EQ(timing.systems[2].nanoseconds, 0);
        EXPECT_GE(timing.unowned_nanoseconds, two_naps_ns / 2);
        EXPECT_LE(TimedTotal(timing), timing.stages_nanoseconds);
        // Timing changes nothing about which hooks run, or their order.
        EXPECT_EQ(journal, (std::vector<std::string>{"first.update", "first.end"}));
    }

    TEST_F(world_fixture, FrameTimingHoldsOnlyTheLastTimedFrame)
    {
        auto* sleeping = world->system_manager.RegisterSystem<sleeping_system>(*world, world->component_manager);
        system::frame_timing timing;
        // A value no measured frame could produce, so any write to the record would be noticed.
        timing.stages_nanoseconds = -1;

        world->system_manager.Run();
        EXPECT_TRUE(timing.systems.empty()) << "frames are untimed until a record is handed over";
        EXPECT_EQ(timing.stages_nanoseconds, -1);

        world->system_manager.SetFrameTiming(&timing);
        world->system_manager.Run();
        ASSERT_EQ(timing.systems.size(), 1u);
        EXPECT_GE(timing.systems[0].nanoseconds, 20'000'000);

        // If times added up over frames, the 20 ms of the frame before would still be in the total
        // and would exceed the stages' time of this short frame.
        sleeping->nap = std::chrono::milliseconds(0);
        world->system_manager.Run();
        ASSERT_EQ(timing.systems.size(), 1u) << "one entry per system, not one per frame";
        EXPECT_LE(TimedTotal(timing), timing.stages_nanoseconds) << "the earlier frame's naps still counted";

        // A copy, because the record itself is what must stay unchanged once timing is switched
        // off by the null pointer.
        const system::frame_timing last = timing;
        world->system_manager.SetFrameTiming(nullptr);
        // The naps return so that a frame still being timed would give numbers different from the
        // copy.
        sleeping->nap = std::chrono::milliseconds(10);
        world->system_manager.Run();
        EXPECT_EQ(timing.systems[0].nanoseconds, last.systems[0].nanoseconds);
        EXPECT_EQ(timing.stages_nanoseconds, last.stages_nanoseconds);
    }
}
