#pragma once
#include "ecs/component_info.h"

#include <array>
#include <unordered_map>

namespace corvane::component
{
    // uids index the guid table and are bits of every signature.
    constexpr u32 max_types = 128;

    // Knows every registered component type by guid and by uid. The uids live in the
    // static info records, so they are the same for every registry of the process.
    class manager
    {
    public:
        template <typename T>
        bool RegisterComponent() { return RegisterInfo(info_v<T>); }

        bool RegisterInfo(info& type_info);
        const info* FindInfo(u64 guid) const;
        u64 GuidOfUid(u32 uid) const { return uid < max_types ? m_guid_by_uid[uid] : 0; }
        const info* InfoOfUid(u32 uid) const;

        // Every component type of the engine after the entity component, in uid order.
        void RegisterComponents();

        template <template <typename...> class List, typename... T>
        void RegisterAll(List<T...>*) { (RegisterComponent<T>(), ...); }

    private:
        std::unordered_map<u64, info*> m_info_by_guid;
        std::array<u64, max_types> m_guid_by_uid{};
    };

    // Registration order decides every uid, and uids are stored in files.
    u32 NextUid() noexcept;
}
