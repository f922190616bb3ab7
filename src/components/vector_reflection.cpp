#include "components/kit_vectors.h"
#include "components/vector.h"

#include <rttr/registration>

// Vector4f is known to reflection without properties: only its owners read it.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;

    registration::class_<corvane::Vector3f>("Vector3f")
        .constructor<>()(as_value)
        .property("x", &corvane::Vector3f::x)
        .property("y", &corvane::Vector3f::y)
        .property("z", &corvane::Vector3f::z);

    registration::class_<xcore::math::vector2>("Vector2")
        .constructor<>()(as_value)
        .property("x", &xcore::math::vector2::x)
        .property("y", &xcore::math::vector2::y);

    registration::class_<xcore::math::vector3d>("Vector3d")
        .constructor<>()(as_value)
        .property("x", &xcore::math::vector3d::x)
        .property("y", &xcore::math::vector3d::y)
        .property("z", &xcore::math::vector3d::z);

    registration::class_<xcore::math::vector3>("Vector3")
        .constructor<>()(as_value)
        .property("x", &xcore::math::vector3::x)
        .property("y", &xcore::math::vector3::y)
        .property("z", &xcore::math::vector3::z)
        .property("w", &xcore::math::vector3::w);
}
