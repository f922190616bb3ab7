/*
 * Describes the player components to RTTR, so that generic code can create them and walk their
 * properties by name. Two kinds of property are mixed here. Those with by_reference expose a
 * std::reference_wrapper to the live field, and those without it return a copy of the value. A
 * reader has to unwrap the first kind before it can compare or convert the type: Jump Force
 * appears as a wrapped f32, Camera Radius as a bare f32.
 */
#include "components/player.h"

#include <rttr/registration>

// Property names are exact lookup keys, including the spaces and the question marks in names such
// as "Pushing Or Pulling?". Renaming a C++ field leaves its key intact, whereas editing the string
// breaks lookups that use the old one. Adding or removing by_reference changes the property's
// reflected type.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<player_controller>("Player Controller")
        .constructor<>()(as_value)
        .property("Device Guid", &player_controller::DeviceGuid)(by_reference)
        .property("Movement Force", &player_controller::MovementForce)(by_reference)
        .property("Jump Force", &player_controller::JumpForce)(by_reference)
        .property("Camera Rotation Speed", &player_controller::CameraRotationSpeed)(by_reference)
        .property("Camera Radius", &player_controller::CameraRadius)
        .property("Player Active Status", &player_controller::PlayerActiveStatus)
        .property("Player On Ground Status", &player_controller::PlayerOnGroundStatus)
        .property("Player FPS Status", &player_controller::PlayerFPSStatus)
        .property("Player Grow Available", &player_controller::PlayerGrowAvailable)(by_reference)
        .property("Player Shrink Available", &player_controller::PlayerShrinkAvailable)(by_reference)
        .property("Player Freeze Available", &player_controller::PlayerFreezeAvailable)(by_reference)
        .property("Checkpoint ID", &player_controller::CheckpointID);

    registration::class_<player_interaction>("Player Interaction")
        .constructor<>()(as_value)
        .property("Interactable ID", &player_interaction::InteractableID)
        .property("Pushing Or Pulling?", &player_interaction::PushingOrPulling)(by_reference);

    registration::class_<pushable>("Pushable")
        .constructor<>()(as_value)
        .property("State", &pushable::State);

    registration::class_<freezable>("Freezable")
        .constructor<>()(as_value)
        .property("Frozen", &freezable::Frozen);

    registration::class_<elevator>("Elevator")
        .constructor<>()(as_value)
        .property("Start Time", &elevator::StartTime)(by_reference)
        .property("Stop Time", &elevator::StopTime)(by_reference)
        .property("Unit Under", &elevator::UnitUnder);

    registration::class_<ability_collectible>("Ability Collectible")
        .constructor<>()(as_value)
        .property("Enable Grow Ability?", &ability_collectible::EnableGrowAbility)(by_reference)
        .property("Enable Shrink Ability?", &ability_collectible::EnableShrinkAbility)(by_reference)
        .property("Enable Freeze Ability?", &ability_collectible::EnableFreezeAbility)(by_reference);
}
