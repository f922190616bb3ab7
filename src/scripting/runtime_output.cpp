#include "scripting/runtime_output.h"

#include "scripting/script_log.h"

#include <mono/utils/mono-logger.h>

#include <cstdlib>
#include <string_view>

namespace corvane::mono
{
    namespace
    {
        // The runtime ends most of what it writes with a line break, and begins some of it with
        // one; inner line breaks are the logger's to escape.
        std::string_view WithoutOuterLineBreaks(const char* text)
        {
            std::string_view view = text ? text : "";
            while (!view.empty() && (view.front() == '\n' || view.front() == '\r')) view.remove_prefix(1);
            while (!view.empty() && (view.back() == '\n' || view.back() == '\r')) view.remove_suffix(1);
            return view;
        }

        void PrintRuntimeMessage(const char* text, mono_bool)
        {
            Logger().info("C# runtime: {}", WithoutOuterLineBreaks(text));
        }

        void PrintRuntimeError(const char* text, mono_bool)
        {
            Logger().error("C# runtime: {}", WithoutOuterLineBreaks(text));
        }

        spdlog::level::level_enum TraceLevel(std::string_view name, bool fatal)
        {
            if (fatal || name == "critical") return spdlog::level::critical;
            if (name == "error") return spdlog::level::err;
            if (name == "warning") return spdlog::level::warn;
            if (name == "debug") return spdlog::level::debug;
            return spdlog::level::info;
        }

        void TraceRuntime(const char*, const char* level, const char* message, mono_bool fatal, void*)
        {
            Logger().log(TraceLevel(level ? level : "", fatal != 0), "C# runtime: {}", WithoutOuterLineBreaks(message));
            if (!fatal) return;
            // A failed assertion of the runtime, say: with a handler of ours the runtime leaves
            // ending the program to it, and would otherwise go on, or exit as if all went well.
            Logger().flush();
            std::abort();
        }
    }

    void RouteRuntimeOutput()
    {
        mono_trace_set_print_handler(&PrintRuntimeMessage);
        mono_trace_set_printerr_handler(&PrintRuntimeError);
        mono_trace_set_log_handler(&TraceRuntime, nullptr);
    }
}
