#pragma once
#include "ecs/component_info.h"

#include <unordered_set>

// Links that tie entities together: parent and children, prefab and instances. Every link
// is a global index into the entity table, so the world keeps both ends consistent.

struct parent
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xb5e76e0205659bf0, .name = "Parent"};
    static constexpr auto link_v = corvane::component::link_kind::children;

    std::unordered_set<u32> ChildrenGID;
};

struct child
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x117bd09782bce9af, .name = "Child"};
    static constexpr auto link_v = corvane::component::link_kind::parent;

    u32 ParentGID;
};

struct prefab
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x8b8da2bc2e945485, .name = "Prefab"};
    static constexpr auto link_v = corvane::component::link_kind::instances;

    std::unordered_set<u32> PrefabInstancesGID;
};

struct reference_prefab
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xd28e865df4fbb4a2, .name = "ReferencePrefab"};
    static constexpr auto link_v = corvane::component::link_kind::prefab;

    // Guids of the component types this instance overrides; propagation skips them.
    std::unordered_set<u64> ModifiedComponents;
    // Set when the instance is made; zero until then so a new row never holds garbage.
    u32 PrefabGID{};
};
