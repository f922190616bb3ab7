/*
 * Registers the motion, force and mass components with RTTR under the same names as their
 * typedef_v. as_object makes the reflected constructor return a plain value instead of a
 * shared_ptr. Gravity Active is read as a copy, while the remaining properties are read as
 * std::reference_wrapper, so code that inspects property types has to handle both forms.
 */
#include "components/physics.h"

#include <rttr/registration>

// The block runs during static initialisation, so it must not depend on other static objects
// having been built already.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<rigidbody>("Rigidbody")
        .constructor<>()(as_value)
        .property("Acceleration", &rigidbody::Acceleration)(by_reference)
        .property("Velocity", &rigidbody::Velocity)(by_reference);

    // Files list these in this order, not in member order.
    registration::class_<rigidforce>("RigidForce")
        .constructor<>()(as_value)
        .property("Static Friction", &rigidforce::StaticFriction)(by_reference)
        .property("Dynamic Friction", &rigidforce::DynamicFriction)(by_reference)
        .property("Restitution", &rigidforce::Restitution)(by_reference)
        .property("Force", &rigidforce::Force)(by_reference)
        .property("Moment", &rigidforce::Moment)(by_reference)
        .property("Threshold", &rigidforce::Threshold)(by_reference)
        .property("Gravity Affected", &rigidforce::GravityAffected)(by_reference)
        .property("Collision Affected", &rigidforce::CollisionAffected)(by_reference)
        .property("Gravity Active", &rigidforce::GravityActive);

    registration::class_<mass>("Mass")
        .constructor<>()(as_value)
        .property("Mass", &mass::Mass)(by_reference)
        .property("Inv Mass", &mass::InvMass)(by_reference);
}
