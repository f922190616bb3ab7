#pragma once
#include "ecs/archetype_manager.h"
#include "ecs/clock.h"
#include "ecs/component_manager.h"
#include "ecs/event_manager.h"
#include "ecs/scene_manager.h"
#include "ecs/system_manager.h"
#include "ecs/world_files.h"
#include "platform/input_manager.h"
#include "scripting/script_manager.h"
#include "systems/aabb_tree.h"
#include "systems/particle_manager.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace corvane::coordinator
{
    // The world: every registry and manager of the engine and the run state shared by the
    // game, the editor and the scripts. Members are built in this order and torn down in
    // reverse; the input manager registers events, so the event manager comes before it.
    class instance
    {
    public:
        // `files` reads and writes the world's scene and prefab files.
        explicit instance(scene::world_files& files = scene::DefaultWorldFiles());
        ~instance() = default;
        instance(const instance&) = delete;
        instance& operator=(const instance&) = delete;

        // The one world of the program, built on first use.
        static instance& GetInstance();

        void SetPaused(const bool& paused);
        void SetCursorVisible(const bool& visible);

        // Asks for a change to a listed scene (or "Reload") at the end of a later frame.
        // Refused while another request is pending and for names the scene list lacks.
        void RequestSceneChange(const std::string& name);
        // Carries out a pending request once its countdown has run out.
        void CarryOutPendingSceneChange();

        // The scene file and its entity-info file (and any companion files), all or none; false
        // when not saved. Refused (logged) over the scene file the world was loaded from when that
        // load left entities out (scene::manager::lost_on_load), unless `over_lost_entities`: the
        // user's say.
        bool SaveScene(const std::string& scene_file, const std::string& entity_info_file,
                       std::span<const scene::companion_file> companions = {}, bool over_lost_entities = false) const;
        // Prefab files: every prefab, or one prefab (the row of the archetype's first pool), each
        // with its children; loading adds the file's prefabs as new entities.
        bool SavePrefabs(const std::string& path) const;
        bool SavePrefab(const std::string& path, const archetype::instance& archetype, u32 row) const;
        bool LoadPrefabs(const std::string& path);

        template <typename T>
        T* GetSystem() const { return system_manager.GetSystem<T>(); }

        // Input actions are registered and bound once, at start-up.
        template <typename T>
        u64 RegisterAction() { return input_manager.RegisterAction<T>(); }
        void BindAction(u64 guid, i32 index, u64 device, u64 kind, u64 slot) { input_manager.BindAction(guid, index, device, kind, slot); }
        bool IsGamepadButtonPressDown(i32 button) const { return input_manager.IsGamepadButtonPressDown(button); }
        bool IsMousePress(i32 button) const { return input_manager.IsMousePress(button); }
        bool IsMouseDown(i32 button) const { return input_manager.IsMouseDown(button); }

        archetype::instance* GetOrCreateArchetypeFromBits(const tools::bits& signature, std::string name)
        {
            return archetype_manager.GetOrCreateArchetypeFromBits(signature, std::move(name));
        }
        std::optional<component::entity> CreateBlankPrefab() { return archetype_manager.CreateBlankPrefab(); }
        std::vector<archetype::instance*> Search(const query::instance& query) const { return archetype_manager.Search(query); }
        template <typename F>
        void ForEach(std::span<const u32> global_indices, F&& fn) { archetype_manager.ForEach(global_indices, std::forward<F>(fn)); }
        // Before every scene load: empties the archetypes, keeps them, and gives their memory back.
        void ResetAllEntities()
        {
            if (archetype_manager.Archetypes().empty()) return;
            archetype_manager.DestroyAllEntities();
            archetype_manager.ReleaseUnusedPages();
        }

        scene::manager scene_manager;
        std::vector<std::filesystem::path> dropped_paths;
        clock frame_clock;
        event::manager event_manager;
        component::manager component_manager;
        archetype::manager archetype_manager;
        system::manager system_manager;
        script::manager script_manager;
        particle::manager particle_manager;
        aabb_tree tree;
        input::manager input_manager;

        bool running = true;
        std::string pending_scene;
        bool paused = false;
        // Set by the editor while it shows a scene for editing: what the scene stores is the
        // designer's, so systems leave it as loaded (no wipe started, no camera switched off)
        // and an editor save writes back exactly what was opened.
        bool editing = false;
        bool cursor_visible = false;
        bool focus_pause_request = false;
        f32 mouse_sensitivity = 1.0f;
        f32 scene_change_countdown = 0.5f;
        bool players_may_toggle = true;
        u32 script_calls_issued = 0;
        u32 script_calls_done = 0;
        std::mutex script_calls_mutex;
        // Raised with every report, so a waiting pass wakes without polling.
        std::condition_variable script_calls_signal;
    };
}

namespace corvane
{
    // Every translation unit gets its own reference; the first to be initialised builds
    // the world during static initialisation, whatever the order across files.
    [[maybe_unused]] static coordinator::instance& World = coordinator::instance::GetInstance();
}
