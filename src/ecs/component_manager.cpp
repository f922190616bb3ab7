#include "ecs/component_manager.h"

#include "ecs/entity.h"

#include <spdlog/spdlog.h>

#include <stdexcept>
#include <string>

namespace corvane::component
{
    const info* manager::RegisterInfo(info& type_info)
    {
        if (const info* known = FindInfo(type_info.guid))
        {
            type_info.uid = known->uid;
            return known;
        }

        u32 uid = 0;
        if (type_info.guid != entity::typedef_v.guid)
        {
            if (m_count >= max_types)
            {
                const std::string message = std::string("Component type \"") + type_info.name + "\" refused: a world holds at most " +
                                            std::to_string(max_types) + " component types";
                spdlog::critical("{}", message);
                throw std::length_error(message);
            }
            uid = m_count++;
        }

        info& record = m_records[uid];
        record = type_info;
        record.uid = uid;
        // Code outside the storage builds bit sets from the static record.
        type_info.uid = uid;
        m_info_by_guid.emplace(record.guid, &record);
        return &record;
    }

    const info* manager::FindInfo(u64 guid) const
    {
        auto found = m_info_by_guid.find(guid);
        return found == m_info_by_guid.end() ? nullptr : found->second;
    }

    const info* manager::InfoOfUid(u32 uid) const
    {
        if (uid >= m_count) return nullptr;
        // uid 0 stays empty until the entity component is registered.
        return FindInfo(m_records[uid].guid) == &m_records[uid] ? &m_records[uid] : nullptr;
    }

    const info* manager::Resolve(const info* type) const
    {
        if (!type) return nullptr;
        if (Owns(type)) return type;
        // A static record carries the uid the engine's fixed registration order gave it; when
        // this world agrees, no look-up by guid is needed.
        if (type->uid < m_count && m_records[type->uid].guid == type->guid) return &m_records[type->uid];
        return FindInfo(type->guid);
    }
}
