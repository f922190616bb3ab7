#pragma once
#include "ecs/component_info.h"

#include <array>
#include <unordered_map>

namespace corvane::component
{
    // uids index the guid table and are bits of every signature.
    constexpr u32 max_types = 128;

    // Knows every component type of one world by guid and by uid. Each registry hands out its
    // own uids, in registration order, and keeps its own copy of every record it registered:
    // worlds never share a uid counter, so one world's registrations cannot use up another's.
    //
    // The storage only ever works with this registry's copies; infos handed in from outside
    // (the static info_v<T> records) are looked up here by guid first. The static record's uid is
    // also written at registration, for code that builds bit sets from info_v<T>.uid: the
    // engine registers its types in one fixed order, so every world agrees on those.
    class manager
    {
    public:
        manager() = default;
        manager(const manager&) = delete;
        manager& operator=(const manager&) = delete;

        // This registry's record of T, registered now unless it was already. Throws
        // std::length_error (and logs) when every uid is taken: a type the world cannot
        // hold must not leave callers a missing record to stumble on later.
        template <typename T>
        const info* RegisterComponent() { return RegisterInfo(info_v<T>); }
        const info* RegisterInfo(info& type_info);

        const info* FindInfo(u64 guid) const;
        u64 GuidOfUid(u32 uid) const { return uid < m_count ? m_records[uid].guid : 0; }
        const info* InfoOfUid(u32 uid) const;
        // This registry's record for an info from anywhere (its own, or a static info_v<T>):
        // null when the type is not registered here.
        const info* Resolve(const info* type) const;
        // The uid T has in this world, or unregistered_uid.
        template <typename T>
        u32 UidOf() const
        {
            const info* found = FindInfo(T::typedef_v.guid);
            return found ? found->uid : unregistered_uid;
        }
        // uids handed out so far; the entity component always holds uid 0.
        u32 NextUid() const noexcept { return m_count; }

        // Every component type of the engine after the entity component, in uid order.
        void RegisterComponents();

        template <template <typename...> class List, typename... T>
        void RegisterAll(List<T...>*) { (RegisterComponent<T>(), ...); }

    private:
        bool Owns(const info* type) const noexcept { return type >= m_records.data() && type < m_records.data() + max_types; }

        std::unordered_map<u64, const info*> m_info_by_guid;
        std::array<info, max_types> m_records{};
        // uid 0 is kept for the entity component whether or not it came first.
        u32 m_count = 1;
    };
}
