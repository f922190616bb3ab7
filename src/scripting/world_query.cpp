/*
 * Turns component guids into the bit masks an archetype search matches against.
 */
#include "scripting/world_query.h"

namespace corvane::mono
{
    std::optional<query::instance> BuildQuery(const coordinator::instance& world, std::initializer_list<u64> all_of)
    {
        query::instance query{};
        for (const u64 guid : all_of)
        {
            const component::info* type = world.component_manager.FindInfo(guid);
            // Dropping an unknown guid instead would widen the query to entities lacking that
            // component.
            if (!type) return std::nullopt;
            query.all_of.SetBit(type->uid);
        }
        if (const component::info* prefab = world.component_manager.FindInfo(archetype::prefab_guid)) query.none_of.SetBit(prefab->uid);
        return query;
    }
}
