/*
 * Keeps log output to readable lines by escaping each message just before it reaches the sinks.
 * The factories build such loggers, and installing a default logger converts a plain one by
 * copying it. Engine and default loggers also carry the console relay among their sinks.
 */
#include "platform/printable_logger.h"

#include "platform/console_relay.h"
#include "platform/printable.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <string_view>

namespace corvane::platform
{
    printable_logger::printable_logger(const spdlog::logger& plain)
        : spdlog::logger(plain)
    {
    }

    // The base class would return a plain logger here, and messages sent through the clone would
    // skip the escaping.
    std::shared_ptr<spdlog::logger> printable_logger::clone(std::string logger_name)
    {
        auto cloned = std::make_shared<printable_logger>(*this);
        cloned->name_ = std::move(logger_name);
        return cloned;
    }

    void printable_logger::sink_it_(const spdlog::details::log_msg& message)
    {
        const std::string_view payload(message.payload.data(), message.payload.size());
        if (IsPrintableLine(payload, max_log_message_bytes))
        {
            spdlog::logger::sink_it_(message);
            return;
        }
        const std::string printable = PrintableLine(payload, max_log_message_bytes);
        // The copy keeps level, time and source. Its payload is only a view of `printable`, which
        // must therefore outlive the sink call.
        spdlog::details::log_msg escaped = message;
        escaped.payload = printable;
        spdlog::logger::sink_it_(escaped);
    }

    namespace
    {
        // Compares sink pointers, so another sink of the same type doesn't count.
        bool HasRelay(const spdlog::logger& logger)
        {
            const std::vector<spdlog::sink_ptr>& sinks = logger.sinks();
            return std::find(sinks.begin(), sinks.end(), ConsoleRelay()) != sinks.end();
        }
    }

    std::shared_ptr<spdlog::logger> MakeLogger(std::string name, std::vector<spdlog::sink_ptr> sinks)
    {
        return std::make_shared<printable_logger>(std::move(name), sinks.begin(), sinks.end());
    }

    std::shared_ptr<spdlog::logger> MakeEngineLogger(std::string name, std::vector<spdlog::sink_ptr> sinks)
    {
        sinks.push_back(ConsoleRelay());
        return MakeLogger(std::move(name), std::move(sinks));
    }

    // A null logger passes straight through. A logger lacking either property is replaced by a
    // copy that shares its sinks; the relay is added to the copy's list, leaving the caller's
    // logger unchanged.
    void SetDefaultLogger(std::shared_ptr<spdlog::logger> logger)
    {
        if (logger && (!IsPrintableLogger(*logger) || !HasRelay(*logger)))
        {
            logger = std::make_shared<printable_logger>(*logger);
            if (!HasRelay(*logger)) logger->sinks().push_back(ConsoleRelay());
        }
        spdlog::set_default_logger(std::move(logger));
    }

    // Repeating this is harmless: a default logger that already qualifies is set again as it is.
    void MakeDefaultLoggerPrintable()
    {
        SetDefaultLogger(spdlog::default_logger());
    }

    bool IsPrintableLogger(const spdlog::logger& logger) noexcept
    {
        return dynamic_cast<const printable_logger*>(&logger) != nullptr;
    }
}
