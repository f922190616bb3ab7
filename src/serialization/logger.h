#pragma once
#include <spdlog/spdlog.h>

#include <cstddef>
#include <string>

namespace corvane::serial
{
    // Every message about a file that is not read or written goes here: the engine's logger when
    // one is set up, spdlog's default one otherwise (tests, tools).
    spdlog::logger& Logger();

    // While it lives, the warnings of one file are counted: the first `shown` are logged, the
    // rest only counted and summed up in one line when it ends, so a file with two million bad
    // elements gives a dozen lines, not two million. Budgets nest; the innermost counts.
    class warning_budget
    {
    public:
        static constexpr std::size_t default_shown = 10;

        explicit warning_budget(std::string subject, std::size_t shown = default_shown);
        ~warning_budget();
        warning_budget(const warning_budget&) = delete;
        warning_budget& operator=(const warning_budget&) = delete;

        std::size_t Count() const noexcept { return m_count; }

    private:
        friend bool TakeWarning();

        std::string m_subject;
        std::size_t m_shown;
        std::size_t m_count = 0;
        warning_budget* m_outer;
    };

    // True when the next warning may be logged; counts it against the budget in force.
    bool TakeWarning();

    // A warning through the budget in force (or plainly when there is none).
    template <typename... Args>
    void Warn(spdlog::format_string_t<Args...> format, Args&&... args)
    {
        if (TakeWarning()) Logger().warn(format, std::forward<Args>(args)...);
    }

    // 1999990 as "1,999,990".
    std::string GroupedCount(std::size_t count);
}
