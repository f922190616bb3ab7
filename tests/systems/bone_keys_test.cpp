/*
 * Checks the functions that turn a channel's keys into a matrix, with plain values and no world.
 * Sampling finds the keys around a time, blends their values and multiplies the three results into
 * one matrix, and the tests take these stages one after another. Much of the input lies at the
 * edges: empty lists, keys at one time, zero quaternions and times that are no number.
 */
#include "systems/bone_keys.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace corvane;
    using namespace corvane::animation;

    bool AllFinite(const glm::mat4& m)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!std::isfinite(m[c][r])) return false;
        return true;
    }

    glm::vec3 TranslationOf(const glm::mat4& m) { return glm::vec3(m[3]); }

    struct span_case
    {
        const char* what;
        std::vector<f32> times;
        f32 time;
        std::size_t first;
        std::size_t second;
        f32 factor;
    };

    TEST(bone_keys, FindsTheKeysAroundATime)
    {
        // At 15 the factor is (15 - 10) / (20 - 10) = 0.5. At 1, before keys 5 and 10, it would be
        // -0.8 and is held at 0. Keys sharing a time leave no span to divide by, and not-a-number
        // compares false with any key time, so the last key is held.
        const span_case cases[] = {
            {"between the first two", {0, 10, 20}, 5, 0, 1, 0.5f},
            {"between later keys", {0, 10, 20}, 15, 1, 2, 0.5f},
            {"on an inner key", {0, 10, 20}, 10, 1, 2, 0.0f},
            {"on the last key holds it", {0, 10, 20}, 20, 2, 2, 0.0f},
            {"past the last key holds it", {0, 10, 20}, 35, 2, 2, 0.0f},
            {"before the first key holds it", {5, 10}, 1, 0, 1, 0.0f},
            {"a single key", {3}, 7, 0, 0, 0.0f},
            {"keys sharing the first time", {4, 4, 8}, 2, 0, 0, 0.0f},
            {"not-a-number time", {0, 10}, NAN, 1, 1, 0.0f},
        };
        for (const span_case& c : cases)
        {
            std::vector<assets::position_key> keys;
            for (const f32 t : c.times) keys.push_back({glm::vec3(t), t});
            const key_span found = FindKeySpan<assets::position_key>(keys, c.time);
            EXPECT_EQ(found.first, c.first) << c.what;
            EXPECT_EQ(found.second, c.second) << c.what;
            EXPECT_FLOAT_EQ(found.factor, c.factor) << c.what;
        }
    }

    TEST(bone_keys, BlendsPositionsAndScalesLinearly)
    {
        const std::vector<assets::position_key> moves{{{0, 0, 0}, 0}, {{4, -2, 8}, 2}};
        EXPECT_EQ(TranslationOf(InterpolatePosition(moves, 1.0f)), glm::vec3(2, -1, 4));
        const std::vector<assets::scale_key> sizes{{{1, 1, 1}, 0}, {{3, 5, 1}, 4}};
        // A quarter of the way from 0 to 4: 1 + 0.25 * 2 = 1.5 and 1 + 0.25 * 4 = 2.
        const glm::mat4 s = InterpolateScale(sizes, 1.0f);
        EXPECT_FLOAT_EQ(s[0][0], 1.5f);
        EXPECT_FLOAT_EQ(s[1][1], 2.0f);
        EXPECT_FLOAT_EQ(s[2][2], 1.0f);
    }

    TEST(bone_keys, EmptyKeyListsGiveTheIdentity)
    {
        assets::bone_channel channel;
        EXPECT_EQ(SampleChannel(channel, 3.0f), glm::mat4(1.0f));
    }

    TEST(bone_keys, SlerpOfAQuaternionAndItsNegativeDoesNotSpin)
    {
        const glm::quat q = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
        for (const f32 factor : {0.0f, 0.25f, 0.5f, 1.0f})
        {
            // q and -q are the same rotation but their dot product is -1, so one has to be negated
            // before blending; the result may carry either sign, hence fabs.
            const glm::quat blended = Slerp(q, -q, factor);
            // The same rotation all the way: no detour through the long arc.
            EXPECT_NEAR(std::fabs(glm::dot(blended, q)), 1.0f, 1e-5f) << factor;
        }
    }

    TEST(bone_keys, SlerpTakesTheShorterArcBetweenDifferentRotations)
    {
        const glm::quat from = glm::angleAxis(0.0f, glm::vec3(0, 0, 1));
        // The minus sign leaves the rotation alone but makes the dot product negative. Blended as
        // it stands, it would go the long way and the half would measure 135 degrees, not 45.
        const glm::quat to = -glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
        const glm::quat half = Slerp(from, to, 0.5f);
        EXPECT_NEAR(glm::degrees(glm::angle(half)), 45.0f, 1e-3f);
        // The angle says nothing of the direction; a positive y shows that the turn goes toward 90
        // degrees.
        const glm::vec3 turned = half * glm::vec3(1, 0, 0);
        EXPECT_NEAR(turned.y, std::sin(glm::radians(45.0f)), 1e-5f);
    }

    TEST(bone_keys, ZeroQuaternionsBecomeTheIdentityRotation)
    {
        // Length 0 cannot be normalised: dividing by it gives not-a-number, which would spread
        // into the matrix.
        const glm::quat zero(0.0f, 0.0f, 0.0f, 0.0f);
        const glm::quat result = Slerp(zero, zero, 0.5f);
        EXPECT_EQ(result, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        const std::vector<assets::rotation_key> one{{zero, 0.0f}};
        EXPECT_EQ(InterpolateRotation(one, 1.0f), glm::mat4(1.0f));
    }

    TEST(bone_keys, DegenerateKeysNeverYieldNonFiniteMatrices)
    {
        assets::bone_channel channel;
        channel.positions = {{{1, 2, 3}, 5}, {{4, 5, 6}, 5}};
        channel.rotations = {{glm::quat(0, 0, 0, 0), 5}, {glm::quat(0, 0, 0, 0), 5}};
        channel.scales = {{{2, 2, 2}, 5}};
        for (const f32 t : {-1.0f, 0.0f, 5.0f, 100.0f, NAN, INFINITY})
            EXPECT_TRUE(AllFinite(SampleChannel(channel, t))) << t;
    }

    // The order shows in the result: moved before being scaled and turned, the point would end at
    // (0, 22, 0).
    TEST(bone_keys, ComposesTranslationRotationThenScale)
    {
        assets::bone_channel channel;
        channel.positions = {{{10, 0, 0}, 0}};
        channel.rotations = {{glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), 0}};
        channel.scales = {{{2, 2, 2}, 0}};
        // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0), then moved to (10, 2, 0).
        const glm::vec4 p = SampleChannel(channel, 0.0f) * glm::vec4(1, 0, 0, 1);
        EXPECT_NEAR(p.x, 10.0f, 1e-5f);
        EXPECT_NEAR(p.y, 2.0f, 1e-5f);
        EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    }
}
