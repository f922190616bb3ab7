/*
 * Registers the unit components with RTTR, using the names their typedef_v declares. Shield and
 * Captured are read as copies, and the other registered fields are exposed by reference. Changed
 * is absent from Unit State, so reflection neither reads nor writes it.
 */
#include "components/units.h"

#include <rttr/registration>

// The tags at the end have a constructor and no properties, which still lets generic code find and
// create them by name. A new component needs its own entry here to be reachable that way, with a
// string that matches its typedef_v name.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<unitstate>("Unit State")
        .constructor<>()(as_value)
        .property("Current State", &unitstate::CurrentState)(by_reference);

    registration::class_<health>("Health")
        .constructor<>()(as_value)
        .property("Current Health", &health::CurrentHealth)(by_reference)
        .property("Max Health", &health::MaxHealth)(by_reference);

    registration::class_<damage>("Damage")
        .constructor<>()(as_value)
        .property("Damage Type", &damage::DamageType)(by_reference)
        .property("Damage", &damage::Damage)(by_reference);

    registration::class_<currency>("Currency")
        .constructor<>()(as_value)
        .property("Currency", &currency::Currency)(by_reference);

    registration::class_<cost>("Cost")
        .constructor<>()(as_value)
        .property("Cost", &cost::Cost)(by_reference);

    registration::class_<shield>("Shield")
        .constructor<>()(as_value)
        .property("Shield", &shield::Shield);

    registration::class_<capture_point>("Capture Point")
        .constructor<>()(as_value)
        .property("Captured", &capture_point::Captured);

    registration::class_<friendly>("Friendly").constructor<>()(as_value);
    registration::class_<enemy>("Enemy").constructor<>()(as_value);
    registration::class_<player>("Player").constructor<>()(as_value);
    registration::class_<base>("Base").constructor<>()(as_value);
    registration::class_<unit>("Unit").constructor<>()(as_value);
    registration::class_<healthbar>("HealthBar").constructor<>()(as_value);
}
