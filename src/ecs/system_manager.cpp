/*
 * Fires the frame stages for the registered systems and tears those systems down. Run ticks the
 * clock first, so hooks see the new frame's time, then goes through six stages in a fixed order:
 * by Fire, or, with a timing record set, by a loop that charges a hook's time to the system owning
 * it. The destructor releases what RegisterSystem allocated.
 */
#include "ecs/system_manager.h"

#include <spdlog/spdlog.h>

#include <array>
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
        // Cleared first, so a system's destructor that calls GetSystem gets null and not a pointer
        // to a destroyed system.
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

        if (m_timing) return FireStagesTimed(*m_timing);
        OnFrameStart.Fire();
        OnEarlyUpdate.Fire();
        OnPreUpdate.Fire();
        OnUpdate.Fire();
        OnPostUpdate.Fire();
        OnFrameEnd.Fire();
    }

    void manager::FireStagesTimed(frame_timing& timing)
    {
        timing.systems.resize(m_systems.size());
        for (std::size_t i = 0; i < m_systems.size(); ++i) timing.systems[i] = {m_systems[i].record.guid, m_systems[i].record.name, 0};
        timing.unowned_nanoseconds = 0;

        // A hook's context is its system object, which is how its time finds the system's entry.
        auto owner_of = [&](const void* context) -> i64& {
            // Both sizes are checked because a hook may register a system mid-frame: with five
            // entries timed, a sixth system's time counts as unowned.
            for (std::size_t i = 0; i < m_systems.size() && i < timing.systems.size(); ++i)
                if (m_systems[i].system == context) return timing.systems[i].nanoseconds;
            return timing.unowned_nanoseconds;
        };

        const std::array<const event::instance<>*, 6> stages{&OnFrameStart, &OnEarlyUpdate, &OnPreUpdate, &OnUpdate, &OnPostUpdate, &OnFrameEnd};
        const i64 started = clock::Now();
        for (const event::instance<>* stage : stages)
        {
            // As Fire does: hooks subscribed during the stage wait for the next frame.
            const std::size_t end = stage->delegates.size();
            for (std::size_t i = 0; i < end; ++i)
            {
                // A copy, since the hook may subscribe another and so move the list's elements.
                const auto hook = stage->delegates[i];
                const i64 before = clock::Now();
                hook.call(hook.context);
                owner_of(hook.context) += clock::Now() - before;
            }
        }
        timing.stages_nanoseconds = clock::Now() - started;
    }
}
