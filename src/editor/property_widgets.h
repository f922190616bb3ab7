#pragma once
#include <string>

namespace rttr { class type; class variant; }

// The inspector's widgets for one reflected property, chosen by the value's type. A variant
// that wraps a reference edits the field in place; a copy is shown as text. Each returns true
// when one of its widgets changed the field this frame. Values that are not finite are never
// written back: a field keeps its last finite value.
namespace corvane { struct Vector3f; }

namespace corvane::editor
{
    // bool, int, unsigned int, unsigned 64-bit and float; other arithmetic types draw nothing.
    bool DisplayNumberProperty(const std::string& name, const rttr::type& type, const rttr::variant& value);
    // std::string: a text input that commits on Enter.
    bool DisplayStringProperty(const std::string& name, const rttr::type& type, const rttr::variant& value);
    // Vector3f, the entity's validation word and the particle setting types.
    bool DisplayClassProperty(const std::string& name, const rttr::type& type, const rttr::variant& value);

    // A float-triple drag (0.1 per pixel, no bounds) and a float drag over a field.
    bool DragVector3(const char* label, corvane::Vector3f& field);
    bool DragFinite(const char* label, float& field);

    // The first text of a buffer of `size` bytes that holds at most size - 1 of them.
    std::string Truncated(const std::string& text, std::size_t size);
}
