#pragma once
#include "assets/model.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>

#include <span>

// Sampling a bone channel's keys at a time in ticks. Each key list is sampled on its own:
// between two keys the value is blended, outside the keys it holds the nearest end key, and
// an empty list gives the identity, so no time or key list yields a matrix that is not finite.
namespace corvane::animation
{
    // Where `time` falls in a list of key times: the keys to blend and the factor (0 to 1)
    // from the first toward the second. A single key, or a time at or past either end, gives
    // the end key twice. Keys sharing one time never divide by zero.
    struct key_span
    {
        std::size_t first = 0;
        std::size_t second = 0;
        f32 factor = 0.0f;
    };
    template <typename Key>
    key_span FindKeySpan(std::span<const Key> keys, f32 time) noexcept;

    // The shorter-arc spherical blend of two rotations, normalised; a blend of length zero
    // (or not finite) is the identity rotation.
    glm::quat Slerp(const glm::quat& from, glm::quat to, f32 factor) noexcept;

    glm::mat4 InterpolatePosition(std::span<const assets::position_key> keys, f32 time) noexcept;
    glm::mat4 InterpolateRotation(std::span<const assets::rotation_key> keys, f32 time) noexcept;
    glm::mat4 InterpolateScale(std::span<const assets::scale_key> keys, f32 time) noexcept;

    // T(position) x R(rotation) x S(scale) of the channel at `time`.
    glm::mat4 SampleChannel(const assets::bone_channel& channel, f32 time) noexcept;
}
