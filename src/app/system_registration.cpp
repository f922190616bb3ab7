#include "ecs/coordinator.h"

#include "ecs/prefab_event_systems.h"
#include "editor/imgui_system.h"
#include "platform/quit_request.h"
#include "platform/window_system.h"
#include "renderer/debug_system.h"
#include "renderer/render_system.h"
#include "scripting/scripting_system.h"
#include "systems/animation_event_systems.h"
#include "systems/animator_system.h"
#include "systems/camera_system.h"
#include "systems/collision_system.h"
#include "systems/dialogue_system.h"
#include "systems/icon_system.h"
#include "systems/parentchild_system.h"
#include "systems/particle_system.h"
#include "systems/path_system.h"
#include "systems/physics_system.h"
#include "systems/player_camera_system.h"
#include "systems/sound_system.h"
#include "systems/timer_system.h"
#include "systems/tree_system.h"
#include "systems/ui_system.h"
#include "systems/unit_trigger_systems.h"

#include <spdlog/spdlog.h>

namespace corvane::system
{
    namespace
    {
        template <typename... T>
        void RegisterInOrder(manager& systems, coordinator::instance& world)
        {
            (systems.RegisterSystem<T>(world, world.component_manager), ...);
        }

        // Several creation hooks take long (the window's display connection, the C# runtime, the
        // audio device, the renderer's assets), some in one library call that cannot be cut
        // short: asked to quit meanwhile, the systems not made yet never are, and the shut-down
        // path ends the ones that were.
        template <typename... T>
        void RegisterUntilQuit(manager& systems, coordinator::instance& world)
        {
            const auto register_one = [&]<typename S>() {
                if (platform::QuitRequested())
                {
                    spdlog::info("Start-up stopped before the {} was made: asked to quit", S::typedef_v.name);
                    return false;
                }
                systems.RegisterSystem<S>(world, world.component_manager);
                return true;
            };
            (register_one.template operator()<T>() && ...);
        }
    }

    // The order is the order of every callback list: the window polls input before the
    // renderer draws, and each creation hook may keep the systems registered before it.
    void manager::RegisterSystems(coordinator::instance& world)
    {
        RegisterUntilQuit<debug_system, path_system, physics_system, parentchild_system, window_system,
                          scripting_system, collision_system, sound_system, ui_system, particle_system,
                          render_system, animator_system, timer_system, imgui_system, camera_system,
                          icon_system, player_camera_system, dialogue_system, tree_system>(*this, world);

        // Contacts reach the entities' C# scripts.
        collision_system* collisions = world.GetSystem<collision_system>();
        scripting_system* scripts = world.GetSystem<scripting_system>();
        if (collisions && scripts) collisions->SetScriptCalls(&scripts->CollisionCalls());
    }

    // Each event system subscribes its handler to one event when it is created.
    void manager::RegisterEventSystems(coordinator::instance& world)
    {
        RegisterInOrder<onevent_UnitTrigger_system, onevent_UnitTriggerStay_system, onevent_UnitTriggerExit_system,
                        onevent_ParentDeleted_system, onevent_ChildDeleted_system, onevent_ReferencePrefabDeleted_system,
                        onevent_PointCaptured_system, onevent_CapturePointDamaged_system,
                        onevent_ResetAnimation, onevent_FallingAnimation>(*this, world);
    }
}
