#pragma once
#include "ecs/fwd.h"
#include "ecs/query.h"
#include "ecs/type_list.h"
#include "ecs/types.h"

#include <type_traits>

namespace corvane::system
{
    namespace type
    {
        enum class type_kind : u32 { update = 0, event = 2 };

        // What a system type declares about itself, as `static constexpr auto typedef_v`.
        struct update { u64 guid; const char* name; };
        struct event { u64 guid; const char* name; };

        // The per-type record the system manager keeps; the query is written at registration.
        struct info
        {
            u64 guid;
            type_kind kind;
            void (*destroy)(void* system) noexcept;
            query::instance query;
            const char* name;
        };
    }

    // Header of every system object. Systems may also declare component sets for their
    // default query: `using all_of = type_list<...>`, `any_of`, `none_of`.
    struct instance
    {
        explicit instance(coordinator::instance& world) noexcept : coordinator(world) {}

        bool paused = false;
        coordinator::instance& coordinator;
    };

    template <typename T>
    inline type::info info_v = type::info{
        .guid = T::typedef_v.guid,
        .kind = std::is_same_v<std::remove_cvref_t<decltype(T::typedef_v)>, type::event> ? type::type_kind::event : type::type_kind::update,
        .destroy = [](void* system) noexcept { static_cast<T*>(system)->~T(); },
        .query = {},
        .name = T::typedef_v.name,
    };
}
