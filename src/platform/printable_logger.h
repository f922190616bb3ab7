#pragma once
#include <spdlog/logger.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace corvane::platform
{
    // The most of one message a log line shows; a longer one is cut there and its length given.
    constexpr std::size_t max_log_message_bytes = 4096;

    // A logger that hands its sinks each message as one line of readable text of bounded length
    // (escaped and cut as PrintableLine does), whatever the message: a name a file brings can
    // neither forge a line of the log nor make one of megabytes, even where a message forgets
    // to quote it through Printable. Every sink of the logger sees the same escaped text.
    class printable_logger final : public spdlog::logger
    {
    public:
        using spdlog::logger::logger;
        // The same logger (name, sinks, levels), escaping from now on.
        explicit printable_logger(const spdlog::logger& plain);

        std::shared_ptr<spdlog::logger> clone(std::string logger_name) override;

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override;
    };

    // Every logger of the engine is made here, so none writes a message unescaped.
    std::shared_ptr<spdlog::logger> MakeLogger(std::string name, std::vector<spdlog::sink_ptr> sinks);
    // The same for a logger of the engine's own messages (the file layer's "Engine"): it carries
    // the console relay from the start.
    std::shared_ptr<spdlog::logger> MakeEngineLogger(std::string name, std::vector<spdlog::sink_ptr> sinks);

    // Makes spdlog's default logger, which spdlog::info and the rest write to, a printable one
    // over the sinks it has and the console relay. Done once before any other static object of a
    // program is made (the world is built, and may log, while they are); `logger` replaces it in
    // the same way. A logger given without the relay is copied with it, never changed: another
    // thread may already write through it.
    void SetDefaultLogger(std::shared_ptr<spdlog::logger> logger);
    void MakeDefaultLoggerPrintable();

    bool IsPrintableLogger(const spdlog::logger& logger) noexcept;
}
