#include "half_turn.h"

namespace corvane::authoring
{
    namespace
    {
        // Half a turn about y negates x and z exactly; a rotation matrix would leave rounding
        // noise in the zero terms.
        glm::vec3 Turned(glm::vec3 v) { return {-v.x, v.y, -v.z}; }

        // A transform seen from the turned side: turn, apply, turn back (the turn is its own
        // inverse).
        glm::mat4 Turned(const glm::mat4& m)
        {
            const glm::mat4 half(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, -1, 0), glm::vec4(0, 0, 0, 1));
            return half * m * half;
        }

        // The same rotation about the turned axis: the axis' x and z change sign.
        glm::quat Turned(const glm::quat& q) { return {q.w, -q.x, q.y, -q.z}; }

        void TurnNode(nui_node& node)
        {
            node.transform = Turned(node.transform);
            for (nui_node& child : node.children) TurnNode(child);
        }

        void TurnBones(std::vector<nui_bone>& bones)
        {
            for (nui_bone& bone : bones) bone.offset = Turned(bone.offset);
        }
    }

    void TurnHalfAboutY(nui_model& model)
    {
        for (nui_mesh& mesh : model.meshes)
            for (nui_vertex& vertex : mesh.vertices)
            {
                vertex.position = Turned(vertex.position);
                vertex.normal = Turned(vertex.normal);
                vertex.tangent = Turned(vertex.tangent);
                vertex.bitangent = Turned(vertex.bitangent);
            }
        TurnBones(model.bones);
        for (nui_animation& animation : model.animations)
        {
            TurnNode(animation.root);
            TurnBones(animation.bones);
            for (nui_channel& channel : animation.channels)
            {
                channel.local_transform = Turned(channel.local_transform);
                for (nui_position_key& key : channel.positions) key.position = Turned(key.position);
                for (nui_rotation_key& key : channel.rotations) key.rotation = Turned(key.rotation);
                // Scales are along the bone's own axes, which the turn maps onto themselves.
            }
        }
    }
}
