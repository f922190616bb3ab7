/*
 * Saves prefabs with their descendants to a JSON file and loads them back into a world. Both save
 * functions collect root indices, widen them through WithDescendants and hand the result to
 * WritePrefabFile, which groups the entities by archetype. Loading opens the file, finds the
 * prefab section and leaves the building of entities to world_load.
 */
#include "serialization/prefab_file.h"

#include "components/hierarchy.h"
#include "ecs/coordinator.h"
#include "serialization/archetype_section.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"
#include "serialization/logger.h"
#include "serialization/world_load.h"

#include <algorithm>
#include <bitset>
#include <unordered_map>
#include <vector>

namespace corvane::serial
{
    namespace
    {
        // The roots and everything below them through "Children GID"; stale or repeated indices
        // are passed over, so a broken hierarchy cannot loop.
        std::vector<u32> WithDescendants(const entity::table& entities, std::vector<u32> pending)
        {
            // Marks each accepted index, so an entity reached twice, such as a prefab that is also
            // a child of another prefab, is written once.
            std::bitset<entity::max_entities> seen;
            std::vector<u32> found;
            while (!pending.empty())
            {
                const u32 g = pending.back();
                pending.pop_back();
                // The range check has to come first: bitset::test throws for an index past the
                // end, and the table lookup below relies on the bound too.
                if (g >= entity::max_entities || seen.test(g)) continue;
                const entity::info& record = entities[g];
                if (!record.archetype || record.Validation.IsZombie()) continue;
                seen.set(g);
                found.push_back(g);
                // Entities without a parent component are leaves. The order found here follows the
                // stack and the child set, and does not reach the file, since WritePrefabFile
                // sorts the rows.
                if (const ::parent* links = record.archetype->FindComponent<::parent>(record.PoolDetails))
                    pending.insert(pending.end(), links->ChildrenGID.begin(), links->ChildrenGID.end());
            }
            return found;
        }

        // Entities grouped by archetype in creation order, rows in row order, so the same world
        // always gives the same file.
        bool WritePrefabFile(const coordinator::instance& world, const std::string& path, const std::vector<u32>& saved)
        {
            const archetype::manager& archetypes = world.archetype_manager;
            // Keyed by pointer, so its iteration order may differ between runs; it is only looked
            // up, while the loop over Archetypes() sets the order in the file.
            std::unordered_map<const archetype::instance*, std::vector<vm::PoolDetails>> rows;
            for (const u32 g : saved)
            {
                const entity::info& record = archetypes.Entities()[g];
                rows[record.archetype].push_back(record.PoolDetails);
            }

            json_writer file(path);
            pretty_writer& writer = file.writer;
            writer.StartObject();
            writer.Key(keys::prefabs);
            writer.StartArray();
            for (const auto& archetype : archetypes.Archetypes())
            {
                const auto found = rows.find(archetype.get());
                if (found == rows.end()) continue;
                std::vector<vm::PoolDetails>& list = found->second;
                std::sort(list.begin(), list.end(), [](vm::PoolDetails a, vm::PoolDetails b) {
                    // Pool first, then row within the pool: pool 0 row 5 comes before pool 1 row
                    // 2.
                    return a.PoolKey != b.PoolKey ? a.PoolKey < b.PoolKey : a.PoolIndex < b.PoolIndex;
                });
                WriteArchetypeEntry(writer, *archetype, list, section_kind::prefab);
            }
            writer.EndArray();
            writer.EndObject();
            return file.Close();
        }
    }

    bool SavePrefabs(const coordinator::instance& world, const std::string& path)
    {
        std::vector<u32> roots;
        // When the prefab component is not registered, the roots stay empty and a file with an
        // empty array is still written.
        if (const component::info* prefab = world.component_manager.FindInfo(archetype::prefab_guid))
        {
            for (const auto& archetype : world.archetype_manager.Archetypes())
            {
                if (!archetype->Bits().GetBit(prefab->uid)) continue;
                for (u32 key = 0; key < archetype::pool_count; ++key)
                    for (u32 row = 0; row < archetype->Pool(key).RowCount(); ++row)
                        roots.push_back(archetype->Pool(key).EntityAt(row).GlobalIndex);
            }
        }
        return WritePrefabFile(world, path, WithDescendants(world.archetype_manager.Entities(), std::move(roots)));
    }

    bool SavePrefab(const coordinator::instance& world, const std::string& path, const archetype::instance& archetype, u32 row)
    {
        // The row counts within pool 0 alone, so entities in the archetype's other pools cannot be
        // named by this call.
        const vm::instance& pool = archetype.Pool(0);
        if (row >= pool.RowCount())
        {
            Logger().error("Cannot save \"{}\": \"{}\" has no row {}", path, archetype.Name(), row);
            return false;
        }
        return WritePrefabFile(world, path, WithDescendants(world.archetype_manager.Entities(), {pool.EntityAt(row).GlobalIndex}));
    }

    bool LoadPrefabs(coordinator::instance& world, const std::string& path)
    {
        // Has to run before the reader opens the path, so that the reader sees the file as
        // recovery leaves it.
        RecoverInterruptedSaves(path);
        json_reader file(path, ArchetypeFileLimits());
        if (!file.IsLoaded()) return false;
        const rapidjson::Value* prefabs = file.FindSection(keys::prefabs);
        if (!prefabs)
        {
            Logger().error("Cannot read \"{}\": it has no \"{}\"", path, keys::prefabs);
            return false;
        }
        // Reached only once the file has loaded and its section is found; the failures above
        // return before the world is handed to anything that changes it.
        world_load load(world);
        return load.LoadPrefabs(*prefabs);
    }
}
