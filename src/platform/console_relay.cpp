/*
 * Passes log lines from the opening thread to a borrowed sink, counting openings so that only the
 * last Close lets the target go.
 */
#include "platform/console_relay.h"

#include <spdlog/details/os.h>

namespace corvane::platform
{
    console_relay::console_relay() { set_level(spdlog::level::warn); }

    void console_relay::Open(std::weak_ptr<spdlog::sinks::sink> target, std::string shown_name)
    {
        const std::lock_guard lock(mutex_);
        m_target = std::move(target);
        m_shown_name = std::move(shown_name);
        m_opener = spdlog::details::os::thread_id();
        ++m_open;
    }

    void console_relay::Close()
    {
        const std::lock_guard lock(mutex_);
        if (m_open > 0 && --m_open == 0) m_target.reset();
    }

    // The base sink calls this with mutex_ held, so the fields are read without locking again. The
    // target is held weakly: once its owner has destroyed it, lines are dropped.
    void console_relay::sink_it_(const spdlog::details::log_msg& msg)
    {
        if (m_open == 0 || msg.thread_id != m_opener) return;
        if (const std::shared_ptr<spdlog::sinks::sink> target = m_target.lock())
            target->log(spdlog::details::log_msg(msg.time, msg.source, m_shown_name, msg.level, msg.payload));
    }

    const std::shared_ptr<console_relay>& ConsoleRelay()
    {
        static const auto relay = std::make_shared<console_relay>();
        return relay;
    }
}
