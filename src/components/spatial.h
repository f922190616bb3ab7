#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

// Where an entity is. All of these start at zero, scale included: a new "Scale" is
// (0, 0, 0), and scenes always store the scale they want.

struct transform
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xec09cf0448c621a5, .name = "Transform"};

    // The entity's world origin is Offset + Position.
    corvane::Vector3f Offset;
    corvane::Vector3f Position;
};

struct rotation
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xc909d30fe6237aff, .name = "Rotation"};

    corvane::Vector3f Rotation; // degrees
};

struct scale
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x4efc0dcdf805c661, .name = "Scale"};

    corvane::Vector3f Scale;
};

// A child's placement relative to its parent.
struct offset
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x74407be9e632d726, .name = "Offset"};

    corvane::Vector3f PositionOffset;
    corvane::Vector3f RotationOffset; // degrees
    corvane::Vector3f ScaleOffset;
};
