#include "app/engine.h"

#include "app/action_registration.h"
#include "assets/texture_manager.h"
#include "ecs/coordinator.h"
#include "platform/console.h"
#include "platform/core_kit.h"
#include "platform/process_end.h"
#include "platform/quit_request.h"
#include "platform/window_system.h"
#include "scripting/host.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <spdlog/spdlog.h>

#include <thread>

namespace corvane
{
    namespace
    {
        constexpr std::size_t MinimumWorkers = 1;

        std::size_t WorkerCount()
        {
            const unsigned cores = std::thread::hardware_concurrency();
            return cores > 1 ? cores - 1 : MinimumWorkers;
        }
    }

    void Initialize(coordinator::instance& world)
    {
        world.component_manager.RegisterComponents();
        world.system_manager.RegisterSystems(world);
        world.system_manager.RegisterEventSystems(world);
        world.script_manager.RegisterScripts();
        RegisterInputActions(world);
        // The first frame then switches the maximised window to full screen.
        if (const window_system* windows = world.GetSystem<window_system>(); windows && windows->window)
            glfwMaximizeWindow(windows->window);
        // Every scene but the editor's loads its textures through the texture manager.
        world.scene_manager.texture_list_loader = LoadSceneTextureList;
        world.scene_manager.ChangeScene({});
    }

    void RunMainLoop(coordinator::instance& world)
    {
        // A signal may have come while the first scene loaded: no frame runs after it.
        if (platform::QuitSignalled()) world.running = false;
        while (world.running)
        {
            world.system_manager.Run();
            world.scene_change_countdown -= world.frame_clock.dt;
            if (platform::QuitSignalled()) world.running = false;
        }
    }

    void Shutdown(coordinator::instance& world)
    {
        world.system_manager.OnTerminate.Fire();
        world.archetype_manager.DestroyAllEntities();
    }

    void RunEngine(coordinator::instance& world)
    {
        platform::HideConsoleWindow();
        auto kit_context = kit::CreateContext();
        kit_context->scheduler.Start(WorkerCount());

        world.archetype_manager.ThreadFreeList();
        // The game runs C# scripts: the runtime starts when the scripting system is created.
        mono::host::Configure({});
        Initialize(world);

        RunMainLoop(world);
        // The one line that tells a log reader the program ended as asked, not by a crash.
        spdlog::info(platform::QuitSignalled() ? "Quit signal received: shutting down" : "Shutting down");
        spdlog::default_logger()->flush();
        Shutdown(world);

        kit_context->scheduler.Stop();
        kit_context.reset();
        // The engine's own shut-down is done: every save made, the editor's play folder gone.
        // What is left is the runtime's, whose threads (scripts' ones it could not wait for,
        // its own) may still use what static objects hold: the program ends here, before exit
        // would tear those down under them, and its clean-up, which a script can hold for good,
        // gets a deadline.
        platform::EndProcessAfter(&mono::host::CleanUpRuntime, mono::runtime_clean_up_limit, &mono::host::SayCleanUpCutShort);
    }
}
