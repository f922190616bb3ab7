// The physical response to one overlapping pair of boxes: pick the contact axis, push the
// bodies apart along it, exchange momentum with restitution, and let a body that lands on
// another stop falling. Ramps lift bodies onto their surface instead.
#include "systems/collision_system.h"

#include "components/collision.h"
#include "components/physics.h"
#include "components/spatial.h"

#include <algorithm>
#include <cmath>

namespace
{
    using corvane::Vector3f;
    using body = collision_system::body;

    constexpr f32 slack = collision_system::separation_slack;
    constexpr int x_axis = 0;
    constexpr int y_axis = 1;
    constexpr int z_axis = 2;

    f32& At(Vector3f& v, int axis) noexcept { return axis == x_axis ? v.x : axis == y_axis ? v.y : v.z; }
    f32 At(const Vector3f& v, int axis) noexcept { return axis == x_axis ? v.x : axis == y_axis ? v.y : v.z; }

    // What the resolvers know of one body. A static body has m = 0 and no motion; NaN
    // compares unequal to 0, so a NaN mass counts as dynamic.
    struct measure
    {
        f32 m = 0.0f;
        Vector3f v; // velocity: momentum per mass
        Vector3f a; // force per mass
        Vector3f origin;
        Vector3f min;
        Vector3f max;
        Vector3f extent;

        bool Dynamic() const noexcept { return m != 0.0f; }
    };

    measure Measure(const body& of)
    {
        measure result;
        // A zero mass is static whatever its flags: dividing by it would put infinities into
        // the momentum exchange of its partner.
        if (of.weight && of.force.CollisionAffected && of.weight->Mass != 0.0f)
        {
            result.m = of.weight->Mass;
            for (int axis = 0; axis < 3; ++axis)
            {
                At(result.v, axis) = At(of.force.Moment, axis) / result.m;
                At(result.a, axis) = At(of.force.Force, axis) / result.m;
            }
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            const f32 origin = At(of.place.Offset, axis) + At(of.place.Position, axis);
            At(result.origin, axis) = origin;
            At(result.min, axis) = At(of.box.MinPoint, axis) + origin;
            At(result.max, axis) = At(of.box.MaxPoint, axis) + origin;
            At(result.extent, axis) = At(result.max, axis) - At(result.min, axis);
        }
        return result;
    }

    // A zero divisor comes from a flat box, whose overlap in that face is zero as well: such a
    // face is no contact, where the plain division would give NaN.
    f32 Ratio(f32 numerator, f32 divisor) noexcept { return divisor > 0.0f ? numerator / divisor : 0.0f; }

    struct pair_values
    {
        Vector3f side;        // +1 where A's origin is beyond B's, else -1
        Vector3f penetration; // half the summed extents minus the distance of the origins
        Vector3f relative;    // |vA - vB|
        Vector3f score;       // how much each axis looks like the contact normal
        f32 origin_dy = 0.0f; // A's origin height above B's
        f32 restitution = 0.0f;
    };

    pair_values Compare(const measure& p, const measure& q, const body& a, const body& b, bool capped)
    {
        pair_values values;
        Vector3f overlap;
        for (int axis = 0; axis < 3; ++axis)
        {
            const f32 d = At(p.origin, axis) - At(q.origin, axis);
            At(values.side, axis) = d > 0.0f ? 1.0f : -1.0f;
            At(values.penetration, axis) = (At(p.extent, axis) + At(q.extent, axis)) / 2.0f - std::fabs(d);
            At(values.relative, axis) = std::fabs(At(p.v, axis) - At(q.v, axis));
            At(overlap, axis) = std::min(At(p.max, axis), At(q.max, axis)) - std::max(At(p.min, axis), At(q.min, axis));
        }
        values.origin_dy = p.origin.y - q.origin.y;
        values.restitution = (a.force.Restitution + b.force.Restitution) / 2.0f;

        // Each axis scores the overlap in the face it is normal to against the smaller of the
        // two boxes' faces there. The z score takes the x-y faces like the others take theirs:
        // a divisor built from a thin box's height alone made a landing on a thin floor or
        // platform score as a side contact and threw the body off sideways.
        const Vector3f& ea = p.extent;
        const Vector3f& eb = q.extent;
        values.score = {
            Ratio(std::fabs(overlap.y * overlap.z), std::min(std::fabs(ea.z * ea.y), std::fabs(eb.z * eb.y))),
            Ratio(std::fabs(overlap.x * overlap.z), std::min(std::fabs(ea.z * ea.x), std::fabs(eb.z * eb.x))),
            Ratio(std::fabs(overlap.x * overlap.y), std::min(std::fabs(ea.x * ea.y), std::fabs(eb.x * eb.y))),
        };
        if (capped)
        {
            values.score.x = std::min(values.score.x, 1.0f);
            values.score.y = std::min(values.score.y, 1.0f);
            values.score.z = std::min(values.score.z, 1.0f);
        }
        return values;
    }

