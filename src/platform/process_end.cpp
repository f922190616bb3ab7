#include "platform/process_end.h"

#include <spdlog/spdlog.h>

#include <cstdio>

#include <unistd.h>

namespace corvane::platform
{
    void EndProcessNow(int status) noexcept
    {
        try
        {
            spdlog::apply_all([](const std::shared_ptr<spdlog::logger>& logger) { logger->flush(); });
            spdlog::default_logger_raw()->flush();
        }
        catch (...)
        {
            // What could not be flushed is lost; the end is not held up for it.
        }
        std::fflush(nullptr);
        ::_exit(status);
    }
}
