#pragma once
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>

#include <cstring>

namespace corvane::mono
{
    // Whether `method` is `name_space`.`klass_name`.`method_name` of the runtime's own core
    // library, not a script's method of the same name.
    inline bool IsCorlibMethod(MonoMethod* method, const char* name_space, const char* klass_name, const char* method_name)
    {
        MonoClass* klass = mono_method_get_class(method);
        return std::strcmp(mono_method_get_name(method), method_name) == 0 && std::strcmp(mono_class_get_name(klass), klass_name) == 0 &&
               std::strcmp(mono_class_get_namespace(klass), name_space) == 0 && mono_class_get_image(klass) == mono_get_corlib();
    }
}