    // The axis whose score beats both others; -1 when the best score is shared.
    int ContactAxis(const Vector3f& score) noexcept
    {
        if (score.x > score.y && score.x > score.z) return x_axis;
        if (score.y > score.x && score.y > score.z) return y_axis;
        if (score.z > score.x && score.z > score.y) return z_axis;
        return -1;
    }

    bool Dominates(const Vector3f& score, int axis) noexcept { return ContactAxis(score) == axis; }

    // The horizontal axis along which the upper body's middle lies beyond the lower body's
    // top, or -1 while its middle is over that top. Beyond a corner it is the axis it
    // overlaps least along, the edge it is nearer to leaving over.
    int EdgePassed(const measure& upper, const measure& lower, const Vector3f& penetration) noexcept
    {
        int passed = -1;
        for (const int axis : {x_axis, z_axis})
        {
            const f32 middle = (At(upper.min, axis) + At(upper.max, axis)) / 2.0f;
            if (At(lower.min, axis) <= middle && middle <= At(lower.max, axis)) continue;
            if (passed < 0 || At(penetration, axis) < At(penetration, passed)) passed = axis;
        }
        return passed;
    }

    void Move(const body& of, int axis, f32 distance) noexcept { At(of.place.Position, axis) += distance; }

    // A body that meets an immovable one loses its force along the axis and the motion that
    // carries it further in. Motion pointing away is kept: the jump action runs between the
    // physics step and this pass, so a jump pressed on a frame in which the unit touches the
    // floor would otherwise be lost. `side` is +1 when the body lies on the positive side of
    // what it meets along the axis.
    void Stop(measure& of, int axis, f32 side) noexcept
    {
        if (side * At(of.v, axis) < 0.0f) At(of.v, axis) = 0.0f;
        At(of.a, axis) = 0.0f;
    }

    // A one-dimensional collision with coefficient e along the axis, for velocities and for
    // forces per mass alike; two static bodies (total mass 0) exchange nothing. Bodies that
    // already move apart keep their velocities: exchanging them would pull the two together
    // (a unit jumping off a crate would lift the crate with it).
    void Exchange(measure& p, measure& q, f32 side, f32 e, int axis) noexcept
    {
        const f32 total = p.m + q.m;
        if (total == 0.0f) return;
        const bool apart = side * (At(p.v, axis) - At(q.v, axis)) > 0.0f;
        for (Vector3f measure::*field : {&measure::v, &measure::a})
        {
            if (apart && field == &measure::v) continue;
            const f32 u = At(p.*field, axis);
            const f32 w = At(q.*field, axis);
            const f32 shared = p.m * u + q.m * w;
            At(p.*field, axis) = (shared + q.m * e * (w - u)) / total;
            At(q.*field, axis) = (shared + p.m * e * (u - w)) / total;
        }
    }

    // A static body keeps its fields.
    void WriteBack(const body& to, const measure& from) noexcept
    {
        if (!from.Dynamic()) return;
        to.force.Moment = {from.m * from.v.x, from.m * from.v.y, from.m * from.v.z};
        to.force.Force = {from.m * from.a.x, from.m * from.a.y, from.m * from.a.z};
    }

    // The two side faces share the best score, the top face scoring less.
    bool MeetsVerticalEdge(const Vector3f& score) noexcept { return score.x == score.z && score.x > score.y; }

