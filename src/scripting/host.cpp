#include "scripting/host.h"

#include "platform/regular_file.h"
#include "scripting/internal_calls.h"
#include "scripting/invoke.h"
#include "scripting/rebuild_script.h"
#include "scripting/runtime_output.h"
#include "scripting/script_log.h"
#include "scripting/script_threads.h"
#include "scripting/thread_faults.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <sys/stat.h>

namespace corvane::mono
{
    namespace
    {
        constexpr const char* script_namespace = "CSScript";
        // The root domain's name, which the runtime also takes as a file name.
        constexpr const char* root_domain_name = "Mono";

        // The assembly and the files the runtime reads whole beside it stay below this; the
        // game's are some tens of kilobytes.
        constexpr std::size_t max_assembly_bytes = std::size_t{64} << 20;

        // Files the runtime opens by itself, with a plain blocking open, when it loads an
        // assembly: its compiled code and configuration beside it. A pipe under any of these names
        // would hold the program for good, and a huge file would be read whole, so each that
        // exists must be a regular file of a bounded size; the reason one is not, or nothing.
        std::optional<std::string> OptionalFileFault(const std::string& path)
        {
            struct stat status{};
            if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) return std::nullopt;
            const platform::regular_file file(path);
            if (!file.IsOpen()) return "cannot open \"" + path + "\": " + file.Error();
            if (std::string fault = platform::SizeFault(file.Size(), max_assembly_bytes); !fault.empty())
                return "cannot open \"" + path + "\": " + fault;
            return std::nullopt;
        }

        // The runtime resolves the assembly's symbolic links and looks for the files beside
        // where it really lies, so both places are checked.
        std::optional<std::string> SideFileFault(const std::string& assembly)
        {
            std::vector<std::string> places{assembly};
            std::error_code unresolved;
            if (const std::filesystem::path resolved = std::filesystem::canonical(assembly, unresolved); !unresolved)
                places.push_back(resolved.string());
            for (const std::string& place : places)
                for (const char* suffix : {".config", ".so", ".so.la"})
                    if (auto fault = OptionalFileFault(place + suffix)) return fault;
            return std::nullopt;
        }

        std::atomic<bool> host_created{false};
        // Set by the shut-down when the runtime's clean-up is still to run.
        std::atomic<MonoDomain*> root_to_clean_up{nullptr};

        std::optional<host_settings>& ConfiguredSettings()
        {
            static std::optional<host_settings> settings;
            return settings;
        }

        // Never makes a null domain current: the runtime would go on with no domain at all.
        bool MakeCurrent(MonoDomain* domain)
        {
            return domain && mono_domain_set(domain, false);
        }

