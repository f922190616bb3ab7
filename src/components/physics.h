#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

// A physical body: motion, forces and mass.

struct rigidbody
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x7678ba686d070887, .name = "Rigidbody"};

    corvane::Vector3f Acceleration;
    corvane::Vector3f Velocity;
};

struct rigidforce
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x4c759c6bd05c654a, .name = "RigidForce"};

    // Not reflected, so files never carry them: every body gets these limits.
    corvane::Vector3f MaxForce{3.0f, 3.0f, 3.0f};
    corvane::Vector3f MaxMoment{8.0f, 8.0f, 8.0f};
    // Per-axis dead zone: a force or momentum component below it in magnitude is zeroed.
    corvane::Vector3f DeadZone{0.5f, 0.5f, 0.5f};
    f32 Threshold = 0.25f;
    f32 StaticFriction = 0.0f;
    f32 DynamicFriction = 0.0f;
    corvane::Vector3f Force;
    corvane::Vector3f Moment; // momentum
    f32 Restitution = 0.0f;
    bool GravityActive{}; // set while gravity is being applied
    bool GravityAffected = true;
    bool CollisionAffected = false;
};

struct mass
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xf4cda4a0bed41dd1, .name = "Mass"};

    f32 Mass;
    f32 InvMass;
};
