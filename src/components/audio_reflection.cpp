/*
 * Registers sound and bulksound with RTTR for access by name; their Playing and Played flags are
 * left out and cannot be reached this way.
 */
#include "components/audio.h"

#include <rttr/registration>

// Properties without the by_reference policy are read as copies, so a changed value must be set
// back through the property to take effect.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<sound>("Sound")
        .constructor<>()(as_value)
        .property("Path", &sound::Path)
        .property("Sound Event ID", &sound::SoundEventID)
        .property("3D Sound", &sound::Is3DSound)(by_reference)
        .property("Triggerable", &sound::Triggerable)(by_reference)
        .property("Trigger", &sound::Trigger);

    registration::class_<bulksound>("Bulk Sound")
        .constructor<>()(as_value)
        .property("Path", &bulksound::Path)
        .property("Tags", &bulksound::Tags)
        .property("Triggerable", &bulksound::Triggerable)(by_reference)
        .property("Is 3D events", &bulksound::Is3DEvents);
}
