/*
 * Checks what a component holds right after its type's Constructor has run over memory that was
 * not clean. A table pairs each tested type's name with a callback, which fills a row with a byte
 * pattern, constructs a component in it, compares the fields with hard-coded values and destroys
 * the component again where the type has a Destructor. One parameterised test runs the callbacks
 * as separately named cases. A second test compares the table with the registered type list, so a
 * type that gains a Constructor must gain an entry here too.
 */
#include "component_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace
{
    using namespace corvane::component;
    using corvane::Vector3f;
    using corvane::Vector4f;

    // Sits at namespace scope so that the check lambdas below can compare against it without
    // capturing anything; a lambda with a capture would not convert to the plain function pointer
    // that Defaults takes.
    const Vector3f zero{};

    // One type's defaults: builds a value with the type's Constructor over a row full of old
    // bytes, the way a pool reuses rows, and checks every field. Fields without a default of
    // their own must read as zero, never as what the row held before.
    struct default_case
    {
        // Comes from typedef_v and is used twice: CaseName turns it into the test's name, and the
        // coverage test compares it with the names taken from the type list.
        std::string name;
        // Hides the component type, so cases for different types fit in one vector. Nothing is
        // constructed until this is called, and each call starts from a newly filled row, so cases
        // share no component.
        std::function<void()> check;
    };

    // T has to be written out at the call, as in Defaults<scale>: a lambda converts to void
    // (*)(const T&) only once T is fixed and cannot be used to deduce it. The returned closure
    // holds its own copy of the function pointer, so it outlives this call. A type listed here
    // needs a non-null Constructor, because that pointer is called without a test; only Destructor
    // is optional.
    template <typename T>
    default_case Defaults(void (*check)(const T&))
    {
        return {T::typedef_v.name, [check] {
            // With each byte at 0xab, an unwritten 32-bit int reads as -1414812757 and an
            // unwritten float as about -1.2e-12. The float is so close to zero that it takes the
            // exact comparison of EXPECT_EQ to tell it from 0.0f.
            test_support::row<T> element(0xab);
            info_v<T>.Constructor(element.bytes);
            // The reference is usable only between the two calls around it: before Constructor the
            // bytes hold no T, and after Destructor its members are gone. A failed ASSERT inside
            // the check returns from the check alone, so the Destructor below still runs.
            check(element.value());
            // The row owns raw bytes and does not destroy the T inside them, so without this call
            // anything the component allocated would leak.
            if (info_v<T>.Destructor) info_v<T>.Destructor(element.bytes);
        }};
    }

    // The table is built on the first call and kept until the program ends, so the reference stays
    // valid and the parameterised suite and the coverage test read the same entries. The order of
    // entries only affects the order of the cases, since the coverage test compares sets.
    const std::vector<default_case>& Cases()
    {
        static const std::vector<default_case> cases = {
            Defaults<mesh>([](const mesh& c) {
                EXPECT_TRUE(c.Model.empty());
                EXPECT_TRUE(c.Texture.empty());
                // From here on the three checked mesh defaults are not zero or empty, so clearing
                // the row's bytes would not be enough to make a default mesh.
                EXPECT_EQ(c.ShadowBias, 1);
                EXPECT_TRUE(c.CastShadow);
                EXPECT_TRUE(c.Active);
            }),
            Defaults<scale>([](const scale& c) { EXPECT_EQ(c.Scale, zero) << "a new scale is not (1, 1, 1)"; }),
            Defaults<timer>([](const timer& c) {
                EXPECT_EQ(c.CooldownTimer, 0.0f);
                EXPECT_EQ(c.Timer, 0.0f);
            }),
            Defaults<sound>([](const sound& c) {
                EXPECT_TRUE(c.Path.empty());
                EXPECT_EQ(c.SoundEventID, 0u);
                EXPECT_FALSE(c.Is3DSound);
                EXPECT_FALSE(c.Triggerable);
                EXPECT_FALSE(c.Trigger);
                EXPECT_FALSE(c.Playing);
            }),
            Defaults<parent>([](const parent& c) { EXPECT_TRUE(c.ChildrenGID.empty()); }),
            Defaults<offset>([](const offset& c) {
                EXPECT_EQ(c.PositionOffset, zero);
                EXPECT_EQ(c.RotationOffset, zero);
                EXPECT_EQ(c.ScaleOffset, zero);
            }),
            Defaults<prefab>([](const prefab& c) { EXPECT_TRUE(c.PrefabInstancesGID.empty()); }),
            Defaults<rotation>([](const rotation& c) { EXPECT_EQ(c.Rotation, zero); }),
            Defaults<animator>([](const animator& c) {
                // An ASSERT, because the loop below proves nothing about a wrong size: with no
                // bones it would pass without a single comparison. glm::mat4(1.0f) is the
                // identity, with ones on the diagonal and zeros elsewhere.
                ASSERT_EQ(c.Bones.size(), 100u);
                for (const glm::mat4& bone : c.Bones) EXPECT_EQ(bone, glm::mat4(1.0f));
                EXPECT_TRUE(c.CurrentAnimation.empty());
                EXPECT_EQ(c.CurrentTime, 0.0f);
                EXPECT_FALSE(c.PlayOnce);
                EXPECT_FALSE(c.FinishedAnimating);
                EXPECT_FALSE(c.PauseAnimation);
                EXPECT_EQ(c.PauseAtTime, -1.0f);
                EXPECT_FALSE(c.Reversed);
            }),
            Defaults<rigidbody>([](const rigidbody& c) {
                EXPECT_EQ(c.Acceleration, zero);
                EXPECT_EQ(c.Velocity, zero);
            }),
            Defaults<transform>([](const transform& c) {
                EXPECT_EQ(c.Offset, zero);
                EXPECT_EQ(c.Position, zero);
            }),
            Defaults<rigidforce>([](const rigidforce& c) {
                // The parentheses around the braced vector are required. The preprocessor does not
                // treat braces as grouping, so the commas inside would otherwise split it into
                // extra macro arguments.
                EXPECT_EQ(c.MaxForce, (Vector3f{3, 3, 3}));
                EXPECT_EQ(c.MaxMoment, (Vector3f{8, 8, 8}));
                EXPECT_EQ(c.DeadZone, (Vector3f{0.5f, 0.5f, 0.5f}));
                EXPECT_EQ(c.Threshold, 0.25f);
                EXPECT_EQ(c.StaticFriction, 0.0f);
                EXPECT_EQ(c.DynamicFriction, 0.0f);
                EXPECT_EQ(c.Force, zero);
                EXPECT_EQ(c.Moment, zero);
                EXPECT_EQ(c.Restitution, 0.0f);
                EXPECT_FALSE(c.GravityActive);
                // Of the three flags checked here only GravityAffected starts true. It is separate
                // from GravityActive, which starts false, so changing one default does not cover
                // the other.
                EXPECT_TRUE(c.GravityAffected);
                EXPECT_FALSE(c.CollisionAffected);
            }),
            Defaults<entityscript>([](const entityscript& c) { EXPECT_TRUE(c.ScriptIDs.empty()); }),
            Defaults<boundingbox>([](const boundingbox& c) {
                EXPECT_EQ(c.MinPoint, zero);
                EXPECT_EQ(c.MaxPoint, zero);
                EXPECT_FALSE(c.IsCollide);
                EXPECT_TRUE(c.Contacts.empty());
            }),
            Defaults<reference_prefab>([](const reference_prefab& c) {
                EXPECT_TRUE(c.ModifiedComponents.empty());
                EXPECT_EQ(c.PrefabGID, 0u);
            }),
            Defaults<collidable>([](const collidable& c) {
                EXPECT_EQ(c.CollisionLayer, 0);
                // The expected mask is built with SetBit instead of a literal, so the check does
                // not depend on how the layers are stored. A new collidable is on layer 0 and its
                // mask holds just that layer; an empty mask would fail.
                tools::bits only_layer_0;
                only_layer_0.SetBit(0);
                EXPECT_TRUE(c.CollidableLayers == only_layer_0);
            }),
            Defaults<waypoint>([](const waypoint& c) { EXPECT_EQ(c.Destination, zero); }),
            Defaults<waypointv1>([](const waypointv1& c) {
                EXPECT_EQ(c.PlayerNumber, zero);
                // Goes through the elements one by one, since a Constructor that wrote only the
                // first would leave old bytes in the rest.
                for (const Vector3f& v : c.Destination) EXPECT_EQ(v, zero);
                for (const Vector3f& v : c.Speed) EXPECT_EQ(v, zero);
            }),
            Defaults<unitstate>([](const unitstate& c) {
                EXPECT_FALSE(c.Changed);
                EXPECT_EQ(c.CurrentState, 0);
            }),
            Defaults<selected>([](const selected& c) { EXPECT_FALSE(c.Selected); }),
            Defaults<socketed>([](const socketed& c) {
                EXPECT_TRUE(c.ParentSocket.empty());
                // glm::mat4(0.0f) is sixteen zeros, not the identity, so multiplying a vector by a
                // new SocketTransform gives the zero vector until a real matrix is stored.
                EXPECT_EQ(c.SocketTransform, glm::mat4(0.0f));
                EXPECT_EQ(c.SocketPositionOffset, zero);
                EXPECT_EQ(c.SocketRotationOffset, zero);
                EXPECT_EQ(c.SocketScaleOffset, zero);
                EXPECT_FALSE(c.SyncAnimationWithParent);
            }),
            Defaults<name>([](const name& c) { EXPECT_EQ(c.Name, "Unnamed Entity"); }),
            Defaults<friendly_spawner>([](const friendly_spawner& c) {
                EXPECT_TRUE(c.FriendlyPrefabType.empty());
                EXPECT_EQ(c.FriendlyPrefabGuid, 0u);
            }),
            Defaults<enemy_spawner>([](const enemy_spawner& c) {
                EXPECT_TRUE(c.EnemyPrefabType.empty());
                EXPECT_EQ(c.EnemyPrefabGuid, 0u);
            }),
            Defaults<text>([](const text& c) {
                EXPECT_TRUE(c.Font.empty());
                EXPECT_TRUE(c.Text.empty());
                EXPECT_EQ(c.Color, zero) << "black";
                EXPECT_EQ(c.FontSize, 1.0f);
            }),
            Defaults<button>([](const button& c) {
                EXPECT_TRUE(c.ButtonTextures.empty());
                EXPECT_EQ(c.ButtonState, 0);
                // Starts at 1 while ButtonState starts at 0, so in a new button the current and
                // previous states differ.
                EXPECT_EQ(c.PreviousButtonState, 1);
                EXPECT_EQ(c.LayerGrouping, 0);
                EXPECT_EQ(c.ScriptGuid, 0u);
                EXPECT_TRUE(c.ActiveStatus);
                EXPECT_EQ(c.ButtonIndex, 0);
            }),
            Defaults<card>([](const card& c) {
                for (const std::string& texture : c.CardTextures) EXPECT_TRUE(texture.empty());
                EXPECT_EQ(c.OriginalPosition, zero);
                EXPECT_EQ(c.ScriptGuid, 0u);
                EXPECT_EQ(c.UnitGID, 0u);
                EXPECT_EQ(c.CardState, 0);
                EXPECT_EQ(c.PositionIndex, 0);
            }),
            Defaults<deck>([](const deck& c) {
                // The expected side is a value-initialised CardDetails, so a default changed
                // inside that struct moves both sides together. What this catches is an element
                // the Constructor left as old bytes.
                for (const CardDetails& details : c.DeckDetails) EXPECT_EQ(details, CardDetails{});
                for (const Vector3f& position : c.DeckPos) EXPECT_EQ(position, zero);
            }),
            Defaults<path>([](const path& c) {
                EXPECT_TRUE(c.Points.empty());
                EXPECT_EQ(c.PathID, 0);
            }),
            Defaults<path_follower>([](const path_follower& c) {
                EXPECT_EQ(c.PathID, 0);
                EXPECT_EQ(c.Distance, 0.0f);
                EXPECT_EQ(c.TravelSpeed, 0.0f);
                EXPECT_FALSE(c.BackAndForth);
                EXPECT_FALSE(c.Reversed);
                EXPECT_FALSE(c.PauseTravel);
                EXPECT_EQ(c.SplinePoint, zero);
                EXPECT_FALSE(c.Arrived);
            }),
            Defaults<spawner>([](const spawner& c) {
                for (const Vector3f& position : c.SpawnPosition) EXPECT_EQ(position, zero);
                EXPECT_EQ(c.SpawnIndex, 0u);
            }),
            Defaults<capture_point>([](const capture_point& c) { EXPECT_FALSE(c.Captured); }),
            Defaults<Frustum>([](const Frustum& c) {
                // The eight points are separate members, not an array, so the loop walks a braced
                // list of their addresses. A further point would have to be added to this list by
                // hand.
                for (const Vector3f* p : {&c.PointA, &c.PointB, &c.PointC, &c.PointD, &c.PointE, &c.PointF, &c.PointG, &c.PointH})
                    EXPECT_EQ(*p, zero);
                EXPECT_FALSE(c.IsCollide);
            }),
            Defaults<LineSegment>([](const LineSegment& c) {
                EXPECT_EQ(c.StartPoint, zero);
                EXPECT_EQ(c.EndPoint, zero);
                EXPECT_FALSE(c.IsCollide);
            }),
            Defaults<Plane>([](const Plane& c) {
                // Compared with its own Vector4f{} because the shared zero has three components
                // and this member has four.
                EXPECT_EQ(c.PlanePoint, Vector4f{});
                EXPECT_FALSE(c.IsCollide);
            }),
            Defaults<Ray>([](const Ray& c) {
                EXPECT_EQ(c.StartPoint, zero);
                // A zero vector has length 0, so despite the member's name a new Ray holds no unit
                // direction until one is stored.
                EXPECT_EQ(c.DirectionNormalised, zero);
                EXPECT_FALSE(c.IsCollide);
            }),
            Defaults<Triangle>([](const Triangle& c) {
                EXPECT_EQ(c.PointA, zero);
                EXPECT_EQ(c.PointB, zero);
                EXPECT_EQ(c.PointC, zero);
                EXPECT_FALSE(c.IsCollide);
            }),
            Defaults<ui>([](const ui& c) { EXPECT_TRUE(c.Texture.empty()); }),
            Defaults<camera>([](const camera& c) {
                EXPECT_EQ(c.View, glm::mat4(0.0f));
                // t is about 0.5658, which makes the y scale 1 / t about 1.7675 and the x scale 1
                // / (t * 16 / 9) about 0.9942. The x entry is the smaller one by the ratio 16:9.
                const float t = std::tan(0.51487213f);
                // GLM indexes a matrix by column first, so Projection[2][3] is column 2, row 3.
                // All sixteen entries are visited, and those without a rule below are expected to
                // be zero. A transposed matrix would fail, with -1 turning up at column 3, row 2,
                // where -0.4004004 is expected.
                for (int column = 0; column < 4; ++column)
                    for (int row = 0; row < 4; ++row)
                    {
                        float expected = 0.0f;
                        if (column == 0 && row == 0) expected = 1.0f / (t * 16.0f / 9.0f);
                        if (column == 1 && row == 1) expected = 1.0f / t;
                        if (column == 2 && row == 2) expected = -1.002002f;
                        if (column == 2 && row == 3) expected = -1.0f;
                        if (column == 3 && row == 2) expected = -0.4004004f;
                        // Uses a tolerance because tan and the divisions round, and the same
                        // formula worked out in another order can differ in the last bits.
                        EXPECT_NEAR(c.Projection[column][row], expected, 1e-6f) << "column " << column << ", row " << row;
                    }
                EXPECT_EQ(c.Target, zero);
                EXPECT_EQ(c.Eye, zero);
                // Right and Up start as the unit x and y axes while Front starts at zero, so the
                // three do not form a complete set of axes until Front is set.
                EXPECT_EQ(c.Right, (Vector3f{1, 0, 0}));
                EXPECT_EQ(c.Up, (Vector3f{0, 1, 0}));
                EXPECT_EQ(c.Front, zero);
                EXPECT_EQ(c.CameraOffset, zero);
                EXPECT_EQ(c.Radius, 1.0f);
                EXPECT_EQ(c.MaxRadius, 2.0f);
                EXPECT_EQ(c.MinRadius, 2.0f);
                // Lies inside the limits checked below, 55 <= 90 <= 95, so clamping a new camera's
                // Theta to them would leave it unchanged.
                EXPECT_EQ(c.Theta, 90.0f);
                EXPECT_EQ(c.Azimuth, 0.0f);
                EXPECT_EQ(c.ZoomRate, 1.0f);
                EXPECT_EQ(c.MinTheta, 55.0f);
                EXPECT_EQ(c.MaxTheta, 95.0f);
                EXPECT_TRUE(c.Active);
            }),
            Defaults<player_controller>([](const player_controller& c) {
                EXPECT_TRUE(c.DeviceGuid.empty());
                EXPECT_EQ(c.MovementForce, 3.0f);
                EXPECT_EQ(c.JumpForce, 0.0f);
                EXPECT_EQ(c.CameraRotationSpeed, 0.0f);
                EXPECT_EQ(c.CameraRadius, 0.0f);
                EXPECT_TRUE(c.PlayerActiveStatus);
                EXPECT_TRUE(c.PlayerOnGroundStatus);
                EXPECT_FALSE(c.PlayerFPSStatus);
                EXPECT_FALSE(c.PlayerGrowAvailable);
                EXPECT_FALSE(c.PlayerShrinkAvailable);
                EXPECT_FALSE(c.PlayerFreezeAvailable);
                // Being -1 and not 0, the default can be told apart from a stored ID of 0.
                EXPECT_EQ(c.CheckpointID, -1);
            }),
            Defaults<slope>([](const slope& c) {
                EXPECT_FALSE(c.North);
                EXPECT_FALSE(c.South);
                EXPECT_FALSE(c.East);
                EXPECT_FALSE(c.West);
            }),
            Defaults<elevator>([](const elevator& c) {
                // Both times start at -1, which keeps a new elevator distinct from one whose times
                // were set to 0.
                EXPECT_EQ(c.StartTime, -1.0f);
                EXPECT_EQ(c.StopTime, -1.0f);
                EXPECT_FALSE(c.UnitUnder);
            }),
            Defaults<player_interaction>([](const player_interaction& c) {
                // All 32 bits are set, so as with CheckpointID above, the default differs from an
                // ID of 0.
                EXPECT_EQ(c.InteractableID, 0xffffffffu);
                EXPECT_FALSE(c.PushingOrPulling);
            }),
            Defaults<pushable>([](const pushable& c) { EXPECT_EQ(c.State, 0); }),
            Defaults<light>([](const light& c) {
                EXPECT_EQ(c.LightOffset, zero);
                EXPECT_EQ(c.Ambient, zero);
                EXPECT_EQ(c.Diffuse, zero);
                EXPECT_EQ(c.Specular, zero);
            }),
            Defaults<bulksound>([](const bulksound& c) {
                EXPECT_TRUE(c.Path.empty());
                EXPECT_TRUE(c.Tags.empty());
                EXPECT_TRUE(c.Triggerable);
                EXPECT_FALSE(c.Played);
                EXPECT_FALSE(c.Is3DEvents);
            }),
            Defaults<cinematic>([](const cinematic& c) {
                EXPECT_TRUE(c.CinematicInfos.empty());
                EXPECT_FALSE(c.OnHold);
                EXPECT_EQ(c.Index, 0);
                EXPECT_EQ(c.Timer, 0.0f);
            }),
            Defaults<ability_collectible>([](const ability_collectible& c) {
                EXPECT_FALSE(c.EnableGrowAbility);
                EXPECT_FALSE(c.EnableShrinkAbility);
                EXPECT_FALSE(c.EnableFreezeAbility);
            }),
            Defaults<particle_emitter>([](const particle_emitter& c) {
                EXPECT_EQ(c.EmitterLifetime, 0.0f);
                EXPECT_EQ(c.EmitterTimer, 0.0f);
                EXPECT_EQ(c.EmissionInterval, 1.0f);
                EXPECT_EQ(c.EmissionRate, 1);
                EXPECT_EQ(c.EmissionCap, 100);
                EXPECT_TRUE(c.Particles.empty());
                EXPECT_TRUE(c.ParticleTextureName.empty());
                EXPECT_FALSE(c.ParticleAffectedByGravity);
                // In the Min and Max pairs that follow, no minimum exceeds its maximum: lifetime 1
                // to 5, velocity 1 to 2 on y, opacity 0.5 to 1, UpdateVelocity 1 to 5 and scale
                // 0.001 to 0.003. The rotation range is the single value zero.
                EXPECT_EQ(c.GenerateLifetime.MinLifetime, 1.0f);
                EXPECT_EQ(c.GenerateLifetime.MaxLifetime, 5.0f);
                EXPECT_EQ(c.GenerateVelocity.MinVelocity, (Vector3f{0, 1, 0}));
                EXPECT_EQ(c.GenerateVelocity.MaxVelocity, (Vector3f{0, 2, 0}));
                EXPECT_EQ(c.GenerateRotation.MinRotation, zero);
                EXPECT_EQ(c.GenerateRotation.MaxRotation, zero);
                EXPECT_EQ(c.GenerateOpacity.MinOpacity, 0.5f);
                EXPECT_EQ(c.GenerateOpacity.MaxOpacity, 1.0f);
                EXPECT_EQ(c.UpdateVelocity.Destination, (Vector3f{2, 2, 2}));
                EXPECT_EQ(c.UpdateVelocity.MinVelocity, 1.0f);
                EXPECT_EQ(c.UpdateVelocity.MaxVelocity, 5.0f);
                // 0.001 has no exact binary form. The exact comparison still holds as long as both
                // sides round the same decimal to float; a default reached by arithmetic could
                // miss it by one bit.
                EXPECT_EQ(c.GenerateScale.MinScale, (Vector3f{0.001f, 0.001f, 0.001f}));
                EXPECT_EQ(c.GenerateScale.MaxScale, (Vector3f{0.003f, 0.003f, 0.003f}));
                EXPECT_TRUE(c.GenerateScale.EnableUniformScaling);
                EXPECT_FALSE(c.ParticleHasDestination);
                EXPECT_FALSE(c.EnableEmitterPrewarm);
                EXPECT_EQ(c.ParticleSpawnLocation, 0);
            }),
            Defaults<particle>([](const particle& c) {
                EXPECT_EQ(c.ParticleRotation, zero);
                EXPECT_EQ(c.ParticleLifetime, 0.0f);
                EXPECT_EQ(c.ParticleOpacity, 1.0f);
                EXPECT_FALSE(c.ParticleHasDest);
            }),
            Defaults<dialogue_text>([](const dialogue_text& c) {
                EXPECT_EQ(c.TextSpeed, 0.0f);
                EXPECT_EQ(c.ElapsedTime, 0.0f);
                EXPECT_EQ(c.HoldTime, 0.0f);
                EXPECT_FALSE(c.OnHold);
                EXPECT_TRUE(c.DialogueName.empty());
                EXPECT_EQ(c.InitialScale, zero);
                EXPECT_EQ(c.CurrentIndex, 0u);
                EXPECT_EQ(c.State, 0);
            }),
            Defaults<dialogue_collider>([](const dialogue_collider& c) { EXPECT_TRUE(c.DialogueName.empty()); }),
            Defaults<transition>([](const transition& c) { EXPECT_EQ(c.State, transition::TransitionState::Idle); }),
            Defaults<aabb>([](const aabb& c) {
                for (const Vector3f& corner : c.Corners) EXPECT_EQ(corner, zero);
                EXPECT_FALSE(c.IsCollide);
            }),
        };
        return cases;
    }

    // Empty because the cases need no common setup; it exists to tie default_case to TEST_P as the
    // parameter type.
    class ComponentDefaults : public ::testing::TestWithParam<default_case> {};

    // A failure raised inside the callback counts against the case that is running, so the test
    // name shows which type failed even though the assertion itself sits in the table.
    TEST_P(ComponentDefaults, ConstructorGivesTheDefaults)
    {
        GetParam().check();
    }

    // GoogleTest accepts only letters, digits and underscores in a parameter name, so other
    // characters are dropped: "Bounding Volume" becomes "BoundingVolume". The results must stay
    // unique, so two entries whose names differ only in spaces or punctuation would clash.
    std::string CaseName(const ::testing::TestParamInfo<default_case>& info)
    {
        std::string result;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char c : info.param.name)
            if (std::isalnum(static_cast<unsigned char>(c))) result += c;
        return result;
    }

    INSTANTIATE_TEST_SUITE_P(EveryTypeWithAConstructor, ComponentDefaults, ::testing::ValuesIn(Cases()), CaseName);

    // Keeps the table complete. The expected names are worked out from info_v, so a newly
    // registered type with a Constructor fails this test until it has an entry above.
    TEST(ComponentDefaultsTable, CoversEveryTypeWithAConstructor)
    {
        // aabb is added by hand because it is not in registered_types, so the loop below does not
        // reach it.
        std::set<std::string> expected{aabb::typedef_v.name};
        test_support::ForEachType(registered_types{}, [&]<typename T>() {
            if (info_v<T>.Constructor) expected.insert(T::typedef_v.name);
        });
        std::set<std::string> covered;
        for (const default_case& c : Cases()) covered.insert(c.name);
        // Set equality works in both directions: it fails for a type with a Constructor but no
        // entry, and for an entry whose type is not expected. The failure message prints both
        // sets.
        EXPECT_EQ(covered, expected);
    }
}
