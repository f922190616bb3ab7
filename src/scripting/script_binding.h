#pragma once
#include "ecs/types.h"
#include "scripting/mono_fwd.h"

#include <string>

namespace corvane::mono
{
    class host;

    // One script class bound for one entity: its instance and the entry points the engine
    // calls. A method the class does not declare stays null and is never called. The binding
    // owns nothing of the runtime: its owner frees the handle (Release) before discarding it.
    struct script_binding
    {
        MonoClass* Class = nullptr;
        MonoObject* Instance = nullptr;
        MonoMethod* Start = nullptr;
        MonoMethod* PreUpdate = nullptr;
        MonoMethod* Update = nullptr;
        MonoMethod* Destroy = nullptr;
        MonoMethod* OnCollisionEnter = nullptr;
        MonoMethod* OnCollisionStay = nullptr;
        MonoMethod* OnCollisionExit = nullptr;
        MonoMethod* Reset = nullptr;
        u32 Handle = 0;
        std::string ClassName;

        // Fills the binding from ClassName in the host's live assembly: the class, the
        // instance its static getInst() gives, and the methods. Stays empty when the class is
        // missing or getInst() gives nothing.
        void Bind(const host& runtime);

        // Binds ClassName to `instance`, an object of that class already made in the host's
        // live domain (a hot reload's copy of the running one), without getInst(). Stays
        // empty when the live assembly has no such class or there is no instance.
        void Adopt(const host& runtime, MonoObject* instance);

        // Frees the handle while the runtime still runs and empties the binding; the class
        // name stays, so it can be bound again.
        void Release(const host& runtime) noexcept;

        bool IsBound() const noexcept { return Instance != nullptr; }

    private:
        void FindMethods();
    };
}
