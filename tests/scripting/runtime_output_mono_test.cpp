/*
 * Provokes the Mono runtime into writing messages of its own by three routes and checks the form
 * in which they reach the log. Each block opens its own capture, triggers one message that quotes
 * the forging text, and hands the lines to `ExpectEscapedLines` with the prefix that route should
 * carry.
 */
#include "mono_fixture.h"

#include "platform/log_lines.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-logger.h>

#include <string>
#include <vector>

namespace
{
    using namespace scripting_test;

    // Written raw, the newline would begin what looks like a separate log entry, and the escape
    // sequence would clear a terminal.
    constexpr const char* forging_text = "text\n[2026-01-01 00:00:00.000] [critical] forged\x1b[2J";
    constexpr const char* escaped_text = "text\\n[2026-01-01 00:00:00.000] [critical] forged\\x1b[2J";

    void ExpectEscapedLines(const std::vector<std::string>& lines, const std::string& starting)
    {
        ASSERT_FALSE(lines.empty());
        bool quoted = false;
        for (const std::string& line : lines)
        {
            EXPECT_TRUE(line.starts_with(starting)) << line;
            EXPECT_TRUE(platform_test::IsReadableLine(line)) << line;
            // Every line needs the prefix and must be readable, but one line with the quoted text
            // is enough, as the runtime may write others around it.
            quoted = quoted || line.find(escaped_text) != std::string::npos;
        }
        EXPECT_TRUE(quoted) << lines.front();
    }

    // What the runtime writes by itself quotes text that scripts and files gave it; it reaches
    // the log as lines of their own, escaped, never the terminal raw.
    TEST(RuntimeOutput, TheRuntimesMessagesErrorsAndTraceAreLoggedEscaped)
    {
        ASSERT_TRUE(Runtime().IsRunning());
        {
            SCOPED_TRACE("a message");
            platform_test::log_lines log(mono::Logger());
            mono_trace_set_level_string((std::string("no such level ") + forging_text).c_str());
            ExpectEscapedLines(log.Lines(), "info: C# runtime: Unknown trace loglevel: no such level ");
        }
        {
            SCOPED_TRACE("an error");
            platform_test::log_lines log(mono::Logger());
            mono_print_unhandled_exception(reinterpret_cast<MonoObject*>(mono_exception_from_name_msg(mono_get_corlib(), "System", "InvalidOperationException", forging_text)));
            ExpectEscapedLines(log.Lines(), "error: C# runtime: ");
        }
        {
            SCOPED_TRACE("the trace");
            platform_test::log_lines log(mono::Logger());
            mono_trace_set_mask_string("asm");
            mono_trace_set_level_string("info");
            // The file does not exist, so the open returns null; with the level at info, the
            // attempt itself is traced along with the path.
            EXPECT_EQ(mono_domain_assembly_open(mono_domain_get(), (std::string("TestDependencies/") + forging_text + ".dll").c_str()), nullptr);
            // Level and mask are settings of the whole process, so they are narrowed again before
            // the check and do not carry over into later tests.
            mono_trace_set_level_string("error");
            mono_trace_set_mask_string("all");
            ExpectEscapedLines(log.Lines(), "info: C# runtime: ");
        }
    }
}
