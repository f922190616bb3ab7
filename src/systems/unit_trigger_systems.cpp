/*
 * Turns contacts between units, bases and capture points into changes of state, animation, health
 * and sound. An enter event sets a unit attacking, stay events land its blows when its cooldown is
 * over, and a blow that kills or captures broadcasts the exit event, which sets living units
 * walking again. Blows on a point also raise an event that moves its bars, and a capture one that
 * refills decks. The handlers pass state on through the entities' components, looked up by
 * GlobalIndex. Each contact handler acts for the first entity; the second strikes only when an
 * event names it first.
 */
#include "systems/unit_trigger_systems.h"

#include "components/animation.h"
#include "components/audio.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/physics.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "components/units.h"
#include "systems/component_query.h"
#include "systems/entity_lookup.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
    using corvane::systems::entity_row;

    constexpr const char* walk_animation = "Armature|Walk";
    constexpr const char* attack_animation = "Armature|Attack";
    constexpr const char* death_animation = "Armature|Death";

    bool OnSide(const entity_row& e) { return e.Has<friendly>() || e.Has<enemy>(); }
    // An entity on neither side makes both this and Opposing false, so one is not the negation of
    // the other.
    bool SameTeam(const entity_row& a, const entity_row& b)
    {
        return (a.Has<friendly>() && b.Has<friendly>()) || (a.Has<enemy>() && b.Has<enemy>());
    }
    bool Opposing(const entity_row& a, const entity_row& b)
    {
        return (a.Has<friendly>() && b.Has<enemy>()) || (a.Has<enemy>() && b.Has<friendly>());
    }
    // False for an entity without a capture_point, and so is IsOpenPoint: a false result here does
    // not mean the point is open.
    bool IsCapturedPoint(const entity_row& e)
    {
        const capture_point* point = e.Find<capture_point>();
        return point && point->Captured;
    }
    bool IsOpenPoint(const entity_row& e)
    {
        const capture_point* point = e.Find<capture_point>();
        return point && !point->Captured;
    }
    // Opponents, or a unit of either side and a point still to be taken.
    bool IsFight(const entity_row& a, const entity_row& b) { return Opposing(a, b) || (OnSide(a) && IsOpenPoint(b)); }

    void Stop(rigidforce& a, rigidforce& b)
    {
        a.Force = a.Moment = b.Force = b.Moment = {};
    }

    // FinishedAnimating stays as it was; a caller that needs the clip to count as unfinished
    // clears it itself, as the death branch does.
    void Play(animator& pose, const char* clip, bool once)
    {
        pose.CurrentAnimation = clip;
        pose.PlayOnce = once;
    }

    // Health is a signed 32-bit field; the damage arithmetic is done wider and saturates.
    void AddHealth(i32& current, i64 change)
    {
        // At -2147483640 a change of -100 would pass the 32-bit minimum; the 64-bit sum holds it
        // and the clamp stores -2147483648.
        const i64 sum = static_cast<i64>(current) + change;
        current = static_cast<i32>(std::clamp<i64>(sum, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
    }
}

void onevent_UnitTrigger_system::OnEvent(corvane::component::entity& a, corvane::component::entity& b, rigidforce& force_a, rigidforce& force_b, bool&)
{
    const auto ra = corvane::systems::FindEntity(coordinator.archetype_manager, a.GlobalIndex);
    const auto rb = corvane::systems::FindEntity(coordinator.archetype_manager, b.GlobalIndex);
    if (!ra || !rb) return;

    unitstate* state = ra->Find<unitstate>();
    // A unit that is already attacking skips this branch, so touching a teammate does not call it
    // away from its fight.
    if (state && state->CurrentState != unit_states::attacking && SameTeam(*ra, *rb))
    {
        if (state->CurrentState == unit_states::dead) return;
        state->CurrentState = unit_states::walking;
        if (animator* pose = ra->Find<animator>()) Play(*pose, walk_animation, false);
        return;
    }
    if (!IsFight(*ra, *rb)) return;

    Stop(force_a, force_b);
    // Tested before the unit state, so a base only sounds its alarm and never turns to attack
    // here.
    if (ra->Has<base>())
    {
        if (sound* alarm = ra->Find<sound>()) alarm->Trigger = true;
        return;
    }
    if (!state) return;
    state->CurrentState = unit_states::attacking;
    animator* pose = ra->Find<animator>();
    // The state changes at once, but a clip still running is not cut short here; the stay handler
    // sets the attack clip without this condition.
    if (pose && pose->FinishedAnimating) Play(*pose, attack_animation, false);
}

i64 onevent_UnitTriggerStay_system::DamageDealt(u32 attacker_type, u32 defender_type, u32 amount) noexcept
{
    // Widened first, so doubling a large 32-bit amount cannot overflow and the caller can negate
    // the result.
    const i64 d = amount;
    // Comes before the range check, so equal types above 2 still deal the full amount, while
    // unequal ones deal nothing.
    if (attacker_type == defender_type) return d;
    if (attacker_type > 2 || defender_type > 2) return 0;
    // Type 0 is strong against 2, 1 against 0 and 2 against 1. With an amount of 15, attacker 1 on
    // defender 0 gives (1 + 2) % 3 = 0, a match, so 30; attacker 0 on defender 1 gives 2, no
    // match, so 7.
    if (defender_type == (attacker_type + 2) % 3) return 2 * d;
    return d / 2;
}

void onevent_UnitTriggerStay_system::ReleaseContacts(u32 gone, const boundingbox& gone_box, bool& handled)
{
    // Taken first: the exit handlers run while this list would be walked.
    std::vector<u32> touching;
    // Ended contacts stay in the map with the value false; they are skipped so that their entities
    // do not hear a second exit.
    for (const auto& [index, in_contact] : gone_box.Contacts)
        if (in_contact) touching.push_back(index);

    for (const u32 index : touching)
    {
        const auto other = corvane::systems::FindEntity(coordinator.archetype_manager, index);
        if (!other) continue;
        if (boundingbox* box = other->Find<boundingbox>())
        {
            // Looked up with find because operator[] would add an entry to a box that never listed
            // the departed entity. The flag is cleared before the broadcast, so exit handlers see
            // the contact already closed.
            const auto entry = box->Contacts.find(gone);
            if (entry != box->Contacts.end()) entry->second = false;
        }
        rigidforce* force = other->Find<rigidforce>();
        if (force && other->Has<corvane::component::entity>())
        {
            // The event takes a reference to the stored entity component, so it is fetched from
            // its pool rather than built from the index.
            corvane::component::entity& entity = other->archetype->Pool(other->details.PoolKey).EntityAt(other->details.PoolIndex);
            coordinator.event_manager.BroadcastEvent<collision_system::OnCollisionExit>(entity, *force, handled);
        }
    }
}

void onevent_UnitTriggerStay_system::OnEvent(corvane::component::entity& a, corvane::component::entity& b, rigidforce& force_a,
                                             rigidforce& force_b, boundingbox& box_a, boundingbox& box_b, bool& handled)
{
    const auto ra = corvane::systems::FindEntity(coordinator.archetype_manager, a.GlobalIndex);
    const auto rb = corvane::systems::FindEntity(coordinator.archetype_manager, b.GlobalIndex);
    if (!ra || !rb) return;
    auto& events = coordinator.event_manager;

    // Bases and points do not strike: as first entity they only hold both sides still and mark the
    // event handled.
    if (ra->Has<base>() || ra->Has<capture_point>())
    {
        handled = true;
        Stop(force_a, force_b);
        return;
    }

    unitstate* state = ra->Find<unitstate>();
    if (!state)
    {
        if (SameTeam(*ra, *rb)) Stop(force_a, force_b);
        else if (IsCapturedPoint(*rb)) handled = true;
        return;
    }

    if (!IsFight(*ra, *rb))
    {
        if (SameTeam(*ra, *rb))
        {
            Stop(force_a, force_b);
            // A teammate in front is fighting: walk on past it once it is done.
            const unitstate* other = rb->Find<unitstate>();
            // The waiting unit must be neither dead nor fighting itself. Its exit event sets it
            // walking, and only its own box drops the contact; the teammate's box is left alone.
            if (state->CurrentState != unit_states::dead && state->CurrentState != unit_states::attacking && other &&
                other->CurrentState == unit_states::attacking)
            {
                events.BroadcastEvent<collision_system::OnCollisionExit>(a, force_a, handled);
                box_a.Contacts[b.GlobalIndex] = false;
            }
        }
        else if (IsCapturedPoint(*rb))
        {
            handled = true;
        }
        return;
    }

    Stop(force_a, force_b);
    // Placed after Stop, so a dead unit still has its forces cleared but is not set attacking
    // again.
    if (state->CurrentState == unit_states::dead) return;
    state->CurrentState = unit_states::attacking;
    animator* pose = ra->Find<animator>();
    if (!pose) return;
    Play(*pose, attack_animation, false);

    const damage* blow = ra->Find<damage>();
    health* target = rb->Find<health>();
    timer* cooldown = ra->Find<timer>();
    // A unit lacking damage or timer, or facing a target without health, keeps its attack pose but
    // lands no blow. The sound sits below this check so that it plays once per blow, not on every
    // stay event.
    if (!blow || !target || !cooldown || cooldown->Timer > 0.0f) return;

    if (sound* hit = ra->Find<sound>()) hit->Trigger = true;

    const bool by_friendly = ra->Has<friendly>();
    if (capture_point* point = rb->Find<capture_point>())
    {
        // The two sides pull one health value in opposite directions: friendly blows lower it,
        // enemy blows raise it.
        if (by_friendly) AddHealth(target->CurrentHealth, -static_cast<i64>(blow->Damage));
        else if (ra->Has<enemy>()) AddHealth(target->CurrentHealth, blow->Damage);
        // Either end of the range is a capture. With a maximum of 100, an enemy blow of 10 at 95
        // gives 105 and takes the point.
        if (target->CurrentHealth <= 0 || target->CurrentHealth >= target->MaxHealth)
        {
            // Set before the broadcasts, so their handlers already find the point closed to
            // further fights.
            point->Captured = true;
            events.BroadcastEvent<collision_system::OnCollisionExit>(a, force_a, handled);
            events.BroadcastEvent<PointCaptured>(by_friendly);
            ReleaseContacts(b.GlobalIndex, box_b, handled);
        }
        // Sent for the capturing blow as well, so the bars reach their final height.
        events.BroadcastEvent<CapturePointDamaged>(b, *target, by_friendly);
    }
    else
    {
        const bool is_base = rb->Has<base>();
        // A base takes the plain amount, whatever the damage types. Any other target needs a
        // damage component of its own, whose type decides the amount.
        if (is_base)
            AddHealth(target->CurrentHealth, -static_cast<i64>(blow->Damage));
        else if (const damage* defence = rb->Find<damage>())
            AddHealth(target->CurrentHealth, -DamageDealt(blow->DamageType, defence->DamageType, blow->Damage));

        if (!is_base && target->CurrentHealth <= 0)
        {
            if (animator* fallen = rb->Find<animator>())
            {
                Play(*fallen, death_animation, true);
                fallen->FinishedAnimating = false;
            }
            // Marked dead before the exits go out: the exit handler leaves dead units alone, so it
            // cannot set this one walking.
            if (unitstate* fallen_state = rb->Find<unitstate>()) fallen_state->CurrentState = unit_states::dead;
            events.BroadcastEvent<collision_system::OnCollisionExit>(a, force_a, handled);
            ReleaseContacts(b.GlobalIndex, box_b, handled);
        }
    }
    // Reached only after a blow; the early returns above leave the timer untouched.
    cooldown->Timer = cooldown->CooldownTimer;
}

void onevent_UnitTriggerExit_system::OnEvent(corvane::component::entity& a, rigidforce&, bool& handled)
{
    const auto ra = corvane::systems::FindEntity(coordinator.archetype_manager, a.GlobalIndex);
    if (!ra || !OnSide(*ra)) return;
    unitstate* state = ra->Find<unitstate>();
    if (!state || state->CurrentState == unit_states::dead) return;
    animator* pose = ra->Find<animator>();
    if (!pose) return;
    Play(*pose, walk_animation, false);
    state->CurrentState = unit_states::walking;
    handled = true;
}

void onevent_PointCaptured_system::OnSystemCreated()
{
    using corvane::type_list;
    // The queries are built before subscribing, so an event cannot arrive ahead of them.
    m_friendly_decks = corvane::systems::BuildQuery<type_list<friendly>, type_list<deck, text>, type_list<prefab>>(coordinator.component_manager);
    m_enemy_decks = corvane::systems::BuildQuery<type_list<enemy>, type_list<deck, text>, type_list<prefab>>(coordinator.component_manager);
    coordinator.event_manager.Subscribe<onevent_UnitTriggerStay_system::PointCaptured>(*this);
}

void onevent_PointCaptured_system::OnEvent(const bool& friendly_side)
{
    const std::optional<corvane::query::instance>& query = friendly_side ? m_friendly_decks : m_enemy_decks;
    if (!query) return;
    for (corvane::archetype::instance* archetype : coordinator.Search(*query))
    {
        // The lock spans the whole walk over the pools; an early return added inside it would skip
        // the Unlock.
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            auto* decks = pool.Column<deck>();
            auto* texts = pool.Column<text>();
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                // Where a pool has both columns the decks win and its texts stay unchanged.
                if (decks)
                    for (CardDetails& card : decks[row].DeckDetails) card.Count = refilled_count;
                else if (texts)
                    texts[row].Text = refilled_text;
            }
        }
        archetype->Unlock();
    }
}

