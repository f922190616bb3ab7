/*
 * Drives the script-facing component accessors against a live test world and compares their effect
 * with the component fields themselves. A table pairs each label with a check built from a field
 * pointer and its accessor functions, and one test runs the whole table on an entity that has the
 * needed components. The other tests cover what the table does not express: conversions and side
 * effects, child lookup by name, and indices or addresses that lead to no live component.
 */
#include "mono_fixture.h"

#include "scripting/accessors.h"
#include "scripting/component_calls.h"
#include "scripting/managed_string.h"

#include <functional>

namespace
{
    using namespace scripting_test;
    using mono::FromManaged;
    using mono::ToManaged;

    // One entity with every component the accessors reach; `aabb` is never registered, so no
    // entity can have it.
    using everything = type_list<name, transform, animator, boundingbox, mesh, offset, rotation, scale, collidable,
                                 path_follower, mass, rigidbody, rigidforce, sphere, sound, text, child, parent, elevator,
                                 camera, pushable, player_controller, ability_collectible, dialogue_collider, dialogue_text,
                                 particle_emitter, freezable>;

    // Holds the two entities the checks work on. Get, full and bare have to be public because the
    // checks are lambdas made in free functions, outside the class, and reach them through a
    // reference to the test.
    class component_calls_test : public scripted_world
    {
    public:
        using scripted_world::Get;

        // The pointer only carries the type list, so that the compiler can deduce T... from it. It
        // is passed as null and never read.
        template <typename... T>
        u32 CreateFrom(type_list<T...>*) { return Create<T...>(); }

        // These initializers run once the scripted_world base is built, and GoogleTest makes a new
        // fixture object for each test, so no test sees values another one left. The entity bare
        // has a name and nothing else, which makes it the live entity that lacks the component
        // under test.
        u32 full = CreateFrom(static_cast<everything*>(nullptr));
        u32 bare = Create<name>();
    };

    // Sets a distinctive value through the setter, then checks the field itself and the getter;
    // with a null address the getter gives zero and the setter changes nothing.
    struct accessor_case
    {
        // Printed when the check fails. The check itself is a std::function so that cases for
        // different fields and value types fit in one array.
        const char* label;
        std::function<::testing::AssertionResult(component_calls_test&, u32 entity)> check;
    };

    // Address accessors of a value field.
    template <auto Field, typename V>
    accessor_case ValueCase(const char* label, void* (*address_of)(u32), void (*set)(void*, V), V (*get)(void*), V sample)
    {
        // Captures by value, since the accessor pointers and the sample are parameters that are
        // gone by the time a test runs the check. V is deduced from the setter, the getter and the
        // sample, so all three must agree exactly on the type.
        return {label, [=](component_calls_test& test, u32 entity) -> ::testing::AssertionResult {
                    using C = typename mono::access::member_of<decltype(Field)>::component;
                    void* address = address_of(entity);
                    // Scripts hold the address of the whole component, not of the field. Each
                    // setter and getter finds its own field from there, which is why one
                    // GetAddress serves all the fields of a component.
                    if (address != &test.template Get<C>(entity)) return ::testing::AssertionFailure() << "GetAddress is not the component";
                    set(address, sample);
                    // The field may be stored in another type than the one scripts use, so the
                    // sample is converted to the field's type before comparing. The getter below
                    // is compared in the script's type instead.
                    if (!(test.template Get<C>(entity).*Field == static_cast<mono::access::field_t<Field>>(sample))) return ::testing::AssertionFailure() << "field not set";
                    if (!(get(address) == sample)) return ::testing::AssertionFailure() << "getter does not read it back";
                    set(nullptr, V{});
                    // The null write passes V{}, so the sample must still be there. With a sample
                    // of 2.5f, a write that reached the component would leave 0.
                    if (!(get(address) == sample)) return ::testing::AssertionFailure() << "a null address was written";
                    if (!(get(nullptr) == V{})) return ::testing::AssertionFailure() << "a null address does not read as zero";
                    return ::testing::AssertionSuccess();
                }};
    }

