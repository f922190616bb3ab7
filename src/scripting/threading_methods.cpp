/*
 * Tells the class library's own threading methods apart from others by their names and owning
 * image.
 */
#include "scripting/threading_methods.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace corvane::mono
{
    bool IsThreadingMethod(MonoMethod* method, const char* class_name, const char* method_name)
    {
        MonoClass* klass = mono_method_get_class(method);
        // Images are compared by pointer: a script assembly can declare the same names but has
        // another image.
        return std::strcmp(mono_method_get_name(method), method_name) == 0 && std::strcmp(mono_class_get_name(klass), class_name) == 0 &&
               std::strcmp(mono_class_get_namespace(klass), threading_namespace) == 0 && mono_class_get_image(klass) == mono_get_corlib();
    }
}
