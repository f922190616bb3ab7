#include "components/bookkeeping.h"

#include <rttr/registration>

RTTR_REGISTRATION
{
    using rttr::registration;
    using namespace corvane;
    const auto as_value = rttr::policy::ctor::as_object;

    // The empty property name lets a guid be written as a bare number.
    registration::class_<component::temp_guid>("Guid")
        .constructor<>()(as_value)
        .property("", &component::temp_guid::Value);

    // The validation word is carried by "Entity Info", not by the entity component.
    registration::class_<component::entity>("Entity")
        .constructor<>()(as_value)
        .property("Global Index", &component::entity::GlobalIndex);

    // No constructor: a validation word only exists inside an entity record.
    registration::class_<component::entity::Validation>("Valid")
        .property("Validation ID", &component::entity::Validation::Value);

    registration::class_<vm::PoolDetails>("Pool Details")
        .constructor<>()(as_value)
        .property("Pool Key", &vm::PoolDetails::PoolKey)
        .property("Pool Index", &vm::PoolDetails::PoolIndex);

    registration::class_<archetype::TempMgr>("Archetype Manager")
        .constructor<>()(as_value)
        .property("EntityHead", &archetype::TempMgr::EntityHead);

    registration::class_<entity::TempInfo>("Entity Info")
        .constructor<>()(as_value)
        .property("Archetype Guid", &entity::TempInfo::ArchetypeGuid)
        .property("PoolDetails", &entity::TempInfo::PoolDetails)
        .property("Validation", &entity::TempInfo::Validation);
}
