#include "serialization/scene_file.h"

#include "components/bookkeeping.h"
#include "ecs/coordinator.h"
#include "ecs/pool.h"
#include "serialization/archetype_section.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/entity_info_file.h"
#include "serialization/json_reader.h"
#include "serialization/logger.h"
#include "serialization/non_finite_tally.h"
#include "serialization/safe_file.h"
#include "serialization/world_load.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace corvane::serial
{
    namespace
    {
        // The files a save of the scene may replace together, and so the only ones a journal
        // left beside them may name: the scene, its entity-info file and its texture list (the
        // one the scene list or the editor names; when none is named, the editor's name for it
        // beside the entity-info file: the scene's file name up to ".json"). Loads and saves
        // must agree, or a journal one refuses could be carried out by the other after a newer
        // save.
        std::vector<std::string> SavedTogether(const std::string& scene_file, const std::string& entity_info_file,
                                               const std::string& texture_list_file = {})
        {
            namespace fs = std::filesystem;
            if (!texture_list_file.empty()) return {scene_file, entity_info_file, texture_list_file};
            const std::string name = fs::path(scene_file).filename().string();
            const fs::path texture_list = fs::path(entity_info_file).parent_path() / (name.substr(0, name.find(".json")) + ".texture");
            return {scene_file, entity_info_file, texture_list.string()};
        }
    }

    void WriteScene(pretty_writer& writer, const archetype::manager& archetypes)
    {
        writer.StartObject();
        writer.Key(keys::entities);
        writer.StartArray();

        writer.StartObject();
        writer.Key(keys::archetype_manager);
        archetype::TempMgr manager{archetypes.Entities().EntityHead};
        WriteObject(manager, writer);
        writer.EndObject();

        std::vector<vm::PoolDetails> rows;
        for (const archetype::instance* archetype : archetypes.SavingOrder())
        {
            if (archetype->Pool(0).RowCount() == 0) continue;
            rows.clear();
            for (u32 key = 0; key < archetype::pool_count; ++key)
                for (u32 row = 0; row < archetype->Pool(key).RowCount(); ++row)
                    rows.push_back({key, row});
            WriteArchetypeEntry(writer, *archetype, rows, section_kind::scene);
        }

        writer.EndArray();
        writer.EndObject();
    }

    bool SaveScene(const coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                   std::span<const scene::companion_file> companions)
    {
        std::vector<std::string> together = SavedTogether(scene_file, entity_info_file);
        for (const scene::companion_file& companion : companions) together.push_back(companion.path);
        json_writer scene(scene_file, together);
        WriteScene(scene.writer, world.archetype_manager);
        json_writer entity_info(entity_info_file, together);
        WriteEntityInfo(entity_info.writer, world.archetype_manager);
        std::vector<std::unique_ptr<safe_file>> others;
        std::vector<safe_file*> files{&scene.CompletedFile(), &entity_info.CompletedFile()};
        for (const scene::companion_file& companion : companions)
        {
            others.push_back(std::make_unique<safe_file>(companion.path, together));
            others.back()->Write(companion.text);
            files.push_back(others.back().get());
        }
        return CommitTogether(files);
    }

    bool LoadScene(coordinator::instance& world, const std::string& scene_file, const std::string& entity_info_file,
                   const std::function<void()>& clear_world, const std::string& texture_list_file)
    {
        // A save of these files that a killed process left half done is finished (or undone)
        // first, and what it left beside any of the three is removed.
        RecoverInterruptedSaves(scene_file, SavedTogether(scene_file, entity_info_file, texture_list_file));

        world_load load(world);
        {
            non_finite_tally non_finite(scene_file);
            json_reader scene(scene_file, ArchetypeFileLimits());
            // The program is ending: nobody would see the world emptied.
            if (scene.AskedToQuit()) return false;
            const rapidjson::Value* entities = scene.IsLoaded() ? scene.FindSection(keys::entities) : nullptr;
            if (scene.IsLoaded() && !entities) Logger().error("Cannot read \"{}\": it has no \"{}\"", Printable(scene_file), keys::entities);
            const bool readable = entities && load.ReadEntities(*entities);
            // A scene the world could not hold is refused before the world changes at all; one
            // that cannot be read empties it all the same, and the world is left empty.
            if (const std::string fault = readable ? load.WhyEntitiesDoNotFit() : std::string{}; !fault.empty())
            {
                Logger().error("Scene \"{}\" refused: {}; the world keeps what it holds", Printable(scene_file), fault);
                return false;
            }
            if (clear_world) clear_world();
            world.scene_manager.lost_on_load = {};
            if (!readable)
            {
                if (entities) Logger().error("Scene \"{}\" not loaded", Printable(scene_file));
                return false;
            }
            load.LoadEntities();
            if (load.LostEntities() != 0) world.scene_manager.lost_on_load = {scene_file, load.LostEntities()};
        }

        json_reader entity_info(entity_info_file, EntityInfoFileLimits());
        // The table rebuilt from the rows stands; the program is ending.
        if (entity_info.AskedToQuit()) return false;
        if (const rapidjson::Value* table = entity_info.FindSection(keys::all_entity_info))
            load.LoadEntityInfo(*table);
        else if (entity_info.IsLoaded())
            Logger().error("Cannot read \"{}\": it has no \"{}\"", Printable(entity_info_file), keys::all_entity_info);
        if (!load.TableAdopted())
        {
            Logger().error("The entity table of \"{}\" was rebuilt from its rows: \"{}\" gave no table that matches them",
                Printable(scene_file), Printable(entity_info_file));
            return false;
        }
        return true;
    }
}
