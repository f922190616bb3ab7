#pragma once
#include "platform/printable.h"

#include <spdlog/spdlog.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::serial
{
    // Every message about a file that is not read or written goes here: the engine's logger when
    // one is set up, spdlog's default one otherwise (tests, tools).
    spdlog::logger& Logger();

    // While it lives, the warnings of one file are counted: the first `shown` are logged, the
    // rest only counted and summed up in one line when it ends, so a file with two million bad
    // elements gives a dozen lines, not two million. Errors about single elements (an entity
    // left out) are counted the same way, apart. Budgets nest; the innermost counts.
    class warning_budget
    {
    public:
        static constexpr std::size_t default_shown = 10;

        explicit warning_budget(std::string subject, std::size_t shown = default_shown);
        ~warning_budget();
        warning_budget(const warning_budget&) = delete;
        warning_budget& operator=(const warning_budget&) = delete;

        std::size_t Count() const noexcept { return m_count; }
        std::size_t ErrorCount() const noexcept { return m_errors; }

    private:
        friend bool TakeWarning();
        friend bool TakeError();
        friend std::string_view WarningSubject() noexcept;

        std::string m_subject;
        std::size_t m_shown;
        std::size_t m_count = 0;
        std::size_t m_errors = 0;
        warning_budget* m_outer;
    };

    // What the budget in force counts warnings about, as its messages name it ("\"Level1.json\"",
    // "model file \"Crate.nui\""); empty when there is none.
    std::string_view WarningSubject() noexcept;

    // True when the next warning may be logged; counts it against the budget in force.
    bool TakeWarning();
    // The same for errors, which have a count of their own.
    bool TakeError();

    // A warning through the budget in force (or plainly when there is none).
    template <typename... Args>
    void Warn(spdlog::format_string_t<Args...> format, Args&&... args)
    {
        if (TakeWarning()) Logger().warn(format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    void Error(spdlog::format_string_t<Args...> format, Args&&... args)
    {
        if (TakeError()) Logger().error(format, std::forward<Args>(args)...);
    }

    // The one escaping of names for messages, bounded in length.
    using platform::Printable;

    // 1999990 as "1,999,990".
    std::string GroupedCount(std::size_t count);
}
