/*
 * Runs the particles' life from emission to reuse. Each frame OnUpdate finds the facing from the
 * active camera, then shrinks and ages the particles and gives expired ones back to the particle
 * manager, and last lets the emitters emit and turn their own. Releasing before emitting means an
 * id freed in a frame can be handed out again in that frame. The scene handlers make the manager
 * drop its ids when a load begins and find its archetype when the load ends.
 */
#include "systems/particle_system.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "systems/component_query.h"
#include "systems/direction_angles.h"
#include "systems/entity_lookup.h"
#include "systems/row_walk.h"

#include <algorithm>
#include <cstdlib>

namespace
{
    using corvane::Vector3f;
    using corvane::particle::RandomFloat;

    Vector3f Cross(const Vector3f& a, const Vector3f& b) noexcept
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }

    Vector3f RandomVector(const Vector3f& low, const Vector3f& high) noexcept
    {
        // The draws go x, y, z; another order would change the particles of a run.
        const f32 x = RandomFloat(low.x, high.x);
        const f32 y = RandomFloat(low.y, high.y);
        const f32 z = RandomFloat(low.z, high.z);
        return {x, y, z};
    }

    // Moves small speeds away from zero and keeps their sign: -0.1 becomes -0.52, while 0 and 0.52
    // stay as they are.
    f32 Snap(f32 v) noexcept
    {
        using corvane::particle::min_start_speed;
        if (v > -min_start_speed && v < 0.0f) return -min_start_speed;
        if (v > 0.0f && v < min_start_speed) return min_start_speed;
        return v;
    }
}

namespace corvane::particle
{
    f32 RandomFloat(f32 a, f32 b) noexcept
    {
        u32 u = 0;
        // Each draw fills one byte with 0 to 254, lowest byte first, so u ends at 0xFEFEFEFE and b
        // itself is not reached when the bounds differ. Equal bounds give a but still use up four
        // draws.
        for (u32 shift = 0; shift < 32; shift += 8) u |= static_cast<u32>(std::rand() % 255) << shift;
        // Multiplied in double because a float cannot hold all 32 bits of u.
        return a + static_cast<f32>(static_cast<double>(u) * 0x1p-32 * static_cast<double>(b - a));
    }

    Vector3f SnapVelocity(Vector3f v) noexcept { return {Snap(v.x), Snap(v.y), Snap(v.z)}; }

    Vector3f RandomSpawnPoint(const transform& place, const boundingbox& box, i32 location) noexcept
    {
        const Vector3f base{place.Position.x + place.Offset.x, place.Position.y + place.Offset.y, place.Position.z + place.Offset.z};
        const Vector3f lo{base.x + box.MinPoint.x, base.y + box.MinPoint.y, base.z + box.MinPoint.z};
        const Vector3f hi{base.x + box.MaxPoint.x, base.y + box.MaxPoint.y, base.z + box.MaxPoint.z};
        // A face takes two random values and the inside takes three, so the location also shifts
        // the draws that follow. With a position of 5, an offset of 1 and a MaxPoint.y of 2, the
        // top face lies at y 8.
        if (location == top_face || location == bottom_face)
        {
            const f32 x = RandomFloat(lo.x, hi.x);
            const f32 z = RandomFloat(lo.z, hi.z);
            return {x, location == top_face ? hi.y : lo.y, z};
        }
        return RandomVector(lo, hi);
    }

