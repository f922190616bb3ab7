#pragma once

// Keys of the bookkeeping records in scene, entity-info and prefab files. They are the names
// those records are registered under for reflection; the loaders read them directly so that a
// wrong type can refuse the file instead of being skipped member by member.
namespace corvane::serial::keys
{
    constexpr const char* entities = "Entities";
    constexpr const char* all_entity_info = "All Entity Info";
    constexpr const char* prefabs = "Prefabs";

    constexpr const char* guid = "Guid";
    constexpr const char* archetype_manager = "Archetype Manager";
    constexpr const char* entity_head = "EntityHead";
    constexpr const char* entity = "Entity";
    constexpr const char* global_index = "Global Index";

    constexpr const char* entity_info = "Entity Info";
    constexpr const char* archetype_guid = "Archetype Guid";
    constexpr const char* pool_details = "PoolDetails";
    constexpr const char* pool_key = "Pool Key";
    constexpr const char* pool_index = "Pool Index";
    constexpr const char* validation = "Validation";
    constexpr const char* validation_id = "Validation ID";
}
