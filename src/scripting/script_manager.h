#pragma once
#include "ecs/fwd.h"
#include "scripting/script_interface.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane::script
{
    // Registry of the native script classes that buttons and cards name by guid: one shared
    // object per class, kept in registration order (the order the editor offers them in).
    class manager
    {
    public:
        struct entry
        {
            const type::info* record;
            std::unique_ptr<script_interface> object;
        };

        // Holds the test script from the start, before the game's scripts are registered.
        explicit manager(coordinator::instance& world);
        manager(const manager&) = delete;
        manager& operator=(const manager&) = delete;

        // The game's scripts, once, at start-up.
        void RegisterScripts();

        // A guid already registered keeps finding its first object; the entry is kept anyway.
        template <typename T>
        void RegisterScript()
        {
            auto& added = m_scripts.emplace_back(entry{&T::typedef_v, std::make_unique<T>(m_coordinator)});
            m_by_guid.emplace(T::typedef_v.guid, added.object.get());
        }

        // The script registered under the guid, or null (guid 0 names none).
        script_interface* FindScript(u64 guid) const
        {
            const auto found = m_by_guid.find(guid);
            return found == m_by_guid.end() ? nullptr : found->second;
        }

        const std::vector<entry>& Scripts() const noexcept { return m_scripts; }

    private:
        coordinator::instance& m_coordinator;
        std::vector<entry> m_scripts;
        std::unordered_map<u64, script_interface*> m_by_guid;
    };
}
