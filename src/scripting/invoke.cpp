#include "scripting/invoke.h"

#include "scripting/host.h"
#include "scripting/managed_string.h"
#include "scripting/script_log.h"

#include <mono/jit/jit.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/object.h>

#include <memory>

namespace corvane::mono
{
    namespace
    {
        struct description_deleter
        {
            void operator()(MonoMethodDesc* description) const noexcept { mono_method_desc_free(description); }
        };
        using description_ptr = std::unique_ptr<MonoMethodDesc, description_deleter>;

        // Descriptions leave the namespace out (".Class:Method(args)") and match on the
        // method's name and parameters within the class searched.
        MonoMethod* Search(MonoClass* klass, const std::string& description)
        {
            description_ptr parsed{mono_method_desc_new(description.c_str(), false)};
            if (!parsed) return nullptr;
            return mono_method_desc_search_in_class(parsed.get(), klass);
        }

        std::string MethodName(MonoMethod* method)
        {
            char* name = mono_method_full_name(method, true);
            std::string result = name ? name : "(unknown method)";
            mono_free(name);
            return result;
        }

        invoke_result Invoke(const host& runtime, MonoObject* object, MonoMethod* method, void** arguments)
        {
            if (!object || !method || !runtime.IsRunning()) return {};
            // Attaches a thread the runtime does not know yet, and makes the live domain current
            // for one it does, so no call ever runs in a domain that is gone.
            mono_jit_thread_attach(runtime.LiveDomain());
            MonoObject* exception = nullptr;
            MonoObject* value = mono_runtime_invoke(method, object, arguments, &exception);
            if (!exception) return {value, false};
            LogScriptFailure("Script " + MethodName(method) + " threw " + DescribeException(exception));
            return {nullptr, true};
        }
    }

    std::string DescribeException(MonoObject* exception)
    {
        if (!exception) return "nothing";
        MonoClass* klass = mono_object_get_class(exception);
        std::string type = std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);

        // ToString with an exception slot of its own: a ToString that throws in turn leaves
        // the type name alone in the log.
        MonoMethod* to_string = mono_class_get_method_from_name(mono_get_object_class(), "ToString", 0);
        MonoMethod* implementation = to_string ? mono_object_get_virtual_method(exception, to_string) : nullptr;
        if (!implementation) return type;
        MonoObject* nested = nullptr;
        MonoObject* text = mono_runtime_invoke(implementation, exception, nullptr, &nested);
        if (nested || !text) return type;
        return FromManaged(reinterpret_cast<MonoString*>(text));
    }

    MonoObject* InvokeStatic(const host& runtime, const std::string& description, MonoClass* klass, u32* handle)
    {
        if (handle) *handle = 0;
        if (!klass || !runtime.IsRunning()) return nullptr;
        MonoMethod* method = Search(klass, description);
        if (!method) return nullptr;

        mono_jit_thread_attach(runtime.LiveDomain());
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
        if (exception)
        {
            LogScriptFailure("Script " + MethodName(method) + " threw " + DescribeException(exception));
            result = nullptr;
        }
        // A pinned handle keeps the instance alive and in place while the engine holds it.
        if (handle && result) *handle = mono_gchandle_new(result, true);
        return result;
    }

    MonoMethod* FindVirtualMethod(MonoClass* klass, MonoObject* object, const std::string& description)
    {
        if (!klass || !object) return nullptr;
        MonoMethod* declared = Search(klass, description);
        return declared ? mono_object_get_virtual_method(object, declared) : nullptr;
    }

    invoke_result InvokeWithUint(const host& runtime, MonoObject* object, MonoMethod* method, u32 value)
    {
        void* arguments[] = {&value};
        return Invoke(runtime, object, method, arguments);
    }

    invoke_result InvokeWithFloat(const host& runtime, MonoObject* object, MonoMethod* method, f32 value)
    {
        void* arguments[] = {&value};
        return Invoke(runtime, object, method, arguments);
    }

    invoke_result InvokeWithoutArguments(const host& runtime, MonoObject* object, MonoMethod* method)
    {
        return Invoke(runtime, object, method, nullptr);
    }
}
