#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <vector>

// Splines through control points and the entities that travel along them.

struct path
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xada2fcd2866bed32, .name = "Path"};

    std::vector<corvane::Vector3f> Points; // control points
    i32 PathID{};
};

struct path_follower
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x03189e6836294513, .name = "Path Follower"};

    i32 PathID = 0; // the PathID of the path to follow
    f32 Distance = 0.0f; // travelled along the path
    f32 TravelSpeed = 0.0f;
    bool BackAndForth = false;
    bool Reversed = false;
    bool PauseTravel = false;
    corvane::Vector3f SplinePoint; // where the follower stands on the spline
    bool Arrived = false;
};
