/*
 * Destination data for moving units: a single target, a variant with two destinations and two
 * speeds, and an integer tag.
 */
#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <array>

// Destinations that units walk to.

struct waypoint
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x9257a8653ddd078a, .name = "Waypoint"};

    corvane::Vector3f Destination;
};

struct waypointv1
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x82aac896058d6b4c, .name = "Waypointv1"};

    corvane::Vector3f PlayerNumber;
    std::array<corvane::Vector3f, 2> Destination;
    std::array<corvane::Vector3f, 2> Speed;
};

struct waypoint_tag
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xee8387ad45b4d702, .name = "WaypointTag"};

    // Without an initialiser this is zero only when the component is value-initialised, as in
    // waypoint_tag{}.
    i32 Tag;
};