    // Address accessors of a vector field.
    template <auto Field>
    accessor_case VectorCase(const char* label, void* (*address_of)(u32), void (*set)(void*, f32, f32, f32), Vector3f (*get)(void*))
    {
        // The same round trip as ValueCase, except that the setter takes three separate floats
        // while the getter returns a whole Vector3f. The values differ from each other, so swapped
        // axes would show, and each is exact in binary, so comparing with == is sound.
        return {label, [=](component_calls_test& test, u32 entity) -> ::testing::AssertionResult {
                    using C = typename mono::access::member_of<decltype(Field)>::component;
                    void* address = address_of(entity);
                    set(address, 1.5f, -2.0f, 8.25f);
                    if (!(test.template Get<C>(entity).*Field == Vector3f{1.5f, -2.0f, 8.25f})) return ::testing::AssertionFailure() << "field not set";
                    if (!(get(address) == Vector3f{1.5f, -2.0f, 8.25f})) return ::testing::AssertionFailure() << "getter does not read it back";
                    set(nullptr, 9, 9, 9);
                    if (!(get(nullptr) == Vector3f{})) return ::testing::AssertionFailure() << "a null address does not read as zero";
                    return ::testing::AssertionSuccess();
                }};
    }

    // Address accessors of a text field.
    template <auto Field>
    accessor_case TextCase(const char* label, void* (*address_of)(u32), void (*set)(void*, MonoString*), MonoString* (*get)(void*))
    {
        // Text crosses between managed strings and the component's own string here, so the check
        // looks at both directions: the field after the setter, and the getter's result turned
        // back with FromManaged.
        return {label, [=](component_calls_test& test, u32 entity) -> ::testing::AssertionResult {
                    using C = typename mono::access::member_of<decltype(Field)>::component;
                    // ToManaged runs inside the lambda, so the managed string is made during the
                    // test and not while the table is being built.
                    void* address = address_of(entity);
                    set(address, ToManaged("Spielzeugkiste \xc3\xa4"));
                    // The bytes c3 a4 are a single non-ASCII character in UTF-8. They must come
                    // through both conversions unchanged.
                    if (test.template Get<C>(entity).*Field != "Spielzeugkiste \xc3\xa4") return ::testing::AssertionFailure() << "field not set";
                    if (FromManaged(get(address)) != "Spielzeugkiste \xc3\xa4") return ::testing::AssertionFailure() << "getter does not read it back";
                    set(address, nullptr);
                    // The field held text a moment ago, so finding it empty proves that a null
                    // string clears it and is not ignored.
                    if (!(test.template Get<C>(entity).*Field).empty()) return ::testing::AssertionFailure() << "a null string is not empty";
                    // A null address gives a null managed string, not an empty one.
                    if (get(nullptr) != nullptr) return ::testing::AssertionFailure() << "a null address does not read as null";
                    return ::testing::AssertionSuccess();
                }};
    }

    // Read-only getters: the field is written directly.
    template <auto Field, typename V>
    accessor_case ReadOnlyCase(const char* label, void* (*address_of)(u32), V (*get)(void*), V sample)
    {
        // Takes no setter, so the sample goes straight into the field. CollisionLayer is among
        // these cases although it has a setter, because that setter also records a layer bit and
        // has a test of its own.
        return {label, [=](component_calls_test& test, u32 entity) -> ::testing::AssertionResult {
                    using C = typename mono::access::member_of<decltype(Field)>::component;
                    test.template Get<C>(entity).*Field = sample;
                    if (!(get(address_of(entity)) == sample)) return ::testing::AssertionFailure() << "getter does not read the field";
                    if (!(get(nullptr) == V{})) return ::testing::AssertionFailure() << "a null address does not read as zero";
                    return ::testing::AssertionSuccess();
                }};
    }

    // Accessors that take the entity instead of an address.
    template <auto Field, typename V>
    accessor_case ValueOfCase(const char* label, void (*set)(u32, V), V (*get)(u32), V sample)
    {
        // Here the accessor looks the component up from the entity index on every call, so there
        // is no address to check. The failure inputs change to match: an entity without the
        // component and an index outside the table take the place of the null address.
        return {label, [=](component_calls_test& test, u32 entity) -> ::testing::AssertionResult {
                    using C = typename mono::access::member_of<decltype(Field)>::component;
                    set(entity, sample);
                    if (!(test.template Get<C>(entity).*Field == sample)) return ::testing::AssertionFailure() << "field not set";
                    if (!(get(entity) == sample)) return ::testing::AssertionFailure() << "getter does not read it back";
                    set(test.bare, sample);
                    // The set on bare just before must be ignored without harm. If it had landed
                    // somewhere the getter reads, the sample would come back here in place of
                    // zero.
                    if (!(get(test.bare) == V{})) return ::testing::AssertionFailure() << "an entity without the component does not read as zero";
                    // max_entities is the first index outside the table, the one an off-by-one
                    // bounds check would let through.
                    if (!(get(entity::max_entities) == V{})) return ::testing::AssertionFailure() << "an index past the table does not read as zero";
                    return ::testing::AssertionSuccess();
                }};
    }

