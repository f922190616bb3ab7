/*
 * Checks that each component type's record holds the callbacks its traits call for. Three
 * hand-written lists sort the types by has_constructor_v and owns_memory_v, and static assertions
 * test that sorting at compile time. The first test then compares the listed names with
 * registered_types plus entity, while the others read info_v records at run time. A newly
 * registered type has to go into exactly one list, or the size assertion stops the build.
 */
#include "component_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
    using namespace corvane::component;
    using details::has_constructor_v;
    using details::is_tag_v;
    using details::owns_memory_v;

    // The folds join one check per type with &&, so a single misfiled type turns the result false;
    // an empty list would give true.
    template <typename... T>
    constexpr bool all_have_constructor(type_list<T...>) { return (has_constructor_v<T> && ...); }
    template <typename... T>
    constexpr bool none_has_constructor(type_list<T...>) { return (!has_constructor_v<T> && ...); }
    template <typename... T>
    constexpr bool all_own_memory(type_list<T...>) { return (owns_memory_v<T> && ...); }
    template <typename... T>
    constexpr bool none_owns_memory(type_list<T...>) { return (!owns_memory_v<T> && ...); }

    // The types whose rows are left as the pool holds them: a new one reads as zeros.
    using without_constructor = type_list<
        entity, child, sphere, listener, health, damage, currency, cost, counter, shield, waypoint_tag, mass,
        spawner_details, freezable,
        friendly, enemy, player, base, healthbar, unit, icon, bounding_volume, crosshair, pure_collider_tag>;

    // The types that own strings, vectors or sets: Destructor, Copy and Move.
    using owning_memory = type_list<
        mesh, sound, parent, prefab, animator, entityscript, boundingbox, reference_prefab, socketed, name,
        friendly_spawner, enemy_spawner, text, button, card, path, ui, player_controller, bulksound, cinematic,
        particle_emitter, dialogue_text, dialogue_collider>;

    // Every other registered type has a Constructor and is plain bytes.
    using plain_with_constructor = type_list<
        scale, timer, offset, rotation, rigidbody, transform, rigidforce, collidable, waypoint, waypointv1,
        unitstate, selected, deck, path_follower, spawner, capture_point, Frustum, LineSegment, Plane, Ray,
        Triangle, camera, slope, elevator, player_interaction, pushable, light, ability_collectible, particle,
        transition>;

    static_assert(none_has_constructor(without_constructor{}));
    static_assert(none_owns_memory(without_constructor{}));
    static_assert(all_have_constructor(owning_memory{}));
    static_assert(all_own_memory(owning_memory{}));
    static_assert(all_have_constructor(plain_with_constructor{}));
    static_assert(none_owns_memory(plain_with_constructor{}));
    // Together with the entity component the three lists cover every registered type once;
    // the test below checks that no type is listed twice or missing.
    static_assert(without_constructor::size + owning_memory::size + plain_with_constructor::size == registered_types::size + 1);

    // aabb stands in none of the three lists, so its traits are asserted separately.
    static_assert(has_constructor_v<aabb> && !owns_memory_v<aabb>);

    // A multiset keeps repeated names. If one type were listed twice and another left out, the
    // size assertion would still hold, but the two multisets would differ.
    template <typename... T>
    std::multiset<std::string> NamesOf(type_list<T...>)
    {
        return {T::typedef_v.name...};
    }

    TEST(ComponentCallbacks, CallbackListsCoverEveryRegisteredTypeOnce)
    {
        auto listed = NamesOf(without_constructor{});
        // merge on a multiset moves equal names across too, so a type present in two lists still
        // shows up twice.
        listed.merge(NamesOf(owning_memory{}));
        listed.merge(NamesOf(plain_with_constructor{}));

        auto registered = NamesOf(registered_types{});
        // entity is listed above but is not part of registered_types, which is also why the size
        // assertion adds 1.
        registered.insert(entity::typedef_v.name);
        EXPECT_EQ(listed, registered);
    }

    TEST(ComponentCallbacks, InfoCarriesExactlyTheCallbacksOfItsKind)
    {
        test_support::ForEachType(registered_types{}, []<typename T>() {
            const info& record = info_v<T>;
            SCOPED_TRACE(record.name);
            // Comparing two booleans checks both directions: a missing callback fails, and so does
            // one that the trait does not allow.
            EXPECT_EQ(record.Constructor != nullptr, has_constructor_v<T>);
            EXPECT_EQ(record.Destructor != nullptr, owns_memory_v<T>);
            EXPECT_EQ(record.Copy != nullptr, owns_memory_v<T>);
            EXPECT_EQ(record.Move != nullptr, owns_memory_v<T>);
            EXPECT_NE(record.UpdateInstances, nullptr);
            EXPECT_EQ(record.kind, is_tag_v<T> ? type_kind::tag : type_kind::data);
            EXPECT_EQ(record.size, is_tag_v<T> ? 1u : sizeof(T));
        });
    }

    TEST(ComponentCallbacks, TagsCarryNoCallbacksButUpdateInstances)
    {
        test_support::ForEachType(registered_types{}, []<typename T>() {
            // The null checks here do not go through has_constructor_v or owns_memory_v, so a tag
            // whose traits were wrong would fail here even if its record agreed with them.
            if constexpr (is_tag_v<T>)
            {
                const info& record = info_v<T>;
                SCOPED_TRACE(record.name);
                EXPECT_EQ(record.Constructor, nullptr);
                EXPECT_EQ(record.Destructor, nullptr);
                EXPECT_EQ(record.Copy, nullptr);
                EXPECT_EQ(record.Move, nullptr);
                EXPECT_NE(record.UpdateInstances, nullptr);
            }
        });
    }

    TEST(ComponentCallbacks, AabbHasARecordButIsNeverRegistered)
    {
        EXPECT_STREQ(info_v<aabb>.name, "AABB");
        EXPECT_EQ(info_v<aabb>.uid, unregistered_uid);
        bool listed = false;
        // Or-ing into listed keeps an early match from being overwritten by later types.
        test_support::ForEachType(registered_types{}, [&]<typename T>() { listed = listed || std::is_same_v<T, aabb>; });
        EXPECT_FALSE(listed);
    }
}
