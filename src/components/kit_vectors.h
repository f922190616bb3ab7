#pragma once

// The utility kit's math vectors. No component uses them, but they are known to reflection
// so kit values can be read and written like the engine's own.
namespace xcore::math
{
    struct vector2
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    struct vector3d
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    // Four floats: the w lane pads it to a full SIMD register.
    struct vector3
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float w = 0.0f;
    };
}
