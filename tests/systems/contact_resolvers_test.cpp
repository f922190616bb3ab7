/*
 * Checks how collision_system separates two touching bodies, calling its pair, box and slope
 * resolvers directly on hand-built component values. A test_body owns the components and lends
 * them out through Body(), so a resolver's writes land back in it, where the checks read them. The
 * first half covers boxes: the axis a contact takes, how the overlap is shared, and what becomes
 * of momentum, force and gravity. The second half covers ramps, where a rider is set on a sloping
 * surface, and the pairs that are passed on to the box resolver.
 */
#include "components/collision.h"
#include "components/physics.h"
#include "components/spatial.h"
#include "systems/collision_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
    using corvane::Vector3f;

    // One body of a pair, built from plain values: no world is needed to resolve a contact.
    struct test_body
    {
        boundingbox box;
        rigidforce force;
        transform place;
        std::optional<mass> weight;
        std::optional<slope> ramp;

        // A box of the given half size centred on the origin at `position`.
        test_body(Vector3f position, Vector3f half)
        {
            place.Position = position;
            box.MinPoint = {-half.x, -half.y, -half.z};
            box.MaxPoint = {half.x, half.y, half.z};
        }

        // Stores momentum, not velocity, since that is what the resolvers write: mass 3 at speed 2
        // along x becomes a moment of 6. `m` must not be 0, because its reciprocal is stored
        // beside it.
        test_body& Dynamic(f32 m, Vector3f velocity = {})
        {
            weight = mass{m, 1.0f / m};
            force.CollisionAffected = true;
            force.GravityActive = true;
            force.Moment = {velocity.x * m, velocity.y * m, velocity.z * m};
            return *this;
        }

        // Gives the body a mass component holding 0, with a reciprocal of 0 rather than 1 / 0. The
        // collision and gravity flags keep the component's defaults, so static rows expect gravity
        // to be off.
        test_body& Static()
        {
            weight = mass{0.0f, 0.0f};
            return *this;
        }

        test_body& Ramp(bool north, bool south, bool east, bool west)
        {
            ramp = slope{north, south, east, west};
            return *this;
        }

        // The result points into this test_body, so it must not outlive it. An empty `weight`
        // becomes a null pointer, which is a different case from a mass of 0.
        collision_system::body Body()
        {
            return {box, force, place, weight ? &*weight : nullptr, ramp ? &*ramp : nullptr};
        }

        // Needs a mass that is present and not 0. Bodies without one are checked through
        // `force.Moment` instead.
        Vector3f Velocity() const
        {
            const f32 m = weight->Mass;
            return {force.Moment.x / m, force.Moment.y / m, force.Moment.z / m};
        }
    };

    bool Finite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

    // The gap left between two bodies on top of the bare penetration. A cube of half size 0.5 at y
    // 0.4, sunk 0.1 into a floor whose top is at 0, ends at 0.5 + slack.
    constexpr f32 slack = collision_system::separation_slack;

    // ---- box resolver -----------------------------------------------------------------------

    // One body of a resolver case: a box of half size `half` centred on `position`, dynamic
    // with `mass` > 0, static with a mass of 0 (a NaN counts as dynamic, so none is used).
    struct body_case
    {
        Vector3f position;
        Vector3f half;
        f32 mass = 0.0f;
        Vector3f velocity;
        Vector3f force;
        bool north_ramp = false;
    };

    // What the body holds after the pair is resolved.
    struct body_result
    {
        Vector3f position;
        Vector3f moment;
        Vector3f force;
        bool gravity_active;
    };

    struct resolver_case
    {
        const char* name;
        body_case a;
        body_case b;
        body_result a_after;
        body_result b_after;
    };

    test_body Make(const body_case& c)
    {
        test_body made(c.position, c.half);
        // A mass above 0 takes the dynamic branch; anything else, a NaN included, fails the
        // comparison and is built static. The static branch stores the velocity as momentum
        // unscaled, so a row can give a floor {1, 2, 3} and check that the resolver leaves it
        // alone.
        if (c.mass > 0.0f)
            made.Dynamic(c.mass, c.velocity);
        else
            made.Static().force.Moment = c.velocity;
        made.force.Force = c.force;
        if (c.north_ramp) made.Ramp(true, false, false, false);
        return made;
    }

    // The tolerance covers float divisions such as 0.1 / 3. EXPECT rather than ASSERT lets one run
    // report all the fields that differ, labelled with the row and the body.
    void ExpectResult(const test_body& body, const body_result& expected, const char* name, const char* which)
    {
        EXPECT_NEAR(body.place.Position.x, expected.position.x, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.place.Position.y, expected.position.y, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.place.Position.z, expected.position.z, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.force.Moment.x, expected.moment.x, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.force.Moment.y, expected.moment.y, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.force.Moment.z, expected.moment.z, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.force.Force.x, expected.force.x, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.force.Force.y, expected.force.y, 1e-5f) << name << ": " << which;
        EXPECT_NEAR(body.force.Force.z, expected.force.z, 1e-5f) << name << ": " << which;
        EXPECT_EQ(body.force.GravityActive, expected.gravity_active) << name << ": " << which;
    }

    // The pair resolver's response, case by case. A body meeting a static one loses its force
    // along the contact axis and the motion that carries it further in; the upper body of a
    // vertical contact rests; a static body is never moved or written. Two departures from
    // plain collision arithmetic are deliberate, because the jump lands between the physics
    // step and the contact pass (see JumpPressedOnAnyFrameOfARestLeavesTheGround in the scene
    // tests): motion pointing away from the contact is kept, and a body on its way up has not
    // landed. Bodies already moving apart keep their velocities and exchange only forces.
    TEST(ContactResolver, ResolvesEachKindOfPair)
    {
        // The smallest overlap does not settle the contact axis alone. A cube at z 1.85 over a
        // platform ending at 1.5 overlaps it by 0.05 in height and 0.15 in z, yet leaves along z
        // because its middle is past the edge. At z 1.35 the middle is inside, and the cube is
        // lifted.
        const Vector3f cube{0.5f, 0.5f, 0.5f};
        const Vector3f floor{5, 0.5f, 5};
        // With masses 1 and 3 moving apart, the overlap of 0.1 is shared by speed: A at 1 takes
        // 0.1 * 1 / 3, B at 2 takes 0.1 * 2 / 3. The force of 2 is shared by mass: 2 * 1 / 4 = 0.5
        // and 2 * 3 / 4 = 1.5. In the ramp rows the surface at z 1 is 3 / 4 of the way up a ramp 2
        // high, at 1.5, and the rider's half height goes on top.
        const resolver_case cases[] = {
            {"dynamic cube sunk 0.1 into a static floor: lifted by the penetration and the slack, at rest",
             {{0, 0.4f, 0}, cube, 1, {0.5f, -2, 0}, {0, -3, 0}}, {{0, -0.5f, 0}, floor},
             {{0, 0.5f + slack, 0}, {0.5f, 0, 0}, {0, 0, 0}, false}, {{0, -0.5f, 0}, {}, {}, false}},
            {"static floor as the mover: the cube above it is lifted and rests, the floor's own fields stay",
             {{0, -0.5f, 0}, floor, 0, {1, 2, 3}}, {{0, 0.4f, 0}, cube, 2, {0, -1, 0}, {0, -1, 0}},
             {{0, -0.5f, 0}, {1, 2, 3}, {}, false}, {{0, 0.5f + slack, 0}, {}, {}, false}},
            {"cube rising into a static ceiling: pushed down, its upward motion and its force gone, not resting",
             {{0, 4.6f, 0}, cube, 1, {0, 2, 0}, {0, -3, 0}}, {{0, 5.5f, 0}, floor},
             {{0, 4.5f - slack, 0}, {}, {}, true}, {{0, 5.5f, 0}, {}, {}, false}},
            {"cube sunk 0.05 into a static floor 0.2 thick: lifted, not thrown sideways",
             {{0, 0.45f, 0}, cube, 1, {0, -2, 0}}, {{0, -0.1f, 0}, {5, 0.1f, 5}},
             {{0, 0.5f + slack, 0}, {}, {}, false}, {{0, -0.1f, 0}, {}, {}, false}},
            {"cube landing with its middle 0.15 inside the edge of a platform 0.5 thick: lifted onto it",
             {{0, 0.7f, 1.35f}, cube, 1, {0, -2, 0}}, {{0, 0, 0}, {1.5f, 0.25f, 1.5f}},
             {{0, 0.75f + slack, 1.35f}, {}, {}, false}, {{0, 0, 0}, {}, {}, false}},
            {"cube landing 0.15 inside the edge of a platform, its middle beyond it: slips off over the edge, still falling",
             {{0, 0.7f, 1.85f}, cube, 1, {0, -2, 0}, {0, -1, -3}}, {{0, 0, 0}, {1.5f, 0.25f, 1.5f}},
             {{0, 0.7f, 2.0f + slack}, {0, -2, 0}, {0, -1, 0}, true}, {{0, 0, 0}, {}, {}, false}},
            {"cube walking off a floor's edge along -x, its middle just past it: pushed off over the edge, not at rest",
             {{-5.1f, 0.45f, 0}, cube, 1, {-1, 0, 0}, {-2, -1, 0}}, {{0, -0.5f, 0}, floor},
             {{-5.5f - slack, 0.45f, 0}, {-1, 0, 0}, {0, -1, 0}, true}, {{0, -0.5f, 0}, {}, {}, false}},
            {"static floor as the mover, the cube's middle past its corner: the cube slips over the nearer edge",
             {{0, -0.5f, 0}, floor}, {{5.3f, 0.45f, -5.1f}, cube, 1, {0, -1, 0}},
             {{0, -0.5f, 0}, {}, {}, false}, {{5.5f + slack, 0.45f, -5.1f}, {0, -1, 0}, {}, true}},
            {"cube with its middle past the edge of a dynamic crate under it: only the cube slips off",
             {{0, 1.45f, 0.6f}, cube, 1, {0, -1, 0}}, {{0, 0.5f, 0}, cube, 2},
             {{0, 1.45f, 1.0f + slack}, {0, -1, 0}, {}, true}, {{0, 0.5f, 0}, {}, {}, true}},
            {"cube meeting the vertical edge of a static pillar head-on, both side faces alike: pushed out of both, stopped",
             {{-0.9f, 0, -0.9f}, cube, 1, {1, 0, 1}, {2, 0, 2}}, {{0, 0, 0}, {0.5f, 5, 0.5f}},
             {{-1.0f - slack, 0, -1.0f - slack}, {}, {}, true}, {{0, 0, 0}, {}, {}, false}},
            {"cube still beside a wall along x: not pushed",
             {{0.9f, 0, 0}, cube, 1, {0, 0, 0.5f}}, {{0, 0, 0}, {0.5f, 5, 5}},
             {{0.9f, 0, 0}, {0, 0, 0.5f}, {}, true}, {{0, 0, 0}, {}, {}, false}},
            {"dynamic bodies of masses 1 and 3 already moving apart: each backs out by its share, "
             "velocities kept, forces exchanged",
             {{-0.45f, 0, 0}, cube, 1, {-1, 0, 0}, {2, 0, 0}}, {{0.45f, 0, 0}, cube, 3, {2, 0, 0}},
             {{-0.45f - (0.1f / 3.0f + slack), 0, 0}, {-1, 0, 0}, {0.5f, 0, 0}, true},
             {{0.45f + (0.2f / 3.0f + slack), 0, 0}, {6, 0, 0}, {1.5f, 0, 0}, true}},
            {"cube jumping out of a floor it is still sunk into: lifted, keeps its upward motion, not resting",
             {{0, 0.45f, 0}, cube, 1, {0, 25, 0}, {0, -1, 0}}, {{0, -0.5f, 0}, floor},
             {{0, 0.5f + slack, 0}, {0, 25, 0}, {}, true}, {{0, -0.5f, 0}, {}, {}, false}},
            {"rider going down a static north ramp: its bottom onto the surface under its centre, at rest",
             {{0, 0.6f, 1}, cube, 1, {0, -1, 0}, {0, -2, 0}}, {{0, 1, 0}, {2, 1, 2}, 0, {}, {}, true},
             {{0, 1.5f + 0.5f + slack, 1}, {}, {}, false}, {{0, 1, 0}, {}, {}, false}},
            {"rider going up a static north ramp: onto the surface, keeps its upward motion, not resting",
             {{0, 0.6f, 1}, cube, 1, {0, 3, 0}, {0, -2, 0}}, {{0, 1, 0}, {2, 1, 2}, 0, {}, {}, true},
             {{0, 1.5f + 0.5f + slack, 1}, {0, 3, 0}, {}, true}, {{0, 1, 0}, {}, {}, false}},
        };
        for (const resolver_case& c : cases)
        {
            test_body a = Make(c.a);
            test_body b = Make(c.b);
            // True comes back even for the row where the cube beside a wall is not pushed, so the
            // result does not tell whether anything moved.
            EXPECT_TRUE(collision_system::ResolvePair(a.Body(), b.Body())) << c.name;
            ExpectResult(a, c.a_after, c.name, "A");
            ExpectResult(b, c.b_after, c.name, "B");
        }
    }

    struct exchange_case
    {
        const char* name;
        f32 mass_a;
        f32 mass_b;
        f32 restitution;
        f32 expected_a;
        f32 expected_b;
    };

    // Momentum along x is kept in each row. With masses 1 and 3 it starts at 1 * 2 - 3 * 1 = -1.
    // The elastic velocities are -2.5 and 0.5, and -2.5 + 3 * 0.5 is -1 again; the inelastic ones
    // are both -0.25.
    TEST(BoxResolver, MomentumExchangeAlongTheContactAxis)
    {
        // A at -0.45 moving +2 meets B at +0.45 moving -1.
        const exchange_case cases[] = {
            {"masses 1 and 3, inelastic: both take the mean", 1, 3, 0, (2.0f - 3.0f) / 4.0f, (2.0f - 3.0f) / 4.0f},
            {"masses 1 and 3, elastic", 1, 3, 1, ((1 - 3) * 2.0f + 2 * 3 * -1.0f) / 4.0f, ((3 - 1) * -1.0f + 2 * 1 * 2.0f) / 4.0f},
            {"equal masses, elastic: velocities swap", 2, 2, 1, -1.0f, 2.0f},
            {"equal masses, inelastic", 2, 2, 0, 0.5f, 0.5f},
        };
        for (const exchange_case& c : cases)
        {
            // The centres are 0.9 apart and the half widths add up to 1, so the overlap is 0.1 on
            // x against a full 1 on y and z. That makes x the contact axis.
            test_body a({-0.45f, 0, 0}, {0.5f, 0.5f, 0.5f});
            test_body b({0.45f, 0, 0}, {0.5f, 0.5f, 0.5f});
            a.Dynamic(c.mass_a, {2, 0, 0});
            b.Dynamic(c.mass_b, {-1, 0, 0});
            // Both get the same value, so the results do not depend on how two different
            // restitutions would be combined.
            a.force.Restitution = b.force.Restitution = c.restitution;

            collision_system::ResolveBoxCollision(a.Body(), b.Body());

            EXPECT_NEAR(a.Velocity().x, c.expected_a, 1e-5f) << c.name;
            EXPECT_NEAR(b.Velocity().x, c.expected_b, 1e-5f) << c.name;
            // Each backs out by its share of the closing speed: 2/3 and 1/3 of the 0.1 overlap.
            EXPECT_NEAR(a.place.Position.x, -0.45f - (2.0f / 3.0f * 0.1f + slack), 1e-5f) << c.name;
            EXPECT_NEAR(b.place.Position.x, 0.45f + (1.0f / 3.0f * 0.1f + slack), 1e-5f) << c.name;
        }
    }

    // The boxes overlap by 0.2 on x, y and z alike, so no axis is the shallowest to push along.
    // The pair is then left as it is, even though the bodies are closing on each other.
    TEST(BoxResolver, EqualOverlapsOnEveryAxisChangeNothing)
    {
        test_body a({0, 0, 0}, {0.5f, 0.5f, 0.5f});
        test_body b({0.8f, 0.8f, 0.8f}, {0.5f, 0.5f, 0.5f});
        a.Dynamic(1, {1, 1, 1});
        b.Dynamic(1, {-1, -1, -1});
        const transform before_a = a.place;
        const transform before_b = b.place;

        collision_system::ResolveBoxCollision(a.Body(), b.Body());

        EXPECT_EQ(a.place.Position, before_a.Position);
        EXPECT_EQ(b.place.Position, before_b.Position);
        EXPECT_EQ(a.force.Moment, (Vector3f{1, 1, 1}));
        EXPECT_EQ(b.force.Moment, (Vector3f{-1, -1, -1}));
    }

    // Two ways of being static without a mass of 0: no mass component, and a mass of 1 with the
    // collision flag off. Both bodies are sunk 0.1 into the floor and moving down, so a dynamic
    // body in their place would be lifted and stopped.
    TEST(BoxResolver, BodiesWithoutMassOrCollisionAreStatic)
    {
        test_body unweighted({0, 0.4f, 0}, {0.5f, 0.5f, 0.5f});
        unweighted.force.Moment = {0, -1, 0};
        test_body unaffected({0, 0.4f, 0}, {0.5f, 0.5f, 0.5f});
        unaffected.Dynamic(1, {0, -1, 0});
        unaffected.force.CollisionAffected = false;
        for (test_body* body : {&unweighted, &unaffected})
        {
            test_body floor({0, -0.5f, 0}, {5, 0.5f, 5});
            floor.Static();
            collision_system::ResolveBoxCollision(body->Body(), floor.Body());
            EXPECT_EQ(body->place.Position.y, 0.4f);
            EXPECT_EQ(body->force.Moment.y, -1.0f);
        }
    }

    // Degenerate bodies bring zeros into divisors. The flat floor is flagged for collision with
    // mass 0 and momentum 1, where 1 / 0 would give an infinite velocity. The cube is still
    // expected to rest on the plane at y 0, half its height plus the slack above it.
    TEST(BoxResolver, FlatAndZeroMassBodiesGiveNoNaN)
    {
        // A floor without thickness, and a partner flagged for collision with mass 0.
        test_body cube({0, 0.4f, 0}, {0.5f, 0.5f, 0.5f});
        cube.Dynamic(1.0f, {0, -2, 0});
        test_body flat({0, 0, 0}, {5, 0, 5});
        flat.weight = mass{0.0f, 0.0f};
        flat.force.CollisionAffected = true;
        flat.force.Moment = {0, 1, 0};

        collision_system::ResolveBoxCollision(cube.Body(), flat.Body());

        EXPECT_TRUE(Finite(cube.place.Position));
        EXPECT_TRUE(Finite(cube.force.Moment));
        EXPECT_TRUE(Finite(cube.force.Force));
        EXPECT_NEAR(cube.place.Position.y, 0.5f + slack, 1e-6f);

        // Two points in the same place: sizes and distance are 0 on each axis, so a ratio between
        // them would be 0 / 0. Finite results are all that is asked here.
        test_body point({0, 0, 0}, {0, 0, 0});
        point.Dynamic(1.0f, {1, 1, 1});
        test_body other({0, 0, 0}, {0, 0, 0});
        other.Dynamic(1.0f, {-1, -1, -1});
        collision_system::ResolveBoxCollision(point.Body(), other.Body());
        EXPECT_TRUE(Finite(point.place.Position));
        EXPECT_TRUE(Finite(point.force.Moment));
        EXPECT_TRUE(Finite(other.force.Moment));
    }

    // ---- ramps --------------------------------------------------------------------------------

    struct ramp_case
    {
        const char* name;
        // In the order test_body::Ramp takes them. The high side is not where the name may
        // suggest: a west ramp rises toward +x and an east one toward -x.
        bool north, south, east, west;
        Vector3f rider; // rider's origin; the ramp spans [-2, 2] on x and z, [0, 2] on y
        // Rises in a straight line from 0 to 2 over the ramp's length of 4. A north ramp at z -1.5
        // is 0.5 from its low end, so 0.5 / 4 * 2 = 0.25; at z 1 it is 3 / 4 * 2 = 1.5.
        f32 surface;    // expected surface height under the rider's centre
    };

    // At y 0.6 the rider's bottom is at 0.1, far below a surface at 1.5, and it is still lifted in
    // one go. Its x and z are compared exactly because a ramp moves its rider straight up, not
    // along the slope's normal.
    TEST(SlopeResolver, RiderIsPlacedOnTheSurfaceOfEachKindOfRamp)
    {
        const ramp_case cases[] = {
            {"north rises toward +z", true, false, false, false, {0, 0.6f, 1}, 1.5f},
            {"south rises toward -z", false, true, false, false, {0, 0.6f, -1}, 1.5f},
            {"west rises toward +x", false, false, false, true, {1, 0.6f, 0}, 1.5f},
            {"east rises toward -x", false, false, true, false, {-1, 0.6f, 0}, 1.5f},
            {"north, low end", true, false, false, false, {0, 0.2f, -1.5f}, 0.25f},
        };
        for (const ramp_case& c : cases)
        {
            test_body rider(c.rider, {0.5f, 0.5f, 0.5f});
            rider.Dynamic(1.0f, {0, -1, 0});
            rider.force.Force = {0, -2, 0};
            test_body ramp({0, 1, 0}, {2, 1, 2});
            ramp.Static().Ramp(c.north, c.south, c.east, c.west);

            EXPECT_TRUE(collision_system::ResolvePair(rider.Body(), ramp.Body())) << c.name;

            EXPECT_NEAR(rider.place.Position.y, c.surface + 0.5f + slack, 1e-5f) << c.name;
            EXPECT_EQ(rider.place.Position.x, c.rider.x) << c.name;
            EXPECT_EQ(rider.place.Position.z, c.rider.z) << c.name;
            EXPECT_EQ(rider.force.Moment.y, 0.0f) << c.name;
            EXPECT_EQ(rider.force.Force.y, 0.0f) << c.name;
            EXPECT_FALSE(rider.force.GravityActive) << c.name;
            EXPECT_EQ(ramp.place.Position, (Vector3f{0, 1, 0})) << c.name;
        }
    }

    // The flags make a body the ramp, not its place in the call or its mass. The ramp comes first
    // here with mass 5, and the crate is lifted although its own mass is 0, which would keep it in
    // place between two boxes.
    TEST(SlopeResolver, RampAsTheMoverLiftsItsPartnerToo)
    {
        test_body ramp({0, 1, 0}, {2, 1, 2});
        ramp.Dynamic(5.0f).Ramp(true, false, false, false);
        test_body crate({0, 0.6f, 1}, {0.5f, 0.5f, 0.5f});
        crate.Static();
        collision_system::ResolvePair(ramp.Body(), crate.Body());
        EXPECT_NEAR(crate.place.Position.y, 1.5f + 0.5f + slack, 1e-5f);
    }

    // A box sits at Offset plus Position, so 0.5 and 0.1 put the rider at the same 0.6 as in the
    // other ramp tests. The offset has to come off the written Position: 1.5 + 0.5 - 0.5 gives
    // 1.5, plus the slack.
    TEST(SlopeResolver, OffsetRiderLandsWithItsBoxOnTheSurface)
    {
        test_body rider({0, 0.1f, 1}, {0.5f, 0.5f, 0.5f});
        rider.place.Offset = {0, 0.5f, 0};
        rider.Dynamic(1.0f);
        test_body ramp({0, 1, 0}, {2, 1, 2});
        ramp.Static().Ramp(true, false, false, false);
        collision_system::ResolvePair(rider.Body(), ramp.Body());
        const f32 bottom = rider.place.Offset.y + rider.place.Position.y + rider.box.MinPoint.y;
        EXPECT_NEAR(bottom, 1.5f + slack, 1e-5f);
    }

    // One mass in the pair, here the rider's, is enough for the slope resolver. With none on
    // either side it declines the pair.
    TEST(SlopeResolver, RampWithoutMassStillCarriesItsRider)
    {
        test_body rider({0, 0.6f, 1}, {0.5f, 0.5f, 0.5f});
        rider.Dynamic(1.0f);
        test_body ramp({0, 1, 0}, {2, 1, 2});
        ramp.Ramp(true, false, false, false); // no mass component at all
        collision_system::ResolvePair(rider.Body(), ramp.Body());
        EXPECT_NEAR(rider.place.Position.y, 2.0f + slack, 1e-5f);
    }

    TEST(SlopeResolver, RiderAboveTheSurfaceOrBesideTheRampIsLeftAlone)
    {
        // Both positions overlap the ramp's box without being on its slope. At z -1.5 the surface
        // is at 0.25 and the rider's bottom at 1.4; at z 2.4 the centre is past the high end at 2
        // while the box reaches in by 0.1.
        for (const Vector3f position : {Vector3f{0, 1.9f, -1.5f}, Vector3f{0, 0.6f, 2.4f}})
        {
            test_body rider(position, {0.5f, 0.5f, 0.5f});
            rider.Dynamic(1.0f, {0, -1, 0});
            test_body ramp({0, 1, 0}, {2, 1, 2});
            ramp.Static().Ramp(true, false, false, false);
            EXPECT_TRUE(collision_system::ResolvePair(rider.Body(), ramp.Body()));
            // Taken for a plain box, the ramp would have the first rider sunk 0.6 below its top at
            // 2 and lift it. An unchanged position shows that this did not happen.
            EXPECT_EQ(rider.place.Position, position);
            EXPECT_EQ(rider.force.Moment.y, -1.0f);
        }
    }

    // The rider's centre at x 2.4 is beside the ramp, which ends at 2, so it is pushed out along x
    // to 2 + 0.5 + slack. Its height stays at 0.6 although the surface at z 1 is at 1.5.
    TEST(SlopeResolver, SideOfANorthRampIsAWall)
    {
        test_body rider({2.4f, 0.6f, 1}, {0.5f, 0.5f, 0.5f});
        rider.Dynamic(1.0f, {-1, 0, 0});
        test_body ramp({0, 1, 0}, {2, 1, 2});
        ramp.Static().Ramp(true, false, false, false);
        collision_system::ResolvePair(rider.Body(), ramp.Body());
        EXPECT_NEAR(rider.place.Position.x, 2.5f + slack, 1e-5f);
        EXPECT_EQ(rider.force.Moment.x, 0.0f);
        EXPECT_EQ(rider.place.Position.y, 0.6f);
    }

    // A unit walking slantwise down a railed ramp meets it mostly across near the rail: thrown
    // out of the ramp's side it landed in the rail and was pushed on through it.
    TEST(SlopeResolver, RiderWithItsMiddleOverTheRampStaysOnItNearItsSide)
    {
        // The overlap is 0.6 across x against 1.8 in height, so by the shallowest axis the rider
        // would go out sideways. Its centre at 1.9 is still inside the edge at 2, and that keeps
        // it on the slope. At z 0 the surface is at 1, and the rider's half height is 1.
        test_body rider({1.9f, 1.2f, 0}, {0.5f, 1, 0.5f});
        rider.Dynamic(1.0f, {1, -1, 0});
        test_body ramp({0, 1, 0}, {2, 1, 2});
        ramp.Static().Ramp(true, false, false, false);
        collision_system::ResolvePair(rider.Body(), ramp.Body());
        EXPECT_EQ(rider.place.Position.x, 1.9f) << "not pushed out through the side";
        EXPECT_NEAR(rider.place.Position.y, 1.0f + 1.0f + slack, 1e-5f) << "on the surface";
    }

    struct decline_case
    {
        const char* name;
        bool two_flags;
        bool both_ramps;
        bool no_masses;
        // The ramp is static already, so a rider of mass 0 leaves 0 on both sides. Unlike with
        // `no_masses`, the components are still there.
        bool zero_masses;
    };

    // ResolveSlopeCollision returns false to pass a pair on. Without its flag, each row would be a
    // working ramp with a rider of mass 1, so a false can be put down to the one thing the row
    // changes.
    TEST(SlopeResolver, PairsThatAreNotOneRampGoToTheBoxResolver)
    {
        const decline_case cases[] = {
            {"two flags make no ramp", true, false, false, false},
            {"two ramps", false, true, false, false},
            {"neither has a mass", false, false, true, false},
            {"both masses are zero", false, false, false, true},
        };
        for (const decline_case& c : cases)
        {
            test_body rider({0, 0.6f, 1}, {0.5f, 0.5f, 0.5f});
            rider.Dynamic(1.0f);
            test_body ramp({0, 1, 0}, {2, 1, 2});
            ramp.Static().Ramp(true, c.two_flags, false, false);
            if (c.both_ramps) rider.Ramp(false, false, true, false);
            if (c.no_masses) rider.weight.reset(), ramp.weight.reset();
            if (c.zero_masses) rider.weight = mass{0, 0};
            EXPECT_FALSE(collision_system::ResolveSlopeCollision(rider.Body(), ramp.Body())) << c.name;
        }

        // Through ResolvePair, a two-flag "ramp" is an ordinary box: the rider is pushed out
        // along the contact axis instead of onto a surface.
        test_body rider({0, 1.6f, 1}, {0.5f, 0.5f, 0.5f});
        // The block's top is at 2 and the rider's bottom at 1.1, an overlap of 0.9 in height
        // against 1 or more across, so the rider goes up to 2 + 0.5. A north ramp would have set
        // it at 2.0 here, on a surface at 1.5, which tells the two outcomes apart.
        rider.Dynamic(1.0f, {0, -1, 0});
        test_body block({0, 1, 0}, {2, 1, 2});
        block.Static().Ramp(true, true, false, false);
        collision_system::ResolvePair(rider.Body(), block.Body());
        EXPECT_NEAR(rider.place.Position.y, 2.5f + slack, 1e-5f);
    }

    // A north ramp's height is a fraction of its length along z. This one has a length of 0, so
    // working out that fraction would divide by 0. The checks ask for finite numbers and leave the
    // resting place open.
    TEST(SlopeResolver, RampWithoutDepthIsResolvedAsABox)
    {
        test_body rider({0, 0.4f, 0}, {0.5f, 0.5f, 0.5f});
        rider.Dynamic(1.0f, {0, -1, 0});
        test_body ramp({0, -0.5f, 0}, {2, 0.5f, 0});
        ramp.Static().Ramp(true, false, false, false);
        collision_system::ResolvePair(rider.Body(), ramp.Body());
        EXPECT_TRUE(Finite(rider.place.Position));
        EXPECT_TRUE(Finite(rider.force.Moment));
    }
}
