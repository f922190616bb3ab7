/*
 * Builds the editor's console and routes the two editor loggers into it and to standard output.
 * CreateLogger makes the console first, since its commands object is one of the sinks, then
 * registers the loggers by name; Log and SetLoggersQuiet find them again through spdlog's
 * registry.
 */
#include "editor/editor_logger.h"

#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"

#include "platform/console_relay.h"
#include "platform/printable_logger.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace corvane::editor
{
    console::console()
        : value(std::make_unique<custom_command_struct>())
        , commands(std::make_shared<terminal_commands>(*value))
        , terminal(std::make_unique<term::terminal>(*commands))
    {
    }

    // Defaulted here because unique_ptr needs the complete types that the header only declares.
    console::~console() = default;

    std::unique_ptr<console> CreateLogger()
    {
        auto made = std::make_unique<console>();
        term::terminal& terminal = *made->terminal;

        terminal.SetMinLogLevel(term::severity::info);
        // Applies to every logger in spdlog's registry, not just the editor's.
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
            // Both loggers share the same two sinks. The old name has to be dropped first, as
            // register_logger throws on a name already taken.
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
        // The registry keeps the logger alive after the local pointer ends, so use the reference
        // at once and do not store it: CreateLogger drops these names.
        if (auto logger = spdlog::get(editor_logger_name)) return *logger;
        return *spdlog::default_logger_raw();
    }

    engine_log_in_console::engine_log_in_console(const console& shown) { platform::ConsoleRelay()->Open(shown.commands, editor_logger_name); }

    // Closing in the destructor covers early returns and exceptions too.
    engine_log_in_console::~engine_log_in_console() { platform::ConsoleRelay()->Close(); }
}
