/*
 * Float vectors that start at zero and compare exactly, component by component, with no tolerance
 * for rounding.
 */
#pragma once

namespace corvane
{
    struct Vector3f
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

        constexpr bool operator==(const Vector3f&) const noexcept = default;
    };

    struct Vector4f
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;

        constexpr bool operator==(const Vector4f&) const noexcept = default;
    };
}