    // Pushes the pair apart along one axis, lets the upper body of a vertical contact rest,
    // and exchanges their motion along the axis.
    void Separate(const body& a, const body& b, measure& p, measure& q, const pair_values& values, int axis) noexcept
    {
        const f32 side = At(values.side, axis);
        const f32 penetration = At(values.penetration, axis);
        const f32 relative = At(values.relative, axis);
        const bool rising_a = p.v.y > 0.0f;
        const bool rising_b = q.v.y > 0.0f;
        // A body standing still against something beside it is not pushed sideways along x.
        const bool may_push = axis != x_axis || values.relative.x > 0.0f;
        if (p.Dynamic() && q.Dynamic())
        {
            // Each body backs out by its own share of the closing speed.
            if (relative > 0.0f && penetration > 0.0f)
            {
                Move(a, axis, side * (std::fabs(At(p.v, axis)) / relative * penetration + slack));
                Move(b, axis, -side * (std::fabs(At(q.v, axis)) / relative * penetration + slack));
            }
        }
        else if (p.Dynamic())
        {
            if (may_push) Move(a, axis, side * (penetration + slack));
            Stop(p, axis, side);
        }
        else if (q.Dynamic())
        {
            if (may_push) Move(b, axis, -side * (penetration + slack));
            Stop(q, axis, -side);
        }

        // The upper body of a vertical contact rests, unless it is on its way up: gravity pauses
        // for it until the next step, which is how the physics step notices a landing, and a unit
        // that has just jumped has not landed.
        if (axis == y_axis)
        {
            if (values.origin_dy > 0.0f)
            {
                if (p.Dynamic() && !rising_a) a.force.GravityActive = false;
            }
            else if (q.Dynamic() && !rising_b)
            {
                b.force.GravityActive = false;
            }
        }

        Exchange(p, q, side, values.restitution, axis);
        WriteBack(a, p);
        WriteBack(b, q);
    }

    enum class ramp_direction { none, north, south, east, west };

    // Exactly one flag makes a ramp; none or several make an ordinary box.
    ramp_direction DirectionOf(const slope* ramp) noexcept
    {
        if (!ramp) return ramp_direction::none;
        const int flags = ramp->North + ramp->South + ramp->East + ramp->West;
        if (flags != 1) return ramp_direction::none;
        if (ramp->North) return ramp_direction::north;
        if (ramp->South) return ramp_direction::south;
        if (ramp->East) return ramp_direction::east;
        return ramp_direction::west;
    }
}

bool collision_system::ResolvePair(body a, body b)
{
    if (ResolveSlopeCollision(a, b)) return true;
    return ResolveBoxCollision(body{a.box, a.force, a.place, a.weight, nullptr, a.held_elsewhere}, body{b.box, b.force, b.place, b.weight, nullptr, b.held_elsewhere});
}

bool collision_system::ResolveBoxCollision(body a, body b)
{
    measure p = Measure(a);
    measure q = Measure(b);
    const pair_values values = Compare(p, q, a, b, false);
    const int axis = ContactAxis(values.score);
    if (axis < 0)
    {
        // A body meeting a vertical edge of another head-on, as one walked exactly diagonally
        // into a corner, overlaps both side faces alike. Left alone it would go on into the box
        // until the top face scored highest, and then be lifted onto the top or thrown down
        // through the floor it stood on: both side faces stop it.
        if (MeetsVerticalEdge(values.score))
        {
            Separate(a, b, p, q, values, x_axis);
            Separate(a, b, p, q, values, z_axis);
        }
        return true;
    }

    // A body stands on another only with its middle over the other's top. One whose middle
    // has passed the edge, with nothing else under its middle, slips off over it, pushed out
    // as if it met that edge from the side, and falls: on the last hair of a top it stood over
    // air beside the rounded edge of the model, and rode a moving platform with half its body
    // off it.
    if (axis == y_axis)
    {
        const bool a_above = values.origin_dy > 0.0f;
        measure& upper = a_above ? p : q;
        const body& upper_body = a_above ? a : b;
        const int edge = upper.Dynamic() ? EdgePassed(upper, a_above ? q : p, values.penetration) : -1;
        // Stepping from one top onto another beside it, the body rests on the one under its
        // middle and passes over the other's edge untouched.
        if (edge >= 0 && upper_body.held_elsewhere) return true;
        if (edge >= 0)
        {
            const f32 away = a_above ? At(values.side, edge) : -At(values.side, edge);
            Move(upper_body, edge, away * (At(values.penetration, edge) + slack));
            Stop(upper, edge, away);
            WriteBack(upper_body, upper);
            return true;
        }
    }

    Separate(a, b, p, q, values, axis);
    return true;
}

