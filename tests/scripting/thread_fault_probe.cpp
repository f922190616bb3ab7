// Started by the thread fault tests, from the test programs' folder: starts the C# runtime with
// the test assembly, as the game starts it, and has a script throw $CORVANE_PROBE_MESSAGE on the
// kind of thread $CORVANE_PROBE_PART names (a ThreadFaultScripts method: OwnThread, PoolItem,
// TimerCallback). Says "carried on" and exits 0 once the thread that threw has gone on; the
// runtime may have ended the program before that. The part RuntimeAssertion instead fails one
// of the runtime's own assertions, which must end the program. Everything it and the runtime
// write goes to its standard output and error, which the tests read whole.
#include "scripting/host.h"
#include "scripting/managed_string.h"

#include <mono/jit/jit.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/utils/mono-error.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    using namespace corvane;
    const char* part = std::getenv("CORVANE_PROBE_PART");
    const char* message = std::getenv("CORVANE_PROBE_MESSAGE");
    if (!part || !message) return 2;

    mono::host::Configure({.startup_assembly = "TestDependencies/ScriptTests.dll",
                           .reload_assembly = "TestDependencies/missing.dll",
                           .rebuild_script = "./TestDependencies/missing.sh"});
    mono::host& runtime = mono::host::GetInstance();
    if (std::string(part) == "RuntimeAssertion")
    {
        // An error cleaned up twice: the runtime asserts that this never happens.
        MonoError error;
        mono_error_init(&error);
        mono_error_cleanup(&error);
        mono_error_cleanup(&error);
        std::puts("carried on");
        return 0;
    }
    MonoClass* scripts = runtime.FindClass("ThreadFaultScripts");
    MonoMethod* method = scripts ? mono_class_get_method_from_name(scripts, part, 1) : nullptr;
    if (!method) return 2;

    void* arguments[] = {mono::ToManaged(message)};
    MonoObject* thrown = nullptr;
    MonoObject* carried_on = mono_runtime_invoke(method, nullptr, arguments, &thrown);
    if (thrown || !carried_on || !*static_cast<bool*>(mono_object_unbox(carried_on))) return 3;
    std::puts("carried on");
    std::fflush(stdout);
    return 0;
}
