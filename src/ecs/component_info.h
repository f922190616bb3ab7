#pragma once
#include "ecs/fwd.h"
#include "ecs/pool_details.h"
#include "ecs/types.h"

#include <new>
#include <type_traits>
#include <utility>

namespace corvane::component
{
    namespace type
    {
        // What a component type declares about itself, as `static constexpr auto typedef_v`.
        struct data { u64 guid; const char* name; };
        struct tag { u64 guid; const char* name; };
    }

    enum class type_kind : u32 { data = 0, tag = 1 };

    // How a component names other entities, declared by the component type itself as
    // `static constexpr auto link_v`. It decides what cloning, instancing, prefab propagation,
    // deletion and prefab files do with the component; a type that declares none is a value.
    enum class link_kind : u8
    {
        none,
        self,           // the entity component: the entity's own index
        children,       // the indices of the entity's children
        parent,         // the index of the entity's parent
        instances,      // the indices of a prefab's instances
        prefab,         // the index of the prefab an instance was made from
        spawned_prefab, // the index of a prefab that a spawner makes instances of
    };

    // A clone names the same prefabs as its source, but gets its own children (cloned with it)
    // and starts without instances of its own.
    constexpr bool CopiedByClone(link_kind link) noexcept
    {
        return link == link_kind::none || link == link_kind::prefab || link == link_kind::spawned_prefab;
    }
    // An instance gets instances of the prefab's children, made for it.
    constexpr bool CopiedToInstances(link_kind link) noexcept
    {
        return link != link_kind::self && link != link_kind::children && link != link_kind::parent && link != link_kind::instances;
    }
    // A prefab's own links name its own children, instances or itself; carried to the
    // instances, they would tie every instance to them.
    constexpr bool PropagatedToInstances(link_kind link) noexcept
    {
        return link == link_kind::none || link == link_kind::spawned_prefab;
    }

    constexpr u32 unregistered_uid = 0xffff;
    // Stride of one element; a row never straddles more than two pages because of it.
    constexpr u32 max_element_size = 4096;

    struct info
    {
        using construct_fn = void (*)(void* element) noexcept;
        using destruct_fn = void (*)(void* element) noexcept;
        using update_instances_fn = void (*)(const void* value, vm::PoolDetails prefab_row, archetype::instance& prefab_archetype);
        using copy_fn = void (*)(void* destination, const void* source);
        using move_fn = void (*)(void* destination, void* source) noexcept;

        u64 guid;
        type_kind kind;
        u32 uid; // written once, when the type is registered
        u32 size;
        construct_fn Constructor;
        destruct_fn Destructor;
        update_instances_fn UpdateInstances;
        copy_fn Copy;
        move_fn Move;
        const char* name;
        link_kind link;
    };

    namespace details
    {
        // Copies `value` (a changed component of the prefab at `prefab_row`) into every
        // instance of that prefab that has not overridden the type. Defined with the prefabs.
        void PropagateToInstances(const info& type_info, const void* value, vm::PoolDetails prefab_row, archetype::instance& prefab_archetype);

        template <typename T>
        constexpr bool is_tag_v = std::is_same_v<std::remove_cvref_t<decltype(T::typedef_v)>, type::tag>;

        // Types with default member values get a Constructor; types that own memory
        // (strings, vectors, sets) get Destructor, Copy and Move; the rest are plain bytes.
        template <typename T>
        constexpr bool has_constructor_v = !is_tag_v<T> && !std::is_trivially_default_constructible_v<T>;

        template <typename T>
        constexpr bool owns_memory_v = !is_tag_v<T> && !std::is_trivially_copyable_v<T>;

        template <typename T>
        constexpr info CreateInfo() noexcept;
    }

    template <typename T>
    inline info info_v = details::CreateInfo<T>();

    namespace details
    {
        template <typename T>
        void UpdateInstancesOf(const void* value, vm::PoolDetails prefab_row, archetype::instance& prefab_archetype)
        {
            PropagateToInstances(info_v<T>, value, prefab_row, prefab_archetype);
        }

        template <typename T>
        constexpr info CreateInfo() noexcept
        {
            static_assert(sizeof(T) <= max_element_size, "component elements must fit in one page");
            info result{};
            result.guid = T::typedef_v.guid;
            result.name = T::typedef_v.name;
            result.kind = is_tag_v<T> ? type_kind::tag : type_kind::data;
            result.uid = result.guid == 0 ? 0u : unregistered_uid; // the entity component is uid 0 from the start
            result.size = is_tag_v<T> ? 1u : static_cast<u32>(sizeof(T));
            result.UpdateInstances = &UpdateInstancesOf<T>;
            if constexpr (requires { T::link_v; }) result.link = T::link_v;
            if constexpr (has_constructor_v<T>)
                result.Constructor = [](void* p) noexcept { new (p) T(); };
            if constexpr (owns_memory_v<T>)
            {
                result.Destructor = [](void* p) noexcept { static_cast<T*>(p)->~T(); };
                result.Copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
                result.Move = [](void* d, void* s) noexcept { *static_cast<T*>(d) = std::move(*static_cast<T*>(s)); };
            }
            return result;
        }
    }
}
