/*
 * Registers the four link components with RTTR. No property here uses the reference-wrapper
 * policy, so reading a link set through reflection yields a copy, and a change to it reaches the
 * component only when the value is set back.
 */
#include "components/hierarchy.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;

    registration::class_<parent>("Parent")
        .constructor<>()(as_value)
        .property("Children GID", &parent::ChildrenGID);

    registration::class_<child>("Child")
        .constructor<>()(as_value)
        .property("Parent GID", &child::ParentGID);

    registration::class_<prefab>("Prefab")
        .constructor<>()(as_value)
        .property("Prefab Instances GID", &prefab::PrefabInstancesGID);

    registration::class_<reference_prefab>("ReferencePrefab")
        .constructor<>()(as_value)
        .property("Modified Components", &reference_prefab::ModifiedComponents)
        .property("Prefab GID", &reference_prefab::PrefabGID);
}
