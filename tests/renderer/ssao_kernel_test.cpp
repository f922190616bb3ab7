/*
 * Checks the ambient occlusion samples from the outside: two calls must agree value for value, and
 * a second copy of the random generator predicts how long chosen kernel samples are. The noise
 * vectors are checked by range alone.
 */
#include "renderer/ssao_kernel.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <random>

namespace
{
    using corvane::render::MakeSSAOSamples;

    TEST(ssao_samples, EveryRunMakesTheSameKernelAndNoise)
    {
        const auto first = MakeSSAOSamples();
        const auto second = MakeSSAOSamples();
        ASSERT_EQ(first.kernel.size(), 64u);
        for (std::size_t i = 0; i < first.kernel.size(); ++i) EXPECT_EQ(first.kernel[i], second.kernel[i]) << "sample " << i;
        for (std::size_t i = 0; i < first.noise.size(); ++i) EXPECT_EQ(first.noise[i], second.noise[i]) << "rotation " << i;
    }

    // Each sample is a unit direction scaled by its fourth draw and by how far along the kernel
    // it is, so the samples crowd near the point.
    TEST(ssao_samples, SampleLengthsFollowTheirDrawsAndTheirPlaceInTheKernel)
    {
        // Default-seeded, so it steps through the same numbers as the sampler. Each sample uses
        // four draws: three are skipped for its direction, and dividing the fourth by 2^32 puts it
        // between 0 and 1.
        std::mt19937 replay;
        std::vector<float> fourth_draws;
        for (int i = 0; i < 64; ++i)
        {
            for (int skip = 0; skip < 3; ++skip) replay();
            fourth_draws.push_back(static_cast<float>(replay()) / 4294967296.0f);
        }
        const auto samples = MakeSSAOSamples();
        EXPECT_NEAR(glm::length(samples.kernel[0]), fourth_draws[0] * 0.1f, 1e-6f);
        // The last scale is 0.1 + 0.9 * 0.969, about 0.972, against 0.1 for sample 0.
        const float t = 63.0f / 64.0f;
        EXPECT_NEAR(glm::length(samples.kernel[63]), fourth_draws[63] * (0.1f + 0.9f * t * t), 1e-6f);
        for (const glm::vec3& sample : samples.kernel) EXPECT_GE(sample.z, 0.0f) << "samples lie in the hemisphere over the surface";
    }

    TEST(ssao_samples, NoiseTurnsAboutTheNormalOnly)
    {
        for (const glm::vec3& rotation : MakeSSAOSamples().noise)
        {
            EXPECT_EQ(rotation.z, 0.0f);
            EXPECT_GE(rotation.x, -1.0f);
            EXPECT_LT(rotation.x, 1.0f);
            EXPECT_GE(rotation.y, -1.0f);
            EXPECT_LT(rotation.y, 1.0f);
        }
    }
}
