#pragma once
#include "platform/printable_logger.h"

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

namespace serial_test
{
    // Collects what the serializers log while it lives, so a test can tell a clean read from one
    // that refused something. It stands in for spdlog's default logger as the engine's own does,
    // escaping every message.
    class log_capture
    {
    public:
        log_capture()
            : previous(spdlog::default_logger())
        {
            auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text);
            sink->set_pattern("%l: %v");
            corvane::platform::SetDefaultLogger(corvane::platform::MakeLogger("capture", {sink}));
        }
        ~log_capture() { spdlog::set_default_logger(previous); }

        std::string Text() const { return text.str(); }

    private:
        std::ostringstream text;
        std::shared_ptr<spdlog::logger> previous;
    };
}
