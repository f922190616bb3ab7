#pragma once
#include "nui_model.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane::authoring
{
    // A bone of a character: its parent (an earlier bone, or -1 for the armature itself) and
    // the joint it turns about, in model space in the bind pose.
    struct bone_joint
    {
        std::string name;
        int parent = -1;
        glm::vec3 joint{0.0f};
    };

    // How one bone stands at one moment, relative to its bind pose: moved by an offset in its
    // parent's space, turned by angles in radians about x, then y, then z of its own joint, and
    // scaled about that joint.
    struct bone_pose
    {
        glm::vec3 offset{0.0f};
        glm::vec3 turn{0.0f};
        glm::vec3 scale{1.0f};
    };

    // An animation as a function of time in ticks; it is sampled into keys once per tick.
    struct animation_clip
    {
        std::string name;
        f32 duration = 0.0f; // ticks
        std::function<bone_pose(int bone, f32 tick)> pose;
    };

    inline constexpr f32 character_ticks_per_second = 24.0f;

    // Fills the model's bone table and animations from a skeleton under an armature node of
    // the given name. Every animation carries its own copy of the node tree and bone table;
    // bone ids are the bones' places in the list. Keys run one tick past the duration, so a
    // clock at the very end still falls between two keys.
    void AddSkeleton(nui_model& model, const std::string& armature, const std::vector<bone_joint>& bones,
                     const std::vector<animation_clip>& clips);

    // The rotation a pose's angles stand for.
    glm::quat TurnRotation(glm::vec3 turn);
}
