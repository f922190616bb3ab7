#pragma once
#include <rapidjson/document.h>
#include <rttr/type>

namespace corvane::serial
{
    // Fills the properties of `object` (an instance of `type` itself, not a wrapper) from the
    // members of the JSON object `value` named like them. What to do with each property (its
    // kind, how its value is decoded and stored) is worked out once per type and kept, so a scene
    // of thousands of entities asks reflection about each component type only once.
    void ReadObjectByPlan(rttr::instance& object, const rttr::type& type, const rapidjson::Value& value);
}
