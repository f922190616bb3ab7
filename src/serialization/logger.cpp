/*
 * Chooses the logger for messages about files and caps how many one subject may log. Each budget
 * installs itself in a thread-local pointer and remembers the one it displaced, so budgets must
 * end in reverse order on their own thread. The destructor logs how many were held back.
 */
#include "serialization/logger.h"

namespace corvane::serial
{
    namespace
    {
        thread_local warning_budget* current_budget = nullptr;
    }

    spdlog::logger& Logger()
    {
        if (auto engine = spdlog::get("Engine")) return *engine;
        return *spdlog::default_logger_raw();
    }

    warning_budget::warning_budget(std::string subject, std::size_t shown)
        : m_subject(std::move(subject))
        , m_shown(shown)
        , m_outer(current_budget)
    {
        current_budget = this;
    }

    warning_budget::~warning_budget()
    {
        current_budget = m_outer;
        if (m_count > m_shown)
            Logger().warn("… and {} more warnings about {}", GroupedCount(m_count - m_shown), m_subject);
        if (m_errors > m_shown)
            Logger().error("… and {} more errors about {}", GroupedCount(m_errors - m_shown), m_subject);
    }

    std::string_view WarningSubject() noexcept
    {
        const warning_budget* budget = current_budget;
        return budget ? std::string_view(budget->m_subject) : std::string_view{};
    }

    bool TakeWarning()
    {
        warning_budget* budget = current_budget;
        if (!budget) return true;
        // Counts before comparing: with 10 shown, the tenth call gives true, the eleventh false
        // but still counted for the summary.
        return ++budget->m_count <= budget->m_shown;
    }

    bool TakeError()
    {
        warning_budget* budget = current_budget;
        if (!budget) return true;
        return ++budget->m_errors <= budget->m_shown;
    }

    std::string GroupedCount(std::size_t count)
    {
        std::string digits = std::to_string(count);
        // Works from the right, so earlier positions stay valid: 1999990 becomes 1999,990, then
        // 1,999,990.
        for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
        return digits;
    }
}
