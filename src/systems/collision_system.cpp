#include "systems/collision_system.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/component_query.h"
#include "systems/physics_system.h"

#include <algorithm>
#include <array>
#include <span>

namespace
{
    using corvane::Vector3f;
    using corvane::collision::script_call;
    using corvane::systems::Has;
    using corvane::type_list;

    // Every entity that may take part in a contact has one of these.
    using collider_set = type_list<name, boundingbox, sphere, mass, slope, bounding_volume>;

    template <typename T>
    T* RowOf(T* column, u32 row) noexcept { return column ? column + row : nullptr; }

    Vector3f Origin(const transform& place) noexcept
    {
        return {place.Offset.x + place.Position.x, place.Offset.y + place.Position.y, place.Offset.z + place.Position.z};
    }

    // Touching boxes overlap.
    bool Apart(const boundingbox& a, const Vector3f& pa, const boundingbox& b, const Vector3f& pb) noexcept
    {
        return a.MinPoint.x + pa.x > b.MaxPoint.x + pb.x || b.MinPoint.x + pb.x > a.MaxPoint.x + pa.x
            || a.MinPoint.y + pa.y > b.MaxPoint.y + pb.y || b.MinPoint.y + pb.y > a.MaxPoint.y + pa.y
            || a.MinPoint.z + pa.z > b.MaxPoint.z + pb.z || b.MinPoint.z + pb.z > a.MaxPoint.z + pa.z;
    }

    // The components of one pool row as the pair check wants them.
    collision_system::collider ColliderAt(const corvane::vm::instance& pool, u32 row)
    {
        return {
            .self = pool.EntityAt(row),
            .place = pool.GetComponent<transform>(row),
            .force = pool.FindComponent<rigidforce>(row),
            .box = pool.FindComponent<boundingbox>(row),
            .weight = pool.FindComponent<mass>(row),
            .ramp = pool.FindComponent<slope>(row),
            .bounding_volume = Has<bounding_volume>(pool),
            .pushable = Has<pushable>(pool),
        };
    }
}

void collision_system::OnSystemCreated()
{
    using corvane::component::entity;
    const auto& components = coordinator.component_manager;
    m_spheres = corvane::systems::BuildQuery<type_list<transform, sphere, rigidforce>, type_list<mass, bounding_volume>, type_list<prefab>>(components);
    m_player_interaction_query = corvane::systems::BuildQuery<type_list<entity, transform, rigidforce, player_interaction>, collider_set, type_list<prefab>>(components);
    m_movers = corvane::systems::BuildQuery<type_list<entity, transform, rigidforce>, collider_set, type_list<prefab>>(components);
    m_partners = corvane::systems::BuildQuery<type_list<entity, transform>, type_list<rigidforce, boundingbox, mass, slope, bounding_volume, pushable>, type_list<prefab>>(components);
    m_all_spheres = corvane::systems::BuildQuery<type_list<transform, sphere>, type_list<>, type_list<prefab>>(components);

    // A long frame is integrated in several steps; each but the last is resolved here at once,
    // the last by this system's own update in its place in the frame.
    if (physics_system* physics = coordinator.GetSystem<physics_system>()) physics->between_steps = [this] { OnUpdate(); };
}

void collision_system::OnSceneLoadBegin()
{
    m_player_interaction = corvane::entity::invalid_index;
}

void collision_system::OnSceneLoadEnd()
{
    if (!m_player_interaction_query) return;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_player_interaction_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            const corvane::vm::instance& pool = archetype->Pool(key);
            for (u32 row = 0; row < pool.RowCount(); ++row) m_player_interaction = pool.EntityAt(row).GlobalIndex;
        }
        archetype->Unlock();
    }
}

void collision_system::OnUpdate()
{
    if (paused || !m_movers || !m_partners || !m_spheres || !m_all_spheres) return;
    ClearSphereFlags();

    for (corvane::archetype::instance* archetype : coordinator.Search(*m_movers))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            const bool trigger = Has<bounding_volume>(pool);
            const auto* weights = pool.Column<mass>();
            const auto* spheres = pool.Column<sphere>();
            const bool boxed = Has<boundingbox>(pool);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const entity& self = pool.EntityAt(row);
                if (self.validation.IsZombie()) continue;
                // A static body does not look for partners; others still find it.
                if (!trigger && weights && weights[row].Mass == 0.0f) continue;

                if (boxed)
                {
                    collider mover = ColliderAt(pool, row);
                    CheckBoxMover(mover);
                }
                else if (spheres)
                {
                    CheckSphereMover(self.GlobalIndex, pool.GetComponent<transform>(row), spheres[row].Radius);
                }
            }
        }
        archetype->Unlock();
    }
}

