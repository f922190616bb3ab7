#include "ecs/system_manager.h"

#include <spdlog/spdlog.h>

#include <stdexcept>
#include <string>

namespace corvane::system
{
    void details::RefuseMissingComponent(const char* system_name, const char* component_name)
    {
        const std::string message = std::string("System \"") + system_name + "\" needs component type \"" + component_name +
                                    "\", which is not registered; components must be registered before systems";
        spdlog::critical("{}", message);
        throw std::logic_error(message);
    }

    manager::~manager()
    {
        m_by_guid.clear();
        // Last registered first: event systems go before the update systems they may rely on.
        while (!m_systems.empty())
        {
            entry last = m_systems.back();
            m_systems.pop_back();
            last.record.destroy(last.system);
            ::operator delete(last.system, std::align_val_t{last.alignment});
        }
    }

    void manager::Run()
    {
        m_clock.Tick(clock::Now());

        OnFrameStart.Fire();
        OnEarlyUpdate.Fire();
        OnPreUpdate.Fire();
        OnUpdate.Fire();
        OnPostUpdate.Fire();
        OnFrameEnd.Fire();
    }
}
