#pragma once
#include "ecs/component_manager.h"
#include "ecs/pool.h"
#include "ecs/query.h"
#include "ecs/type_list.h"

#include <optional>

namespace corvane::systems
{
    // Queries of the game systems, built from the registry the world was given. A system
    // whose types are not all registered gets no query and skips its walk.
    template <typename AllOf, typename AnyOf = type_list<>, typename NoneOf = type_list<>>
    std::optional<query::instance> BuildQuery(const component::manager& components)
    {
        bool complete = true;
        auto add = [&]<typename... T>(tools::bits& bits, type_list<T...>*) {
            [[maybe_unused]] auto set = [&](u64 guid) {
                if (const component::info* type = components.FindInfo(guid))
                    bits.SetBit(type->uid);
                else
                    complete = false;
            };
            (set(T::typedef_v.guid), ...);
        };
        query::instance query;
        add(query.all_of, static_cast<AllOf*>(nullptr));
        add(query.any_of, static_cast<AnyOf*>(nullptr));
        add(query.none_of, static_cast<NoneOf*>(nullptr));
        if (!complete) return std::nullopt;
        return query;
    }

    // Whether a pool has a column of T: how tags are read.
    template <typename T>
    bool Has(const vm::instance& pool) noexcept
    {
        return pool.FindColumn(T::typedef_v.guid) >= 0;
    }
}
