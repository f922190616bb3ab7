#pragma once
#include "ecs/system.h"
#include "components/collision.h"
#include "components/spatial.h"
#include "ecs/debug_hot_keys.h"
#include "ecs/entity.h"

// Draws collider outlines and debug lines.
struct debug_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x89aaa65b2cf27a28, .name = "debug_system"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<corvane::component::entity, transform>;
    using any_of = corvane::type_list<boundingbox, sphere, LineSegment, Ray, Triangle, Plane, Frustum, slope>;

    void OnSystemCreated() {}
    void OnUpdate() {}
    void OnFrameEnd() { corvane::scene::DebugHotKeys(coordinator); }

    // The frame in which directions become angles (corvane::math::DirectionToEulerDegrees):
    // forward is -z, right +x, up +y. Pi is the rounded value the game's facing was tuned with.
    corvane::Vector3f reference_forward{0.0f, 0.0f, -1.0f};
    corvane::Vector3f reference_right{1.0f, 0.0f, 0.0f};
    corvane::Vector3f reference_up{0.0f, 1.0f, 0.0f};
    f32 pi = 3.14159f;
};
