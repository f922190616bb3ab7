/*
 * Builds the world, switches its pause and cursor state, and hands scene and prefab files to the
 * scene manager's file object. A scene change takes two steps: a request stores the name and
 * starts a countdown, and a later call loads the scene once that countdown is below zero.
 */
#include "ecs/coordinator.h"

#include "ecs/entity.h"
#include "platform/printable.h"
#include "platform/window_system.h"

#include <spdlog/spdlog.h>

namespace corvane::coordinator
{
    // The managers receive a world still under construction, so their constructors may keep the
    // reference but must not use members declared after their own.
    instance::instance(scene::world_files& files)
        : scene_manager(*this, files)
        , archetype_manager(*this)
        , system_manager(frame_clock)
        , script_manager(*this)
        , particle_manager(*this)
        , tree(*this)
        , input_manager(*this)
    {
        // The entity type's guid is 0, which gives it the reserved uid 0 without advancing the uid
        // counter; until this runs, InfoOfUid(0) returns null.
        component_manager.RegisterComponent<component::entity>();
    }

    instance& instance::GetInstance()
    {
        static instance world;
        return world;
    }

    void instance::SetPaused(const bool& paused_flag)
    {
        // Stored before the event fires, so OnPause handlers that read the world see the new
        // state.
        paused = paused_flag;
        SetCursorVisible(paused_flag);
        system_manager.OnPause.Fire(paused_flag);
    }

    void instance::RequestSceneChange(const std::string& name)
    {
        // The first request wins; accepting another would restart the countdown and replace the
        // scene already announced.
        if (!pending_scene.empty()) return;
        if (name != scene::reload_request && !scene_manager.HasScene(name))
        {
            spdlog::warn("Scene change to \"{}\" refused: no such scene in the scene list", platform::Printable(name));
            return;
        }
        pending_scene = name;
        scene_change_countdown = 0.5f;
        system_manager.OnSceneChangeRequest.Fire();
    }

    void instance::CarryOutPendingSceneChange()
    {
        if (pending_scene.empty() || scene_change_countdown >= 0.0f) return;
        // The name is taken out and cleared before the load, so a request made during ChangeScene
        // stays pending instead of being wiped afterwards.
        const std::string name = std::move(pending_scene);
        pending_scene.clear();
        if (name == scene::reload_request)
            scene_manager.ChangeScene({});
        else
            scene_manager.ChangeScene(name);
    }

    void instance::SetCursorVisible(const bool& visible)
    {
        if (cursor_visible == visible) return;
        window_system* window = GetSystem<window_system>();
        // Recorded even when there is no window system to apply it to.
        cursor_visible = visible;
        if (window) window->ShowCursor(visible);
    }

    bool instance::SaveScene(const std::string& scene_file, const std::string& entity_info_file,
                             std::span<const scene::companion_file> companions, bool over_lost_entities) const
    {
        if (!over_lost_entities && scene_manager.SaveWouldDropEntities(scene_file))
        {
            spdlog::error("Not saved over \"{}\": {} of its entities did not load, and saving would drop them for good; "
                          "save under another name, or confirm the save over it",
                          platform::Printable(scene_file), scene_manager.lost_on_load.lost_entities);
            return false;
        }
        return scene_manager.Files().SaveScene(*this, scene_file, entity_info_file, companions);
    }

    bool instance::SavePrefabs(const std::string& path) const
    {
        return scene_manager.Files().SavePrefabs(*this, path);
    }

    bool instance::SavePrefab(const std::string& path, const archetype::instance& archetype, u32 row) const
    {
        return scene_manager.Files().SavePrefab(*this, path, archetype, row);
    }

    bool instance::LoadPrefabs(const std::string& path)
    {
        return scene_manager.Files().LoadPrefabs(*this, path);
    }
}
