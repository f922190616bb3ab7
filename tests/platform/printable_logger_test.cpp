/*
 * Checks that the program's loggers escape and bound what they write, and that the engine's
 * loggers also carry the console relay. A log_lines object adds a sink to the logger under test,
 * so the tests compare the text that reaches the sinks, after any escaping. The default logger is
 * shared by the whole process, so a test that replaces it puts the former one back before it ends.
 */
#include "platform/printable_logger.h"

#include "platform/console_relay.h"
#include "platform/log_lines.h"
#include "platform/printable.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace
{
    namespace platform = corvane::platform;
    using platform_test::log_lines;

    // Nothing here sets the logger up: it has to be in place from the program's start, or early
    // messages would go out unescaped.
    TEST(EngineLogger, IsPrintableBeforeAnyTestRuns)
    {
        ASSERT_TRUE(spdlog::default_logger());
        EXPECT_TRUE(platform::IsPrintableLogger(*spdlog::default_logger())) << "spdlog::info and the rest write through it";
    }

    TEST(EngineLogger, AForgingMessageComesOutAsOneBoundedLine)
    {
        log_lines log(*spdlog::default_logger());
        spdlog::critical("{}", platform_test::ForgingMessage());
        platform_test::ExpectOneBoundedLine(log.Lines());
    }

    TEST(EngineLogger, ACleanOrAlreadyEscapedMessageReachesTheSinksAsItIs)
    {
        // These must pass unchanged: plain ASCII with quotes, whole UTF-8 letters of two, three
        // and four bytes, a name Printable has already escaped and cut, and a message of exactly
        // the limit, which is the longest that is not cut.
        const std::string messages[] = {
            "Scene \"Level1\" loaded in 3 ms",
            "Z\xc3\xbcrich \xe2\x80\xa6 \xf0\x9f\x8e\xae",
            "Cannot read \"" + platform::Printable("a\nb\x1b" + std::string(70000, 'c')) + "\"",
            std::string(platform::max_log_message_bytes, 'a'),
        };
        for (const std::string& message : messages)
        {
            // A fresh capture for each message keeps the earlier ones out of Lines. The level in
            // front of the message comes from the capture's own pattern.
            log_lines log(*spdlog::default_logger());
            spdlog::warn("{}", message);
            EXPECT_EQ(log.Lines(), std::vector<std::string>{"warning: " + message});
        }
    }

    // Plain text takes the logger's fast path a byte at a time: one control byte in it, at
    // either end of the printable ASCII range or just past it, still reaches the sinks escaped.
    TEST(EngineLogger, OneControlByteInPlainTextIsEscaped)
    {
        // The literals are split after the hex escape because it would otherwise take in the digit
        // 1 that follows. The last pair is one control character, U+009F, in two bytes, and each
        // byte is escaped by itself.
        const std::pair<std::string, std::string> messages[] = {
            {"Scene \"Level\x7f" "1\" loaded", "Scene \"Level\\x7f1\" loaded"},
            {"Scene \"Level\x1f" "1\" loaded", "Scene \"Level\\x1f1\" loaded"},
            {"Scene \"Level\xc2\x9f" "1\" loaded", "Scene \"Level\\xc2\\x9f1\" loaded"},
        };
        for (const auto& [message, shown] : messages)
        {
            log_lines log(*spdlog::default_logger());
            spdlog::warn("{}", message);
            EXPECT_EQ(log.Lines(), std::vector<std::string>{"warning: " + shown});
        }
    }

    // One way to obtain a logger. It holds a function rather than a logger, so the logger is made
    // inside the test that uses it and not while the table is set up.
    struct logger_case
    {
        const char* how;
        std::function<std::shared_ptr<spdlog::logger>()> make;

        // Lets GoogleTest print the case by its name in its messages.
        friend void PrintTo(const logger_case& made, std::ostream* out) { *out << made.how; }
    };

    const logger_case logger_cases[] = {
        {"MadeByTheFactory", [] { return platform::MakeLogger("made", {}); }},
        {"Cloned", [] { return platform::MakeLogger("made", {})->clone("copy"); }},
        {"PlainOneSetAsDefault",
         [] {
             // SetDefaultLogger may install a copy, so the logger to test is read back from
             // spdlog. The former default is restored before returning, and the shared pointer
             // keeps the replaced one alive for the test.
             const std::shared_ptr<spdlog::logger> before = spdlog::default_logger();
             platform::SetDefaultLogger(std::make_shared<spdlog::logger>("plain"));
             std::shared_ptr<spdlog::logger> made = spdlog::default_logger();
             spdlog::set_default_logger(before);
             return made;
         }},
    };

    class EveryWayToMakeALogger : public ::testing::TestWithParam<logger_case>
    {
    };

    // The how text becomes part of the test's name, so it may hold only letters, digits and
    // underscores and must differ between cases.
    INSTANTIATE_TEST_SUITE_P(Loggers, EveryWayToMakeALogger, ::testing::ValuesIn(logger_cases), [](const auto& info) { return std::string(info.param.how); });

    TEST_P(EveryWayToMakeALogger, GivesOneThatEscapes)
    {
        const std::shared_ptr<spdlog::logger> logger = GetParam().make();
        ASSERT_TRUE(logger);
        EXPECT_TRUE(platform::IsPrintableLogger(*logger));
        log_lines log(*logger);
        logger->error(platform_test::ForgingMessage());
        platform_test::ExpectOneBoundedLine(log.Lines());
    }

    // Asks for exactly one relay: with none the console would miss the lines, and with two it
    // would get each of them twice.
    bool CarriesTheRelay(const spdlog::logger& logger)
    {
        const auto& sinks = logger.sinks();
        return std::count(sinks.begin(), sinks.end(), platform::ConsoleRelay()) == 1;
    }

    // The editor's console shows the engine's warnings through a relay every engine logger holds
    // before it is published: adding a sink later would race the threads writing through it.
    TEST(EngineLogger, EveryEngineLoggerCarriesTheConsoleRelayFromTheStart)
    {
        EXPECT_TRUE(CarriesTheRelay(*spdlog::default_logger())) << "the default logger made before main";
        EXPECT_TRUE(CarriesTheRelay(*platform::MakeEngineLogger("Engine", {std::make_shared<spdlog::sinks::null_sink_mt>()})));
        EXPECT_FALSE(CarriesTheRelay(*platform::MakeLogger("Editor", {}))) << "the editor's own loggers write to the console already";

        const std::shared_ptr<spdlog::logger> before = spdlog::default_logger();
        // The three lack different things: the first neither escapes nor holds the relay, the
        // second only escapes, and the third has both already, so it shows that the relay is not
        // added a second time.
        const std::shared_ptr<spdlog::logger> given[] = {
            std::make_shared<spdlog::logger>("plain"),
            platform::MakeLogger("printable", {std::make_shared<spdlog::sinks::null_sink_mt>()}),
            platform::MakeEngineLogger("carrying", {}),
        };
        for (const std::shared_ptr<spdlog::logger>& logger : given)
        {
            SCOPED_TRACE(logger->name());
            // A copy of the sink list from before the call, so a sink added to the given logger
            // itself would show up in the comparison.
            const std::vector<spdlog::sink_ptr> sinks = logger->sinks();
            platform::SetDefaultLogger(logger);
            EXPECT_TRUE(CarriesTheRelay(*spdlog::default_logger()));
            EXPECT_TRUE(platform::IsPrintableLogger(*spdlog::default_logger()));
            EXPECT_EQ(logger->sinks(), sinks) << "a logger given is copied, never changed";
        }
        spdlog::set_default_logger(before);
    }
}
