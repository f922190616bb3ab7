/*
 * Registers the spawner components with RTTR. The two prefab type strings are exposed by
 * reference, while the positions, guids and Prefab GID are read as copies, so an edited copy must
 * be set back on the property. SpawnIndex has no entry and is invisible to reflection.
 */
#include "components/spawners.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<spawner>("Spawner")
        .constructor<>()(as_value)
        .property("Spawn Position", &spawner::SpawnPosition);

    registration::class_<friendly_spawner>("FriendlySpawner")
        .constructor<>()(as_value)
        .property("Friendly Prefab Type", &friendly_spawner::FriendlyPrefabType)(by_reference)
        .property("Friendly Prefab Guid", &friendly_spawner::FriendlyPrefabGuid);

    registration::class_<enemy_spawner>("EnemySpawner")
        .constructor<>()(as_value)
        .property("Enemy Prefab Type", &enemy_spawner::EnemyPrefabType)(by_reference)
        .property("Enemy Prefab Guid", &enemy_spawner::EnemyPrefabGuid);

    registration::class_<spawner_details>("Spawner Details")
        .constructor<>()(as_value)
        .property("Prefab GID", &spawner_details::PrefabGID);
}
