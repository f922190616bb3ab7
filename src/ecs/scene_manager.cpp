/*
 * Switches the world between scenes and reports how far a load got. ChangeScene, ReloadCurrent and
 * LoadSceneFiles go through instance::Load, which hands the file reader a callback that empties
 * the world. The outcome turns on whether that callback ran: before it, a refusal can be undone by
 * restoring the manager's state; after it, the old contents are gone and the result is partial at
 * worst.
 */
#include "ecs/scene_manager.h"

#include "ecs/coordinator.h"
#include "ecs/world_files.h"
#include "platform/printable.h"
#include "platform/quit_request.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <system_error>

namespace corvane::scene
{
    load_outcome instance::Load(coordinator::instance& world) const
    {
        // Asked to quit meanwhile: the program is ending, and nobody would see the scene.
        if (platform::QuitRequested())
        {
            spdlog::info("Scene \"{}\" is not loaded: asked to quit", platform::Printable(name));
            return load_outcome::refused;
        }
        // A scene without files empties the world and fills nothing, without the load hooks.
        if (scene_file.empty() || entity_info_file.empty() || texture_list_file.empty())
        {
            world.ResetAllEntities();
            return load_outcome::partial;
        }

        bool cleared = false;
        // The reader chooses when to call this. The begin hook sees an emptied world, and the free
        // list is threaded before the reader goes on.
        const auto clear_world = [&world, &cleared] {
            world.ResetAllEntities();
            world.system_manager.OnSceneLoadBegin.Fire();
            world.archetype_manager.ThreadFreeList();
            cleared = true;
        };
        const bool loaded = world.scene_manager.Files().LoadScene(world, scene_file, entity_info_file, clear_world, texture_list_file);
        // Without the callback no begin hook has fired, so the end hook must not fire either.
        if (!cleared) return load_outcome::refused; // the files said why
        if (!loaded)
            spdlog::error("Scene \"{}\" did not load from \"{}\" and \"{}\"", platform::Printable(name), platform::Printable(scene_file),
                          platform::Printable(entity_info_file));
        // Fires after a failed load too, to match the begin hook that has already run.
        world.system_manager.OnSceneLoadEnd.Fire();

        // Calling an unset std::function throws, hence the test.
        if (name != editor_scene && world.scene_manager.texture_list_loader)
            world.scene_manager.texture_list_loader(texture_list_file);
        return loaded ? load_outcome::loaded : load_outcome::partial;
    }

    // The list is read through the parameter because scenes is declared before m_files and so is
    // initialised first.
    manager::manager(coordinator::instance& world, world_files& files, const std::string& list_path)
        : scenes(files.ReadSceneList(list_path))
        , m_coordinator(world)
        , m_files(files)
    {
    }

    bool manager::HasScene(const std::string& name) const
    {
        for (const auto& scene : scenes)
            if (scene.name == name) return true;
        return false;
    }

    // False for a partial load as well, and when there is no current scene.
    bool manager::ReloadCurrent()
    {
        const instance* scene = Current();
        return scene && scene->Load(m_coordinator) == load_outcome::loaded;
    }

    bool manager::SaveWouldDropEntities(const std::string& scene_file) const
    {
        if (lost_on_load.lost_entities == 0) return false;
        std::error_code error;
        // Two spellings of one path, such as "a/../s.json" and "s.json", differ as strings but can
        // name the same file. With the error argument, a path that cannot be examined gives false
        // instead of throwing.
        return scene_file == lost_on_load.scene_file || std::filesystem::equivalent(scene_file, lost_on_load.scene_file, error);
    }

    // The first scene with a matching name wins; an unknown name changes nothing.
    void manager::ChangeScene(const std::string& name)
    {
        if (name.empty())
        {
            if (scenes.empty()) spdlog::warn("The scene list is empty: there is no scene to open");
            ReloadCurrent();
            return;
        }
        for (u64 i = 0; i < scenes.size(); ++i)
        {
            if (scenes[i].name != name) continue;
            const u64 previous = current;
            // The load hooks ask for the current scene: it is the new one while they run.
            current = i;
            // A partial load counts as a switch, since the former scene is already gone from the
            // world.
            if (scenes[i].Load(m_coordinator) != load_outcome::refused) return;
            // If scene 0 is current and scene 2 is refused, current goes from 0 to 2 and back to 0
            // before scene 0 is loaded again.
            current = previous;
            if (platform::QuitRequested()) return;
            // The screen wipes closed for the change and only a load opens them again: the scene
            // the player was in starts over rather than staying hidden behind them.
            spdlog::warn("Scene \"{}\" starts again in place of \"{}\"", platform::Printable(CurrentName()), platform::Printable(name));
            ReloadCurrent();
            return;
        }
    }

    load_outcome manager::LoadSceneFiles(const std::string& scene_file, const std::string& entity_info_file, const std::string& texture_list_file)
    {
        if (scenes.empty())
        {
            spdlog::error("No scene to load \"{}\" into: the scene list is empty", platform::Printable(scene_file));
            return load_outcome::refused;
        }
        instance& scene = scenes[current];
        // Load reads the paths from the scene itself, so they are set first and the whole scene is
        // put back on refusal. A partial load keeps the new paths, and an empty argument for
        // either of the last two keeps the earlier one.
        const instance before = scene;
        scene.scene_file = scene_file;
        if (!entity_info_file.empty()) scene.entity_info_file = entity_info_file;
        if (!texture_list_file.empty()) scene.texture_list_file = texture_list_file;
        const load_outcome outcome = scene.Load(m_coordinator);
        if (outcome == load_outcome::refused) scene = before;
        return outcome;
    }
}
