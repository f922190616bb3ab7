#pragma once
#include "ecs/types.h"
#include "scripting/mono_fwd.h"

#include <chrono>
#include <string>
#include <vector>

namespace corvane::mono
{
    // Where the host finds the runtime and the scripts, relative to the working directory.
    struct host_settings
    {
        // Used only when both folders exist; otherwise the runtime uses the system's.
        std::string runtime_lib = "Dependencies/mono/lib";
        std::string runtime_etc = "Dependencies/mono/etc";
        std::string startup_assembly = "Dependencies/Scriptlib.dll";
        std::string reload_assembly = "Dependencies/ScriptRuntimelib.dll";
        // Rebuilds the reload assembly; run as a program, never through a shell.
        std::string rebuild_script = "./mcs_ScriptRuntimelib.sh";
    };

    // Told of a hot reload, so that nothing keeps using what the retired domain held.
    class reload_listener
    {
    public:
        // The new assembly is live and its domain current. The previous domain, whose script
        // image is `previous`, still exists and is unloaded as soon as this returns: whatever
        // was taken from it is replaced or let go of now.
        virtual void OnScriptsReloaded(MonoImage* previous) = 0;
        // After every reload, failed ones included: how long the frame was held up, mostly by
        // the rebuild (most of a second).
        virtual void OnReloadEnded(std::chrono::nanoseconds took) = 0;

    protected:
        ~reload_listener() = default;
    };

    // How long the runtime's clean-up may take at the quit, after the program's own shut-down:
    // with a quit signal's watchdog deadline (1 s) before it, a quit still ends within 2 s.
    inline constexpr std::chrono::milliseconds runtime_clean_up_limit{500};

    // Logged once the runtime's clean-up at the quit has returned.
    inline constexpr const char* runtime_cleaned_up = "The C# runtime's clean-up is done";

    // The one C# runtime of the process. It starts on the first GetInstance of a program that
    // configured it, and only once: the runtime cannot be started again after it was shut down.
    //
    // Domains: slot A holds the root domain, where the start-up assembly and the application
    // object live for the whole run. A hot reload loads the rebuilt assembly into a fresh
    // "Update" domain in slot B and retires the previous one, so only the live domain and the
    // root domain are ever loaded, and every call into scripts runs in the live one.
    class host
    {
    public:
        // Programs that run scripts call this before the scripting system is created; a host
        // first used without it stays down and binds nothing. False once the host exists.
        static bool Configure(host_settings settings);
        static host& GetInstance();

        host(const host&) = delete;
        host& operator=(const host&) = delete;

        // Class `name` of the namespace "CSScript" in the live assembly; null when there is none.
        MonoClass* FindClass(const std::string& name) const;

        // Rebuilds the scripts and loads them into a fresh domain. On any failure the running
        // scripts stay exactly as they were; the failure is logged and false returned.
        bool HotReload();

        // Frees the application object; nothing calls into the runtime after. Its clean-up is
        // left to CleanUpRuntime. With script threads still running (see ScriptThreadsRunning)
        // the clean-up, which would wait for them for good, is left out, and that is logged
        // once. Either way the runtime's threads may go on running until the process ends, and
        // may still use what static objects hold: the program must end without their teardown.
        void Shutdown();

        // The runtime's clean-up, when Shutdown left it to do: it raises AppDomain.ProcessExit,
        // waits for every foreground thread, stops the others and waits for the finalizer, any
        // of which a script may hold for good. So the program runs it last, after its own
        // shut-down, under a deadline of runtime_clean_up_limit, and says when that cut it
        // short with SayCleanUpCutShort.
        static void CleanUpRuntime();
        static void SayCleanUpCutShort() noexcept;

        void AddReloadListener(reload_listener& listener);
        void RemoveReloadListener(reload_listener& listener);

        bool IsRunning() const noexcept { return m_image != nullptr && !m_shut_down; }
        MonoDomain* LiveDomain() const noexcept { return m_slot_a_live ? m_slot_a : m_slot_b; }
        MonoDomain* RootDomain() const noexcept { return m_slot_a; }
        MonoDomain* SlotA() const noexcept { return m_slot_a; }
        MonoDomain* SlotB() const noexcept { return m_slot_b; }
        bool SlotALive() const noexcept { return m_slot_a_live != 0; }
        MonoImage* Image() const noexcept { return m_image; }
        u32 ApplicationHandle() const noexcept { return m_application_handle; }
        MonoObject* Application() const noexcept { return m_application; }
        MonoClass* ApplicationClass() const noexcept { return m_application_class; }
        MonoMethod* MainMethod() const noexcept { return m_main; }
        // Successful reloads so far.
        u32 ReloadCount() const noexcept { return m_reload_count; }

        // The reload fields may be changed after start-up (tests point them elsewhere).
        host_settings& Settings() noexcept { return m_settings; }

    private:
        explicit host(const host_settings* settings);
        ~host() = default;

        void StartUp();
        bool Reload();
        // Loads the reload assembly into `domain`, which is current; null fields on failure.
        bool LoadReloadAssembly(MonoAssembly*& assembly, MonoImage*& image);
        // Sends what the live domain's scripts write to the console to the log instead.
        void CaptureScriptConsole() const;
        // Has the live domain take the runtime's reports of exceptions that end a script's
        // thread, which the engine logs itself. Only the live domain may listen (see
        // csharp/Engine/ThreadFaults.cs): once a reload has made another domain live, the root
        // domain, whose script image is `root_image`, stops.
        void ListenForThreadFaults() const;
        void StopRootListening(MonoImage* root_image) const;

        MonoDomain* m_slot_a = nullptr;
        MonoDomain* m_slot_b = nullptr;
        MonoAssembly* m_assembly = nullptr;
        MonoImage* m_image = nullptr;
        u8 m_slot_a_live = 1;
        u32 m_application_handle = 0;
        MonoObject* m_application = nullptr;
        MonoClass* m_application_class = nullptr;
        MonoMethod* m_main = nullptr;

        host_settings m_settings;
        std::vector<reload_listener*> m_listeners;
        bool m_shut_down = false;
        u32 m_reload_count = 0;
    };
}
