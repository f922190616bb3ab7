/*
 * Registers animator and socketed with RTTR, so that code knowing them only through reflection can
 * create them and reach their listed members by name. The strings are the lookup keys: changing
 * one breaks whatever refers to the property by it.
 */
#include "components/animation.h"

#include <rttr/registration>

// Runs during static initialisation, so it must not rely on other globals. The constructor policy
// yields components by value instead of in a shared pointer, and the property policy hands out
// references instead of copies.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    // The pose and the finished flag are produced by the animator system, never stored.
    registration::class_<animator>("Animator")
        .constructor<>()(as_value)
        .property("Current Animation", &animator::CurrentAnimation)(by_reference)
        .property("Play Once", &animator::PlayOnce)(by_reference)
        .property("Pause Animation", &animator::PauseAnimation)(by_reference)
        .property("Current Time", &animator::CurrentTime)(by_reference)
        .property("Pause At Time", &animator::PauseAtTime)(by_reference)
        .property("Reversed", &animator::Reversed)(by_reference);

    registration::class_<socketed>("Socketed")
        .constructor<>()(as_value)
        .property("Parent Socket", &socketed::ParentSocket)(by_reference)
        .property("Socket Postion Offset", &socketed::SocketPositionOffset)(by_reference)
        .property("Socket Rotation Offset", &socketed::SocketRotationOffset)(by_reference)
        .property("Socket Scale Offset", &socketed::SocketScaleOffset)(by_reference)
        .property("Sync Animation With Parent", &socketed::SyncAnimationWithParent)(by_reference);
}
