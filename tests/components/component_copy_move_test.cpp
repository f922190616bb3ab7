/*
 * Exercises the Constructor, Destructor, Copy and Move callbacks of the component types that own
 * memory. The members table names, per type, the fields to fill and compare, and sample turns a
 * seed into a value for each field type. The typed fixture constructs two elements and fills them
 * from seeds 1 and 2; its tests then copy or move and compare field by field. A new owning type
 * needs both a row in the table and an entry in owning_list, and a sample for any field type not
 * yet covered.
 */
#include "component_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace
{
    using namespace corvane::component;
    using corvane::Vector3f;

    // For each type that owns memory: the members that own it, and a few plain members that
    // must travel with them.
    template <typename T>
    struct members;

// Opens the specialization and leaves its brace unclosed, so every row must continue with PLAIN or
// NO_PLAIN, which closes it. Rows hold pointers to members, which Fill and the checks apply to a
// concrete object.
#define OWNS(T, ...) template <> struct members<T> { static constexpr auto owned = std::tuple{__VA_ARGS__};
#define PLAIN(...) static constexpr auto plain = std::tuple{__VA_ARGS__}; };
#define NO_PLAIN static constexpr auto plain = std::tuple<>{}; };

    OWNS(mesh, &mesh::Model, &mesh::Texture) PLAIN(&mesh::ShadowBias, &mesh::CastShadow)
    OWNS(sound, &sound::Path) PLAIN(&sound::SoundEventID, &sound::Trigger, &sound::Playing)
    OWNS(parent, &parent::ChildrenGID) NO_PLAIN
    OWNS(prefab, &prefab::PrefabInstancesGID) NO_PLAIN
    OWNS(animator, &animator::Bones, &animator::CurrentAnimation) PLAIN(&animator::CurrentTime, &animator::FinishedAnimating)
    OWNS(entityscript, &entityscript::ScriptIDs) NO_PLAIN
    OWNS(boundingbox, &boundingbox::Contacts) PLAIN(&boundingbox::MinPoint, &boundingbox::MaxPoint, &boundingbox::IsCollide)
    OWNS(reference_prefab, &reference_prefab::ModifiedComponents) PLAIN(&reference_prefab::PrefabGID)
    OWNS(socketed, &socketed::ParentSocket) PLAIN(&socketed::SocketTransform, &socketed::SyncAnimationWithParent)
    OWNS(name, &name::Name) NO_PLAIN
    OWNS(friendly_spawner, &friendly_spawner::FriendlyPrefabType) PLAIN(&friendly_spawner::FriendlyPrefabGuid)
    OWNS(enemy_spawner, &enemy_spawner::EnemyPrefabType) PLAIN(&enemy_spawner::EnemyPrefabGuid)
    OWNS(text, &text::Font, &text::Text) PLAIN(&text::Color, &text::FontSize)
    OWNS(button, &button::ButtonTextures) PLAIN(&button::PreviousButtonState, &button::ScriptGuid)
    OWNS(card, &card::CardTextures) PLAIN(&card::OriginalPosition, &card::UnitGID)
    OWNS(path, &path::Points) PLAIN(&path::PathID)
    OWNS(ui, &ui::Texture) NO_PLAIN
    OWNS(player_controller, &player_controller::DeviceGuid) PLAIN(&player_controller::MovementForce, &player_controller::CheckpointID)
    OWNS(bulksound, &bulksound::Path, &bulksound::Tags) PLAIN(&bulksound::Played)
    OWNS(cinematic, &cinematic::CinematicInfos) PLAIN(&cinematic::Index, &cinematic::Timer)
    OWNS(particle_emitter, &particle_emitter::Particles, &particle_emitter::ParticleTextureName) PLAIN(&particle_emitter::EmissionCap, &particle_emitter::ParticleSpawnLocation)
    OWNS(dialogue_text, &dialogue_text::DialogueName) PLAIN(&dialogue_text::CurrentIndex, &dialogue_text::InitialScale)
    OWNS(dialogue_collider, &dialogue_collider::DialogueName) NO_PLAIN

#undef OWNS
#undef PLAIN
#undef NO_PLAIN

    using owning_list = type_list<
        mesh, sound, parent, prefab, animator, entityscript, boundingbox, reference_prefab, socketed, name,
        friendly_spawner, enemy_spawner, text, button, card, path, ui, player_controller, bulksound, cinematic,
        particle_emitter, dialogue_text, dialogue_collider>;

    template <typename... T>
    constexpr bool all_own_memory(type_list<T...>) { return (details::owns_memory_v<T> && ...); }
    static_assert(all_own_memory(owning_list{}));

    // Has no body because it is named only inside decltype, where just the return type matters.
    template <typename... T>
    ::testing::Types<T...> AsGtestTypes(type_list<T...>);
    using owning_types = decltype(AsGtestTypes(owning_list{}));

    // Distinct, recognisable values; strings are long enough to live on the heap.
    template <typename E> struct sample;
    template <> struct sample<std::string> { static std::string of(int seed) { return "a value too long for the small-string buffer #" + std::to_string(seed); } };
    template <> struct sample<u32> { static u32 of(int seed) { return static_cast<u32>(seed) * 3u; } };
    // Lies above the 32-bit range, so a copy cut to 32 bits would lose the high part and compare
    // unequal.
    template <> struct sample<u64> { static u64 of(int seed) { return 0x100000000ull + static_cast<u64>(seed); } };
    template <> struct sample<i32> { static i32 of(int seed) { return seed * 5; } };
    template <> struct sample<f32> { static f32 of(int seed) { return static_cast<f32>(seed) + 0.25f; } };
    template <> struct sample<bool> { static bool of(int seed) { return seed % 2 == 1; } };
    template <> struct sample<Vector3f> { static Vector3f of(int seed) { return {f32(seed), f32(seed + 1), f32(seed + 2)}; } };
    template <> struct sample<glm::mat4> { static glm::mat4 of(int seed) { return glm::mat4(f32(seed)); } };
    template <> struct sample<entityscript::ScriptID> { static entityscript::ScriptID of(int seed) { return {sample<std::string>::of(seed)}; } };
    template <> struct sample<button::ButtonTexture> { static button::ButtonTexture of(int seed) { return {sample<std::string>::of(seed)}; } };
    template <> struct sample<cinematic::CinematicInfo> { static cinematic::CinematicInfo of(int seed) { return {f32(seed), f32(seed) + 0.5f}; } };
    // Builds on the element's own sample: a vector of u32 with seed 1 becomes 3, 33, 63. The steps
    // of 10 keep elements apart for the seeds 1 to 3 used here.
    template <typename E> struct sample<std::vector<E>>
    {
        static std::vector<E> of(int seed) { return {sample<E>::of(seed), sample<E>::of(seed + 10), sample<E>::of(seed + 20)}; }
    };
    template <typename E> struct sample<std::unordered_set<E>>
    {
        static std::unordered_set<E> of(int seed) { return {sample<E>::of(seed), sample<E>::of(seed + 10), sample<E>::of(seed + 20)}; }
    };
    template <> struct sample<std::unordered_map<u32, bool>>
    {
        static std::unordered_map<u32, bool> of(int seed) { return {{u32(seed), true}, {u32(seed + 10), false}}; }
    };
    template <> struct sample<std::array<std::string, 3>>
    {
        static std::array<std::string, 3> of(int seed) { return {sample<std::string>::of(seed), sample<std::string>::of(seed + 10), sample<std::string>::of(seed + 20)}; }
    };

    template <typename C>
    bool IsEmpty(const C& owned)
    {
        // std::array::empty() reports only whether the array has zero elements, so for three
        // strings it is false whatever they hold; each string is asked instead.
        if constexpr (std::is_same_v<C, std::array<std::string, 3>>)
            return owned[0].empty() && owned[1].empty() && owned[2].empty();
        else
            return owned.empty();
    }

    template <typename T>
    void Fill(T& value, int seed)
    {
        // The member's declared type selects the sample; a type with no specialization fails to
        // compile. Assignment needs live objects, so the Constructor callback must have run first.
        std::apply([&](auto... member) { ((value.*member = sample<std::remove_cvref_t<decltype(value.*member)>>::of(seed)), ...); },
                   std::tuple_cat(members<T>::owned, members<T>::plain));
    }

    template <typename T>
    void ExpectSameContents(const T& actual, const T& expected)
    {
        // EXPECT_TRUE is a statement, and a comma fold takes expressions, so each check sits in a
        // lambda called on the spot.
        std::apply([&](auto... member) { ([&] { EXPECT_TRUE(actual.*member == expected.*member); }(), ...); },
                   std::tuple_cat(members<T>::owned, members<T>::plain));
    }

    template <typename T>
    void ExpectOwnedEmpty(const T& value)
    {
        std::apply([&](auto... member) { ([&] { EXPECT_TRUE(IsEmpty(value.*member)); }(), ...); }, members<T>::owned);
    }

    // Two live elements of a pool column, built and torn down through the type's callbacks.
    template <typename T>
    class ComponentCopyMove : public ::testing::Test
    {
    protected:
        ComponentCopyMove() : source(0xab), destination(0xcd)
        {
            info_v<T>.Constructor(source.bytes);
            info_v<T>.Constructor(destination.bytes);
            // Different seeds expose a Copy or Move that does nothing: a u32 field in the
            // destination would stay 6 instead of becoming 3.
            Fill(source.value(), 1);
            Fill(destination.value(), 2);
        }
        ~ComponentCopyMove() override
        {
            // Runs for both elements even after the move test, so Move has to leave the source in
            // a state its Destructor can handle.
            info_v<T>.Destructor(source.bytes);
            info_v<T>.Destructor(destination.bytes);
        }

        test_support::row<T> source;
        test_support::row<T> destination;
    };

    TYPED_TEST_SUITE(ComponentCopyMove, owning_types);

    TYPED_TEST(ComponentCopyMove, CopyIsDeepAndIndependent)
    {
        const TypeParam original = this->source.value();
        // The destination comes first and already holds the seed 2 contents, so Copy is tested on
        // replacing a live value, not on filling raw bytes.
        info_v<TypeParam>.Copy(this->destination.bytes, this->source.bytes);
        ExpectSameContents(this->destination.value(), original);
        ExpectSameContents(this->source.value(), original);

        Fill(this->source.value(), 3);
        ExpectSameContents(this->destination.value(), original);
    }

    TYPED_TEST(ComponentCopyMove, MoveTakesOverAndLeavesTheSourceEmpty)
    {
        const TypeParam original = this->source.value();
        info_v<TypeParam>.Move(this->destination.bytes, this->source.bytes);
        ExpectSameContents(this->destination.value(), original);
        // The standard leaves a moved-from string valid but unspecified, so requiring emptiness
        // asks more of Move than that. Plain members of the source are not checked.
        ExpectOwnedEmpty(this->source.value());
    }

    TYPED_TEST(ComponentCopyMove, CopyConstructionIsDeep)
    {
        // Uses the type's copy constructor directly rather than the Copy callback; the other typed
        // tests depend on it for their snapshots.
        TypeParam copy = this->source.value();
        const TypeParam original = this->source.value();
        Fill(this->source.value(), 3);
        ExpectSameContents(copy, original);
    }

    TEST(ComponentCopyMoveTable, CoversEveryTypeThatOwnsMemory)
    {
        std::size_t owning = 0;
        test_support::ForEachType(registered_types{}, [&]<typename T>() { owning += details::owns_memory_v<T> ? 1 : 0; });
        // The static assertion shows that all listed types own memory, so with each one registered
        // and none repeated, equal counts mean that no owning type is missing.
        EXPECT_EQ(owning, owning_list::size);
    }
}
