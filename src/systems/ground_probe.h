#pragma once
#include "ecs/fwd.h"
#include "ecs/types.h"

struct transform;
struct boundingbox;

namespace corvane::systems
{
    // The probes reach this many times the box's lower extent below the body's position, so a
    // unit whose box reaches 1 below its centre finds ground up to 0.8 below its feet.
    constexpr f32 ground_probe_reach = 1.8f;
    // The search for what the probes may hit looks this many times that extent around the body.
    constexpr f32 ground_probe_margin = 1.2f;

    // Whether a body has ground under it: one of four vertical segments, under the bottom
    // corners of its box from its position down to the probes' reach, enters a solid box
    // within its length. The jump asks it before leaving the ground and the falling
    // animation shows only without it, so a unit drawn falling never jumps. Trigger volumes,
    // invisible colliders and the body itself are no ground.
    bool StandsOnGround(coordinator::instance& world, u32 global_index, const transform& place, const boundingbox& box);
}