    // Vector form of ValueOfCase, for accessors that take an entity index. Indices past the table
    // are not tried here; BadIndicesAndAddressesReachNothing does that with
    // MONO_BOUNDINGBOX::GetMax.
    template <auto Field>
    accessor_case VectorOfCase(const char* label, void (*set)(u32, f32, f32, f32), Vector3f (*get)(u32))
    {
        return {label, [=](component_calls_test& test, u32 entity) -> ::testing::AssertionResult {
                    using C = typename mono::access::member_of<decltype(Field)>::component;
                    set(entity, -1, 0.5f, 4);
                    if (!(test.template Get<C>(entity).*Field == Vector3f{-1, 0.5f, 4})) return ::testing::AssertionFailure() << "field not set";
                    if (!(get(entity) == Vector3f{-1, 0.5f, 4})) return ::testing::AssertionFailure() << "getter does not read it back";
                    set(test.bare, 1, 1, 1);
                    if (!(get(test.bare) == Vector3f{})) return ::testing::AssertionFailure() << "an entity without the component does not read as zero";
                    return ::testing::AssertionSuccess();
                }};
    }

    // Building this table only stores function pointers and samples; no accessor is called until a
    // test runs a check. Each sample's literal has to match the accessor's type, hence u8{9} for
    // the collision layer, 2u for the dialogue state and plain 2 for the pushable state. To add an
    // accessor, add a line with the helper that fits its signature, and make sure its component is
    // in the list named everything, since the checks call Get for it on full.
    const accessor_case accessor_cases[] = {
        TextCase<&animator::CurrentAnimation>("Animator CurrentAnimationName", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::SetCurrentAnimationName, MONO_ANIMATOR::GetCurrentAnimationName),
        ValueCase<&animator::CurrentTime>("Animator CurrentAnimationTime", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::SetCurrentAnimationTime, MONO_ANIMATOR::GetCurrentAnimationTime, 2.5f),
        ValueCase<&animator::PlayOnce>("Animator PlayOnce", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::SetPlayOnce, MONO_ANIMATOR::GetPlayOnce, true),
        ReadOnlyCase<&animator::FinishedAnimating>("Animator FinishedAnimating", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::GetFinishedAnimating, true),
        ValueCase<&animator::PauseAnimation>("Animator PauseAnimation", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::SetPauseAnimation, MONO_ANIMATOR::GetPauseAnimation, true),
        ValueCase<&animator::PauseAtTime>("Animator PauseAtTime", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::SetPauseAtTime, MONO_ANIMATOR::GetPauseAtTime, 7.0f),
        ValueCase<&animator::Reversed>("Animator Reversed", MONO_ANIMATOR::GetAddress, MONO_ANIMATOR::SetReversed, MONO_ANIMATOR::GetReversed, true),
        VectorOfCase<&boundingbox::MinPoint>("BoundingBox Min", MONO_BOUNDINGBOX::SetMin, MONO_BOUNDINGBOX::GetMin),
        VectorOfCase<&boundingbox::MaxPoint>("BoundingBox Max", MONO_BOUNDINGBOX::SetMax, MONO_BOUNDINGBOX::GetMax),
        VectorCase<&transform::Offset>("Transform Offset", MONO_TRANSFORM::GetAddress, MONO_TRANSFORM::SetOffset, MONO_TRANSFORM::GetOffset),
        VectorCase<&transform::Position>("Transform Position", MONO_TRANSFORM::GetAddress, MONO_TRANSFORM::SetPosition, MONO_TRANSFORM::GetPosition),
        TextCase<&mesh::Model>("Mesh Model", MONO_MESH::GetAddress, MONO_MESH::SetModel, MONO_MESH::GetModel),
        TextCase<&mesh::Texture>("Mesh Texture", MONO_MESH::GetAddress, MONO_MESH::SetTexture, MONO_MESH::GetTexture),
        ValueCase<&mesh::ShadowBias>("Mesh Bias", MONO_MESH::GetAddress, MONO_MESH::SetBias, MONO_MESH::GetBias, -3),
        ValueCase<&mesh::Active>("Mesh Active", MONO_MESH::GetAddress, MONO_MESH::SetActive, MONO_MESH::GetActive, false),
        TextCase<&name::Name>("Name Name", MONO_NAME::GetAddress, MONO_NAME::SetName, MONO_NAME::GetName),
        VectorCase<&offset::PositionOffset>("Offset PosOffset", MONO_OFFSET::GetAddress, MONO_OFFSET::SetPosOffset, MONO_OFFSET::GetPosOffset),
        VectorCase<&offset::RotationOffset>("Offset RotOffset", MONO_OFFSET::GetAddress, MONO_OFFSET::SetRotOffset, MONO_OFFSET::GetRotOffset),
        VectorCase<&offset::ScaleOffset>("Offset ScaleOffset", MONO_OFFSET::GetAddress, MONO_OFFSET::SetScaleOffset, MONO_OFFSET::GetScaleOffset),
        VectorCase<&rotation::Rotation>("Rotation Value", MONO_ROTATION::GetAddress, MONO_ROTATION::SetValue, MONO_ROTATION::GetValue),
        VectorCase<&scale::Scale>("Scale Value", MONO_SCALE::GetAddress, MONO_SCALE::SetValue, MONO_SCALE::GetValue),
        ReadOnlyCase<&collidable::CollisionLayer>("CollisionLayer CollisionLayer", MONO_COLLISIONLAYER::GetAddress, MONO_COLLISIONLAYER::GetCollisionLayer, u8{9}),
        ValueCase<&path_follower::PathID>("PathFollower PathID", MONO_PATHFOLLOWER::GetAddress, MONO_PATHFOLLOWER::SetPathID, MONO_PATHFOLLOWER::GetPathID, 4),
        ValueCase<&path_follower::Distance>("PathFollower Distance", MONO_PATHFOLLOWER::GetAddress, MONO_PATHFOLLOWER::SetDistance, MONO_PATHFOLLOWER::GetDistance, 3.5f),
        ValueCase<&path_follower::TravelSpeed>("PathFollower TravelSpeed", MONO_PATHFOLLOWER::GetAddress, MONO_PATHFOLLOWER::SetTravelSpeed, MONO_PATHFOLLOWER::GetTravelSpeed, 0.75f),
        ValueCase<&path_follower::BackAndForth>("PathFollower BackAndForth", MONO_PATHFOLLOWER::GetAddress, MONO_PATHFOLLOWER::SetBackAndForth, MONO_PATHFOLLOWER::GetBackAndForth, true),
        ValueCase<&path_follower::Reversed>("PathFollower Reversed", MONO_PATHFOLLOWER::GetAddress, MONO_PATHFOLLOWER::SetReversed, MONO_PATHFOLLOWER::GetReversed, true),
        ValueCase<&path_follower::PauseTravel>("PathFollower PauseTravel", MONO_PATHFOLLOWER::GetAddress, MONO_PATHFOLLOWER::SetPauseTravel, MONO_PATHFOLLOWER::GetPauseTravel, true),
        ValueCase<&mass::Mass>("Mass Mass", MONO_MASS::GetAddress, MONO_MASS::SetMass, MONO_MASS::GetMass, 4.0f),
        ValueCase<&mass::InvMass>("Mass InvMass", MONO_MASS::GetAddress, MONO_MASS::SetInvMass, MONO_MASS::GetInvMass, 0.125f),
        VectorCase<&rigidbody::Acceleration>("Rigidbody Accel", MONO_RIGIDBODY::GetAddress, MONO_RIGIDBODY::SetAccel, MONO_RIGIDBODY::GetAccel),
        VectorCase<&rigidbody::Velocity>("Rigidbody Velocity", MONO_RIGIDBODY::GetAddress, MONO_RIGIDBODY::SetVelocity, MONO_RIGIDBODY::GetVelocity),
        ValueCase<&rigidforce::StaticFriction>("Rigidforce StaticFriction", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetStaticFriction, MONO_RIGIDFORCE::GetStaticFriction, 0.4f),
        ValueCase<&rigidforce::DynamicFriction>("Rigidforce DynamicFriction", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetDynamicFriction, MONO_RIGIDFORCE::GetDynamicFriction, 0.3f),
        VectorCase<&rigidforce::Force>("Rigidforce Forces", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetForces, MONO_RIGIDFORCE::GetForces),
        VectorCase<&rigidforce::Moment>("Rigidforce Momentum", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetMomentum, MONO_RIGIDFORCE::GetMomentum),
        ValueCase<&rigidforce::Restitution>("Rigidforce Restitution", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetRestitution, MONO_RIGIDFORCE::GetRestitution, 0.9f),
        ValueCase<&rigidforce::GravityAffected>("Rigidforce GravityAffected", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetGravityAffected, MONO_RIGIDFORCE::GetGravityAffected, false),
        ValueCase<&rigidforce::CollisionAffected>("Rigidforce CollisionAffected", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::SetCollisionAffected, MONO_RIGIDFORCE::GetCollisionAffected, true),
        ReadOnlyCase<&rigidforce::GravityActive>("Rigidforce GravityActive", MONO_RIGIDFORCE::GetAddress, MONO_RIGIDFORCE::GetGravityActive, true),
        ValueCase<&sphere::Radius>("Sphere Radius", MONO_SPHERE::GetAddress, MONO_SPHERE::SetRadius, MONO_SPHERE::GetRadius, 2.5f),
        ReadOnlyCase<&sphere::IsCollide>("Sphere Collided", MONO_SPHERE::GetAddress, MONO_SPHERE::GetCollided, true),
        TextCase<&sound::Path>("Sound SoundID", MONO_SOUND::GetAddress, MONO_SOUND::SetSoundID, MONO_SOUND::GetSoundID),
        ValueCase<&sound::Is3DSound>("Sound Is3DSound", MONO_SOUND::GetAddress, MONO_SOUND::SetIs3DSound, MONO_SOUND::GetIs3DSound, true),
        ValueCase<&sound::Triggerable>("Sound IsTriggerable", MONO_SOUND::GetAddress, MONO_SOUND::SetIsTriggerable, MONO_SOUND::GetIsTriggerable, true),
        ValueCase<&sound::Trigger>("Sound Trigger", MONO_SOUND::GetAddress, MONO_SOUND::SetTrigger, MONO_SOUND::GetTrigger, true),
        TextCase<&text::Font>("Text Font", MONO_TEXT::GetAddress, MONO_TEXT::SetFont, MONO_TEXT::GetFont),
        TextCase<&text::Text>("Text Text", MONO_TEXT::GetAddress, MONO_TEXT::SetText, MONO_TEXT::GetText),
        VectorCase<&text::Color>("Text Color", MONO_TEXT::GetAddress, MONO_TEXT::SetColor, MONO_TEXT::GetColor),
        ValueOfCase<&elevator::StartTime>("Elevator StartTime", MONO_ELEVATOR::SetStartTime, MONO_ELEVATOR::GetStartTime, 1.25f),
        ValueOfCase<&elevator::StopTime>("Elevator StopTime", MONO_ELEVATOR::SetStopTime, MONO_ELEVATOR::GetStopTime, 6.5f),
        ValueOfCase<&elevator::UnitUnder>("Elevator UnitUnder", MONO_ELEVATOR::SetUnitUnder, MONO_ELEVATOR::GetUnitUnder, true),
        ValueCase<&camera::Active>("Camera Active", MONO_CAMERA::GetAddress, MONO_CAMERA::SetActive, MONO_CAMERA::GetActive, false),
        VectorCase<&camera::Eye>("Camera Pos", MONO_CAMERA::GetAddress, MONO_CAMERA::SetPos, MONO_CAMERA::GetPos),
        ValueCase<&pushable::State>("Pushable State", MONO_PUSHABLE::GetAddress, MONO_PUSHABLE::SetState, MONO_PUSHABLE::GetState, 2),
        ValueOfCase<&player_controller::PlayerFPSStatus>("PlayerController FPSMode", MONO_PLAYERCONTROLLER::SetFPSMode, MONO_PLAYERCONTROLLER::GetFPSMode, true),
        ValueOfCase<&player_controller::PlayerGrowAvailable>("PlayerController GrowStatus", MONO_PLAYERCONTROLLER::SetGrowStatus, MONO_PLAYERCONTROLLER::GetGrowStatus, true),
        ValueOfCase<&player_controller::PlayerShrinkAvailable>("PlayerController ShrinkStatus", MONO_PLAYERCONTROLLER::SetShrinkStatus, MONO_PLAYERCONTROLLER::GetShrinkStatus, true),
        ValueOfCase<&player_controller::PlayerFreezeAvailable>("PlayerController FreezeStatus", MONO_PLAYERCONTROLLER::SetFreezeStatus, MONO_PLAYERCONTROLLER::GetFreezeStatus, true),
        ValueOfCase<&player_controller::CheckpointID>("PlayerController CheckpointID", MONO_PLAYERCONTROLLER::SetCheckpointID, MONO_PLAYERCONTROLLER::GetCheckpointID, 12),
        ValueCase<&ability_collectible::EnableGrowAbility>("AbilityCollectible GrowStatus", MONO_ABILITYCOLLECTIBLE::GetAddress, MONO_ABILITYCOLLECTIBLE::SetGrowStatus, MONO_ABILITYCOLLECTIBLE::GetGrowStatus, true),
        ValueCase<&ability_collectible::EnableShrinkAbility>("AbilityCollectible ShrinkStatus", MONO_ABILITYCOLLECTIBLE::GetAddress, MONO_ABILITYCOLLECTIBLE::SetShrinkStatus, MONO_ABILITYCOLLECTIBLE::GetShrinkStatus, true),
        ValueCase<&ability_collectible::EnableFreezeAbility>("AbilityCollectible FreezeStatus", MONO_ABILITYCOLLECTIBLE::GetAddress, MONO_ABILITYCOLLECTIBLE::SetFreezeStatus, MONO_ABILITYCOLLECTIBLE::GetFreezeStatus, true),
        TextCase<&dialogue_collider::DialogueName>("DialogueCollider DialogueName", MONO_DIALOGUECOLLIDER::GetAddress, MONO_DIALOGUECOLLIDER::SetDialogueName, MONO_DIALOGUECOLLIDER::GetDialogueName),
        TextCase<&dialogue_text::DialogueName>("DialogueText DialogueName", MONO_DIALOGUETEXT::GetAddress, MONO_DIALOGUETEXT::SetDialogueName, MONO_DIALOGUETEXT::GetDialogueName),
        ValueCase<&dialogue_text::ElapsedTime>("DialogueText ElapsedTime", MONO_DIALOGUETEXT::GetAddress, MONO_DIALOGUETEXT::SetElapsedTime, MONO_DIALOGUETEXT::GetElapsedTime, 1.75f),
        ValueCase<&dialogue_text::State>("DialogueText State", MONO_DIALOGUETEXT::GetAddress, MONO_DIALOGUETEXT::SetState, MONO_DIALOGUETEXT::GetState, 2u),
        VectorCase<&dialogue_text::InitialScale>("DialogueText InitialScale", MONO_DIALOGUETEXT::GetAddress, MONO_DIALOGUETEXT::SetInitialScale, MONO_DIALOGUETEXT::GetInitialScale),
        ValueCase<&dialogue_text::CurrentIndex>("DialogueText Index", MONO_DIALOGUETEXT::GetAddress, MONO_DIALOGUETEXT::SetIndex, MONO_DIALOGUETEXT::GetIndex, 5u),
        ValueCase<&particle_emitter::EmitterLifetime>("ParticleEmitter EmitterLifetime", MONO_PARTICLEEMITTER::GetAddress, MONO_PARTICLEEMITTER::SetEmitterLifetime, MONO_PARTICLEEMITTER::GetEmitterLifetime, 3.0f),
        TextCase<&particle_emitter::ParticleTextureName>("ParticleEmitter ParticleTexture", MONO_PARTICLEEMITTER::GetAddress, MONO_PARTICLEEMITTER::SetParticleTexture, MONO_PARTICLEEMITTER::GetParticleTexture),
        ValueCase<&particle_emitter::EmissionRate>("ParticleEmitter EmissionRate", MONO_PARTICLEEMITTER::GetAddress, MONO_PARTICLEEMITTER::SetEmissionRate, MONO_PARTICLEEMITTER::GetEmissionRate, 14),
        ValueCase<&freezable::Frozen>("Freezable Frozen", MONO_FREEZABLE::GetAddress, MONO_FREEZABLE::SetFrozen, MONO_FREEZABLE::GetFrozen, true),
    };

