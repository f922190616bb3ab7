/*
 * Runs the main loop against a world with one small system, which clears the coordinator's running
 * flag from its third update and so ends the loop by itself. The system counts its own callbacks,
 * and the tests read the counts, or the coordinator's scene state, once the loop has returned.
 */
#include "app/engine.h"
#include "ecs/coordinator.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    using namespace corvane;

    struct quitting_system : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x2001, .name = "quitting"};
        using system::instance::instance;

        int frames = 0;
        int frames_before_quit = 3;
        int terminations = 0;
        int frame_ends_after_quit = 0;

        void OnUpdate()
        {
            // The count rises before the comparison, so it goes 1, 2, 3 and the third update
            // clears the flag.
            if (++frames == frames_before_quit) coordinator.running = false;
        }
        void OnFrameEnd()
        {
            if (!coordinator.running) ++frame_ends_after_quit;
        }
        void OnTerminate() { ++terminations; }
    };

    TEST(MainLoop, QuitRequestFinishesTheFrameThenTerminatesOnce)
    {
        auto world = std::make_unique<coordinator::instance>();
        auto* system = world->system_manager.RegisterSystem<quitting_system>(*world, world->component_manager);

        RunMainLoop(*world);
        Shutdown(*world);

        EXPECT_EQ(system->frames, 3);
        EXPECT_EQ(system->frame_ends_after_quit, 1) << "the frame that clears the flag runs to its end";
        EXPECT_EQ(system->terminations, 1);
    }

    TEST(MainLoop, CountdownFallsAfterEveryFrameEvenWithNothingPending)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->system_manager.RegisterSystem<quitting_system>(*world, world->component_manager);
        // Backdating the last reading by a second gives the countdown time to lose even when three
        // frames pass almost at once.
        world->frame_clock.last_time_ns -= 1'000'000'000;

        RunMainLoop(*world);

        EXPECT_TRUE(world->pending_scene.empty());
        EXPECT_LT(world->scene_change_countdown, 0.0f);
    }
}
