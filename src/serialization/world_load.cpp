/*
 * Brings the sections of scene and prefab files into a world, checking each before the world is
 * changed. For a scene the order is ReadEntities, WhyEntitiesDoNotFit, LoadEntities, then
 * LoadEntityInfo: the parsed section waits in m_entities, and the free-list head it carried passes
 * on in m_saved_head. LoadPrefabs uses neither and adds to the list of prefabs made so far.
 */
#include "serialization/world_load.h"

#include "ecs/coordinator.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/entity_info_file.h"
#include "serialization/entity_table_check.h"
#include "serialization/logger.h"
#include "serialization/prefab_links.h"

#include <memory>

namespace corvane::serial
{
    namespace
    {
        // Follows the free list, where each free record's PoolIndex names the next and an index of
        // max_entities or more ends it. Head 5, then 9, then max_entities counts 2. The bound on
        // count ends the walk even if the list loops.
        u32 FreeRecordCount(const entity::table& entities)
        {
            u32 count = 0;
            for (u32 g = entities.EntityHead; g < entity::max_entities && count < entity::max_entities; g = entities[g].PoolDetails.PoolIndex)
                ++count;
            return count;
        }
    }

    bool world_load::ReadEntities(const rapidjson::Value& section)
    {
        if (const std::string fault = ReadArchetypeSection(section, section_kind::scene, m_entities); !fault.empty())
        {
            Logger().error("\"{}\" not loaded: {}", keys::entities, fault);
            m_entities = {};
            return false;
        }
        return true;
    }

    // Call this before LoadEntities, which empties m_entities.
    std::string world_load::WhyEntitiesDoNotFit() const { return CheckMappingBudget(m_world, m_entities, true); }

    void world_load::LoadEntities()
    {
        const std::size_t loaded = LoadArchetypeSection(m_world, m_entities, section_kind::scene).size();
        RebuildEntityTable(m_world.archetype_manager);
        // With 1000 entities in the section and 997 made, 3 are lost; the count must be taken
        // before m_entities is cleared below.
        m_lost_entities = m_entities.entity_count - static_cast<u32>(loaded);
        if (m_lost_entities != 0)
            Logger().error("\"{}\": {} of its {} entities were not loaded", keys::entities, GroupedCount(m_lost_entities),
                           GroupedCount(m_entities.entity_count));
        m_saved_head = m_entities.saved_head;
        m_entities = {};
        m_entities_loaded = true;
    }

    bool world_load::LoadEntityInfo(const rapidjson::Value& section)
    {
        // Read into a table of its own, so a fault found here or in the comparison leaves the
        // rebuilt table in use.
        const auto saved = std::make_unique<saved_table>();
        if (const std::string fault = ReadEntityInfo(section, *saved); !fault.empty())
        {
            Logger().error("\"{}\" not loaded: {}; the entity table is rebuilt from the rows", keys::all_entity_info, fault);
            return false;
        }
        // Only LoadEntities sets the head, so this also refuses a section that comes before the
        // entities.
        if (!m_saved_head)
        {
            Logger().error("\"{}\" not used: the scene gave no \"{}\" \"{}\"; the entity table is rebuilt from the rows",
                keys::all_entity_info, keys::archetype_manager, keys::entity_head);
            return false;
        }
        if (const std::string fault = CompareSavedTable(m_world.archetype_manager, *saved, *m_saved_head); !fault.empty())
        {
            Logger().error("\"{}\" disagrees with the scene ({}); the entity table is rebuilt from the rows", keys::all_entity_info, fault);
            return false;
        }
        AdoptSavedTable(m_world.archetype_manager, *saved, *m_saved_head);
        m_table_adopted = true;
        return true;
    }

    bool world_load::LoadPrefabs(const rapidjson::Value& section)
    {
        archetype_section read;
        std::string fault = ReadArchetypeSection(section, section_kind::prefab, read);
        // The budget is checked only for a section that was read without fault, and the first
        // fault found is the one logged.
        if (fault.empty()) fault = CheckMappingBudget(m_world, read, false);
        if (!fault.empty())
        {
            Logger().error("\"{}\" not loaded: {}", keys::prefabs, fault);
            return false;
        }
        // All or nothing: a part of a prefab (a parent without its children) is no use.
        const u32 wanted = read.entity_count;
        // Counted before any entity is made, so a refusal has nothing to undo. Needing exactly as
        // many records as are free is accepted.
        const u32 free = FreeRecordCount(m_world.archetype_manager.Entities());
        if (wanted > free)
        {
            Logger().error("\"{}\" not loaded: {} entities, but only {} entity records are free", keys::prefabs, wanted, free);
            return false;
        }
        const std::vector<loaded_entity> loaded = LoadArchetypeSection(m_world, read, section_kind::prefab);
        // Only this file's entities are passed, since indices from two files may coincide;
        // m_prefabs gathers those of every file.
        RemapPrefabLinks(m_world, loaded);
        m_prefabs.insert(m_prefabs.end(), loaded.begin(), loaded.end());
        m_prefabs_loaded = true;
        return true;
    }
}
