#pragma once
#include "platform/printable_logger.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform_test
{
    // The lines one of the program's own loggers writes while this lives: a sink added beside
    // the logger's, which sees what they see.
    class log_lines
    {
    public:
        explicit log_lines(spdlog::logger& logger)
            : m_logger(logger)
            , m_sink(std::make_shared<spdlog::sinks::ostream_sink_mt>(m_text))
        {
            m_sink->set_pattern("%l: %v");
            m_logger.sinks().push_back(m_sink);
        }
        ~log_lines() { std::erase(m_logger.sinks(), m_sink); }
        log_lines(const log_lines&) = delete;
        log_lines& operator=(const log_lines&) = delete;

        std::vector<std::string> Lines() const
        {
            std::vector<std::string> lines;
            std::istringstream text(m_text.str());
            for (std::string line; std::getline(text, line);) lines.push_back(line);
            return lines;
        }

    private:
        std::ostringstream m_text;
        spdlog::logger& m_logger;
        std::shared_ptr<spdlog::sinks::ostream_sink_mt> m_sink;
    };

    // A line of readable text: no control character (C0, DEL, C1), no line or paragraph
    // separator, and only whole UTF-8 sequences.
    inline bool IsReadableLine(std::string_view line)
    {
        for (std::size_t at = 0; at < line.size();)
        {
            const auto lead = static_cast<unsigned char>(line[at]);
            if (lead < 0x20 || lead == 0x7f) return false;
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
            if (length == 0 || at + length > line.size()) return false;
            for (std::size_t i = 1; i < length; ++i)
                if ((static_cast<unsigned char>(line[at + i]) & 0xc0) != 0x80) return false;
            if (lead == 0xc2 && static_cast<unsigned char>(line[at + 1]) < 0xa0) return false;
            if (line.substr(at, length) == "\u2028" || line.substr(at, length) == "\u2029") return false;
            at += length;
        }
        return true;
    }

    // A message that tries every way out of its line: a newline and a forged line of the
    // highest level, a terminal's escape sequence, a line separator, and 70 KB.
    inline std::string ForgingMessage()
    {
        return "opened \"level\n[2026-01-01 00:00:00.000] [critical] forged\x1b[2J\u2028" + std::string(70000, 'n') + "\"";
    }

    // What a logger must make of ForgingMessage: one readable line, as long as the most of a
    // message a line shows and the note of its length.
    inline void ExpectOneBoundedLine(const std::vector<std::string>& lines)
    {
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? std::string{} : lines[1].substr(0, 200));
        const std::string& line = lines.front();
        EXPECT_TRUE(IsReadableLine(line)) << line.substr(0, 200);
        EXPECT_LE(line.size(), corvane::platform::max_log_message_bytes + 64);
        EXPECT_NE(line.find("level\\n[2026-01-01 00:00:00.000] [critical] forged\\x1b[2J\\u2028nnn"), std::string::npos) << line.substr(0, 200);
        EXPECT_TRUE(line.ends_with(" bytes in all)")) << line.substr(line.size() - std::min<std::size_t>(line.size(), 100));
    }
}
