/*
 * Computes on the CPU where the vertices of a model go at a given time. Pose fills an array with
 * one matrix per bone id by walking the node tree, each node taking its local matrix from its
 * channel if it has one, and Skin then blends a vertex by that array. BindPose runs the same walk
 * without channels, so both results can be compared through Skin.
 */
#pragma once
#include "nui_model.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <vector>

// Poses a model the way the engine's animator does (keys interpolated at a time, node tree
// walked from the root, final = global x offset per bone id), so tests can see where the
// vertices of an animated model go.
namespace corvane::authoring::checks
{
    // Needs at least one key, in ascending time order.
    template <typename Key, typename Value, typename Blend>
    Value Interpolate(const std::vector<Key>& keys, f32 t, Value Key::*member, Blend blend)
    {
        if (keys.size() == 1) return keys[0].*member;
        // With keys at 0, 1 and 2 and t = 1.5, i stops at 1 and the factor is 0.5. A t exactly on
        // a key moves on to the segment that key starts, with factor 0.
        std::size_t i = 0;
        while (i + 1 < keys.size() - 1 && !(keys[i + 1].time > t)) ++i;
        if (!(keys[i + 1].time > t)) return keys.back().*member; // past the last key: the engine holds it
        const f32 factor = (t - keys[i].time) / (keys[i + 1].time - keys[i].time);
        return blend(keys[i].*member, keys[i + 1].*member, factor);
    }

    inline glm::mat4 LocalAt(const nui_channel& channel, f32 t)
    {
        const glm::vec3 position = Interpolate(channel.positions, t, &nui_position_key::position,
                                               [](glm::vec3 a, glm::vec3 b, f32 f) { return glm::mix(a, b, f); });
        const glm::quat rotation = Interpolate(channel.rotations, t, &nui_rotation_key::rotation,
                                               [](glm::quat a, glm::quat b, f32 f) { return glm::slerp(a, b, f); });
        const glm::vec3 scale = Interpolate(channel.scales, t, &nui_scale_key::scale,
                                            [](glm::vec3 a, glm::vec3 b, f32 f) { return glm::mix(a, b, f); });
        // Applied right to left: scale, then rotation, then translation.
        return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(glm::normalize(rotation)) * glm::scale(glm::mat4(1.0f), scale);
    }

    inline void Walk(const nui_node& node, const glm::mat4& parent, const nui_animation& animation, f32 t,
                     std::array<glm::mat4, max_bones>& bones)
    {
        glm::mat4 local = node.transform;
        for (const nui_channel& channel : animation.channels)
            if (channel.name == node.name)
            {
                // The channel replaces the node's own transform rather than adding to it, and the
                // first channel of that name wins.
                local = LocalAt(channel, t);
                break;
            }
        const glm::mat4 global = parent * local;
        // A node without a bone writes nothing, but its global matrix still carries down to its
        // children. Bone ids must be below max_bones, since the index is unchecked.
        for (const nui_bone& bone : animation.bones)
            if (bone.name == node.name) bones[bone.id] = global * bone.offset;
        for (const nui_node& child : node.children) Walk(child, global, animation, t, bones);
    }

    inline std::array<glm::mat4, max_bones> Pose(const nui_animation& animation, f32 t)
    {
        std::array<glm::mat4, max_bones> bones;
        // Ids that no node reaches stay identity.
        bones.fill(glm::mat4(1.0f));
        Walk(animation.root, glm::mat4(1.0f), animation, t, bones);
        return bones;
    }

    // The bind pose: every node at its own transform.
    inline std::array<glm::mat4, max_bones> BindPose(const nui_animation& animation)
    {
        // A copy, so the caller keeps its channels; without them the time passed on has no effect.
        nui_animation still = animation;
        still.channels.clear();
        return Pose(still, 0.0f);
    }

    inline glm::vec3 Skin(const nui_vertex& vertex, const std::array<glm::mat4, max_bones>& bones)
    {
        glm::vec4 sum(0.0f);
        // The weights must sum to 1, as w is dropped without a division: 0.5 each on bones that
        // take the vertex to x = 2 and x = 4 gives 3. Every slot's id is used as an index, even at
        // weight zero.
        for (int slot = 0; slot < bones_per_vertex; ++slot)
            sum += vertex.bone_weights[slot] * (bones[vertex.bone_ids[slot]] * glm::vec4(vertex.position, 1.0f));
        return glm::vec3(sum);
    }
}
