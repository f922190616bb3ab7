/*
 * Tests particle emission from the random helpers up to whole frames of particle_system. The free
 * functions for random numbers, velocities and spawn points are called directly, and the pool
 * tests request and release ids on the manager without running an update. The remaining tests call
 * Emit or OnUpdate and read the particles listed by the emitter. The fixture loads a scene before
 * each of its tests, because the manager hands out nothing until then, and fixes the time step at
 * 0.1 seconds, on which the lifetime numbers below depend.
 */
#include "components/rendering.h"
#include "physics_world.h"
#include "renderer/debug_system.h"
#include "systems/particle_manager.h"
#include "systems/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    using namespace corvane;
    using test::V;

    struct particle_fixture : test::physics_world
    {
        particle_fixture()
        {
            world.system_manager.RegisterSystem<debug_system>(world, world.component_manager);
            system = world.system_manager.RegisterSystem<particle_system>(world, world.component_manager);
            // Begin and end are called as a pair, as for a real scene load. Begin also clears the
            // pool, so calling it later in a test drops the ids handed out so far.
            system->OnSceneLoadBegin();
            system->OnSceneLoadEnd();
            world.frame_clock.dt = 0.1f;
        }

        corvane::particle::manager& pool() { return world.particle_manager; }

        // An emitter at `position` that emits `rate` particles every frame, at most `cap`.
        u32 Emitter(i32 rate, i32 cap, Vector3f position = {})
        {
            const u32 index = Create<transform, particle_emitter>();
            Get<transform>(index).Position = position;
            auto& emitter = Get<particle_emitter>(index);
            // Long enough not to run out in a test that leaves it alone. With an interval of zero,
            // each update is due to emit, so the number of OnUpdate calls decides how many
            // emissions take place.
            emitter.EmitterLifetime = 100.0f;
            emitter.EmissionInterval = 0.0f;
            emitter.EmissionRate = rate;
            emitter.EmissionCap = cap;
            return index;
        }

        // The controlled unit's camera, looking along -z unless told otherwise.
        u32 PlayerCamera(Vector3f up = {0, 1, 0}, Vector3f right = {1, 0, 0})
        {
            const u32 index = Create<player_controller, camera>();
            Get<camera>(index).Up = up;
            Get<camera>(index).Right = right;
            return index;
        }

        particle_system* system = nullptr;
    };

    TEST(particle_random, StaysBelowTheTopOfItsRangeAndHitsADegenerateRangeExactly)
    {
        f32 highest = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            const f32 r = corvane::particle::RandomFloat(0.0f, 1.0f);
            ASSERT_GE(r, 0.0f);
            // The highest draw is kept and checked after the loop, since the upper limit lies
            // below the 1.0 that was asked for. Callers can therefore treat the top of a range as
            // excluded, except when both ends are equal and that value is returned.
            highest = std::max(highest, r);
        }
        EXPECT_LE(highest, 0.99608f);
        EXPECT_EQ(corvane::particle::RandomFloat(2.0f, 2.0f), 2.0f);
    }

    TEST(particle_velocity, SlowStartsAreRaisedPastThePhysicsDeadZone)
    {
        // A magnitude under 0.52 is raised to 0.52 with its sign kept, so -0.3 becomes -0.52. Zero
        // stays zero, as it has no direction to push in, and values at or past the limit are
        // unchanged. The same number goes into x, y and z to show that each axis is treated alike.
        const struct
        {
            f32 drawn;
            f32 expected;
        } cases[] = {{0.1f, 0.52f}, {-0.3f, -0.52f}, {0.6f, 0.6f}, {0.0f, 0.0f}, {-0.52f, -0.52f}, {-2.0f, -2.0f}};
        for (const auto& c : cases)
        {
            const Vector3f snapped = corvane::particle::SnapVelocity(V(c.drawn, c.drawn, c.drawn));
            EXPECT_EQ(snapped, V(c.expected, c.expected, c.expected)) << c.drawn;
        }
    }

    TEST(particle_spawn, PointsLieInTheBoxOrOnTheFaceAsked)
    {
        transform place;
        // The box is relative to the transform: x from -1 to 1 around 10 gives the 9 to 11 tested
        // below. Y and z are not shifted.
        place.Position = V(10, 0, 0);
        boundingbox box;
        box.MinPoint = V(-1, 0, -1);
        box.MaxPoint = V(1, 2, 1);
        const struct
        {
            // 1 asks for the top face and 2 for the bottom one. Other values, including negative
            // ones, fall back to the whole box.
            i32 location;
            f32 fixed_y; // NaN: anywhere between 0 and 2
        } cases[] = {{1, 2.0f}, {2, 0.0f}, {0, NAN}, {7, NAN}, {-1, NAN}};
        for (const auto& c : cases)
        {
            for (int i = 0; i < 200; ++i)
            {
                const Vector3f p = corvane::particle::RandomSpawnPoint(place, box, c.location);
                ASSERT_GE(p.x, 9.0f) << c.location;
                ASSERT_LT(p.x, 11.0f) << c.location;
                ASSERT_GE(p.z, -1.0f) << c.location;
                ASSERT_LT(p.z, 1.0f) << c.location;
                // NaN compares unequal even to itself, so the marker has to be found with isnan
                // and not with ==.
                if (std::isnan(c.fixed_y))
                {
                    ASSERT_GE(p.y, 0.0f) << c.location;
                    ASSERT_LT(p.y, 2.0f) << c.location;
                }
                else
                    ASSERT_EQ(p.y, c.fixed_y) << c.location;
            }
        }
    }

    TEST_F(particle_fixture, RequestsBeforeAnySceneHasLoadedGetNothing)
    {
        // The fixture's own world has already been through a scene load, so a second one that has
        // not is needed here.
        coordinator::instance fresh;
        fresh.component_manager.RegisterComponents();
        EXPECT_TRUE(fresh.particle_manager.RequestParticles(3, 0).empty());
    }

    TEST_F(particle_fixture, ReleasedParticlesAreHandedOutLastReleasedFirstBeforeNewOnes)
    {
        const u32 emitter = Emitter(1, 10);
        const std::vector<u32> first = pool().RequestParticles(3, emitter);
        ASSERT_EQ(first.size(), 3u);
        // The ids are listed on the emitter by hand, because this test bypasses Emit. Without
        // this, the check that a release also removes the id from its owner's list would have
        // nothing to work on.
        Get<particle_emitter>(emitter).Particles = first;
        pool().ReleaseParticle(first[0]);
        pool().ReleaseParticle(first[2]);
        EXPECT_EQ(Get<particle_emitter>(emitter).Particles, std::vector<u32>{first[1]});
        EXPECT_EQ(pool().LiveCount(), 1);

        // The free ids form a stack: first[2] was released last and comes out first, then
        // first[0]. The other two of the four must be new. One particle was still live, so the
        // count becomes 1 + 4 = 5.
        const std::vector<u32> again = pool().RequestParticles(4, emitter);
        ASSERT_EQ(again.size(), 4u);
        EXPECT_EQ(again[0], first[2]);
        EXPECT_EQ(again[1], first[0]);
        for (const u32 id : {again[2], again[3]}) EXPECT_EQ(std::count(first.begin(), first.end(), id), 0) << id;
        EXPECT_EQ(pool().LiveCount(), 5);
        EXPECT_EQ(pool().OwnerOf(again[3]), emitter);
    }

    TEST_F(particle_fixture, ASecondReleaseChangesNothing)
    {
        const u32 emitter = Emitter(1, 10);
        const std::vector<u32> ids = pool().RequestParticles(2, emitter);
        pool().ReleaseParticle(ids[0]);
        // Had the repeated release been accepted, the id would be on the free list twice and could
        // be given to two emitters at once, and the live count would be one too low.
        pool().ReleaseParticle(ids[0]);
        pool().ReleaseParticle(12345); // never handed out
        EXPECT_EQ(pool().LiveCount(), 1);
        EXPECT_EQ(pool().FreeIds(), std::vector<u32>{ids[0]});
        EXPECT_EQ(pool().OwnerOf(ids[0]), corvane::particle::manager::no_owner);
    }

    TEST_F(particle_fixture, AtTheCapOnlyReleasedParticlesAreHandedOut)
    {
        const u32 emitter = Emitter(1, 2000);
        // Asking for more than the limit gives a shorter list, not an empty one, so callers must
        // use the size of the result and not the number they asked for. The emitter's own cap
        // plays no part in a direct request.
        const std::vector<u32> all = pool().RequestParticles(1200, emitter);
        EXPECT_EQ(all.size(), static_cast<std::size_t>(corvane::particle::manager::max_particles));
        EXPECT_TRUE(pool().RequestParticles(1, emitter).empty());

        pool().ReleaseParticle(all[7]);
        pool().ReleaseParticle(all[8]);
        const std::vector<u32> recycled = pool().RequestParticles(5, emitter);
        EXPECT_EQ(recycled, (std::vector<u32>{all[8], all[7]}));
        // Recycled particles keep their rows, so the archetype does not grow past the limit
        // however often ids are released and reused.
        EXPECT_EQ(pool().ParticleArchetype()->Pool(0).RowCount(), static_cast<u32>(corvane::particle::manager::max_particles));
    }

    TEST_F(particle_fixture, ASceneLoadForgetsEveryParticle)
    {
        const u32 emitter = Emitter(1, 10);
        const std::vector<u32> ids = pool().RequestParticles(3, emitter);
        pool().ReleaseParticle(ids[1]);
        // Both kinds of id must go: those still live and the one waiting on the free list. Either
        // would otherwise refer to an entity from before the load.
        system->OnSceneLoadBegin();
        EXPECT_EQ(pool().LiveCount(), 0);
        EXPECT_TRUE(pool().FreeIds().empty());
        EXPECT_EQ(pool().OwnerOf(ids[0]), corvane::particle::manager::no_owner);
    }

    TEST_F(particle_fixture, AnEmissionAsksForTheRateUpToTheCap)
    {
        // The number added is the smaller of the rate, 5, and the room left under the cap, 8. With
        // 6 listed there is room for 2. With 9 listed the room is -1, which must count as none and
        // must not remove entries.
        const struct
        {
            std::size_t listed;
            std::size_t added;
        } cases[] = {{0, 5}, {6, 2}, {8, 0}, {9, 0}};
        for (const auto& c : cases)
        {
            const u32 emitter = Emitter(5, 8);
            auto& source = Get<particle_emitter>(emitter);
            // Only the length of the list matters to Emit here, so the entries need not be real
            // particles.
            source.Particles.assign(c.listed, entity::invalid_index);
            system->Emit(emitter, source);
            EXPECT_EQ(source.Particles.size(), c.listed + c.added) << c.listed << " listed";
        }
    }

    TEST_F(particle_fixture, NewParticlesTakeTheirStartValuesFromTheEmitter)
    {
        const u32 emitter = Emitter(4, 10, V(3, 4, 5));
        auto& source = Get<particle_emitter>(emitter);
        source.GenerateLifetime = {2.0f, 3.0f};
        // The x and z ranges lie wholly inside the dead zone, so each draw ends at exactly 0.52 or
        // -0.52 and can be compared with ==. The y range starts above it and stays random.
        source.GenerateVelocity = {V(0.1f, 1.0f, -0.2f), V(0.2f, 2.0f, -0.1f)};
        // The last value asks for uniform scale: the x draw is used on all axes, which is why the
        // zero y and z ranges do not show in the result.
        source.GenerateScale = {V(0.5f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), true};
        source.ParticleAffectedByGravity = true;
        system->OnUpdate();
        ASSERT_EQ(source.Particles.size(), 4u);
        for (const u32 id : source.Particles)
        {
            EXPECT_EQ(Get<transform>(id).Position, V(3, 4, 5));
            EXPECT_GE(Get<::particle>(id).ParticleLifetime, 2.0f);
            const Vector3f& moment = Get<rigidforce>(id).Moment;
            EXPECT_EQ(moment.x, 0.52f);
            EXPECT_GE(moment.y, 1.0f);
            EXPECT_EQ(moment.z, -0.52f);
            EXPECT_TRUE(Get<rigidforce>(id).GravityAffected);
            const Vector3f& size = Get<scale>(id).Scale;
            EXPECT_EQ(size.x, size.y);
            EXPECT_EQ(size.x, size.z);
            EXPECT_EQ(Get<mass>(id).Mass, 3.0f);
        }
    }

    TEST_F(particle_fixture, ExpiredParticlesStopShrinkAndGoBackToThePool)
    {
        const u32 emitter = Emitter(2, 10);
        auto& source = Get<particle_emitter>(emitter);
        // At 0.1 seconds a frame, the emitting update does not age its new particles. The second
        // leaves 0.15 - 0.1 = 0.05 and shrinks them once, from 1 to 0.99. The third goes below
        // zero and releases them.
        source.GenerateLifetime = {0.15f, 0.15f};
        source.GenerateScale = {V(1, 1, 1), V(1, 1, 1), true};
        system->OnUpdate();
        const std::vector<u32> ids = source.Particles;
        ASSERT_EQ(ids.size(), 2u);
        source.EmitterLifetime = 0.0f; // no more emissions

        system->OnUpdate();
        EXPECT_NEAR(Get<scale>(ids[0]).Scale.x, 0.99f, 1e-6f);
        EXPECT_EQ(pool().LiveCount(), 2);
        system->OnUpdate();
        EXPECT_EQ(pool().LiveCount(), 0);
        EXPECT_TRUE(source.Particles.empty());
        // The entity outlives its release, so its components can still be read. Motion and gravity
        // must be off by then, or the idle body would keep moving until it is handed out again.
        EXPECT_EQ(Get<rigidforce>(ids[0]).Moment, V(0, 0, 0));
        EXPECT_FALSE(Get<rigidforce>(ids[0]).GravityAffected);
    }

    TEST_F(particle_fixture, AnEmitterRunningOutThisFrameEmitsNothingButStillFacesItsParticles)
    {
        PlayerCamera(V(0, 1, 0), V(0, 0, -1)); // looking along +x: backward is -x
        const u32 emitter = Emitter(1, 10);
        auto& source = Get<particle_emitter>(emitter);
        source.GenerateLifetime = {5.0f, 5.0f};
        system->OnUpdate();
        ASSERT_EQ(source.Particles.size(), 1u);
        const u32 id = source.Particles[0];
        // A marker rotation: if it is gone after an update, the particle was turned to face the
        // camera; if it is still there, the particle was left alone.
        Get<rotation>(id).Rotation = V(1, 2, 3);

        // Less than one time step, so the emitter runs out during this update: no second particle
        // appears, but the existing one is still turned. In the next update the emitter starts out
        // expired and its particles are not turned.
        source.EmitterLifetime = 0.05f;
        system->OnUpdate();
        EXPECT_EQ(source.Particles.size(), 1u);
        EXPECT_NE(Get<rotation>(id).Rotation, V(1, 2, 3));

        Get<rotation>(id).Rotation = V(1, 2, 3);
        system->OnUpdate();
        EXPECT_EQ(Get<rotation>(id).Rotation, V(1, 2, 3));
    }

    TEST_F(particle_fixture, ACameraWithoutDirectionsGivesFiniteFacing)
    {
        // Zero vectors have no length to normalise by, and a division by zero would put NaN into
        // the rotations.
        PlayerCamera(V(0, 0, 0), V(0, 0, 0));
        const u32 emitter = Emitter(3, 10);
        Get<particle_emitter>(emitter).GenerateLifetime = {5.0f, 5.0f};
        system->OnUpdate();
        for (const u32 id : Get<particle_emitter>(emitter).Particles)
        {
            const Vector3f& r = Get<rotation>(id).Rotation;
            EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
        }
    }

    TEST_F(particle_fixture, AnEmitterWithoutATransformListsParticlesItCannotPlace)
    {
        const u32 emitter = Create<particle_emitter>();
        auto& source = Get<particle_emitter>(emitter);
        source.EmitterLifetime = 1.0f;
        source.EmissionInterval = 0.0f;
        source.EmissionRate = 2;
        system->OnUpdate();
        ASSERT_EQ(source.Particles.size(), 2u);
        // The ids are taken from the pool and listed, but the start values are not written, so the
        // lifetime is still zero.
        EXPECT_EQ(Get<::particle>(source.Particles[0]).ParticleLifetime, 0.0f);
    }

    TEST_F(particle_fixture, NothingAgesOrEmitsWhilePaused)
    {
        const u32 emitter = Emitter(2, 10);
        system->OnPause(true);
        system->OnUpdate();
        EXPECT_TRUE(Get<particle_emitter>(emitter).Particles.empty());
        // Compared exactly, since a single unpaused step would already have lowered it by 0.1.
        EXPECT_EQ(Get<particle_emitter>(emitter).EmitterLifetime, 100.0f);
    }
}
