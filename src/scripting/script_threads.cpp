#include "scripting/script_threads.h"

#include "scripting/runtime_profiler.h"
#include "scripting/threading_methods.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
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

        // A state the runtime cannot tell counts as foreground: a thread counted wrongly only
        // costs the clean-up, one missed holds the quit for good.
        bool IsBackgroundThread(MonoThread* thread)
        {
            MonoProperty* background = mono_class_get_property_from_name(mono_get_thread_class(), "IsBackground");
            MonoObject* thrown = nullptr;
            MonoObject* value = background ? mono_property_get_value(background, thread, nullptr, &thrown) : nullptr;
            return !thrown && value && *static_cast<bool*>(mono_object_unbox(value));
        }

        template <typename Value>
        Value FieldOf(MonoObject* object, const char* name_space, const char* class_name, const char* field_name)
        {
            MonoClass* klass = mono_class_from_name(mono_get_corlib(), name_space, class_name);
            MonoClassField* field = klass ? mono_class_get_field_from_name(klass, field_name) : nullptr;
            Value value{};
            if (object && field) mono_field_get_value(object, field, &value);
            return value;
        }

        MonoMethod* MethodOf(MonoObject* delegate)
        {
            return static_cast<MonoMethod*>(FieldOf<void*>(delegate, "System", "Delegate", "method"));
        }

        // Threads started from managed code (Thread.Start) run a delegate; those the runtime
        // makes for itself (the finalizer's, the thread pool's workers) run native code.
        MonoObject* StartDelegate(MonoThread* thread)
        {
            return FieldOf<MonoObject*>(reinterpret_cast<MonoObject*>(thread), threading_namespace, "Thread", "m_Delegate");
        }

        // Thread.Start runs the delegate it was given through one of the class library's own.
        MonoObject* DelegateGiven(MonoObject* start)
        {
            MonoMethod* method = MethodOf(start);
            if (!method || !IsThreadingMethod(method, thread_start_class, thread_start_method)) return start;
            return FieldOf<MonoObject*>(FieldOf<MonoObject*>(start, "System", "Delegate", "m_target"), threading_namespace, thread_start_class, "_start");
        }

        // The class library starts background threads of its own with delegates too (a timer's
        // scheduler, for one): those run its code, a script's run the script's.
        bool RunsClassLibraryCode(MonoObject* start)
        {
            MonoMethod* method = MethodOf(DelegateGiven(start));
            return method && mono_class_get_image(mono_method_get_class(method)) == mono_get_corlib();
        }

        // A script's foreground thread would hold the runtime's clean-up for good, and stopping a
        // script's background thread costs the clean-up a while on a loaded machine: both count.
        bool IsScriptThread(MonoThread* thread)
        {
            MonoObject* delegate = StartDelegate(thread);
            return delegate && (!IsBackgroundThread(thread) || !RunsClassLibraryCode(delegate));
        }

        // Runs on the new thread, before any of its managed code.
        void OnThreadStarted(MonoProfiler*, uintptr_t)
        {
            MonoThread* thread = mono_thread_current();
            if (this_thread_counted || !thread || !IsScriptThread(thread)) return;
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
