#pragma once
#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace corvane::platform
{
    // Hands the warnings and errors of the engine's loggers on to another sink (the editor's
    // console) while it is open. Every engine logger carries it from the moment it is made, so no
    // logger's sink list changes once scripts run: spdlog walks a logger's sinks with no lock,
    // and scripts log from threads of their own. Only the lines of the thread that opened it are
    // handed on, under the name it was opened with: the console is drawn, and its lines kept, on
    // that thread alone. Openings nest.
    class console_relay final : public spdlog::sinks::base_sink<std::mutex>
    {
    public:
        console_relay();

        void Open(std::weak_ptr<spdlog::sinks::sink> target, std::string shown_name);
        void Close();

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override;
        void flush_() override {}

    private:
        std::weak_ptr<spdlog::sinks::sink> m_target;
        std::string m_shown_name;
        std::size_t m_opener = 0;
        int m_open = 0;
    };

    // The program's one relay, as the engine's loggers hold it.
    const std::shared_ptr<console_relay>& ConsoleRelay();
}
