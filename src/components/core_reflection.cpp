/*
 * Registers the general-purpose components with RTTR during static initialisation, so code holding
 * only a type's string name can create one and reach its properties. The constructors yield plain
 * values instead of RTTR's default shared pointers. Properties marked by_reference hand out a
 * reference wrapper to the member itself, while the others hand out a copy.
 */
#include "components/core.h"

#include <rttr/registration>

// ScriptID is registered as well, so that an element of the script list can be read through its
// own ID property.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<name>("Name")
        .constructor<>()(as_value)
        .property("Name", &name::Name)(by_reference);

    registration::class_<entityscript>("EntityScript")
        .constructor<>()(as_value)
        .property("Script ID", &entityscript::ScriptIDs);

    registration::class_<entityscript::ScriptID>("ScriptID")
        .constructor<>()(as_value)
        .property("ID", &entityscript::ScriptID::ID);

    registration::class_<timer>("Timer")
        .constructor<>()(as_value)
        .property("Cooldown Timer", &timer::CooldownTimer)
        .property("Timer", &timer::Timer);

    registration::class_<listener>("Listener")
        .constructor<>()(as_value);

    registration::class_<selected>("Selected")
        .constructor<>()(as_value)
        .property("Selected", &selected::Selected)(by_reference);

    registration::class_<counter>("Counter")
        .constructor<>()(as_value)
        .property("Counter", &counter::Counter)(by_reference);
}