    // All the cases run on the same entity, one after another, and leave their values behind. That
    // works because each check writes its own field before reading it, so a case must not count on
    // a field's starting value.
    TEST_F(component_calls_test, EveryAccessorWritesItsFieldAndReadsItBack)
    {
        // EXPECT rather than ASSERT keeps the loop going, so one run reports every failing
        // accessor by label. Within a single case the check stops at its first mismatch.
        for (const accessor_case& accessor : accessor_cases)
            EXPECT_TRUE(accessor.check(*this, full)) << accessor.label;
    }

    TEST_F(component_calls_test, SpecialFieldsFollowTheirOwnRules)
    {
        MONO_BOUNDINGBOX::GetAddress(full);
        // The flag is written directly and read back by entity index, unlike the sphere's
        // GetCollided, which takes an address.
        Get<boundingbox>(full).IsCollide = true;
        EXPECT_TRUE(MONO_BOUNDINGBOX::GetCollided(full));

        // All 32 bits set is -1 once the unsigned index is read as a signed one, while a small
        // index such as 17 comes through unchanged.
        Get<child>(full).ParentGID = 0xffffffffu;
        EXPECT_EQ(MONO_CHILD::GetParentID(full), -1) << "the parent index comes back as a signed value";
        Get<child>(full).ParentGID = 17;
        EXPECT_EQ(MONO_CHILD::GetParentID(full), 17);

        void* body = MONO_RIGIDBODY::GetAddress(full);
        // The result is the squared length, 3 * 3 + 4 * 4 = 25, and not the length 5.
        MONO_RIGIDBODY::SetVelocity(body, 3, 4, 0);
        EXPECT_FLOAT_EQ(MONO_RIGIDBODY::VelocityMagnitudeSquared(body), 25.0f);

        void* weight = MONO_MASS::GetAddress(full);
        MONO_MASS::SetMass(weight, 2);
        // 0.25 is the inverse of neither mass used here. Had SetMass worked out the inverse
        // itself, the last call would have left 1 / 8 = 0.125.
        MONO_MASS::SetInvMass(weight, 0.25f);
        MONO_MASS::SetMass(weight, 8);
        EXPECT_FLOAT_EQ(Get<mass>(full).InvMass, 0.25f) << "each field is set on its own";

        void* noise = MONO_SOUND::GetAddress(full);
        // The field has 64 bits and the tag 32. The upper half is filled first so that a setter
        // writing only the lower half would be caught: it would leave 0xffffffff00000007 and not
        // 7.
        Get<sound>(full).SoundEventID = 0xffffffff00000000ull;
        MONO_SOUND::SetSoundPlayTag(noise, 7);
        EXPECT_EQ(Get<sound>(full).SoundEventID, 7u) << "widened with zeros";
        Get<sound>(full).SoundEventID = 0x1234567890ull;
        // Reading keeps the low 32 bits, so the leading 0x12 of the stored value is dropped.
        EXPECT_EQ(MONO_SOUND::GetSoundPlayTag(noise), 0x34567890u);

        void* view = MONO_CAMERA::GetAddress(full);
        // A copy, not a reference, so that it still holds the old matrix after the eye has moved.
        const glm::mat4 before = Get<camera>(full).View;
        MONO_CAMERA::SetPos(view, 4, 5, 6);
        EXPECT_EQ(Get<camera>(full).View, before) << "moving the eye leaves the view to the camera system";
    }

