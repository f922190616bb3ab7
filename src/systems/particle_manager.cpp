/*
 * Keeps the books for recycled particle entities. An id is either owned by an emitter and counted
 * as live, or marked no_owner and waiting on the free list. Requests move ids one way and releases
 * the other. FindParticleArchetype has to run before the first request, and Forget drops all ids
 * when their entities go.
 */
#include "systems/particle_manager.h"

#include "components/particles.h"
#include "components/physics.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/entity_lookup.h"

#include <array>

namespace corvane::particle
{
    std::vector<u32> manager::RequestParticles(i32 count, u32 emitter)
    {
        std::vector<u32> ids;
        if (!m_particle_archetype || count <= 0) return ids;
        ids.reserve(static_cast<std::size_t>(count));
        const auto take = [&](u32 id) {
            m_owners[id] = emitter;
            ++m_live_count;
            ids.push_back(id);
        };
        // Needs no limit check: entities are created only once this list is empty, so live and
        // free ids together stay within max_particles.
        while (!m_free_ids.empty() && ids.size() < static_cast<std::size_t>(count))
        {
            const u32 id = m_free_ids.back();
            m_free_ids.pop_back();
            take(id);
        }
        // With 998 live, none free and a count of 5, this adds two, so callers must expect fewer
        // ids than they asked for.
        while (ids.size() < static_cast<std::size_t>(count) && m_live_count < max_particles)
        {
            // A full pool or entity table ends the creation (the archetype logs it).
            const auto created = m_particle_archetype->CreateEntity();
            if (!created) break;
            take(created->GlobalIndex);
        }
        return ids;
    }

    void manager::ReleaseParticle(u32 id)
    {
        const auto owner = m_owners.find(id);
        // Without the no_owner test a second release would lower the count again and list the id
        // twice, handing one particle to two emitters.
        if (owner == m_owners.end() || owner->second == no_owner) return;
        const u32 emitter_index = owner->second;
        owner->second = no_owner;
        // The emitter may be gone already; the particle still returns to the free list.
        if (const auto emitter_row = systems::FindEntity(m_coordinator.archetype_manager, emitter_index))
        {
            if (particle_emitter* emitter = emitter_row->Find<particle_emitter>())
                std::erase(emitter->Particles, id);
        }
        --m_live_count;
        m_free_ids.push_back(id);
    }

    void manager::Forget() noexcept
    {
        m_free_ids.clear();
        m_owners.clear();
        m_live_count = 0;
    }

    void manager::FindParticleArchetype()
    {
        const std::array<const component::info*, 8> types{
            &component::info_v<component::entity>, &component::info_v<rigidforce>, &component::info_v<scale>,
            &component::info_v<::particle>,        &component::info_v<rigidbody>,  &component::info_v<rotation>,
            &component::info_v<transform>,         &component::info_v<mass>,
        };
        m_particle_archetype = m_coordinator.archetype_manager.GetOrCreateArchetype(types);
    }

    u32 manager::OwnerOf(u32 id) const noexcept
    {
        const auto owner = m_owners.find(id);
        return owner == m_owners.end() ? no_owner : owner->second;
    }
}
