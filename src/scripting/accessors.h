/*
 * Templates that turn a pointer to a component field into the calls that read and write it for
 * scripts. The field pointer is a template argument, so the component to look up and the type of
 * the value both follow from it. One set takes a component's address and passes it through
 * ComponentAt on every use; the set ending in Of takes an entity's global index and goes through
 * ComponentOf.
 */
#pragma once
#include "components/vector.h"
#include "scripting/entity_lookup.h"
#include "scripting/managed_string.h"

#include <string>

namespace corvane::mono::access
{
    // The component type and field type of a pointer to a component field.
    template <typename>
    struct member_of;
    // For a pointer of type f32 sphere::*, C is sphere and F is f32.
    template <typename C, typename F>
    struct member_of<F C::*>
    {
        using component = C;
        using field = F;
    };

    template <auto Field>
    using component_t = typename member_of<decltype(Field)>::component;
    template <auto Field>
    using field_t = typename member_of<decltype(Field)>::field;

    template <typename T>
    void* Address(u32 global_index) noexcept
    {
        return ComponentOf<T>(global_index);
    }

    // Getters answer the field's zero for an address or entity that is not valid; setters
    // then do nothing.
    template <auto Field>
    field_t<Field> Get(const void* address) noexcept
    {
        const auto* component = ComponentAt<component_t<Field>>(address);
        return component ? component->*Field : field_t<Field>{};
    }

    template <auto Field>
    void Set(void* address, field_t<Field> value) noexcept
    {
        if (auto* component = ComponentAt<component_t<Field>>(address)) component->*Field = value;
    }

    // Scripts pass three floats; they are joined here so that one lookup writes the whole vector.
    template <auto Field>
    void SetVector(void* address, f32 x, f32 y, f32 z) noexcept
    {
        Set<Field>(address, Vector3f{x, y, z});
    }

    // Null means that the address is not valid, which keeps it apart from a component whose text
    // is empty.
    template <auto Field>
    MonoString* GetString(const void* address)
    {
        const auto* component = ComponentAt<component_t<Field>>(address);
        return component ? ToManaged(component->*Field) : nullptr;
    }

    // The managed text is converted only once the component is found.
    template <auto Field>
    void SetString(void* address, MonoString* value)
    {
        if (auto* component = ComponentAt<component_t<Field>>(address)) component->*Field = FromManaged(value);
    }

    template <auto Field>
    field_t<Field> GetOf(u32 global_index) noexcept
    {
        const auto* component = ComponentOf<component_t<Field>>(global_index);
        return component ? component->*Field : field_t<Field>{};
    }

    template <auto Field>
    void SetOf(u32 global_index, field_t<Field> value) noexcept
    {
        if (auto* component = ComponentOf<component_t<Field>>(global_index)) component->*Field = value;
    }

    template <auto Field>
    void SetVectorOf(u32 global_index, f32 x, f32 y, f32 z) noexcept
    {
        SetOf<Field>(global_index, Vector3f{x, y, z});
    }
}
