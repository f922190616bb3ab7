#pragma once
#include <glm/vec3.hpp>

#include <array>
#include <vector>

namespace corvane::render
{
    constexpr std::size_t ssao_kernel_size = 64;
    constexpr int ssao_noise_edge = 4;

    // The ambient-occlusion samples, more of them close to the point, and the 4 x 4 tile of
    // random rotations about the normal. Drawn from a Mersenne Twister with its default seed,
    // so every run shades the same.
    struct ssao_samples
    {
        std::vector<glm::vec3> kernel;
        std::array<glm::vec3, ssao_noise_edge * ssao_noise_edge> noise;
    };
    ssao_samples MakeSSAOSamples();
}
