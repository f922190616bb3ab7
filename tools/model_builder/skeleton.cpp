/*
 * Turns a list of bones and a list of clips into a model's bone table, node trees and keyed
 * animations. AddSkeleton builds the table and the tree once, then has Sample ask each clip's pose
 * function for keys, bone by bone. LocalJoint gives both the tree and the keys their starting
 * place, so the two agree in the bind pose.
 */
#include "skeleton.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace corvane::authoring
{
    namespace
    {
        // Subtracting is enough because the bind pose has no turns or scales: a joint at height
        // 1.5 under a parent at 1.0 gets a local height of 0.5.
        glm::vec3 LocalJoint(const std::vector<bone_joint>& bones, int index)
        {
            const bone_joint& bone = bones[index];
            return bone.parent < 0 ? bone.joint : bone.joint - bones[bone.parent].joint;
        }

        // Recurses from a bone to those naming it as parent, so a bone enters the tree only if its
        // chain of parents ends at a negative index.
        nui_node BoneNode(const std::vector<bone_joint>& bones, int index)
        {
            nui_node node;
            node.name = bones[index].name;
            node.transform = glm::translate(glm::mat4(1.0f), LocalJoint(bones, index));
            for (int child = 0; child < static_cast<int>(bones.size()); ++child)
                if (bones[child].parent == index) node.children.push_back(BoneNode(bones, child));
            return node;
        }

        nui_channel Sample(const std::vector<bone_joint>& bones, int index, const animation_clip& clip)
        {
            nui_channel channel;
            channel.name = bones[index].name;
            channel.id = static_cast<u32>(index);
            const glm::vec3 joint = LocalJoint(bones, index);
            channel.local_transform = glm::translate(glm::mat4(1.0f), joint);
            // A duration of 10.5 gives last = 12 and 13 keys, 0 to 12, so a pose function must
            // also answer for times past its duration.
            const int last = static_cast<int>(std::ceil(clip.duration)) + 1;
            for (int tick = 0; tick <= last; ++tick)
            {
                const f32 time = static_cast<f32>(tick);
                const bone_pose pose = clip.pose(index, time);
                channel.positions.push_back({joint + pose.offset, time});
                channel.rotations.push_back({TurnRotation(pose.turn), time});
                channel.scales.push_back({pose.scale, time});
            }
            return channel;
        }
    }

    // The rightmost factor acts first on a vector, which equals turning about the joint's own x,
    // then its turned y, then z.
    glm::quat TurnRotation(glm::vec3 turn)
    {
        return glm::angleAxis(turn.x, glm::vec3(1, 0, 0)) * glm::angleAxis(turn.y, glm::vec3(0, 1, 0)) *
               glm::angleAxis(turn.z, glm::vec3(0, 0, 1));
    }

    void AddSkeleton(nui_model& model, const std::string& armature, const std::vector<bone_joint>& bones,
                     const std::vector<animation_clip>& clips)
    {
        // Skinned vertices are authored in the bind pose: each bone's offset undoes its joint's
        // place, so the bind pose itself leaves every vertex where it is.
        std::vector<nui_bone> table;
        for (int i = 0; i < static_cast<int>(bones.size()); ++i)
            table.push_back({bones[i].name, static_cast<u32>(i), glm::translate(glm::mat4(1.0f), -bones[i].joint)});
        // The bone table is replaced, while animations are appended to those the model already
        // has.
        model.bones = table;

        nui_node root;
        root.name = armature;
        for (int i = 0; i < static_cast<int>(bones.size()); ++i)
            if (bones[i].parent < 0) root.children.push_back(BoneNode(bones, i));

        for (const animation_clip& clip : clips)
        {
            nui_animation animation;
            animation.name = armature + "|" + clip.name;
            animation.duration = clip.duration;
            animation.ticks_per_second = character_ticks_per_second;
            for (int i = 0; i < static_cast<int>(bones.size()); ++i) animation.channels.push_back(Sample(bones, i, clip));
            animation.root = root;
            animation.bones = table;
            model.animations.push_back(std::move(animation));
        }
    }
}
