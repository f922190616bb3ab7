#include "scripting/script_threads.h"

#include "scripting/runtime_profiler.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/threads.h>

#include <atomic>

namespace corvane::mono
{
    namespace
    {
        _MonoProfiler thread_counter;
        bool thread_counter_created = false;
        std::atomic<u32> script_threads_running{0};
        // Whether this thread is counted: its end is taken off only when its beginning was added.
        thread_local bool this_thread_counted = false;

        // Threads started from managed code (Thread.Start) run a delegate; those the runtime
        // makes for itself (the finalizer's, the thread pool's workers) run native code.
        bool RunsADelegate(MonoThread* thread)
        {
            MonoClassField* start = mono_class_get_field_from_name(mono_get_thread_class(), "m_Delegate");
            MonoObject* delegate = nullptr;
            if (start) mono_field_get_value(reinterpret_cast<MonoObject*>(thread), start, &delegate);
            return delegate != nullptr;
        }

        // A state the runtime cannot tell counts as foreground: a thread counted wrongly only
        // costs the clean-up, one missed holds the quit for good.
        bool IsBackgroundThread(MonoThread* thread)
        {
            MonoProperty* background = mono_class_get_property_from_name(mono_get_thread_class(), "IsBackground");
            MonoObject* thrown = nullptr;
            MonoObject* value = background ? mono_property_get_value(background, thread, nullptr, &thrown) : nullptr;
            return !thrown && value && *static_cast<bool*>(mono_object_unbox(value));
        }

        // Runs on the new thread, before any of its managed code.
        void OnThreadStarted(MonoProfiler*, uintptr_t)
        {
            MonoThread* thread = mono_thread_current();
            if (this_thread_counted || !thread || !RunsADelegate(thread) || IsBackgroundThread(thread)) return;
            this_thread_counted = true;
            script_threads_running.fetch_add(1);
        }

        // On the thread, however its code ended: returned, thrown, aborted.
        void OnThreadStopped(MonoProfiler*, uintptr_t)
        {
            if (!this_thread_counted) return;
            this_thread_counted = false;
            script_threads_running.fetch_sub(1);
        }
    }

    u32 ScriptThreadsRunning() noexcept
    {
        return script_threads_running.load();
    }

    void CountScriptThreads()
    {
        if (thread_counter_created) return;
        thread_counter_created = true;
        MonoProfilerHandle counter = mono_profiler_create(&thread_counter);
        mono_profiler_set_thread_started_callback(counter, &OnThreadStarted);
        mono_profiler_set_thread_stopped_callback(counter, &OnThreadStopped);
    }
}
