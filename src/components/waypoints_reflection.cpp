/*
 * Registers the waypoint components with RTTR. The Destination array of Waypointv1 is read as a
 * copy, so changing an element of the result leaves the component alone; the other properties,
 * including the Speed array, refer to the live field.
 */
#include "components/waypoints.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<waypoint>("Waypoint")
        .constructor<>()(as_value)
        .property("Destination", &waypoint::Destination)(by_reference);

    registration::class_<waypointv1>("Waypointv1")
        .constructor<>()(as_value)
        .property("Player Number", &waypointv1::PlayerNumber)(by_reference)
        .property("Destination", &waypointv1::Destination)
        .property("Speed", &waypointv1::Speed)(by_reference);

    registration::class_<waypoint_tag>("WaypointTag")
        .constructor<>()(as_value)
        .property("Tag", &waypoint_tag::Tag)(by_reference);
}
