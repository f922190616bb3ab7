#pragma once
#include "editor/terminal/command_set.h"
#include "editor/terminal/terminal.h"

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>

#include <string>
#include <vector>

// The value every console command is handed; `quit` sets it.
struct custom_command_struct
{
    bool should_close = false;
};

// The editor console's commands, and the log sink through which the editor's loggers reach
// the console's message panel. Commands run on the main thread inside the console's drawing,
// so the sink takes no lock.
class terminal_commands : public corvane::editor::term::command_set,
                          public spdlog::sinks::base_sink<spdlog::details::null_mutex>
{
public:
    using terminal = corvane::editor::term::terminal;

    struct argument
    {
        terminal& term;
        custom_command_struct& value;
        const std::vector<std::string>& command_line;
        const terminal_commands& commands;
    };

    using command_function = void (*)(argument&);
    using complete_function = std::vector<std::string> (*)(argument&);

    struct command
    {
        std::string name;
        std::string description;
        command_function call;
        complete_function complete;
    };

    explicit terminal_commands(custom_command_struct& value);

    std::vector<std::string> CommandNames() const override;
    bool Run(terminal& term, const std::vector<std::string>& words) override;
    std::vector<std::string> Complete(terminal& term, const std::vector<std::string>& words) override;
    void Attach(terminal* term) override { m_terminal = term; }

    // The commands ordered by name.
    const std::vector<command>& Commands() const noexcept { return m_commands; }
    const std::string& Name() const noexcept { return m_name; }

    static void clear(argument& arg);
    static void configure_terminal(argument& arg);
    static std::vector<std::string> configure_terminal_complete(argument& arg);
    static void echo(argument& arg);
    static void exit(argument& arg);
    static void help(argument& arg);
    static void quit(argument& arg);
    static std::vector<std::string> no_completion(argument&) { return {}; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override {}

private:
    void Insert(command row);

    std::string m_name;
    custom_command_struct& m_value;
    std::vector<command> m_commands;
    terminal* m_terminal = nullptr;
};