    // Setting a layer does two things: it replaces the current layer, and it sets that layer's bit
    // in CollidableLayers without clearing earlier bits. After 3 and then 5, the current layer is
    // 5 and both bits are set.
    TEST_F(component_calls_test, CollisionLayerKeepsEveryLayerItWasGiven)
    {
        void* layers = MONO_COLLISIONLAYER::GetAddress(full);
        MONO_COLLISIONLAYER::SetCollisionLayer(layers, 3);
        MONO_COLLISIONLAYER::SetCollisionLayer(layers, 5);
        EXPECT_EQ(MONO_COLLISIONLAYER::GetCollisionLayer(layers), 5);
        EXPECT_TRUE(Get<collidable>(full).CollidableLayers.GetBit(3));
        EXPECT_TRUE(Get<collidable>(full).CollidableLayers.GetBit(5));

        // 260 is 256 + 4, so the low 8 bits give layer 4. The bit that gets set must be that of
        // the reduced number as well.
        MONO_COLLISIONLAYER::SetCollisionLayer(layers, 260);
        EXPECT_EQ(MONO_COLLISIONLAYER::GetCollisionLayer(layers), 4) << "only the low 8 bits count";
        EXPECT_TRUE(Get<collidable>(full).CollidableLayers.GetBit(4));
        MONO_COLLISIONLAYER::SetCollisionLayer(nullptr, 6);
        // The null address was the only call that named layer 6, so its bit must still be clear on
        // this entity.
        EXPECT_FALSE(Get<collidable>(full).CollidableLayers.GetBit(6));
    }

