/*
 * Checks how events are created, found, broadcast and destroyed by event::manager. Subscribing
 * creates the event when it is not there yet, while broadcasting to an unknown event leaves the
 * manager empty. The recorder objects write to one shared log, which shows the order of the calls
 * and the values each handler saw.
 */
#include "ecs/event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    // The argument is a mutable reference, so a handler's change reaches the handlers after it and
    // the broadcaster's own variable.
    struct Changed : event::instance<int&> { static constexpr event::type::info typedef_v{0x1111}; };
    struct Other : event::instance<const u64&, const bool&> { static constexpr event::type::info typedef_v{0x2222}; };

    // Notes the address of each instance as it is destroyed. The list is static and outlives any
    // manager, so a test must clear it first.
    struct counting_destroy : event::instance<> 
    {
        static constexpr event::type::info typedef_v{0x3333};
        static inline std::vector<const void*> destroyed;
        ~counting_destroy() override { destroyed.push_back(this); }
    };

    // OnEvent is the handler used when Subscribe is given only the event type; OnInput has to be
    // named in the template arguments.
    struct recorder
    {
        std::vector<std::string>* log;
        std::string name;
        int add = 0;

        void OnEvent(int& value)
        {
            log->push_back(name + ":" + std::to_string(value));
            value += add;
        }

        void OnInput(const u64& code, const bool& flag) { log->push_back(name + ":" + std::to_string(code) + (flag ? "t" : "f")); }
    };

    TEST(EventManager, BroadcastOfUnregisteredEventCallsAndRegistersNothing)
    {
        event::manager events;
        int value = 1;
        events.BroadcastEvent<Changed>(value);
        EXPECT_EQ(events.FindEvent<Changed>(), nullptr);
        EXPECT_EQ(events.OwnedCount(), 0u);
    }

    TEST(EventManager, HandlersRunInSubscriptionOrderAndSeeEarlierChanges)
    {
        event::manager events;
        std::vector<std::string> log;
        recorder first{&log, "a", 10};
        recorder second{&log, "b", 100};
        events.Subscribe<Changed>(first);
        events.Subscribe<Changed>(second);

        // The first handler logs 1 and adds 10, the second logs 11 and adds 100, which leaves 111
        // here.
        int value = 1;
        events.BroadcastEvent<Changed>(value);

        EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:11"}));
        EXPECT_EQ(value, 111);
    }

    TEST(EventManager, SecondSubscriberFindsTheEventTheFirstCreated)
    {
        event::manager events;
        std::vector<std::string> log;
        recorder first{&log, "a"};
        recorder second{&log, "b"};
        events.Subscribe<Other, recorder, &recorder::OnInput>(first);
        events.Subscribe<Other, recorder, &recorder::OnInput>(second);

        EXPECT_EQ(events.OwnedCount(), 1u);
        events.BroadcastEvent<Other>(u64{7}, true);
        EXPECT_EQ(log, (std::vector<std::string>{"a:7t", "b:7t"}));
    }

    TEST(EventManager, DuplicateRegistrationKeepsTheFirstMappingAndDestroysBoth)
    {
        counting_destroy::destroyed.clear();
        // Kept only as an address to compare; the object is already gone when the last check uses
        // it.
        const void* first = nullptr;
        {
            event::manager events;
            events.RegisterEvent<counting_destroy>();
            first = events.FindEvent<counting_destroy>();
            events.RegisterEvent<counting_destroy>();

            EXPECT_EQ(events.FindEvent<counting_destroy>(), first);
            EXPECT_EQ(events.OwnedCount(), 2u);
        }
        // Stops the test here if nothing was destroyed, since front() on an empty vector is
        // undefined.
        ASSERT_EQ(counting_destroy::destroyed.size(), 2u);
        EXPECT_EQ(counting_destroy::destroyed.front(), first) << "events are destroyed in creation order";
    }
}
