/*
 * Registers the window settings with RTTR, leaving out the Coordinator pointer, which stays null
 * in an object created through reflection.
 */
#include "components/engine_config.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;

    // The configuration file lists the title first.
    registration::class_<engine>("Engine Config")
        .constructor<>()(rttr::policy::ctor::as_object)
        .property("Window", &engine::Window)
        .property("Width", &engine::Width)
        .property("Height", &engine::Height);
}
