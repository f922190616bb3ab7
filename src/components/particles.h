/*
 * Groups an emitter's settings into small structs that the emitter holds by value, so copying an
 * emitter copies its settings too. The copy also takes over the Particles indices, after which
 * both lists name the same particles. Ranges are stored as Min and Max pairs that the structs do
 * not check.
 */
#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <string>
#include <vector>

// Particle emitters, the settings they generate particles from, and the particles.

struct Generate_Lifetime
{
    f32 MinLifetime = 1.0f;
    f32 MaxLifetime = 5.0f;
};

// Spawn positions come from the emitter's spawn-location mode; this carries no data.
struct Generate_Position
{
};

struct Generate_Velocity
{
    // With these defaults only y varies, between 1 and 2; x and z have equal bounds of 0.
    corvane::Vector3f MinVelocity{0.0f, 1.0f, 0.0f};
    corvane::Vector3f MaxVelocity{0.0f, 2.0f, 0.0f};
};

struct Generate_Rotation
{
    corvane::Vector3f MinRotation;
    corvane::Vector3f MaxRotation;
};

struct Generate_Opacity
{
    f32 MinOpacity = 0.5f;
    f32 MaxOpacity = 1.0f;
};

struct Update_Velocity
{
    corvane::Vector3f Destination{2.0f, 2.0f, 2.0f};
    // These bounds are single numbers, unlike the per-axis vectors of Generate_Velocity.
    f32 MinVelocity = 1.0f;
    f32 MaxVelocity = 5.0f;
};

struct Generate_Scale
{
    corvane::Vector3f MinScale{0.001f, 0.001f, 0.001f};
    corvane::Vector3f MaxScale{0.003f, 0.003f, 0.003f};
    bool EnableUniformScaling = true;
};

struct particle_emitter
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x8ff40e72c3d94262, .name = "Particle Emitter"};

    f32 EmitterLifetime = 0.0f;
    f32 EmitterTimer = 0.0f;
    f32 EmissionInterval = 1.0f;
    i32 EmissionRate = 1;
    i32 EmissionCap = 100;
    // Not registered for reflection, so an emitter created that way starts with an empty list.
    std::vector<u32> Particles; // global indices of the live particles it emitted, in emission order
    std::string ParticleTextureName;
    bool ParticleAffectedByGravity = false;
    Generate_Lifetime GenerateLifetime;
    // An empty struct, yet as an ordinary member it still takes up at least one byte.
    Generate_Position GeneratePosition;
    Generate_Velocity GenerateVelocity;
    Generate_Rotation GenerateRotation;
    Generate_Opacity GenerateOpacity;
    Update_Velocity UpdateVelocity;
    Generate_Scale GenerateScale;
    bool ParticleHasDestination = false;
    bool EnableEmitterPrewarm = false;
    i32 ParticleSpawnLocation = 0; // spawn-point mode
};

struct particle
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x725b6403676f1c0c, .name = "Particle"};

    corvane::Vector3f ParticleRotation;
    f32 ParticleLifetime = 0.0f;
    f32 ParticleOpacity = 1.0f;
    bool ParticleHasDest = false;
};
