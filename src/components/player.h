/*
 * Plain data components for player characters and the things they interact with. They hold state
 * and tuning values but no behaviour, and apart from Frozen their fields have defaults, so a fresh
 * component starts in a defined state.
 */
#pragma once
#include "ecs/component_info.h"

#include <vector>

// The player characters, their abilities and what they push, freeze or ride.

struct player_controller
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xdd9411cce67b59b6, .name = "Player Controller"};

    std::vector<u64> DeviceGuid;
    f32 MovementForce = 3.0f;
    f32 JumpForce = 0.0f;
    f32 CameraRotationSpeed = 0.0f;
    f32 CameraRadius = 0.0f;
    bool PlayerActiveStatus = true;
    bool PlayerOnGroundStatus = true;
    bool PlayerFPSStatus = false; // first-person mode
    bool PlayerGrowAvailable = false;
    bool PlayerShrinkAvailable = false;
    bool PlayerFreezeAvailable = false;
    // Starts at -1, outside the range of indexes counted from zero.
    i32 CheckpointID = -1;
};

struct player_interaction
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x5afe58fd807d9ce4, .name = "Player Interaction"};

    // All bits set, which is the largest u32; compare InteractableID with this constant and not
    // with zero.
    static constexpr u32 no_interactable = 0xffffffffu;

    u32 InteractableID = no_interactable; // global index of what is being pushed or pulled
    bool PushingOrPulling = false;
};

struct pushable
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xebd444b51e657285, .name = "Pushable"};

    i32 State = 0;
};

struct freezable
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xe447e64cd506d568, .name = "Freezable"};

    // Has no initialiser: freezable{} yields false, but a plain local declaration leaves the value
    // indeterminate.
    bool Frozen;
};

struct elevator
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xdf9ee325267ffefd, .name = "Elevator"};

    f32 StartTime = -1.0f;
    f32 StopTime = -1.0f;
    bool UnitUnder{};
};

struct ability_collectible
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x12e7501951d939bf, .name = "Ability Collectible"};

    bool EnableGrowAbility = false;
    bool EnableShrinkAbility = false;
    bool EnableFreezeAbility = false;
};
