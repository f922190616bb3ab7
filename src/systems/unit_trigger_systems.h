#pragma once
#include "ecs/coordinator.h"
#include "systems/collision_system.h"

#include <optional>

struct health;

// Event systems of a unit-and-capture-point game: units of two sides walk, meet, fight and
// die, capture points are worn down and taken, and a capture refills the winning side's card
// decks. The collision system raises neither the enter nor the stay event, so in this game the
// handlers are subscribed and wait; whoever raises those events gets the behaviour below.
// Unit states: 1 walking, 2 attacking, 3 dead.
namespace unit_states
{
    constexpr i32 walking = 1;
    constexpr i32 attacking = 2;
    constexpr i32 dead = 3;
}

// Two units met: teammates walk on, opponents (or a unit and a point it can take) stop and
// the unit turns to attack.
struct onevent_UnitTrigger_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x4e19621893dd365b, .name = "onevent_unittrigger_system"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<collision_system::OnCollisionEnter>(*this); }
    void OnEvent(corvane::component::entity& a, corvane::component::entity& b, rigidforce& force_a, rigidforce& force_b, bool& handled);
};

// Two units stay in contact: fights deal damage once per cooldown, capture points change
// hands, and units that die or capture release everything touching them.
struct onevent_UnitTriggerStay_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xd4603c778333242c, .name = "onevent_unittriggerstay_system"};
    using corvane::system::instance::instance;

    struct PointCaptured : corvane::event::instance<const bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0x6d7456faae198b0d};
    };
    struct CapturePointDamaged : corvane::event::instance<corvane::component::entity&, health&, const bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0x2469a653e15ab57c};
    };

    void OnSystemCreated() { coordinator.event_manager.Subscribe<collision_system::OnCollisionStay>(*this); }
    void OnEvent(corvane::component::entity& a, corvane::component::entity& b, rigidforce& force_a, rigidforce& force_b,
                 boundingbox& box_a, boundingbox& box_b, bool& handled);

    // What an attacker of `attacker_type` dealing `amount` takes from a defender of
    // `defender_type`: each of the types 0, 1 and 2 is strong against one other (double)
    // and weak against the third (half, rounded down).
    static i64 DamageDealt(u32 attacker_type, u32 defender_type, u32 amount) noexcept;

private:
    // Every entity in contact with `gone` forgets it and hears that its contact ended.
    void ReleaseContacts(u32 gone, const boundingbox& gone_box, bool& handled);
};

// A contact ended: a living unit walks on.
struct onevent_UnitTriggerExit_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xefbef20cb7093863, .name = "onevent_unittriggerexit_system"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<collision_system::OnCollisionExit>(*this); }
    void OnEvent(corvane::component::entity& a, rigidforce& force, bool& handled);
};

// A side took a point: its decks are refilled.
struct onevent_PointCaptured_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x0b4bf9138ee62170, .name = "OnEvent Point Captured System"};
    using corvane::system::instance::instance;

    static constexpr i32 refilled_count = 10;
    static constexpr const char* refilled_text = "30";

    void OnSystemCreated();
    void OnEvent(const bool& friendly_side);

private:
    std::optional<corvane::query::instance> m_friendly_decks;
    std::optional<corvane::query::instance> m_enemy_decks;
};

// A point's health moved: its two bars (children with an offset, one per side) rise with
// how far the point has gone toward that side.
struct onevent_CapturePointDamaged_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xb4d598a5bc11f139, .name = "OnEvent Capture Point Damage System"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<onevent_UnitTriggerStay_system::CapturePointDamaged>(*this); }
    void OnEvent(corvane::component::entity& point, health& value, const bool& by_friendly);

    // Bar heights from 0 to 1: the friendly bar fills as health falls below half of the
    // maximum, the enemy bar as it rises above half.
    static f32 FriendlyBar(i32 current, i32 maximum) noexcept;
    static f32 EnemyBar(i32 current, i32 maximum) noexcept;
};