bool collision_system::ResolveSlopeCollision(body a, body b)
{
    const ramp_direction a_ramp = DirectionOf(a.ramp);
    const ramp_direction b_ramp = DirectionOf(b.ramp);
    if ((a_ramp == ramp_direction::none) == (b_ramp == ramp_direction::none)) return false;
    if (!a.weight && !b.weight) return false;
    if (a.weight && b.weight && a.weight->Mass == 0.0f && b.weight->Mass == 0.0f) return false;

    measure p = Measure(a);
    measure q = Measure(b);
    const pair_values values = Compare(p, q, a, b, true);

    const bool ramp_is_a = a_ramp != ramp_direction::none;
    const ramp_direction direction = ramp_is_a ? a_ramp : b_ramp;
    const measure& ramp = ramp_is_a ? p : q;
    const measure& rider = ramp_is_a ? q : p;
    const body& rider_body = ramp_is_a ? b : a;

    const Vector3f centre{(rider.min.x + rider.max.x) / 2.0f, (rider.min.y + rider.max.y) / 2.0f, (rider.min.z + rider.max.z) / 2.0f};
    const f32 bottom = rider.min.y;
    const f32 rise = ramp.max.y - ramp.min.y;

    // Height of the ramp's surface above the rider's centre. A ramp without depth along its
    // run has no surface: it is left to the box resolver.
    const bool along_z = direction == ramp_direction::north || direction == ramp_direction::south;
    const int along = along_z ? z_axis : x_axis;
    const int across = along_z ? x_axis : z_axis;
    if (At(ramp.max, along) - At(ramp.min, along) == 0.0f) return false;
    f32 surface = 0.0f;
    switch (direction)
    {
    case ramp_direction::north: surface = ramp.min.y + (centre.z - ramp.min.z) * rise / (ramp.max.z - ramp.min.z); break;
    case ramp_direction::south: surface = ramp.min.y + (centre.z - ramp.max.z) * rise / (ramp.min.z - ramp.max.z); break;
    case ramp_direction::west: surface = ramp.min.y + (centre.x - ramp.min.x) * rise / (ramp.max.x - ramp.min.x); break;
    case ramp_direction::east: surface = ramp.min.y + (centre.x - ramp.max.x) * rise / (ramp.min.x - ramp.max.x); break;
    case ramp_direction::none: break;
    }
    if (!(surface > bottom)) return true;

    // A rider whose middle lies within the ramp's width stands on it, even where its box
    // touches the ramp mostly across: pushed out through the side it would be thrown into
    // the rail or wall beside the ramp, and on through that.
    const bool within_width = At(ramp.min, across) < At(centre, across) && At(centre, across) < At(ramp.max, across);
    if (Dominates(values.score, across) && !within_width)
    {
        // Against the ramp's side it is a wall. Across a north or south ramp (along x) only a
        // moving body is pushed, as the box resolver does.
        const f32 push = At(values.side, across) * (At(values.penetration, across) + slack);
        const bool may_push = across == z_axis || values.relative.x > 0.0f;
        const f32 side = At(values.side, across);
        if (p.Dynamic() && !q.Dynamic() && !ramp_is_a)
        {
            if (may_push) Move(a, across, push);
            Stop(p, across, side);
        }
        else if (q.Dynamic() && !p.Dynamic() && ramp_is_a)
        {
            if (may_push) Move(b, across, -push);
            Stop(q, across, -side);
        }
        Exchange(p, q, side, values.restitution, across);
        WriteBack(a, p);
        WriteBack(b, q);
        return true;
    }

    if (At(ramp.min, along) <= At(centre, along) && At(centre, along) <= At(ramp.max, along))
    {
        // On the ramp: the rider's bottom goes onto the surface, whether or not it moves by
        // itself, and it stops falling. A rider on its way up keeps going up and has not
        // landed: a unit walking uphill is below the surface again when its jump is pressed.
        rider_body.place.Position.y += surface + slack - bottom;
        rider_body.force.Force.y = 0.0f;
        if (rider_body.force.Moment.y > 0.0f) return true;
        rider_body.force.Moment.y = 0.0f;
        rider_body.force.GravityActive = false;
    }
    return true;
}
