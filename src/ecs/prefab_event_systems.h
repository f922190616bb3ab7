#pragma once
#include "ecs/pool.h"
#include "ecs/system.h"

struct parent;
struct child;
struct reference_prefab;
struct prefab;

// Keep the parent-child and prefab-instance links whole when an entity is deleted: the pool
// announces the deletion of a row with one of these components before it overwrites it.

// A deleted parent takes its children with it, and they take theirs: a whole subtree goes.
struct onevent_ParentDeleted_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x292d21c8f8b8510f, .name = "OnEvent_ParentDeleted"};
    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnEvent(const parent& deleted);
};

// A deleted child leaves its parent's set.
struct onevent_ChildDeleted_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x7a0584d490664d96, .name = "OnEvent_ChildDeleted"};
    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnEvent(const child& deleted, const u32& global_index);
};

// A deleted instance leaves its prefab's set. A deleted prefab turns its instances into
// ordinary entities (their reference_prefab goes), so a prefab that later takes the freed
// record never adopts them.
struct onevent_ReferencePrefabDeleted_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xf508aecb4fa3d73c, .name = "OnEvent_ReferencePrefabDeleted"};
    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnEvent(const reference_prefab& deleted, const u32& global_index);
    void OnPrefabDeleted(const ::prefab& deleted, const u32& global_index);
};
