#include "serialization/logger.h"

namespace corvane::serial
{
    spdlog::logger& Logger()
    {
        if (auto engine = spdlog::get("Engine")) return *engine;
        return *spdlog::default_logger_raw();
    }
}
