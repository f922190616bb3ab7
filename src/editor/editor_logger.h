#pragma once
#include <memory>

#include <spdlog/fwd.h>

struct custom_command_struct;
class terminal_commands;
namespace corvane::editor::term { class terminal; }

namespace corvane::editor
{
    constexpr const char* editor_logger_name = "Editor";
    constexpr const char* editor_log_logger_name = "EditorLog";
    constexpr const char* log_pattern = "%^[%T] %n (%l) - %v%$";

    // The console terminal with its commands, which are also the log sink that feeds it, and
    // the value its commands are handed. The loggers keep the commands alive; the terminal
    // detaches from them when it goes, so a late message is dropped, never written to freed memory.
    struct console
    {
        std::unique_ptr<custom_command_struct> value;
        std::shared_ptr<terminal_commands> commands;
        std::unique_ptr<term::terminal> terminal;

        console();
        ~console();
        console(const console&) = delete;
        console& operator=(const console&) = delete;
    };

    // Builds the console and (re)registers the loggers "Editor" and "EditorLog" over it and a
    // colour standard-output sink.
    std::unique_ptr<console> CreateLogger();

    // The editor's loggers write only while the editor is the scene being run: the game, which
    // also carries the editor system, keeps its log for the game.
    void SetLoggersQuiet(bool quiet);

    // The logger every editor message goes through; spdlog's default one before the editor exists.
    spdlog::logger& Log();

    // While it lives, the warnings and errors of the engine's own loggers (why a file was not
    // written or read, which the terminal shows) reach the console as well: a save the designer
    // asked for says there why it failed. Only the lines of the thread that opens it are shown.
    // It opens the console relay the engine's loggers carry from the start: no logger is changed.
    class engine_log_in_console
    {
    public:
        explicit engine_log_in_console(const console& shown);
        ~engine_log_in_console();
        engine_log_in_console(const engine_log_in_console&) = delete;
        engine_log_in_console& operator=(const engine_log_in_console&) = delete;
    };
}