void collision_system::CheckBoxMover(collider& mover)
{
    mover.box->IsCollide = false;
    const f32 margin = mover.bounding_volume ? bounding_volume_margin : 0.0f;
    coordinator.tree.QueryOverlaps(*mover.box, mover.place, margin, m_candidates);

    const corvane::entity::table& entities = coordinator.archetype_manager.Entities();
    for (const u32 candidate : m_candidates)
    {
        const corvane::entity::info& record = entities[candidate];
        corvane::archetype::instance* archetype = record.archetype;
        if (!archetype || !m_partners->Matches(archetype->Bits())) continue;

        archetype->Lock();
        collider partner = ColliderAt(archetype->Pool(record.PoolDetails.PoolKey), record.PoolDetails.PoolIndex);
        CheckPair(mover, partner);
        archetype->Unlock();
    }

    // A partner that left in one jump (a teleport, a deleted entity) is no longer near enough
    // for the tree to return it, but its contact still has to end.
    if (mover.self.validation.IsZombie()) return;
    m_lost.clear();
    for (const auto& [other, touching] : mover.box->Contacts)
        if (touching && std::find(m_candidates.begin(), m_candidates.end(), other) == m_candidates.end()) m_lost.push_back(other);
    for (const u32 other : m_lost)
    {
        corvane::archetype::instance* archetype = other < corvane::entity::max_entities ? entities[other].archetype : nullptr;
        if (archetype && !entities[other].Validation.IsZombie() && m_partners->Matches(archetype->Bits()))
        {
            const corvane::entity::info& record = entities[other];
            archetype->Lock();
            collider partner = ColliderAt(archetype->Pool(record.PoolDetails.PoolKey), record.PoolDetails.PoolIndex);
            CheckPair(mover, partner);
            archetype->Unlock();
            continue;
        }
        // Gone: only the mover is left to hear of it.
        mover.box->Contacts[other] = false;
        Call(mover.self.GlobalIndex, script_call::exit, other);
    }
}

void collision_system::ClearSphereFlags()
{
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_all_spheres))
    {
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            const corvane::vm::instance& pool = archetype->Pool(key);
            sphere* spheres = pool.Column<sphere>();
            for (u32 row = 0; row < pool.RowCount(); ++row) spheres[row].IsCollide = false;
        }
    }
}

// A sphere's flag ends as the OR over every sphere it overlaps this frame, itself excluded:
// the flags were cleared before the pass, and a test only ever sets them.
void collision_system::CheckSphereMover(u32 mover_index, const transform& place, f32 radius)
{
    const Vector3f centre = Origin(place);
    sphere* own = nullptr;
    bool hit = false;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_spheres))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            const corvane::vm::instance& pool = archetype->Pool(key);
            sphere* spheres = pool.Column<sphere>();
            const transform* places = pool.Column<transform>();
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                if (pool.EntityAt(row).GlobalIndex == mover_index)
                {
                    own = &spheres[row];
                    continue;
                }
                const Vector3f other = Origin(places[row]);
                const f32 reach = radius + spheres[row].Radius;
                const f32 dx = centre.x - other.x;
                const f32 dy = centre.y - other.y;
                const f32 dz = centre.z - other.z;
                if (reach * reach >= dx * dx + dy * dy + dz * dz)
                {
                    spheres[row].IsCollide = true;
                    hit = true;
                }
            }
        }
        archetype->Unlock();
    }
    if (own && hit) own->IsCollide = true;
    if (!own && hit)
    {
        // A sphere mover outside the sphere query (no mass, no trigger) still gets its flag.
        const corvane::entity::info& record = coordinator.archetype_manager.Entities()[mover_index];
        if (sphere* mover = record.archetype->FindComponent<sphere>(record.PoolDetails)) mover->IsCollide = true;
    }
}

