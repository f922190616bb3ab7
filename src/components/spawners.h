/*
 * Data that says where units appear and which prefab each side spawns, plus a link from an entity
 * to a prefab.
 */
#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <array>
#include <string>

// Where and from which prefabs units are spawned.

struct spawner
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xee6fc867fd1a338b, .name = "Spawner"};

    std::array<corvane::Vector3f, 3> SpawnPosition;
    // Not registered as a property, so it starts at 0 however the spawner is loaded through
    // reflection.
    u32 SpawnIndex{};
};

struct friendly_spawner
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xf71952843536ee1b, .name = "FriendlySpawner"};

    std::string FriendlyPrefabType;
    u64 FriendlyPrefabGuid{};
};

struct enemy_spawner
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x1a0d9aa7b882c7ad, .name = "EnemySpawner"};

    std::string EnemyPrefabType;
    u64 EnemyPrefabGuid{};
};

struct spawner_details
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x0506cede58466f94, .name = "Spawner Details"};
    // Tags this component's link as a spawned prefab, so PrefabGID is more than a plain number.
    static constexpr auto link_v = corvane::component::link_kind::spawned_prefab;

    u32 PrefabGID;
};
