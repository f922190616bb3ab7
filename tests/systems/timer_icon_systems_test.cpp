/*
 * Drives the timer and icon systems by hand, one frame at a time, and checks what they write back
 * into their components. The fixture registers both systems on the test world and fixes the frame
 * time; each test then sets component values, runs the systems and reads the same components
 * again.
 */
#include "components/core.h"
#include "components/rendering.h"
#include "physics_world.h"
#include "systems/icon_system.h"
#include "systems/timer_system.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;

    struct timer_icon_fixture : test::physics_world
    {
        timer_icon_fixture()
        {
            timers = world.system_manager.RegisterSystem<timer_system>(world, world.component_manager);
            icons = world.system_manager.RegisterSystem<icon_system>(world, world.component_manager);
            // A quarter is exact in binary, so the countdown can be compared with EXPECT_EQ and
            // needs no tolerance.
            world.frame_clock.dt = 0.25f;
        }

        u32 Icon(f32 yaw)
        {
            const u32 index = Create<icon, offset>();
            Get<offset>(index).RotationOffset.y = yaw;
            return index;
        }

        void Frame()
        {
            timers->OnUpdate();
            icons->OnUpdate();
        }

        timer_system* timers = nullptr;
        icon_system* icons = nullptr;
    };

    TEST_F(timer_icon_fixture, TimersCountDownPastZero)
    {
        const u32 clock = Create<timer>();
        // The first value is CooldownTimer and the second is Timer: 0.5 - 3 * 0.25 = -0.25, while
        // the cooldown stays at 2.
        Get<timer>(clock) = {2.0f, 0.5f};
        for (int frame = 0; frame < 3; ++frame) Frame();
        EXPECT_EQ(Get<timer>(clock).Timer, -0.25f);
        EXPECT_EQ(Get<timer>(clock).CooldownTimer, 2.0f);
    }

    TEST_F(timer_icon_fixture, IconsTurnADegreeAFrameAndWrapOnlyPast360)
    {
        // A yaw already above 360 becomes 0 instead of gaining a degree, so 360 still goes to 361
        // and only the next frame gives 0, while 400 drops to 0 at once.
        const struct
        {
            f32 yaw;
            f32 after_one;
            f32 after_two;
        } cases[] = {{0.0f, 1.0f, 2.0f}, {359.0f, 360.0f, 361.0f}, {360.0f, 361.0f, 0.0f}, {400.0f, 0.0f, 1.0f}};
        std::vector<u32> spinners;
        for (const auto& c : cases) spinners.push_back(Icon(c.yaw));
        world.frame_clock.dt = 3.0f; // the turn ignores the frame time
        Frame();
        for (std::size_t i = 0; i < spinners.size(); ++i) EXPECT_EQ(Get<offset>(spinners[i]).RotationOffset.y, cases[i].after_one) << cases[i].yaw;
        Frame();
        for (std::size_t i = 0; i < spinners.size(); ++i) EXPECT_EQ(Get<offset>(spinners[i]).RotationOffset.y, cases[i].after_two) << cases[i].yaw;
    }

    TEST_F(timer_icon_fixture, NothingChangesWhilePaused)
    {
        const u32 clock = Create<timer>();
        Get<timer>(clock).Timer = 1.0f;
        const u32 spinner = Icon(10.0f);
        timers->OnPause(true);
        icons->OnPause(true);
        Frame();
        EXPECT_EQ(Get<timer>(clock).Timer, 1.0f);
        EXPECT_EQ(Get<offset>(spinner).RotationOffset.y, 10.0f);
    }

    TEST_F(timer_icon_fixture, AnIconBeingDeletedIsNotTurned)
    {
        const u32 going = Icon(10.0f);
        const u32 staying = Icon(10.0f);
        const entity::info& record = world.archetype_manager.Entities()[going];
        archetype::instance& owner = *record.archetype;
        owner.Lock(); // the deletion waits until the walk that started it ends
        owner.DeleteEntity(going);
        icons->OnUpdate();
        // The lock keeps the entity's data readable here, so the unlock has to come after these
        // checks.
        EXPECT_EQ(Get<offset>(going).RotationOffset.y, 10.0f);
        EXPECT_EQ(Get<offset>(staying).RotationOffset.y, 11.0f);
        owner.Unlock();
    }
}
