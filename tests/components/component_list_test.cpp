/*
 * Pins the registered component list: its order, its display names, which entries are tags, and
 * that no two share a guid. The tests walk registered_types with ForEachType, gather names or
 * guids, and compare names with tables written out by hand. Adding, moving or renaming a type
 * therefore needs a change here as well.
 */
#include "component_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
    using namespace corvane::component;

    // Display names by uid, 1 to 76. Uids are stored in files through archetype guids.
    const std::vector<std::string> names_by_uid = {
        "Mesh", "Scale", "Timer", "Sound", "Child", "Parent", "Offset", "Prefab", "Sphere", "Listener",
        "Rotation", "Animator", "Rigidbody", "Transform", "RigidForce", "EntityScript", "BoundingBox",
        "ReferencePrefab", "Collidable", "Waypoint", "Waypointv1", "Unit State", "Selected", "Health", "Damage",
        "Currency", "Cost", "Socketed", "Name", "Counter", "Shield", "Friendly", "Enemy", "FriendlySpawner",
        "EnemySpawner", "Player", "Base", "HealthBar", "Unit", "WaypointTag", "Text", "Button", "Card", "Deck",
        "Path", "Path Follower", "Spawner", "Mass", "Capture Point", "Frustum", "LineSegment", "Plane", "Ray",
        "Triangle", "Spawner Details", "Icon", "UI", "Camera", "Player Controller", "Slope", "Bounding Volume",
        "Elevator", "Player Interaction", "Pushable", "Crosshair", "Light", "Bulk Sound", "Cinematic",
        "Ability Collectible", "Particle Emitter", "Particle", "DialogueText", "DialogueCollider", "Freezable",
        "Is Jus An Invis Collider Fren", "Transition"};

    const std::set<std::string> tag_names = {
        "Friendly", "Enemy", "Player", "Base", "HealthBar", "Unit", "Icon", "Bounding Volume", "Crosshair",
        "Is Jus An Invis Collider Fren"};

    TEST(ComponentList, ListsTheTypesInUidOrder)
    {
        // A vector, because position counts: "Transform" has uid 14 and must come out at index 13.
        // A type inserted before it would shift it and all later ones.
        std::vector<std::string> listed;
        test_support::ForEachType(registered_types{}, [&]<typename T>() { listed.push_back(info_v<T>.name); });
        EXPECT_EQ(listed, names_by_uid);
    }

    TEST(ComponentList, ExactlyTheTenTagsAreTags)
    {
        std::set<std::string> tags;
        test_support::ForEachType(registered_types{}, [&]<typename T>() {
            if (info_v<T>.kind == type_kind::tag) tags.insert(info_v<T>.name);
        });
        EXPECT_EQ(tags, tag_names);
    }

    TEST(ComponentList, GuidsAreUniqueAndNeverTheEntityGuid)
    {
        // Starts with the entity's guid, so a failed insert below means either a repeat among the
        // components or a clash with the entity.
        std::set<u64> guids{entity::typedef_v.guid};
        test_support::ForEachType(registered_types{}, [&]<typename T>() {
            EXPECT_TRUE(guids.insert(T::typedef_v.guid).second) << T::typedef_v.name;
        });
        // Checked after the loop, when the set holds the guids of all listed types.
        EXPECT_FALSE(guids.contains(aabb::typedef_v.guid));
    }
}
