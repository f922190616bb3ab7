#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

#include <unordered_map>
#include <vector>

namespace corvane::particle
{
    // Hands out particle entities to emitters and takes them back. Particles are recycled,
    // never deleted, so a steady stream of emissions creates no entities once the pool has
    // grown; a scene change deletes them with everything else.
    class manager
    {
    public:
        // Particles handed out at once, over every emitter.
        static constexpr i32 max_particles = 1000;
        // The owner of a particle that has been given back.
        static constexpr u32 no_owner = 0xffffffff;

        explicit manager(coordinator::instance& world) noexcept : m_coordinator(world) {}

        // Up to `count` particle ids, now owned by the emitter entity `emitter`: released ones
        // first (the last released first), then new entities while fewer than max_particles are
        // out. Nothing before a scene has loaded.
        std::vector<u32> RequestParticles(i32 count, u32 emitter);
        // Gives a particle back and takes it off its emitter's list; a second release of the
        // same particle changes nothing.
        void ReleaseParticle(u32 id);

        // A scene is loading: its particles are going with every other entity.
        void Forget() noexcept;
        // A scene has loaded: particles are made in the archetype of exactly the particle types.
        void FindParticleArchetype();

        i32 LiveCount() const noexcept { return m_live_count; }
        const std::vector<u32>& FreeIds() const noexcept { return m_free_ids; }
        // The emitter a particle belongs to, or no_owner.
        u32 OwnerOf(u32 id) const noexcept;
        archetype::instance* ParticleArchetype() const noexcept { return m_particle_archetype; }

    private:
        coordinator::instance& m_coordinator;
        i32 m_live_count = 0;
        archetype::instance* m_particle_archetype = nullptr;
        std::vector<u32> m_free_ids;
        std::unordered_map<u32, u32> m_owners;
    };
}