    // Overwrites the start values a recycled particle still has from its last use. Force is not
    // among them; OnUpdate clears it when the particle expires.
    void GenerateParticle(const particle_emitter& emitter, const transform& emitter_place, const boundingbox* box, const particle_parts& parts) noexcept
    {
        const Generate_Rotation& turns = emitter.GenerateRotation;
        parts.bit.ParticleRotation = RandomVector(turns.MinRotation, turns.MaxRotation);
        parts.bit.ParticleLifetime = RandomFloat(emitter.GenerateLifetime.MinLifetime, emitter.GenerateLifetime.MaxLifetime);
        parts.bit.ParticleOpacity = RandomFloat(emitter.GenerateOpacity.MinOpacity, emitter.GenerateOpacity.MaxOpacity);
        parts.bit.ParticleHasDest = emitter.ParticleHasDestination;

        // An emitter without a box spawns at its own point and uses no draws for it.
        if (box)
            parts.place.Position = RandomSpawnPoint(emitter_place, *box, emitter.ParticleSpawnLocation);
        else
            parts.place.Position = {emitter_place.Position.x + emitter_place.Offset.x, emitter_place.Position.y + emitter_place.Offset.y,
                                    emitter_place.Position.z + emitter_place.Offset.z};

        // Snapped after the draw: a range of -0.2 to 0.2 gives -0.52 or 0.52 on that axis, or 0 if
        // exactly 0 is drawn.
        const Vector3f velocity = SnapVelocity(RandomVector(emitter.GenerateVelocity.MinVelocity, emitter.GenerateVelocity.MaxVelocity));
        parts.force.DynamicFriction = particle_friction;
        parts.force.Moment = velocity;
        parts.force.GravityAffected = emitter.ParticleAffectedByGravity;

        const Generate_Scale& sizes = emitter.GenerateScale;
        // Uniform scaling takes one draw from the x bounds and ignores those of y and z.
        if (sizes.EnableUniformScaling)
        {
            const f32 s = RandomFloat(sizes.MinScale.x, sizes.MaxScale.x);
            parts.size.Scale = {s, s, s};
        }
        else
            parts.size.Scale = RandomVector(sizes.MinScale, sizes.MaxScale);

        // A second draw from the same range, independent of ParticleRotation above.
        parts.turn.Rotation = RandomVector(turns.MinRotation, turns.MaxRotation);
        parts.weight.Mass = particle_mass;
    }
}

// Builds the queries once; OnUpdate does nothing until they exist. Prefabs are left out of all
// three.
void particle_system::OnSystemCreated()
{
    using corvane::type_list;
    const auto& components = coordinator.component_manager;
    m_cameras = corvane::systems::BuildQuery<type_list<player_controller, camera>, type_list<>, type_list<prefab>>(components);
    m_emitters = corvane::systems::BuildQuery<type_list<corvane::component::entity, particle_emitter>, type_list<>, type_list<prefab>>(components);
    m_particles = corvane::systems::BuildQuery<type_list<corvane::component::entity, particle, rotation, transform, scale, rigidforce>, type_list<>,
                                               type_list<prefab>>(components);
    m_debug = coordinator.GetSystem<debug_system>();
}

// The old ids would name entities of the scene that is going, so they must not reach the next
// scene's emitters.
void particle_system::OnSceneLoadBegin() { coordinator.particle_manager.Forget(); }

void particle_system::OnSceneLoadEnd() { coordinator.particle_manager.FindParticleArchetype(); }

void particle_system::OnUpdate()
{
    if (paused || !m_cameras || !m_emitters || !m_particles) return;
    using corvane::vm::instance;

    // The last controlled camera wins; without one the particles keep their last facing.
    m_facing.reset();
    corvane::systems::ForEachRow(coordinator, *m_cameras, [&](instance& pool, u32 row) {
        const camera& view = pool.GetComponent<camera>(row);
        // Up cross right points backward: (0, 1, 0) and (1, 0, 0) give (0, 0, -1) for a camera
        // looking along +z.
        if (pool.GetComponent<player_controller>(row).PlayerActiveStatus && view.Active) m_facing = Cross(view.Up, view.Right);
    });

    const f32 dt = coordinator.frame_clock.dt;
    corvane::particle::manager& particles = coordinator.particle_manager;
    corvane::systems::ForEachRow(coordinator, *m_particles, [&](instance& pool, u32 row) {
        ::particle& bit = pool.GetComponent<::particle>(row);
        bit.ParticleLifetime -= dt;
        Vector3f& size = pool.GetComponent<scale>(row).Scale;
        // Applied per frame, whatever dt is: after 60 frames a particle has about 0.55 of its
        // size.
        size = {size.x * corvane::particle::shrink_per_frame, size.y * corvane::particle::shrink_per_frame, size.z * corvane::particle::shrink_per_frame};
        if (bit.ParticleLifetime > 0.0f) return;
        rigidforce& force = pool.GetComponent<rigidforce>(row);
        // Stops the particle while it waits for reuse, since its entity is kept.
        force.Force = {};
        force.Moment = {};
        force.GravityAffected = false;
        // A waiting particle still matches the query and gets here every frame; the manager
        // ignores the repeated release.
        particles.ReleaseParticle(pool.EntityAt(row).GlobalIndex);
    });

    // Comes after the releases, which shorten the emitters' lists, so the cap in Emit counts
    // current particles.
    corvane::systems::ForEachRow(coordinator, *m_emitters, [&](instance& pool, u32 row) {
        Emit(pool.EntityAt(row).GlobalIndex, pool.GetComponent<particle_emitter>(row));
    });
}