    // The lookup walks the child list of a parent component and returns the entity index of the
    // match, or -1 when there is none, when the name is null or when the address is null.
    TEST_F(component_calls_test, ChildByNameIsTheFirstLiveNamedChild)
    {
        const u32 crate = Create<name>();
        const u32 nameless = Create<transform>();
        Get<name>(crate).Name = "Lid";
        // The match comes last on purpose. The search must first get past a child without a name
        // component and past 4000, an index this test never created, without stopping or reading a
        // name that is not there.
        Get<parent>(full).ChildrenGID = {nameless, 4000, crate};
        void* links = MONO_PARENT::GetAddress(full);

        EXPECT_EQ(MONO_PARENT::GetChildIDOfName(links, ToManaged("Lid")), static_cast<i32>(crate));
        // "Li" is the start of "Lid", so a comparison by prefix would wrongly find the crate.
        EXPECT_EQ(MONO_PARENT::GetChildIDOfName(links, ToManaged("Li")), -1) << "names match exactly";
        EXPECT_EQ(MONO_PARENT::GetChildIDOfName(links, nullptr), -1);
        EXPECT_EQ(MONO_PARENT::GetChildIDOfName(nullptr, ToManaged("Lid")), -1);
    }

    // Scripts can keep an index or an address for longer than the component lives, so each
    // accessor has to check what it is given. The first half tries indices and the second half raw
    // addresses.
    TEST_F(component_calls_test, BadIndicesAndAddressesReachNothing)
    {
        const u32 gone = Create<name, transform>();
        // Taken while the entity is still alive. It becomes a non-null address of a freed row once
        // the entity is deleted below, which a null check alone would not catch.
        void* stale = MONO_TRANSFORM::GetAddress(gone);
        ASSERT_NE(stale, nullptr);
        world.archetype_manager.Entities()[gone].archetype->DeleteEntity(gone);

        // In order: a deleted entity, a live one without the components asked for, the last index
        // inside the table, the first one outside it, and the largest u32.
        const u32 indices[] = {gone, bare, entity::max_entities - 1, entity::max_entities, 0xffffffffu};
        for (const u32 index : indices)
        {
            EXPECT_EQ(MONO_TRANSFORM::GetAddress(index), nullptr) << index;
            EXPECT_EQ(MONO_PLAYERCONTROLLER::GetCheckpointID(index), 0) << index;
            MONO_PLAYERCONTROLLER::SetCheckpointID(index, 5);
            EXPECT_EQ(MONO_BOUNDINGBOX::GetMax(index), Vector3f{}) << index;
        }
        // The type is valid in C++ but was never registered, so the lookup has to fail cleanly.
        // The null it returns is then passed to GetCollided, which must answer false.
        EXPECT_EQ(MONO_AABB::GetAddress(full), nullptr) << "no entity has the never-registered type";
        EXPECT_FALSE(MONO_AABB::GetCollided(MONO_AABB::GetAddress(full)));

        // Addresses that are not a live entity's component: the freed row, the middle of a
        // component, another type's column, memory that is no component at all.
        auto* position = static_cast<std::byte*>(MONO_TRANSFORM::GetAddress(full));
        // Starts at zero so that a write of 1, 2, 3 through its address would show in the loop at
        // the end.
        float not_a_component[8] = {};
        // position points to bytes, so position + 4 lies four bytes into the transform: inside the
        // right column but not at the start of a row. The name address is the start of a live
        // component, only of the wrong type. An accessor must therefore check the type and the row
        // start as well as the memory range.
        void* addresses[] = {stale, position + 4, MONO_NAME::GetAddress(full), not_a_component};
        for (void* address : addresses)
        {
            MONO_TRANSFORM::SetPosition(address, 1, 2, 3);
            // Zero is the same answer a null address gets, so a script cannot tell a bad address
            // from a null one by the value it reads.
            EXPECT_EQ(MONO_TRANSFORM::GetPosition(address), Vector3f{});
        }
        // The entity still has the default name, so the string object was not overwritten with
        // floats.
        EXPECT_EQ(Get<name>(full).Name, "Unnamed Entity") << "a name read as a position was not written";
        for (float value : not_a_component) EXPECT_EQ(value, 0.0f);
    }

    // Covers the time between deletion and unlocking. An entity deleted while its archetype is
    // locked must be out of reach for scripts at once, not only after Unlock.
    TEST_F(component_calls_test, AnEntityLosesItsComponentAddressWhileBeingDeleted)
    {
        // The reference is taken before the deletion, so that Unlock at the end does not depend on
        // the entity's table entry still pointing to the archetype.
        archetype::instance& archetype = *world.archetype_manager.Entities()[full].archetype;
        archetype.Lock();
        archetype.DeleteEntity(full);
        EXPECT_EQ(MONO_TRANSFORM::GetAddress(full), nullptr) << "a zombie is no longer there for scripts";
        archetype.Unlock();
    }
}
