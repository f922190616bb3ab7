/*
 * Small components that describe a unit by composition. Numeric state lives in data components,
 * while side and role are expressed by empty tag components whose presence on an entity is the
 * whole information. Nothing here enforces a rule between them, such as health staying within its
 * maximum.
 */
#pragma once
#include "ecs/component_info.h"

// Units of the strategy game: their state, health and fighting values, the side they are
// on, and the points they capture.

struct unitstate
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xbaadeca399a2300b, .name = "Unit State"};

    // Not registered for reflection, unlike CurrentState, so setting the state through a property
    // does not raise this flag.
    bool Changed = false;
    i32 CurrentState = 0;
};

struct health
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x0ecb18f202e60e3d, .name = "Health"};

    // Neither field has an initialiser, so use health{} to start both at zero; the same holds for
    // the damage, currency, cost and shield values below.
    i32 CurrentHealth;
    i32 MaxHealth;
};

struct damage
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xd49e412346fb4b00, .name = "Damage"};

    u32 DamageType;
    u32 Damage;
};

struct currency
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xda22265a0da33fb6, .name = "Currency"};

    i32 Currency;
};

struct cost
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x043e84d480ae5515, .name = "Cost"};

    i32 Cost;
};

struct shield
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x42e81ed906d71163, .name = "Shield"};

    i32 Shield;
};

struct capture_point
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x8470b84b2153d964, .name = "Capture Point"};

    bool Captured = false;
};

struct friendly
{
    // Declared as type::tag instead of type::data because the struct has no fields to store.
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0xa2de51e14fbabbcf, .name = "Friendly"};
};

struct enemy
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0x504d1c337043c1b7, .name = "Enemy"};
};

struct player
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0x19811d493f8ee879, .name = "Player"};
};

struct base
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0xdeeaf8ccc026354a, .name = "Base"};
};

struct unit
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0x5ed94707b8941402, .name = "Unit"};
};

struct healthbar
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0x24ef4250dd556690, .name = "HealthBar"};
};