        // Unloads a domain that is not the root one; the root domain stays for the whole run.
        void Retire(MonoDomain* domain, MonoDomain* root)
        {
            if (!domain || domain == root) return;
            if (mono_domain_get() == domain && !MakeCurrent(root)) return;
            mono_domain_unload(domain);
        }

    }

    bool host::Configure(host_settings settings)
    {
        if (host_created.load()) return false;
        ConfiguredSettings() = std::move(settings);
        return true;
    }

    host& host::GetInstance()
    {
        // Never destroyed: systems and bindings destroyed at exit may still ask whether it runs,
        // and static destruction would take it away before them.
        static host& instance = *new host(ConfiguredSettings() ? &*ConfiguredSettings() : nullptr);
        return instance;
    }

    host::host(const host_settings* settings)
    {
        host_created = true;
        if (!settings)
        {
            Logger().info("C# runtime not started: this program did not ask for scripts");
            return;
        }
        m_settings = *settings;
        StartUp();
    }

    void host::StartUp()
    {
        // The runtime opens the assembly itself, and would wait for good on a pipe in its place;
        // without its assembly there is nothing for the runtime to run.
        if (const platform::regular_file assembly(m_settings.startup_assembly); !assembly.IsOpen())
        {
            Logger().error("C# runtime not started: cannot open \"{}\": {}; the game runs without scripts", m_settings.startup_assembly,
                           assembly.Error());
            return;
        }
        else if (const std::string fault = platform::SizeFault(assembly.Size(), max_assembly_bytes); !fault.empty())
        {
            Logger().error("C# runtime not started: cannot open \"{}\": {}; the game runs without scripts", m_settings.startup_assembly, fault);
            return;
        }
        // The root domain's name is looked for as a file, with its configuration, in the working
        // folder.
        for (const std::string& assembly : {m_settings.startup_assembly, std::string(root_domain_name)})
        {
            auto fault = SideFileFault(assembly);
            if (!fault && assembly == root_domain_name) fault = OptionalFileFault(assembly);
            if (fault)
            {
                Logger().error("C# runtime not started: {}; the game runs without scripts", *fault);
                return;
            }
        }
        namespace fs = std::filesystem;
        std::error_code error;
        // Debian keeps the runtime's assemblies and configuration in system folders; the
        // runtime finds those by itself, so a bundled copy is named only when one is there.
        if (fs::is_directory(m_settings.runtime_lib, error) && fs::is_directory(m_settings.runtime_etc, error))
        {
            if (const auto fault = OptionalFileFault(m_settings.runtime_etc + "/mono/config"))
            {
                Logger().error("C# runtime not started: {}; the game runs without scripts", *fault);
                return;
            }
            mono_set_dirs(m_settings.runtime_lib.c_str(), m_settings.runtime_etc.c_str());
        }
        mono_config_parse(nullptr);

        // With the runtime's default hybrid suspend, a thread that calls the embedding API from
        // native code sits in a state in which several lookups (method descriptions, class
        // initialisation) abort the process as soon as they meet a contended lock. The engine
        // calls in from native code all the time, so the runtime suspends threads by signals.
        ::setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
        KeepThreadFaultsFromEndingTheProgram();
        CountScriptThreads();
        m_slot_a = mono_jit_init(root_domain_name);
        if (!m_slot_a)
        {
            Logger().error("C# runtime failed to start; the game runs without scripts");
            return;
        }
        RouteRuntimeOutput();
        m_assembly = mono_domain_assembly_open(m_slot_a, m_settings.startup_assembly.c_str());
        if (!m_assembly)
        {
            Logger().error("C# scripts not loaded: cannot open \"{}\"", m_settings.startup_assembly);
            return;
        }
        m_image = mono_assembly_get_image(m_assembly);
        if (!m_image)
        {
            Logger().error("C# scripts not loaded: \"{}\" has no image", m_settings.startup_assembly);
            return;
        }

        // Before any managed code runs, so no method is compiled against a missing call.
        RegisterInternalCalls();
        CaptureScriptConsole();
        ListenForThreadFaults();

        m_application_class = mono_class_from_name(m_image, script_namespace, "MainApplication");
        if (!m_application_class)
        {
            Logger().warn("C# scripts have no MainApplication class");
            return;
        }
        m_application = InvokeStatic(*this, ".MainApplication:getInst()", m_application_class);
        if (!m_application)
        {
            Logger().warn("MainApplication.getInst() gave no application object");
            return;
        }
        m_application_handle = mono_gchandle_new(m_application, false);
        // Kept for the application's own use; the engine never calls it.
        m_main = FindVirtualMethod(m_application_class, m_application, ".MainApplication:Main()");
        Logger().info("C# runtime started with \"{}\"", m_settings.startup_assembly);
    }

    void host::CaptureScriptConsole() const
    {
        InvokeStatic(*this, ".ConsoleLog:Capture()", mono_class_from_name(m_image, script_namespace, "ConsoleLog"));
    }

    void host::ListenForThreadFaults() const
    {
        InvokeStatic(*this, ".ThreadFaults:Listen()", mono_class_from_name(m_image, script_namespace, "ThreadFaults"));
    }

    void host::StopRootListening(MonoImage* root_image) const
    {
        // Called in the root domain itself: the calls of InvokeStatic run in the live one.
        MonoClass* faults = mono_class_from_name(root_image, script_namespace, "ThreadFaults");
        MonoMethod* stop = faults ? mono_class_get_method_from_name(faults, "StopListening", 0) : nullptr;
        if (!stop || !MakeCurrent(m_slot_a)) return;
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(stop, nullptr, nullptr, &thrown);
        MakeCurrent(LiveDomain());
    }

    MonoClass* host::FindClass(const std::string& name) const
    {
        if (!IsRunning()) return nullptr;
        return mono_class_from_name(m_image, script_namespace, name.c_str());
    }

    void host::AddReloadListener(reload_listener& listener)
    {
        if (std::find(m_listeners.begin(), m_listeners.end(), &listener) == m_listeners.end())
            m_listeners.push_back(&listener);
    }

    void host::RemoveReloadListener(reload_listener& listener)
    {
        std::erase(m_listeners, &listener);
    }

    bool host::LoadReloadAssembly(MonoAssembly*& assembly, MonoImage*& image)
    {
        assembly = nullptr;
        image = nullptr;
        // Opened like every other data file: a pipe or a folder in its place is refused, never
        // waited on.
        std::string bytes;
        std::string failure = platform::ReadWholeFile(m_settings.reload_assembly, bytes, max_assembly_bytes);
        if (failure.empty() && bytes.empty()) failure = "it is empty";
        if (!failure.empty())
        {
            Logger().error("Hot reload failed: cannot read \"{}\": {}", m_settings.reload_assembly, failure);
            return false;
        }

        // The runtime caches images by file name, and the previous build of the same file is
        // still loaded in the domain being replaced: a name of its own per reload makes sure
        // the new bytes are the ones loaded.
        const std::string name = m_settings.reload_assembly + "#" + std::to_string(m_reload_count + 1);
        for (const std::string& assembly : {m_settings.reload_assembly, name})
        {
            if (const auto fault = SideFileFault(assembly))
            {
                Logger().error("Hot reload failed: {}", *fault);
                return false;
            }
        }
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* opened = mono_image_open_from_data_with_name(bytes.data(), static_cast<u32>(bytes.size()),
                                                                true, &status, false, name.c_str());
        if (!opened)
        {
            Logger().error("Hot reload failed: \"{}\" is not an assembly", m_settings.reload_assembly);
            return false;
        }
        assembly = mono_assembly_load_from_full(opened, name.c_str(), &status, false);
        // The assembly holds its own reference to the image.
        mono_image_close(opened);
        if (!assembly)
        {
            Logger().error("Hot reload failed: \"{}\" could not be loaded", m_settings.reload_assembly);
            return false;
        }
        image = mono_assembly_get_image(assembly);
        if (!image)
        {
            Logger().error("Hot reload failed: \"{}\" has no image", m_settings.reload_assembly);
            return false;
        }
        return true;
    }

    bool host::HotReload()
    {
        const auto started = std::chrono::steady_clock::now();
        const bool reloaded = Reload();
        const auto took = std::chrono::steady_clock::now() - started;
        for (reload_listener* listener : std::vector(m_listeners)) listener->OnReloadEnded(took);
        return reloaded;
    }

    bool host::Reload()
    {
        if (!IsRunning())
        {
            Logger().error("Hot reload refused: the C# runtime is not running");
            return false;
        }
        // Rebuild first: a build that fails must leave the running scripts untouched.
        if (!RunRebuildScript(m_settings.rebuild_script)) return false;

        MonoDomain* previous = LiveDomain();
        MonoDomain* fresh = mono_domain_create_appdomain(const_cast<char*>("Update"), nullptr);
        if (!MakeCurrent(fresh))
        {
            Logger().error("Hot reload failed: no new script domain");
            return false;
        }

        MonoAssembly* assembly = nullptr;
        MonoImage* image = nullptr;
        if (!LoadReloadAssembly(assembly, image))
        {
            MakeCurrent(previous);
            Retire(fresh, m_slot_a);
            return false;
        }

        // The new domain goes live first; the listeners carry what they hold over from the
        // previous one while it still exists, and only then is it unloaded (never the root).
        MonoDomain* retiring = m_slot_a_live ? nullptr : m_slot_b;
        MonoImage* previous_image = m_image;
        m_slot_b = fresh;
        m_slot_a_live = 0;
        m_assembly = assembly;
        m_image = image;
        ++m_reload_count;
        CaptureScriptConsole();
        ListenForThreadFaults();
        // A retired reload domain is unloaded, its listener with it; the root domain stays.
        if (!retiring) StopRootListening(previous_image);
        for (reload_listener* listener : std::vector(m_listeners)) listener->OnScriptsReloaded(previous_image);
        if (retiring)
        {
            MakeCurrent(m_slot_a);
            Retire(retiring, m_slot_a);
        }
        MakeCurrent(fresh);
        Logger().info("C# scripts reloaded from \"{}\"", m_settings.reload_assembly);
        return true;
    }

    void host::Shutdown()
    {
        if (m_shut_down || !m_slot_a) return;
        if (m_application_handle) mono_gchandle_free(m_application_handle);
        m_application_handle = 0;
        m_application = nullptr;
        m_shut_down = true;
        // The clean-up waits for every foreground thread to end, and a script's may never end.
        if (const u32 running = ScriptThreadsRunning(); running != 0)
        {
            Logger().warn("{} script thread{} still running at the quit, not waited for: the program ends without the C# runtime's clean-up",
                          running, running == 1 ? " was" : "s were");
            return;
        }
        root_to_clean_up = m_slot_a;
    }

    void host::CleanUpRuntime()
    {
        MonoDomain* root = root_to_clean_up.exchange(nullptr);
        if (!root) return;
        // The runtime is cleaned up through its root domain, whichever domain is live.
        MakeCurrent(root);
        mono_jit_cleanup(root);
        // The runtime raises its exit event before it stops the threads and the finalizer: only
        // this line says the whole clean-up came back.
        Logger().info("{}", runtime_cleaned_up);
    }

    void host::SayCleanUpCutShort() noexcept
    {
        try
        {
            Logger().warn("The C# runtime's clean-up did not end within {} ms after the shut-down: the program ends without waiting for it",
                          runtime_clean_up_limit.count());
        }
        catch (...)
        {
            // The end the line announces comes all the same.
        }
    }
}
