#pragma once
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

// The small utility kit the engine starts with: a context that owns a job scheduler.
// The engine runs everything on its main thread; the scheduler's workers are started
// and joined but never handed work.
namespace corvane::kit
{
    class job_scheduler
    {
    public:
        job_scheduler() = default;
        ~job_scheduler() { Stop(); }
        job_scheduler(const job_scheduler&) = delete;
        job_scheduler& operator=(const job_scheduler&) = delete;

        void Start(std::size_t worker_count);
        void Stop();
        std::size_t WorkerCount() const noexcept { return m_workers.size(); }

    private:
        std::vector<std::jthread> m_workers;
    };

    struct context
    {
        job_scheduler scheduler;
    };

    // Owner of the one context between start-up and shut-down.
    std::unique_ptr<context> CreateContext();
}
