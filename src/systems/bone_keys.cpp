/*
 * Turns a bone channel's keys into one local matrix for a given time. SampleChannel multiplies the
 * results of the three Interpolate functions; each gets its pair of keys and factor from
 * FindKeySpan and blends them, rotations through Slerp and the others through a plain mix. No
 * state is shared, but the key search relies on times in ascending order.
 */
#include "systems/bone_keys.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cfloat>
#include <cmath>

namespace corvane::animation
{
    template <typename Key>
    key_span FindKeySpan(std::span<const Key> keys, f32 time) noexcept
    {
        // An empty list also gives index 0 here, so a caller must rule it out before it reads a
        // key.
        if (keys.size() < 2) return {};
        const std::size_t last = keys.size() - 1;
        // A time at or past the last key holds it: extrapolating the first two keys would
        // throw a bone far off its path when a clock runs past the keys.
        if (!(time < keys[last].time)) return {last, last, 0.0f};
        // Stops at the last key not later than the time, as long as a key follows it. For keys at
        // 0, 10 and 20, time 12 gives i = 1 and a factor of 0.2.
        std::size_t i = 0;
        while (i + 1 < last && !(keys[i + 1].time > time)) ++i;
        const f32 span = keys[i + 1].time - keys[i].time;
        // Reached when the list opens with two keys at one time, say 10, 10, 20, and the time is
        // 5.
        if (!(span > 0.0f)) return {i, i, 0.0f};
        f32 factor = (time - keys[i].time) / span;
        if (!(factor > 0.0f)) factor = 0.0f; // before the first key, or not a number
        if (factor > 1.0f) factor = 1.0f;
        return {i, i + 1, factor};
    }

    // The template body is in this source file alone, so another key type needs its own line here
    // to link.
    template key_span FindKeySpan<assets::position_key>(std::span<const assets::position_key>, f32) noexcept;
    template key_span FindKeySpan<assets::rotation_key>(std::span<const assets::rotation_key>, f32) noexcept;
    template key_span FindKeySpan<assets::scale_key>(std::span<const assets::scale_key>, f32) noexcept;

    glm::quat Slerp(const glm::quat& from, glm::quat to, f32 factor) noexcept
    {
        f32 cos_theta = glm::dot(from, to);
        // q and -q are the same rotation: take the shorter way round.
        if (cos_theta < 0.0f)
        {
            to = -to;
            cos_theta = -cos_theta;
        }
        glm::quat blended;
        // Rounding can also push the dot product of equal rotations above 1, where acos gives no
        // number.
        if (cos_theta > 1.0f - FLT_EPSILON)
        {
            // Nearly equal: sin(angle) would be close to zero, so blend linearly.
            blended = glm::quat(glm::mix(from.w, to.w, factor), glm::mix(from.x, to.x, factor), glm::mix(from.y, to.y, factor),
                                glm::mix(from.z, to.z, factor));
        }
        else
        {
            const f32 angle = std::acos(cos_theta);
            // For a quarter turn at factor 0.5 the angle is 45 degrees, half the turn, and both
            // weights are sin(22.5) / sin(45), about 0.541.
            blended = (std::sin((1.0f - factor) * angle) * from + std::sin(factor * angle) * to) / std::sin(angle);
        }
        const f32 length = std::sqrt(glm::dot(blended, blended));
        if (!(length > 0.0f) || !std::isfinite(length)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        return blended / length;
    }

    glm::mat4 InterpolatePosition(std::span<const assets::position_key> keys, f32 time) noexcept
    {
        if (keys.empty()) return glm::mat4(1.0f);
        const key_span at = FindKeySpan(keys, time);
        return glm::translate(glm::mat4(1.0f), glm::mix(keys[at.first].position, keys[at.second].position, at.factor));
    }

    glm::mat4 InterpolateRotation(std::span<const assets::rotation_key> keys, f32 time) noexcept
    {
        if (keys.empty()) return glm::mat4(1.0f);
        const key_span at = FindKeySpan(keys, time);
        return glm::mat4_cast(Slerp(keys[at.first].rotation, keys[at.second].rotation, at.factor));
    }

    glm::mat4 InterpolateScale(std::span<const assets::scale_key> keys, f32 time) noexcept
    {
        if (keys.empty()) return glm::mat4(1.0f);
        const key_span at = FindKeySpan(keys, time);
        return glm::scale(glm::mat4(1.0f), glm::mix(keys[at.first].scale, keys[at.second].scale, at.factor));
    }

    glm::mat4 SampleChannel(const assets::bone_channel& channel, f32 time) noexcept
    {
        return InterpolatePosition(channel.positions, time) * InterpolateRotation(channel.rotations, time) *
               InterpolateScale(channel.scales, time);
    }
}
