/*
 * Broadcasts physics rest and fall events and checks what the two registered animation systems do
 * to animators. The systems are linked by flags held on the rest system: a fall raises blue_reset,
 * and a later rest event of a matching unit consumes it and returns that unit to idle. Tests set
 * or read those flags directly through the fixture's pointers, so each half can be checked without
 * the other. Units are boxes with a controller and an animator, placed above ground when the
 * distance matters.
 */
#include "components/animation.h"
#include "physics_world.h"
#include "systems/animation_event_systems.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;
    using test::V;

    struct animation_events_fixture : test::physics_world
    {
        animation_events_fixture()
        {
            rest = world.system_manager.RegisterSystem<onevent_ResetAnimation>(world, world.component_manager);
            fall = world.system_manager.RegisterSystem<onevent_FallingAnimation>(world, world.component_manager);
        }

        // A unit standing at `position` in a box reaching 0.5 below and above it.
        template <typename... T>
        u32 Unit(Vector3f position = {})
        {
            // The walking state is deliberately unlike what the handlers write: a time of 3 and
            // PlayOnce set make a reset to 0 or false visible.
            const u32 index = Box<player_controller, animator, T...>(position, V(0.5f, 0.5f, 0.5f));
            Get<animator>(index).CurrentAnimation = "Walking";
            Get<animator>(index).CurrentTime = 3.0f;
            Get<animator>(index).PlayOnce = true;
            return index;
        }
        u32 BlueUnit(Vector3f position = {}) { return Unit(position); }
        // The player_interaction component is the only difference between a red unit and a blue
        // one.
        u32 RedUnit(Vector3f position = {}) { return Unit<player_interaction>(position); }

        void Rests(u32 index)
        {
            component::entity e = Entity(index);
            world.event_manager.BroadcastEvent<physics_system::Event_OnStatic>(e);
        }
        void Falls(u32 index)
        {
            component::entity e = Entity(index);
            world.event_manager.BroadcastEvent<physics_system::Event_OnFalling>(e);
        }

        // Ground whose top lies `depth` below `position`.
        void GroundBelow(Vector3f position, f32 depth) { Box(V(position.x, position.y - depth - 0.5f, position.z), V(5, 0.5f, 5)); }

        onevent_ResetAnimation* rest = nullptr;
        onevent_FallingAnimation* fall = nullptr;
    };

    TEST_F(animation_events_fixture, ABlueUnitAtRestReturnsToIdleOncePerWalk)
    {
        const u32 blue = BlueUnit();
        rest->blue_reset = true;
        Rests(blue);
        EXPECT_EQ(Get<animator>(blue).CurrentAnimation, "Armature|Idle");
        EXPECT_FALSE(Get<animator>(blue).PlayOnce);
        EXPECT_FALSE(rest->blue_reset);

        // With the flag already used up, a second rest event must leave the animation name alone,
        // yet it still clears PlayOnce.
        Get<animator>(blue).CurrentAnimation = "Armature|JumpStart";
        Get<animator>(blue).PlayOnce = true;
        Rests(blue);
        EXPECT_EQ(Get<animator>(blue).CurrentAnimation, "Armature|JumpStart") << "the flag was consumed";
        EXPECT_FALSE(Get<animator>(blue).PlayOnce);
    }

    TEST_F(animation_events_fixture, EachColourConsumesOnlyItsOwnFlag)
    {
        const u32 red = RedUnit();
        const u32 blue = BlueUnit(V(5, 0, 0));
        rest->red_reset = true;
        Rests(blue);
        EXPECT_EQ(Get<animator>(blue).CurrentAnimation, "Walking");
        EXPECT_TRUE(rest->red_reset);
        Rests(red);
        EXPECT_EQ(Get<animator>(red).CurrentAnimation, "StrongToy_Armature|Idle");
        EXPECT_FALSE(rest->red_reset);
    }

    TEST_F(animation_events_fixture, RestEventsForOtherEntitiesChangeNothing)
    {
        // Raised beforehand so that an event handled for the wrong entity would show up as a
        // consumed flag.
        rest->blue_reset = true;
        const u32 crate = Box<animator>(V(0, 0, 0));
        Get<animator>(crate).PlayOnce = true;
        Rests(crate);
        EXPECT_TRUE(Get<animator>(crate).PlayOnce);
        EXPECT_TRUE(rest->blue_reset);

        const u32 statue = Box<player_controller>(V(3, 0, 0)); // a controller, no animator
        Rests(statue);
        EXPECT_TRUE(rest->blue_reset);

        // No entity was created here with this index. The next one lies beyond max_entities, so a
        // handler has to check the range before it looks up components.
        component::entity nobody{4999, 0};
        world.event_manager.BroadcastEvent<physics_system::Event_OnStatic>(nobody);
        component::entity past_the_table{entity::max_entities + 7, 0};
        world.event_manager.BroadcastEvent<physics_system::Event_OnStatic>(past_the_table);
        EXPECT_TRUE(rest->blue_reset);
    }

    TEST_F(animation_events_fixture, AFallingBlueUnitFarAboveTheGroundShowsItsFall)
    {
        // The probes reach 0.9 below the centre (1.8 x the box's 0.5 below it).
        const struct
        {
            const char* what;
            f32 depth;
            bool falls;
        } cases[] = {
            {"ground close below", 0.7f, false},
            {"ground just inside the reach", 0.85f, false},
            {"ground just past the reach", 0.95f, true},
            {"ground far below", 4.0f, true},
        };
        // Worked for a unit at height 10, whose probes end at 9.1: a depth of 0.85 puts the ground
        // top at 9.15, within reach, while 0.95 puts it at 9.05, out of reach, and the unit falls.
        for (const auto& c : cases)
        {
            const Vector3f at{0, 10, 0};
            // Ground boxes are not deleted between rows, so the tree is emptied before new boxes
            // are made. Otherwise the ground from the 0.85 row would still be found in the 0.95
            // row.
            world.tree.Reset();
            const u32 blue = BlueUnit(at);
            GroundBelow(at, c.depth);
            // Cleared for each row, or the last row would pass on the flag raised by the one
            // before it.
            rest->blue_reset = false;
            Falls(blue);
            const animator& pose = Get<animator>(blue);
            if (c.falls)
            {
                EXPECT_EQ(pose.CurrentAnimation, "Armature|JumpEnd") << c.what;
                EXPECT_EQ(pose.CurrentTime, 0.0f) << c.what;
                EXPECT_FALSE(pose.PlayOnce) << c.what;
                EXPECT_TRUE(rest->blue_reset) << c.what;
            }
            else
            {
                EXPECT_EQ(pose.CurrentAnimation, "Walking") << c.what;
                EXPECT_FALSE(rest->blue_reset) << c.what;
            }
            // Must come after the last use of pose, which refers to this unit's component.
            Delete(blue);
        }
    }

    // There is no ground here, so the fall does count: it raises the blue flag even though the red
    // unit's own animation stays as it was.
    TEST_F(animation_events_fixture, AFallingRedUnitKeepsItsAnimationButIdlesTheBlueOneLater)
    {
        const u32 red = RedUnit(V(0, 10, 0));
        Falls(red);
        EXPECT_EQ(Get<animator>(red).CurrentAnimation, "Walking");
        EXPECT_TRUE(rest->blue_reset);
    }

    TEST_F(animation_events_fixture, AFallingUnitWithoutABoxIsLeftAlone)
    {
        // Built without the Box helper, so there is no box to measure the probes from. No ground
        // exists either, so only the missing box can explain why nothing changes.
        const u32 index = Create<transform, player_controller, animator>();
        Get<animator>(index).CurrentAnimation = "Walking";
        Falls(index);
        EXPECT_EQ(Get<animator>(index).CurrentAnimation, "Walking");
        EXPECT_FALSE(rest->blue_reset);
    }
}
