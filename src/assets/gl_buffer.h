#pragma once
#include "ecs/types.h"

#include <cstddef>

namespace corvane::assets
{
    // A GL buffer with immutable storage holding `size` bytes from `data`, updatable through
    // glNamedBufferSubData. 0 for no bytes (GL refuses empty storage) or without a context.
    u32 CreateBuffer(const void* data, std::size_t size);
}
