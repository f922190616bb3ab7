/*
 * Picks the logger for script messages and puts script failures through one shared limiter, whose
 * count of suppressed messages is added to the line when it is not zero.
 */
#include "scripting/script_log.h"

#include <mutex>

namespace corvane::mono
{
    namespace
    {
        std::mutex failure_guard;
    }

    spdlog::logger& Logger()
    {
        // The reference returned relies on spdlog's registry to keep the logger alive once this
        // local pointer is gone.
        if (auto engine = spdlog::get("Engine")) return *engine;
        return *spdlog::default_logger_raw();
    }

    rate_limiter& ScriptFailureLimiter() noexcept
    {
        static rate_limiter limiter;
        return limiter;
    }

    void LogScriptFailure(std::string_view what)
    {
        u64 suppressed = 0;
        {
            // Scripts may fail on any thread that runs them.
            std::scoped_lock lock(failure_guard);
            // The lock covers only this decision; the logging below runs outside it.
            if (!ScriptFailureLimiter().Allow(rate_limiter::clock::now(), suppressed)) return;
        }
        if (suppressed)
            Logger().error("{} ({} more script failures were not logged)", what, suppressed);
        else
            Logger().error("{}", what);
    }
}
