#pragma once
#include "scripting/mono_fwd.h"

namespace corvane::mono
{
    constexpr const char* threading_namespace = "System.Threading";
    // Where every managed thread starts, whatever delegate it was given.
    constexpr const char* thread_start_class = "ThreadHelper";
    constexpr const char* thread_start_method = "ThreadStart";

    // Whether `method` is the class library's own System.Threading.`class_name`.`method_name`,
    // not a script's method of that name.
    bool IsThreadingMethod(MonoMethod* method, const char* class_name, const char* method_name);
}
