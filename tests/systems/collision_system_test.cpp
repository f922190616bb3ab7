/*
 * Steps the collision system frame by frame and checks which contacts it reports, how it separates
 * bodies and which flags it leaves. The fixture puts a recorder where the scripts would be, so a
 * test places bodies, runs a frame and compares the calls taken from the recorder. What the system
 * knows of earlier frames shows in the contacts and flags of the bounding boxes, which is why
 * enter, stay and exit need several frames in a row. Spheres go by their own flag and make no
 * calls.
 */
#include "physics_world.h"
#include "systems/collision_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace
{
    using namespace corvane;
    using test::V;
    using collision::script_call;

    using call = std::tuple<u32, script_call, u32>;

    // Stands in for the scripting system: records every call in order.
    struct script_recorder : collision::script_calls
    {
        void Call(u32 entity, script_call kind, u32 other) override
        {
            // Recorded before the hook runs, so inside on_call the size of the list is already the
            // index of the next call.
            calls.emplace_back(entity, kind, other);
            if (on_call) on_call(entity, kind, other);
        }

        std::vector<call> Take() { return std::exchange(calls, {}); }

        std::vector<call> calls;
        std::function<void(u32, script_call, u32)> on_call;
    };

    struct collision_fixture : test::physics_world
    {
        collision_fixture()
        {
            system = world.system_manager.RegisterSystem<collision_system>(world, world.component_manager);
            system->SetScriptCalls(&scripts);
        }

        // A dynamic body: mass, rigid force taking part in collisions, a box with a leaf.
        template <typename... T>
        u32 Mover(Vector3f position, f32 m = 1.0f, Vector3f half = {0.5f, 0.5f, 0.5f})
        {
            const u32 index = Box<rigidforce, mass, T...>(position, half);
            // The second number is the inverse mass. Mass 0 stands for a body that cannot be
            // moved, and its inverse is set to 0 to avoid dividing by zero.
            Get<mass>(index) = {m, m != 0.0f ? 1.0f / m : 0.0f};
            Get<rigidforce>(index).CollisionAffected = true;
            return index;
        }

        void Frame() { system->OnUpdate(); }

        void MoveTo(u32 index, Vector3f position)
        {
            Get<transform>(index).Position = position;
            // The tree holds its own leaf for the box; without this the search for partners would
            // still find it at the old place.
            world.tree.UpdateProxy(Get<boundingbox>(index), Get<transform>(index), index);
        }

        collision_system* system = nullptr;
        script_recorder scripts;
    };

    TEST_F(collision_fixture, TouchingMoversHearEnterStayAndExitFromBothSides)
    {
        const u32 a = Mover(V(0, 0, 0));
        const u32 b = Mover(V(1, 0, 0)); // face to face: touching counts

        Frame();
        // Each mover runs its own check and tells both sides, itself first, so one pair gives four
        // calls a frame. Exit comes when a contact that was on is found off, and is not repeated.
        EXPECT_EQ(scripts.Take(), (std::vector<call>{{a, script_call::enter, b}, {b, script_call::enter, a},
                                                      {b, script_call::enter, a}, {a, script_call::enter, b}}));
        EXPECT_EQ(Get<transform>(a).Position, V(0, 0, 0)) << "nothing to separate";
        EXPECT_TRUE(Get<boundingbox>(a).IsCollide);

        Frame();
        EXPECT_EQ(scripts.Take(), (std::vector<call>{{a, script_call::stay, b}, {b, script_call::stay, a},
                                                      {b, script_call::stay, a}, {a, script_call::stay, b}}));

        MoveTo(b, V(3, 0, 0));
        Frame();
        EXPECT_EQ(scripts.Take(), (std::vector<call>{{a, script_call::exit, b}, {b, script_call::exit, a},
                                                      {b, script_call::exit, a}, {a, script_call::exit, b}}));
        EXPECT_FALSE(Get<boundingbox>(a).IsCollide);

        Frame();
        EXPECT_TRUE(scripts.Take().empty()) << "apart and known to be apart: nothing";
    }

    TEST_F(collision_fixture, OverlappingMoversArePushedApart)
    {
        const u32 a = Mover(V(0, 0, 0));
        const u32 b = Mover(V(0.8f, 0, 0));
        Get<rigidforce>(a).Moment = V(1, 0, 0);
        Get<rigidforce>(b).Moment = V(-1, 0, 0);
        // The centres start 0.8 apart and the half sizes add up to 1. The result must be more than
        // 1, as the separation leaves a small gap.
        Frame();
        EXPECT_GT(Get<transform>(b).Position.x - Get<transform>(a).Position.x, 1.0f);
    }

    TEST_F(collision_fixture, DeletedPartnerEndsTheContactForTheMover)
    {
        const u32 a = Mover(V(0, 0, 0));
        const u32 b = Box<rigidforce>(V(0.5f, 0, 0));
        Frame();
        scripts.Take();
        Delete(b);
        Frame();
        // b can no longer hear anything, so a alone is told, and once: the contact is forgotten
        // with it.
        EXPECT_EQ(scripts.Take(), (std::vector<call>{{a, script_call::exit, b}}));
        Frame();
        EXPECT_TRUE(scripts.Take().empty());
    }

    TEST_F(collision_fixture, TriggerVolumeTellsOnlyTheMoverAndPushesNothing)
    {
        const u32 trigger = Box<rigidforce, bounding_volume>(V(0, 0, 0));
        const u32 body = Mover(V(2.5f, 0, 0));

        Frame();
        EXPECT_TRUE(scripts.Take().empty()) << "the wider search finds the body, but they do not overlap";

        MoveTo(body, V(0.5f, 0, 0));
        Frame();
        // One pair of calls, trigger first, where two solid movers would give four. The boxes
        // overlap by half their width, yet neither position changes.
        EXPECT_EQ(scripts.Take(), (std::vector<call>{{trigger, script_call::enter, body}, {body, script_call::enter, trigger}}));
        EXPECT_EQ(Get<transform>(body).Position, V(0.5f, 0, 0));
        EXPECT_EQ(Get<transform>(trigger).Position, V(0, 0, 0));
    }

    TEST_F(collision_fixture, StaticBodyIsFoundButNeverLooks)
    {
        const u32 floor = Mover(V(0, -0.5f, 0), 0.0f, V(5, 0.5f, 5));
        const u32 crate = Mover(V(0, 0.4f, 0));
        Get<rigidforce>(crate).Moment = V(0, -1, 0);

        Frame();
        EXPECT_EQ(scripts.Take(), (std::vector<call>{{crate, script_call::enter, floor}, {floor, script_call::enter, crate}}));
        // The floor's top is at 0 and the crate reaches down to -0.1, so it is lifted by 0.1 plus
        // the slack. The floor, with mass 0, takes no share.
        EXPECT_NEAR(Get<transform>(crate).Position.y, 0.5f + collision_system::separation_slack, 1e-6f);
        EXPECT_FALSE(Get<rigidforce>(crate).GravityActive);
        EXPECT_TRUE(Get<boundingbox>(floor).IsCollide);

        // The crate now sits a hair above the floor: its own check ends the contact, and the
        // floor's flag, set by the crate last frame, is not cleared by the floor itself.
        Frame();
        EXPECT_TRUE(Get<boundingbox>(floor).IsCollide);
        EXPECT_FALSE(Get<boundingbox>(crate).IsCollide);
    }

    TEST_F(collision_fixture, PartnerWithoutRigidForceIsOnlyTracked)
    {
        const u32 mover = Mover(V(0, 0, 0));
        const u32 scenery = Box(V(0.5f, 0, 0));
        Frame();
        EXPECT_TRUE(scripts.Take().empty());
        EXPECT_EQ(Get<transform>(mover).Position, V(0, 0, 0));
        // The partner is remembered with the value false: the search found it, but it does not
        // count as a contact to report or resolve.
        ASSERT_TRUE(Get<boundingbox>(mover).Contacts.contains(scenery));
        EXPECT_FALSE(Get<boundingbox>(mover).Contacts.at(scenery));
    }

    TEST_F(collision_fixture, PushingCharacterMeetsCratesAsWalls)
    {
        const u32 pusher = Mover<player_interaction>(V(0, 0, 0));
        const u32 crate = Mover<pushable>(V(0.9f, 0, 0), 4.0f);
        system->OnSceneLoadEnd();
        ASSERT_EQ(system->PlayerInteractionEntity(), pusher);
        Get<rigidforce>(pusher).Moment = V(2, 0, 0);
        Get<rigidforce>(crate).Moment = V(1, 0, 0);
        Get<rigidforce>(crate).Force = V(0, 0, 3);

        auto collider_of = [&](u32 index) {
            const entity::info& record = world.archetype_manager.Entities()[index];
            const vm::instance& pool = record.archetype->Pool(record.PoolDetails.PoolKey);
            const u32 row = record.PoolDetails.PoolIndex;
            // Built by hand because CheckPair is called here without the search that OnUpdate
            // makes. The pointers refer to the live components, which is how its changes reach the
            // Get calls below. FindColumn gives a negative number for a missing component.
            return collision_system::collider{pool.EntityAt(row), Get<transform>(index), &Get<rigidforce>(index), &Get<boundingbox>(index),
                                              &Get<mass>(index), nullptr, false, pool.FindColumn(pushable::typedef_v.guid) >= 0};
        };
        auto a = collider_of(pusher);
        auto b = collider_of(crate);
        system->CheckPair(a, b);

        // The overlap is 1 - 0.9 = 0.1 and the pusher gives way by all of it. Its motion along x
        // stops, while the crate's position, moment and force stay as set.
        EXPECT_NEAR(Get<transform>(pusher).Position.x, -0.1f - collision_system::separation_slack, 1e-6f);
        EXPECT_EQ(Get<rigidforce>(pusher).Moment.x, 0.0f);
        EXPECT_EQ(Get<transform>(crate).Position, V(0.9f, 0, 0));
        EXPECT_EQ(Get<rigidforce>(crate).Moment, V(1, 0, 0));
        EXPECT_EQ(Get<rigidforce>(crate).Force, V(0, 0, 3));
    }

    TEST_F(collision_fixture, SceneLoadForgetsThePushingCharacter)
    {
        Mover<player_interaction>(V(0, 0, 0));
        system->OnSceneLoadEnd();
        system->OnSceneLoadBegin();
        // The entity still exists; what is cleared is the system's note of it.
        EXPECT_EQ(system->PlayerInteractionEntity(), entity::invalid_index);
    }

    TEST_F(collision_fixture, SphereFlagIsTheOrOverItsPartners)
    {
        auto ball = [&](Vector3f position) {
            const u32 index = Create<transform, sphere, rigidforce, mass>();
            Get<transform>(index).Position = position;
            Get<sphere>(index).Radius = 1.0f;
            Get<mass>(index) = {1, 1};
            return index;
        };
        const u32 first = ball(V(0, 0, 0));
        const u32 second = ball(V(1.5f, 0, 0));
        const u32 alone = ball(V(10, 0, 0));
        // Were the flag overwritten by each test instead of combined, a miss against this sphere
        // would clear the earlier hit. Radii of 1 make 1.5 an overlap, while 5 and more is apart.
        const u32 last = ball(V(20, 0, 0)); // tested after the pair, apart from both

        Frame();
        EXPECT_TRUE(Get<sphere>(first).IsCollide);
        EXPECT_TRUE(Get<sphere>(second).IsCollide);
        EXPECT_FALSE(Get<sphere>(alone).IsCollide) << "a sphere never overlaps itself";
        EXPECT_FALSE(Get<sphere>(last).IsCollide);
        EXPECT_TRUE(scripts.Take().empty()) << "spheres tell no scripts";

        Get<transform>(second).Position = V(5, 0, 0);
        Frame();
        EXPECT_FALSE(Get<sphere>(first).IsCollide);
        EXPECT_FALSE(Get<sphere>(second).IsCollide);
    }

    TEST_F(collision_fixture, WithoutScriptCallsContactsAreStillResolved)
    {
        system->SetScriptCalls(nullptr);
        Mover(V(0, -0.5f, 0), 0.0f, V(5, 0.5f, 5));
        const u32 crate = Mover(V(0, 0.4f, 0));
        Get<rigidforce>(crate).Moment = V(0, -1, 0);
        Frame();
        // The same landing height as with scripts: without a receiver the calls fall away and the
        // separation stays.
        EXPECT_NEAR(Get<transform>(crate).Position.y, 0.5f + collision_system::separation_slack, 1e-6f);
    }

    TEST_F(collision_fixture, PausedSystemChecksNothing)
    {
        Mover(V(0, 0, 0));
        Mover(V(0.5f, 0, 0));
        world.SetPaused(true);
        Frame();
        EXPECT_TRUE(scripts.Take().empty());
        world.SetPaused(false);
        Frame();
        EXPECT_FALSE(scripts.Take().empty());
    }

    TEST_F(collision_fixture, EntityDeletedByAScriptIsSkippedAndGoesAfterThePass)
    {
        const u32 a = Mover(V(0, 0, 0));
        const u32 b = Mover(V(0.5f, 0, 0));
        const u32 c = Mover(V(-0.5f, 0, 0));
        std::size_t deleted_at = 0;
        scripts.on_call = [&](u32 entity, script_call, u32 other) {
            // Acts once, when a is told about c. b starts out overlapping a and touching c, so
            // without the skip the rest of the pass could still name it.
            if (entity == a && other == c && deleted_at == 0)
            {
                Delete(b); // the pass holds the archetype: b only becomes a zombie
                deleted_at = scripts.calls.size();
            }
        };

        Frame();
        // Without a deletion the loop would start at 0 and blame calls that rightly name b.
        ASSERT_GT(deleted_at, 0u);
        for (std::size_t i = deleted_at; i < scripts.calls.size(); ++i)
        {
            const auto& [entity, kind, other] = scripts.calls[i];
            EXPECT_TRUE(entity != b && other != b) << "call " << i << " involves the deleted entity";
        }
        // A null archetype marks a record without an entity: the deletion held back during the
        // pass has been carried out by the end of the update.
        EXPECT_EQ(world.archetype_manager.Entities()[b].archetype, nullptr);
        EXPECT_NE(world.archetype_manager.Entities()[c].archetype, nullptr);
        EXPECT_TRUE(test::TreeIsConsistent(world.tree));
    }
}