void particle_system::Emit(u32 emitter_index, particle_emitter& emitter)
{
    // A spent emitter neither emits nor turns its particles, though they go on ageing in OnUpdate.
    // The negated test also stops a NaN lifetime.
    if (!(emitter.EmitterLifetime > 0.0f)) return;
    const f32 dt = coordinator.frame_clock.dt;
    emitter.EmitterLifetime -= dt;
    emitter.EmitterTimer -= dt;

    const corvane::archetype::manager& archetypes = coordinator.archetype_manager;
    // The lifetime is tested again after the countdown, so an emitter that runs out this frame
    // does not emit.
    if (emitter.EmitterTimer <= 0.0f && emitter.EmitterLifetime > 0.0f)
    {
        // Restarts from the full interval and drops the overshoot: with an interval of 0.1 and a
        // dt of 0.03, emissions come every fourth frame, 0.12 apart. There is at most one per
        // frame.
        emitter.EmitterTimer = emitter.EmissionInterval;
        // Signed 64-bit arithmetic lets the room go negative instead of wrapping. A rate of 10
        // with a cap of 25 and 20 particles gives 5; with 28 particles it gives -3 and nothing is
        // emitted.
        const i32 wanted = std::min<i64>(emitter.EmissionRate, static_cast<i64>(emitter.EmissionCap) - static_cast<i64>(emitter.Particles.size()));
        if (wanted > 0)
        {
            const std::vector<u32> ids = coordinator.particle_manager.RequestParticles(wanted, emitter_index);
            const auto self = corvane::systems::FindEntity(archetypes, emitter_index);
            const transform* place = self ? self->Find<transform>() : nullptr;
            if (place)
            {
                const boundingbox* box = self->Find<boundingbox>();
                for (const u32 id : ids)
                {
                    const auto found = corvane::systems::FindEntity(archetypes, id);
                    if (!found || found->Has<prefab>()) continue;
                    ::particle* bit = found->Find<::particle>();
                    transform* at = found->Find<transform>();
                    rigidforce* force = found->Find<rigidforce>();
                    scale* size = found->Find<scale>();
                    mass* weight = found->Find<mass>();
                    rotation* turn = found->Find<rotation>();
                    // GenerateParticle takes references, so every part must exist before the call.
                    if (!bit || !at || !force || !size || !weight || !turn) continue;
                    corvane::particle::GenerateParticle(emitter, *place, box, {*bit, *at, *force, *size, *weight, *turn});
                }
            }
            // Lists the ids whether or not they got start values: the manager already counts them
            // as this emitter's, and the cap is measured from this list.
            emitter.Particles.insert(emitter.Particles.end(), ids.begin(), ids.end());
        }
    }

    if (!m_facing || !m_debug) return;
    // Worked out at most once per call, at the first particle that needs it, because the facing is
    // the same for all.
    std::optional<Vector3f> angles;
    for (const u32 id : emitter.Particles)
    {
        const auto found = corvane::systems::FindEntity(archetypes, id);
        if (!found || found->Has<prefab>()) continue;
        const ::particle* bit = found->Find<::particle>();
        rotation* turn = found->Find<rotation>();
        if (!bit || !turn || !found->Find<transform>() || !(bit->ParticleLifetime > 0.0f)) continue;
        if (!angles) angles = corvane::math::DirectionToEulerDegrees(*m_debug, *m_facing);
        // Replaces the random start rotation, even for particles emitted this frame;
        // ParticleRotation is left alone.
        turn->Rotation = *angles;
    }
}
