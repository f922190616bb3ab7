#pragma once
#include "components/component_list.h"
#include "ecs/entity.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace corvane::component::test_support
{
    // Calls f.template operator()<T>() for every type of the list, in order.
    template <typename... T, typename F>
    void ForEachType(type_list<T...>, F&& f)
    {
        (f.template operator()<T>(), ...);
    }

    // One element's worth of pool row, filled with a byte pattern so that a field the
    // Constructor forgets shows up as that pattern instead of a lucky zero.
    template <typename T>
    struct row
    {
        alignas(T) unsigned char bytes[sizeof(T)];

        explicit row(unsigned char pattern) { std::memset(bytes, pattern, sizeof(T)); }
        T& value() { return *std::launder(reinterpret_cast<T*>(bytes)); }
    };
}

#include <ostream>

namespace corvane
{
    // Readable failure messages for the engine's vectors.
    inline void PrintTo(const Vector3f& v, std::ostream* out) { *out << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
    inline void PrintTo(const Vector4f& v, std::ostream* out) { *out << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')'; }
}
