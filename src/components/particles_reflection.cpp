#include "components/particles.h"

#include <rttr/registration>

// Generate_Position has no data, so it is not registered: reflection knows it as an empty type.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<particle_emitter>("Particle Emitter")
        .constructor<>()(as_value)
        .property("Emitter Lifetime", &particle_emitter::EmitterLifetime)(by_reference)
        .property("Emitter Timer", &particle_emitter::EmitterTimer)(by_reference)
        .property("Emission Interval", &particle_emitter::EmissionInterval)(by_reference)
        .property("Emission Rate", &particle_emitter::EmissionRate)(by_reference)
        .property("Emission Cap", &particle_emitter::EmissionCap)(by_reference)
        .property("Particle Texture Name", &particle_emitter::ParticleTextureName)(by_reference)
        .property("Generate Particle Lifetime", &particle_emitter::GenerateLifetime)(by_reference)
        .property("Generate Particle Position", &particle_emitter::GeneratePosition)(by_reference)
        .property("Generate Particle Velocity", &particle_emitter::GenerateVelocity)(by_reference)
        .property("Generate Particle Rotation", &particle_emitter::GenerateRotation)(by_reference)
        .property("Generate Particle Opacity", &particle_emitter::GenerateOpacity)(by_reference)
        .property("Update Particle Velocity", &particle_emitter::UpdateVelocity)(by_reference)
        .property("Generate Particle Scale", &particle_emitter::GenerateScale)(by_reference)
        .property("Particle Affected by Gravity?", &particle_emitter::ParticleAffectedByGravity)(by_reference)
        .property("Particle Has Destination?", &particle_emitter::ParticleHasDestination)(by_reference)
        .property("Enable Emitter Prewarm?", &particle_emitter::EnableEmitterPrewarm)(by_reference)
        .property("Particle Spawn Location", &particle_emitter::ParticleSpawnLocation)(by_reference);

    registration::class_<particle>("Particle")
        .constructor<>()(as_value)
        .property("Particle Rotation", &particle::ParticleRotation)
        .property("Particle Lifetime", &particle::ParticleLifetime)
        .property("Particle Opacity", &particle::ParticleOpacity)
        .property("Particle Has Dest", &particle::ParticleHasDest);

    registration::class_<Generate_Lifetime>("Generate Lifetime")
        .constructor<>()(as_value)
        .property("Min Lifetime", &Generate_Lifetime::MinLifetime)
        .property("Max Lifetime", &Generate_Lifetime::MaxLifetime);

    registration::class_<Generate_Velocity>("Generate Velocity")
        .constructor<>()(as_value)
        .property("Min Velocity", &Generate_Velocity::MinVelocity)
        .property("Max Velocity", &Generate_Velocity::MaxVelocity);

    registration::class_<Generate_Rotation>("Generate Rotation")
        .constructor<>()(as_value)
        .property("Min Rotation", &Generate_Rotation::MinRotation)
        .property("Max Rotation", &Generate_Rotation::MaxRotation);

    registration::class_<Generate_Opacity>("Generate Opacity")
        .constructor<>()(as_value)
        .property("Min Opacity", &Generate_Opacity::MinOpacity)
        .property("Max Opacity", &Generate_Opacity::MaxOpacity);

    registration::class_<Update_Velocity>("Update Velocity")
        .constructor<>()(as_value)
        .property("Destination", &Update_Velocity::Destination)
        .property("Min Velocity", &Update_Velocity::MinVelocity)
        .property("Max Velocity", &Update_Velocity::MaxVelocity);

    registration::class_<Generate_Scale>("Generate Scale")
        .constructor<>()(as_value)
        .property("Min Scale", &Generate_Scale::MinScale)
        .property("Max Scale", &Generate_Scale::MaxScale)
        .property("Enable Uniform Scaling?", &Generate_Scale::EnableUniformScaling);
}