void collision_system::Call(u32 entity_index, script_call call, u32 other_index) const
{
    if (m_script_calls) m_script_calls->Call(entity_index, call, other_index);
}

void collision_system::CheckPair(collider& a, collider& b)
{
    const u32 a_index = a.self.GlobalIndex;
    const u32 b_index = b.self.GlobalIndex;
    if (a.self.validation.IsZombie() || b.self.validation.IsZombie() || a_index == b_index) return;
    if (!a.box) return;

    // References into the map survive rehashing, and entries are never erased.
    bool& touching = a.box->Contacts.try_emplace(b_index, false).first->second;
    if (!b.box) return;

    // Trigger volumes tell only the mover's scripts and push nothing.
    const bool trigger = a.bounding_volume || b.bounding_volume;
    if (Apart(*a.box, Origin(a.place), *b.box, Origin(b.place)))
    {
        if (!touching) return;
        Call(a_index, script_call::exit, b_index);
        if (!trigger) Call(b_index, script_call::exit, a_index);
        touching = false;
        return;
    }
    if (!b.force) return;

    const script_call call = touching ? script_call::stay : script_call::enter;
    Call(a_index, call, b_index);
    if (!trigger) Call(b_index, call, a_index);

    if (!trigger)
    {
        // Only the upper body of the pair can rest on the other.
        const bool a_upper = Origin(a.place).y > Origin(b.place).y;
        const bool a_held = a_upper && HeldElsewhere(a, b);
        const bool b_held = !a_upper && HeldElsewhere(b, a);
        const body mover{*a.box, *a.force, a.place, a.weight, a.ramp, a_held};
        if (a_index == m_player_interaction && b.pushable)
        {
            // The pushing character meets crates as walls: it is stopped, the crate is not moved
            // by this contact (it moves when the character drags it).
            rigidforce still;
            const mass immovable{0.0f, 0.0f};
            ResolvePair(mover, body{*b.box, still, b.place, &immovable, b.ramp, b_held});
        }
        else
        {
            ResolvePair(mover, body{*b.box, *b.force, b.place, b.weight, b.ramp, b_held});
        }
    }

    touching = true;
    a.box->IsCollide = true;
    b.box->IsCollide = true;
}

bool collision_system::HeldElsewhere(const collider& upper, const collider& partner) const
{
    // Asked only where it can matter: a moving body whose middle lies beyond the partner's top.
    if (!upper.box || !partner.box || !upper.weight || upper.weight->Mass == 0.0f || !upper.force || !upper.force->CollisionAffected) return false;
    const corvane::Vector3f at = Origin(upper.place);
    const corvane::Vector3f other = Origin(partner.place);
    const f32 middle_x = at.x + (upper.box->MinPoint.x + upper.box->MaxPoint.x) / 2.0f;
    const f32 middle_z = at.z + (upper.box->MinPoint.z + upper.box->MaxPoint.z) / 2.0f;
    const bool over = other.x + partner.box->MinPoint.x <= middle_x && middle_x <= other.x + partner.box->MaxPoint.x &&
                      other.z + partner.box->MinPoint.z <= middle_z && middle_z <= other.z + partner.box->MaxPoint.z;
    if (over) return false;

    // From a little above the bottom to a little below it: what the body rests on now.
    constexpr f32 probe_above = 0.05f, probe_below = 0.1f;
    const f32 bottom = at.y + upper.box->MinPoint.y;
    const std::array<corvane::aabb_tree::segment, 1> down{{{{middle_x, bottom + probe_above, middle_z}, {middle_x, bottom - probe_below, middle_z}}}};
    const u32 excluded[] = {upper.self.GlobalIndex, partner.self.GlobalIndex};
    corvane::aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = std::span<const u32>(excluded), .allow_bounding_volume = false, .reach = 1.0f};
    const f32 margin = probe_above + probe_below + (upper.box->MaxPoint.y - upper.box->MinPoint.y);
    coordinator.tree.RaycastFromEntity(down, upper.self.GlobalIndex, upper.place, margin, filter);
    return filter.best.entity != corvane::aabb_tree::null_node;
}
