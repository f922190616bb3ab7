#include "editor/editor_logger.h"

#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"

#include "platform/printable_logger.h"
#include "serialization/logger.h"

#include <spdlog/details/os.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

namespace corvane::editor
{
    namespace
    {
        // Hands the warnings and errors it is given to the console under the editor's name, while a
        // forwarding scope is open. It stays in the engine loggers' sink lists for good: spdlog
        // walks a logger's sinks with no lock, and scripts log from threads of their own. Only the
        // lines of the thread that opened the scope are handed on: the console is drawn, and its
        // lines kept, on that thread alone.
        class console_forward final : public spdlog::sinks::base_sink<std::mutex>
        {
        public:
            console_forward() { set_level(spdlog::level::warn); }

            void Open(std::weak_ptr<terminal_commands> target)
            {
                const std::lock_guard lock(mutex_);
                m_target = std::move(target);
                m_opener = spdlog::details::os::thread_id();
                ++m_open;
            }

            void Close()
            {
                const std::lock_guard lock(mutex_);
                if (--m_open == 0) m_target.reset();
            }

        protected:
            void sink_it_(const spdlog::details::log_msg& msg) override
            {
                if (m_open == 0 || msg.thread_id != m_opener) return;
                if (const std::shared_ptr<terminal_commands> target = m_target.lock())
                    target->log(spdlog::details::log_msg(msg.time, msg.source, editor_logger_name, msg.level, msg.payload));
            }
            void flush_() override {}

        private:
            std::weak_ptr<terminal_commands> m_target;
            std::size_t m_opener = 0;
            int m_open = 0;
        };

        const std::shared_ptr<console_forward>& Forward()
        {
            static const auto forward = std::make_shared<console_forward>();
            return forward;
        }

        // Adds the forwarding sink to the engine's loggers that lack it: once, while the editor
        // starts, unless a logger was set up since (tests replace the default one).
        void AttachForward()
        {
            // The file layer's logger is spdlog's default one unless the engine set up its own.
            for (spdlog::logger* logger : {spdlog::default_logger_raw(), &serial::Logger()})
            {
                std::vector<spdlog::sink_ptr>& sinks = logger->sinks();
                if (std::find(sinks.begin(), sinks.end(), Forward()) == sinks.end()) sinks.push_back(Forward());
            }
        }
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
        AttachForward();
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
    {
        AttachForward();
        Forward()->Open(shown.commands);
    }

    engine_log_in_console::~engine_log_in_console() { Forward()->Close(); }
}
