#include "editor/editor_logger.h"

#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"

#include "platform/printable_logger.h"
#include "serialization/logger.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace corvane::editor
{
    namespace
    {
        // Hands the warnings and errors it is given to the console, under the editor's name.
        class console_forward final : public spdlog::sinks::base_sink<spdlog::details::null_mutex>
        {
        public:
            explicit console_forward(std::weak_ptr<terminal_commands> target)
                : m_target(std::move(target))
            {
            }

        protected:
            void sink_it_(const spdlog::details::log_msg& msg) override
            {
                if (msg.level < spdlog::level::warn) return;
                if (const std::shared_ptr<terminal_commands> target = m_target.lock())
                    target->log(spdlog::details::log_msg(msg.time, msg.source, editor_logger_name, msg.level, msg.payload));
            }
            void flush_() override {}

        private:
            std::weak_ptr<terminal_commands> m_target;
        };
    }

    console::console()
        : value(std::make_unique<custom_command_struct>())
        , commands(std::make_shared<terminal_commands>(*value))
        , terminal(std::make_unique<term::terminal>(*commands))
    {
    }

    console::~console() = default;

    std::unique_ptr<console> CreateLogger()
    {
        auto made = std::make_unique<console>();
        term::terminal& terminal = *made->terminal;

        terminal.SetMinLogLevel(term::severity::info);
        spdlog::set_level(spdlog::level::trace);

        using enum term::theme_item;
        terminal.theme[log_trace] = {1.0f, 1.0f, 1.0f, 1.0f, true};
        terminal.theme[log_info] = {0.0f, 1.0f, 0.0f, 1.0f, true};
        terminal.theme[log_warning] = {1.0f, 1.0f, 0.0f, 1.0f, true};
        terminal.theme[log_error] = {1.0f, 0.0f, 0.0f, 1.0f, true};
        terminal.theme[log_critical] = {1.0f, 0.0f, 0.0f, 1.0f, true};
        terminal.completion = term::completion_position::disable;

        std::vector<spdlog::sink_ptr> sinks{made->commands, std::make_shared<spdlog::sinks::stdout_color_sink_mt>()};
        for (const auto& sink : sinks) sink->set_pattern(log_pattern);

        for (const char* name : {editor_logger_name, editor_log_logger_name})
        {
            // A second editor in the same process (tests) replaces the first one's loggers.
            spdlog::drop(name);
            auto logger = platform::MakeLogger(name, sinks);
            logger->set_level(spdlog::level::trace);
            logger->flush_on(spdlog::level::trace);
            spdlog::register_logger(logger);
        }
        return made;
    }

    void SetLoggersQuiet(bool quiet)
    {
        for (const char* name : {editor_logger_name, editor_log_logger_name})
            if (auto logger = spdlog::get(name)) logger->set_level(quiet ? spdlog::level::off : spdlog::level::trace);
    }

    spdlog::logger& Log()
    {
        if (auto logger = spdlog::get(editor_logger_name)) return *logger;
        return *spdlog::default_logger_raw();
    }

    engine_log_in_console::engine_log_in_console(const console& shown)
        : m_sink(std::make_shared<console_forward>(shown.commands))
    {
        // The file layer's logger is spdlog's default one unless the engine set up its own.
        for (std::shared_ptr<spdlog::logger> logger : {spdlog::default_logger(), spdlog::get(serial::Logger().name())})
        {
            if (!logger || std::find(m_loggers.begin(), m_loggers.end(), logger) != m_loggers.end()) continue;
            logger->sinks().push_back(m_sink);
            m_loggers.push_back(std::move(logger));
        }
    }

    engine_log_in_console::~engine_log_in_console()
    {
        for (const std::shared_ptr<spdlog::logger>& logger : m_loggers) std::erase(logger->sinks(), m_sink);
    }
}
