#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"
#include "serialization/archetype_section.h"

#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <vector>

namespace corvane::serial
{
    // One load of scene or prefab files into a world; the file readers hand it their sections. A section that does not have the expected shape changes nothing, and the
    // world's entity table matches its rows after every section.
    class world_load
    {
    public:
        explicit world_load(coordinator::instance& world) noexcept : m_world(world) {}

        // "Entities", first steps: the section is read and checked, and refused whole (logged)
        // when it does not have the expected shape; then why the emptied world's pools could
        // not hold its archetypes (empty when they could). Nothing in the world changes. The
        // document must outlive the load.
        bool ReadEntities(const rapidjson::Value& section);
        std::string WhyEntitiesDoNotFit() const;
        // Second step, into the emptied world: the scene's archetypes and rows. The entity table
        // is rebuilt from the rows at once, so the world is sound even when no entity-info
        // section follows.
        void LoadEntities();
        // "All Entity Info": the saved table replaces the rebuilt one only when it describes the
        // loaded rows exactly, together with the free-list head saved beside them.
        bool LoadEntityInfo(const rapidjson::Value& section);
        // "Prefabs": every prefab entity of the file, or none when the table cannot take them all.
        bool LoadPrefabs(const rapidjson::Value& section);

        bool EntitiesLoaded() const noexcept { return m_entities_loaded; }
        bool TableAdopted() const noexcept { return m_table_adopted; }
        bool PrefabsLoaded() const noexcept { return m_prefabs_loaded; }
        // Entities of the "Entities" section that could not be loaded (logged).
        u32 LostEntities() const noexcept { return m_lost_entities; }
        // Prefab entities made so far, with the indices their file gave them.
        const std::vector<loaded_entity>& LoadedPrefabs() const noexcept { return m_prefabs; }

    private:
        coordinator::instance& m_world;
        archetype_section m_entities;
        std::optional<u32> m_saved_head;
        u32 m_lost_entities = 0;
        std::vector<loaded_entity> m_prefabs;
        bool m_entities_loaded = false;
        bool m_table_adopted = false;
        bool m_prefabs_loaded = false;
    };
}
