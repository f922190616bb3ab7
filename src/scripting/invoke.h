#pragma once
#include "ecs/types.h"
#include "scripting/mono_fwd.h"

#include <string>

namespace corvane::mono
{
    class host;

    // What a call into a script gave back. `threw` is set when the script raised an
    // exception, which has been logged by then.
    struct invoke_result
    {
        MonoObject* value = nullptr;
        bool threw = false;
    };

    // Calls the static method `description` (".Class:Method()") of `klass` without arguments.
    // With `handle` the result is also pinned and its handle stored there (0 for no result).
    MonoObject* InvokeStatic(const host& runtime, const std::string& description, MonoClass* klass, u32* handle = nullptr);

    // The method of `object` implementing `description` of `klass`; null when the class does
    // not declare it.
    MonoMethod* FindVirtualMethod(MonoClass* klass, MonoObject* object, const std::string& description);

    // Instance calls on the calling thread, attached to the host's live domain. Nothing is
    // called when the object or the method is null or the runtime is down.
    invoke_result InvokeWithUint(const host& runtime, MonoObject* object, MonoMethod* method, u32 value);
    invoke_result InvokeWithFloat(const host& runtime, MonoObject* object, MonoMethod* method, f32 value);
    invoke_result InvokeWithoutArguments(const host& runtime, MonoObject* object, MonoMethod* method);

    // "Type: message" and the managed stack of an exception object, for the log.
    std::string DescribeException(MonoObject* exception);
}
