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
        const std::string prefix = "." + ClassName;
        Instance = InvokeStatic(runtime, prefix + ":getInst()", Class, &Handle);
        if (!Instance) return;

        MonoMethod** const methods[] = {&Start, &PreUpdate, &Update, &Destroy, &OnCollisionEnter, &OnCollisionStay, &OnCollisionExit, &Reset};
        const char* const suffixes[] = {":Start(uint)", ":PreUpdate(single)", ":Update(single)", ":Destroy()",
                                        ":OnCollisionEnter(uint)", ":OnCollisionStay(uint)", ":OnCollisionExit(uint)", ":Reset()"};
        for (std::size_t i = 0; i < std::size(methods); ++i)
            *methods[i] = FindVirtualMethod(Class, Instance, prefix + suffixes[i]);
    }

    void script_binding::Release(const host& runtime) noexcept
    {
        if (Handle && runtime.IsRunning()) mono_gchandle_free(Handle);
        std::string name = std::move(ClassName);
        *this = script_binding{};
        ClassName = std::move(name);
    }
}
