#include "ecs/component_manager.h"

#include <spdlog/spdlog.h>

namespace corvane::component
{
    namespace
    {
        u32 uid_counter = 0;
    }

    u32 NextUid() noexcept { return uid_counter; }

    bool manager::RegisterInfo(info& type_info)
    {
        if (type_info.uid == unregistered_uid)
        {
            if (uid_counter >= max_types)
            {
                spdlog::error("Component type \"{}\" refused: at most {} component types", type_info.name, max_types);
                return false;
            }
            type_info.uid = uid_counter++;
        }
        else if (type_info.uid == 0 && uid_counter == 0)
        {
            uid_counter = 1;
        }

        m_guid_by_uid[type_info.uid] = type_info.guid;
        m_info_by_guid.emplace(type_info.guid, &type_info);
        return true;
    }

    const info* manager::FindInfo(u64 guid) const
    {
        auto found = m_info_by_guid.find(guid);
        return found == m_info_by_guid.end() ? nullptr : found->second;
    }

    const info* manager::InfoOfUid(u32 uid) const
    {
        if (uid >= max_types) return nullptr;
        // guid 0 is the entity component at uid 0 and an empty slot anywhere else.
        if (uid != 0 && m_guid_by_uid[uid] == 0) return nullptr;
        return FindInfo(m_guid_by_uid[uid]);
    }
}
