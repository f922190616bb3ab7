/*
 * Registers the placement components with RTTR, with every property exposed by reference so that
 * nested x, y and z values can be changed in the component itself. Lookups match the quoted
 * strings exactly, so the key for PositionOffset is "Postion Offset" and readers must use that
 * same spelling.
 */
#include "components/spatial.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<transform>("Transform")
        .constructor<>()(as_value)
        .property("Offset", &transform::Offset)(by_reference)
        .property("Position", &transform::Position)(by_reference);

    registration::class_<rotation>("Rotation")
        .constructor<>()(as_value)
        .property("Rotation", &rotation::Rotation)(by_reference);

    registration::class_<scale>("Scale")
        .constructor<>()(as_value)
        .property("Scale", &scale::Scale)(by_reference);

    registration::class_<offset>("Offset")
        .constructor<>()(as_value)
        .property("Postion Offset", &offset::PositionOffset)(by_reference)
        .property("Rotation Offset", &offset::RotationOffset)(by_reference)
        .property("Scale Offset", &offset::ScaleOffset)(by_reference);
}
