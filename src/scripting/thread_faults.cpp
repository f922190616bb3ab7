#include "scripting/thread_faults.h"

#include "scripting/invoke.h"
#include "scripting/runtime_profiler.h"
#include "scripting/script_log.h"
#include "scripting/threading_methods.h"

#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>

#include <cstring>
#include <string>

namespace corvane::mono
{
    namespace
    {
        // Under the legacy policy the runtime lets a thread that ended in an exception end, and a
        // thread-pool worker (timers' callbacks run on those too) go on to its next item.
        constexpr const char* legacy_policy =
            "<configuration><runtime><legacyUnhandledExceptionPolicy enabled=\"1\"/></runtime></configuration>";

        // Where every thread-pool worker runs its queue.
        constexpr const char* pool_dispatch_class = "_ThreadPoolWaitCallback";
        constexpr const char* pool_dispatch_method = "PerformWaitCallback";

        _MonoProfiler fault_watch;

        // Only the two methods at the bottom of every thread and pool item are watched, and only
        // for an exception leaving them, so nothing else the runtime compiles changes.
        MonoProfilerCallInstrumentationFlags Watched(MonoProfiler*, MonoMethod* method)
        {
            if (IsThreadingMethod(method, thread_start_class, thread_start_method) || IsThreadingMethod(method, pool_dispatch_class, pool_dispatch_method))
                return MONO_PROFILER_CALL_INSTRUMENTATION_EXCEPTION_LEAVE;
            return MONO_PROFILER_CALL_INSTRUMENTATION_NONE;
        }

        bool IsCorlibInstance(MonoObject* object, const char* name_space, const char* name)
        {
            MonoClass* klass = mono_class_from_name(mono_get_corlib(), name_space, name);
            return klass && mono_object_isinst(object, klass);
        }

        // How a thread is ended on purpose (an abort, the unloading of its domain) is no fault.
        bool EndsTheThread(MonoObject* exception)
        {
            return IsCorlibInstance(exception, threading_namespace, "ThreadAbortException") ||
                   IsCorlibInstance(exception, "System", "AppDomainUnloadedException");
        }

        // Runs on the failing thread as the exception leaves the method.
        void OnExceptionLeave(MonoProfiler*, MonoMethod* method, MonoObject* exception)
        {
            if (!exception || EndsTheThread(exception)) return;
            const char* where = std::strcmp(mono_method_get_name(method), pool_dispatch_method) == 0 ? "thread-pool item" : "thread";
            LogScriptFailure(std::string("Script ") + where + " threw " + DescribeException(exception));
        }
    }

    void KeepThreadFaultsFromEndingTheProgram()
    {
        mono_config_parse_memory(legacy_policy);
        // Under that policy an exception leaving a pool item is reported to no one, so the engine
        // watches where the code of every thread and every pool item begins, and logs both kinds
        // alike.
        MonoProfilerHandle watch = mono_profiler_create(&fault_watch);
        mono_profiler_set_call_instrumentation_filter_callback(watch, &Watched);
        mono_profiler_set_method_exception_leave_callback(watch, &OnExceptionLeave);
    }
}
