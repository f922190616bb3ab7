/*
 * Ties one managed object to the methods the engine calls on it, whether the object comes from the
 * class's getInst() or already exists. Both ways look the class up first and resolve the methods
 * last, because virtual lookup needs the instance as well as the class.
 */
#include "scripting/script_binding.h"

#include "scripting/host.h"
#include "scripting/invoke.h"

#include <mono/metadata/object.h>

namespace corvane::mono
{
    void script_binding::Bind(const host& runtime)
    {
        Class = runtime.FindClass(ClassName);
        if (!Class) return;
        Instance = InvokeStatic(runtime, "." + ClassName + ":getInst()", Class, &Handle);
        if (Instance) FindMethods();
    }

    void script_binding::Adopt(const host& runtime, MonoObject* instance)
    {
        Class = runtime.FindClass(ClassName);
        if (!Class || !instance || !mono_object_isinst(instance, Class)) return;
        Instance = instance;
        // Pinned, so the collector neither frees nor moves the object while Instance holds its raw
        // address.
        Handle = mono_gchandle_new(instance, true);
        FindMethods();
    }

    void script_binding::FindMethods()
    {
        const std::string prefix = "." + ClassName;
        // Paired by position with the suffixes below: a new method needs its entry at the same
        // place in both arrays.
        MonoMethod** const methods[] = {&Start, &PreUpdate, &Update, &Destroy, &OnCollisionEnter, &OnCollisionStay, &OnCollisionExit, &Reset};
        const char* const suffixes[] = {":Start(uint)", ":PreUpdate(single)", ":Update(single)", ":Destroy()",
                                        ":OnCollisionEnter(uint)", ":OnCollisionStay(uint)", ":OnCollisionExit(uint)", ":Reset()"};
        for (std::size_t i = 0; i < std::size(methods); ++i)
            *methods[i] = FindVirtualMethod(Class, Instance, prefix + suffixes[i]);
    }

    void script_binding::Release(const host& runtime) noexcept
    {
        if (Handle && runtime.IsRunning()) mono_gchandle_free(Handle);
        // Set aside because the reset below clears every field, and a later Bind looks the class
        // up by this name.
        std::string name = std::move(ClassName);
        *this = script_binding{};
        ClassName = std::move(name);
    }
}
