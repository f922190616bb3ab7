#pragma once
#include "components/vector.h"
#include "ecs/bits.h"
#include "ecs/component_info.h"

#include <array>
#include <unordered_map>

// Collision layers and collision shapes.

struct collidable
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x9b817a50ee37ad25, .name = "Collidable"};

    static constexpr tools::bits DefaultLayers() noexcept
    {
        tools::bits layers;
        layers.SetBit(0);
        return layers;
    }

    u8 CollisionLayer = 0;
    tools::bits CollidableLayers = DefaultLayers();
};

struct boundingbox
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x323423b3e185542b, .name = "BoundingBox"};

    // Corners relative to the transform's Position + Offset.
    corvane::Vector3f MinPoint;
    corvane::Vector3f MaxPoint;
    bool IsCollide = false;
    // Partner global index -> whether the two touched at the end of the last check. Kept by
    // the collision system and never written to files, so a loaded box starts without contacts.
    std::unordered_map<u32, bool> Contacts;
};

struct sphere
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xfdc1bf7a52876715, .name = "Sphere"};

    f32 Radius;
    bool IsCollide;
};

struct Plane
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x213ea73f9a06d6f3, .name = "Plane"};

    corvane::Vector4f PlanePoint;
    bool IsCollide = false;
};

struct Frustum
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xedeec4940731101a, .name = "Frustum"};

    corvane::Vector3f PointA;
    corvane::Vector3f PointB;
    corvane::Vector3f PointC;
    corvane::Vector3f PointD;
    corvane::Vector3f PointE;
    corvane::Vector3f PointF;
    corvane::Vector3f PointG;
    corvane::Vector3f PointH;
    bool IsCollide = false;
};

struct LineSegment
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xba1a710f7f9670f7, .name = "LineSegment"};

    corvane::Vector3f StartPoint;
    corvane::Vector3f EndPoint;
    bool IsCollide = false;
};

struct Triangle
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x503565d1d9ada0b6, .name = "Triangle"};

    corvane::Vector3f PointA;
    corvane::Vector3f PointB;
    corvane::Vector3f PointC;
    bool IsCollide = false;
};

struct Ray
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xa1379d0b0e460711, .name = "Ray"};

    corvane::Vector3f StartPoint;
    corvane::Vector3f DirectionNormalised;
    bool IsCollide = false;
};

// Which way a ramp rises; exactly one flag is meant to be set.
struct slope
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x9975d3370282b4ee, .name = "Slope"};

    bool North = false;
    bool South = false;
    bool East = false;
    bool West = false;
};

// Has an info record of its own but is never registered, neither with the component
// registry nor for reflection: no entity holds it and no file stores it.
struct aabb
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x6b9c35ddadfe4155, .name = "AABB"};

    std::array<corvane::Vector3f, 8> Corners;
    bool IsCollide{};
};

// The scripts of an entity with this tag are not told of collisions when it is the second
// entity of a colliding pair.
struct bounding_volume
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0xa6733a5321940ece, .name = "Bounding Volume"};
};

// Marks a pure collider.
struct pure_collider_tag
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0x1e020be4f77cfe50, .name = "Is Jus An Invis Collider Fren"};
};