// At 20 of 100 the half is 50 and the bar (50 - 20) / 50 = 0.6. Health below zero gives a full
// bar, and a maximum of 0 never reaches the division.
f32 onevent_CapturePointDamaged_system::FriendlyBar(i32 current, i32 maximum) noexcept
{
    const f32 h = static_cast<f32>(current);
    const f32 half = static_cast<f32>(maximum) * 0.5f;
    if (h < 0.0f) return 1.0f;
    if (h > half) return 0.0f;
    return half > 0.0f ? (half - h) / half : 0.0f;
}

// Mirrors FriendlyBar above the half: 80 of 100 gives (80 - 50) / 50 = 0.6, and a blow that
// overshoots to 105 is held at 1.
f32 onevent_CapturePointDamaged_system::EnemyBar(i32 current, i32 maximum) noexcept
{
    const f32 h = static_cast<f32>(current);
    const f32 half = static_cast<f32>(maximum) * 0.5f;
    if (h > static_cast<f32>(maximum)) return 1.0f;
    if (h < half) return 0.0f;
    return half > 0.0f ? (h - half) / half : 0.0f;
}

void onevent_CapturePointDamaged_system::OnEvent(corvane::component::entity& point, health& value, const bool&)
{
    const auto row = corvane::systems::FindEntity(coordinator.archetype_manager, point.GlobalIndex);
    if (!row || !row->Has<scale>() || !row->Has<capture_point>()) return;
    // This component sits on the point itself and lists the children's global indices.
    const parent* family = row->Find<parent>();
    if (!family || family->ChildrenGID.empty()) return;

    // Both bars are worked out from the health alone, whichever side struck: an enemy blow from 40
    // to 50 of 100 drops the friendly bar from 0.2 to 0.
    const f32 friendly_bar = FriendlyBar(value.CurrentHealth, value.MaxHealth);
    const f32 enemy_bar = EnemyBar(value.CurrentHealth, value.MaxHealth);
    for (const u32 index : family->ChildrenGID)
    {
        const auto bar = corvane::systems::FindEntity(coordinator.archetype_manager, index);
        if (!bar) continue;
        offset* place = bar->Find<offset>();
        if (!place) continue;
        if (bar->Has<friendly>()) place->PositionOffset.y = friendly_bar;
        else if (bar->Has<enemy>()) place->PositionOffset.y = enemy_bar;
    }
}
