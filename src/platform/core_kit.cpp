/*
 * Starts threads that only sleep until their stop token fires, and joins them before a restart or
 * destruction.
 */
#include "platform/core_kit.h"

#include <condition_variable>
#include <mutex>

namespace corvane::kit
{
    void job_scheduler::Start(std::size_t worker_count)
    {
        Stop();
        for (std::size_t i = 0; i < worker_count; ++i)
        {
            m_workers.emplace_back([](std::stop_token stop) {
                std::mutex mutex;
                std::condition_variable_any wake;
                std::unique_lock lock(mutex);
                // The predicate is never true, so only a stop request ends the wait.
                wake.wait(lock, stop, [] { return false; });
            });
        }
    }

    void job_scheduler::Stop()
    {
        // All are asked before the first join, so they end side by side.
        for (auto& worker : m_workers) worker.request_stop();
        m_workers.clear(); // jthread joins on destruction
    }

    std::unique_ptr<context> CreateContext()
    {
        return std::make_unique<context>();
    }
}
