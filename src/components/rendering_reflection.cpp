/*
 * Makes the drawing components available to RTTR by name, each with a default constructor that
 * returns a value. For camera just the adjustable settings are registered: the orbit radius,
 * angles, limits, zoom rate, offset and active flag. Target is left out along with the matrices
 * and basis vectors, so a camera rebuilt from its properties keeps the defaults for those until
 * they are computed. Icon and Crosshair are empty tags and therefore have no properties.
 */
#include "components/rendering.h"

#include <rttr/registration>

// Model and Texture of mesh are read as copies, so changing the returned string does not alter the
// component; a new value has to go through the property's setter. The strings in text and ui are
// exposed by reference and can be edited in place.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<mesh>("Mesh")
        .constructor<>()(as_value)
        .property("Model", &mesh::Model)
        .property("Texture", &mesh::Texture)
        .property("Shadow Bias", &mesh::ShadowBias)(by_reference)
        .property("Cast Shadow", &mesh::CastShadow)(by_reference)
        .property("Active", &mesh::Active)(by_reference);

    registration::class_<light>("Light")
        .constructor<>()(as_value)
        .property("Light Offset", &light::LightOffset)(by_reference)
        .property("Ambient", &light::Ambient)(by_reference)
        .property("Diffuse", &light::Diffuse)(by_reference)
        .property("Specular", &light::Specular)(by_reference);

    // The matrices and basis vectors are recomputed every frame and never stored.
    registration::class_<camera>("Camera")
        .constructor<>()(as_value)
        .property("Active", &camera::Active)(by_reference)
        .property("Camera Offset", &camera::CameraOffset)(by_reference)
        .property("Radius", &camera::Radius)(by_reference)
        .property("Max Radius", &camera::MaxRadius)(by_reference)
        .property("Min Radius", &camera::MinRadius)(by_reference)
        .property("Zoom Rate", &camera::ZoomRate)(by_reference)
        .property("Theta", &camera::Theta)(by_reference)
        .property("Azimuth", &camera::Azimuth)(by_reference)
        .property("Min Theta", &camera::MinTheta)(by_reference)
        .property("Max Theta", &camera::MaxTheta)(by_reference);

    registration::class_<text>("Text")
        .constructor<>()(as_value)
        .property("Font", &text::Font)(by_reference)
        .property("Text", &text::Text)(by_reference)
        .property("Color", &text::Color)(by_reference)
        .property("FontSize", &text::FontSize)(by_reference);

    registration::class_<ui>("UI")
        .constructor<>()(as_value)
        .property("Texture", &ui::Texture)(by_reference);

    registration::class_<icon>("Icon")
        .constructor<>()(as_value);

    registration::class_<crosshair>("Crosshair")
        .constructor<>()(as_value);
}
