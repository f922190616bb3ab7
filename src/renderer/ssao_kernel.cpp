/*
 * Draws the ambient-occlusion samples and then the rotations from one generator, so a change to
 * the kernel's size or draws also shifts the rotations.
 */
#include "renderer/ssao_kernel.h"

#include <glm/geometric.hpp>

#include <random>

namespace corvane::render
{
    ssao_samples MakeSSAOSamples()
    {
        std::mt19937 generator; // default seed 5489
        // Maps a 32-bit draw to 0..1; the largest draws round to exactly 1.
        auto next = [&generator] { return static_cast<float>(generator()) / 4294967296.0f; };

        ssao_samples made;
        made.kernel.reserve(ssao_kernel_size);
        for (std::size_t i = 0; i < ssao_kernel_size; ++i)
        {
            // Draw order z, y, x: the kernel is part of how every run looks.
            const float z = next();
            // Separate statements fix the order; draws written as constructor arguments could run
            // in any order.
            const double y = 2.0 * next() - 1.0;
            const double x = 2.0 * next() - 1.0;
            glm::vec3 sample = glm::normalize(glm::vec3(static_cast<float>(x), static_cast<float>(y), z));
            sample *= next();
            const float t = static_cast<float>(i) * 0.015625f;
            // The length factor is 0.1 at i = 0, 0.325 at i = 32 and about 0.97 at i = 63.
            sample *= 0.1f + 0.9f * t * t;
            made.kernel.push_back(sample);
        }
        for (glm::vec3& rotation : made.noise)
        {
            const float y = 2.0f * next() - 1.0f;
            const float x = 2.0f * next() - 1.0f;
            rotation = {x, y, 0.0f};
        }
        return made;
    }
}
