/*
 * Links a component's guid or registered name to a reflection view of the matching element in a
 * pool row. A table of component types is built on the first lookup and stays unchanged
 * afterwards; both FindPersistedType overloads search it. The instance getters pair a table entry
 * with the pool column of the same guid, and the entry's At turns the raw element address into a
 * typed rttr instance.
 */
#include "serialization/component_instance.h"

#include "components/component_list.h"
#include "ecs/archetype.h"
#include "ecs/pool.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace corvane::serial
{
    namespace
    {
        template <typename T>
        persisted_type Describe()
        {
            const rttr::type type = rttr::type::get<T>();
            // rttr's string_view is its own type, so the entry's name is rebuilt from pointer and
            // length; it borrows rttr's characters and copies none.
            const rttr::string_view name = type.get_name();
            return {
                .guid = T::typedef_v.guid,
                .type = type,
                .name = {name.data(), name.size()},
                .is_tag = component::details::is_tag_v<T>,
                .At = [](void* element) { return rttr::instance(*static_cast<T*>(element)); },
            };
        }

        template <typename... T>
        std::vector<persisted_type> DescribeAll(type_list<T...>*)
        {
            return {Describe<component::entity>(), Describe<T>()...};
        }

        // Built on first use: reflection registers its names during static initialisation.
        struct persisted_table
        {
            // Must be filled before the maps and keep its size afterwards, since both maps hold
            // pointers into this vector.
            std::vector<persisted_type> types = DescribeAll(static_cast<component::registered_types*>(nullptr));
            std::unordered_map<u64, const persisted_type*> by_guid;
            std::unordered_map<std::string_view, const persisted_type*> by_name;

            persisted_table()
            {
                for (const persisted_type& type : types)
                {
                    // emplace keeps an entry that is already there, so for a repeated guid or name
                    // the earlier type in `types` wins, with entity first in line.
                    by_guid.emplace(type.guid, &type);
                    by_name.emplace(type.name, &type);
                }
            }
        };

        const persisted_table& Table()
        {
            static const persisted_table table;
            return table;
        }
    }

    const persisted_type* FindPersistedType(u64 guid)
    {
        const auto& by_guid = Table().by_guid;
        const auto found = by_guid.find(guid);
        return found == by_guid.end() ? nullptr : found->second;
    }

    const persisted_type* FindPersistedType(std::string_view name)
    {
        const auto& by_name = Table().by_name;
        const auto found = by_name.find(name);
        return found == by_name.end() ? nullptr : found->second;
    }

    rttr::instance GetComponentInstance(const vm::instance& pool, u64 guid, u32 row)
    {
        const persisted_type* type = FindPersistedType(guid);
        const int column = pool.FindColumn(guid);
        // A known type may still have no column in this pool, so both lookups must succeed; a
        // negative column must not reach the cast to u32.
        if (!type || column < 0) return {};
        return type->At(pool.ElementAt(static_cast<u32>(column), row));
    }

    std::vector<component_instance> GetEntityComponents(const archetype::instance& archetype, vm::PoolDetails row)
    {
        const vm::instance& pool = archetype.Pool(row.PoolKey);
        std::vector<component_instance> components;
        components.reserve(pool.ColumnCount());
        for (u32 column = 0; column < pool.ColumnCount(); ++column)
        {
            const u64 guid = pool.InfoAt(column).guid;
            const persisted_type* type = FindPersistedType(guid);
            components.push_back({guid, type ? type->At(pool.ElementAt(column, row.PoolIndex)) : rttr::instance{}});
        }
        return components;
    }
}
