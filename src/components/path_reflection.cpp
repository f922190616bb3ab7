/*
 * Registers path and path_follower with RTTR, so generic code can construct them and reach their
 * fields by the quoted names. Points carries no policy, so reading it yields a copy; the other
 * properties hand out a std::reference_wrapper, through which a caller edits the component in
 * place.
 */
#include "components/path.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<path>("Path")
        .constructor<>()(as_value)
        .property("Points", &path::Points)
        .property("Path ID", &path::PathID)(by_reference);

    registration::class_<path_follower>("Path Follower")
        .constructor<>()(as_value)
        .property("Path ID", &path_follower::PathID)(by_reference)
        .property("Distance", &path_follower::Distance)(by_reference)
        .property("Travel Speed", &path_follower::TravelSpeed)(by_reference)
        .property("Back and Forth", &path_follower::BackAndForth)(by_reference)
        .property("Reversed", &path_follower::Reversed)(by_reference)
        .property("Pause Travel", &path_follower::PauseTravel)(by_reference);
}
