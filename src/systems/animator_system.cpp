/*
 * Poses skinned meshes by walking their skeletons. OnUpdate goes through the rows matched by the
 * query that OnSystemCreated builds and hands each to Advance, which steps the clock, collects the
 * entity's children and starts EvaluateBones at the root. EvaluateBones recurses down the nodes,
 * writes bone matrices and socket transforms, and calls Advance again for children synchronised
 * with the parent. While paused, OnUpdate goes straight to EvaluateBones with no children, so
 * clocks and sockets are left alone.
 */
#include "systems/animator_system.h"

#include "assets/asset_manager.h"
#include "components/animation.h"
#include "components/hierarchy.h"
#include "components/rendering.h"
#include "ecs/coordinator.h"
#include "systems/animation_clock.h"
#include "systems/bone_keys.h"
#include "systems/component_query.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace
{
    constexpr f32 degrees_to_radians = 0.017453292f;

    // A bone whose offset matrix is all zeros has no bind pose to undo.
    bool IsZero(const glm::mat4& m) noexcept
    {
        // An exact comparison: one tiny non-zero entry makes the matrix count as a real offset.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (m[c][r] != 0.0f) return false;
        return true;
    }

    // Each call multiplies on the right, so a point is scaled first, then turned about Z, Y and X,
    // then moved, and last carried along by the bone. The rotation offsets are in degrees.
    glm::mat4 SocketMatrix(const glm::mat4& bone, const socketed& socket)
    {
        const corvane::Vector3f& p = socket.SocketPositionOffset;
        const corvane::Vector3f& r = socket.SocketRotationOffset;
        const corvane::Vector3f& s = socket.SocketScaleOffset;
        glm::mat4 m = glm::translate(bone, glm::vec3(p.x, p.y, p.z));
        m = glm::rotate(m, r.x * degrees_to_radians, glm::vec3(1.0f, 0.0f, 0.0f));
        m = glm::rotate(m, r.y * degrees_to_radians, glm::vec3(0.0f, 1.0f, 0.0f));
        m = glm::rotate(m, r.z * degrees_to_radians, glm::vec3(0.0f, 0.0f, 1.0f));
        return glm::scale(m, glm::vec3(s.x, s.y, s.z));
    }
}

void animator_system::OnSystemCreated()
{
    using corvane::type_list;
    m_query = corvane::systems::BuildQuery<type_list<animator, mesh>, type_list<parent, animator>, type_list<prefab>>(coordinator.component_manager);
}

animator_system::model_table& animator_system::Models()
{
    // Taken on first use rather than at creation: the asset manager needs the GL context,
    // and a world without animated meshes never needs the asset manager.
    if (!models) models = &corvane::asset_manager::GetInstance().models;
    return *models;
}

const corvane::assets::animation* animator_system::FindAnimation(const animator& pose, const mesh& look)
{
    // This lookup can insert and rehash the table while a caller further up still holds an
    // animation pointer; unordered_map keeps its elements in place when it rehashes, so that
    // pointer stays valid.
    const corvane::assets::model& model = Models()[look.Model];
    const auto found = model.animations.find(pose.CurrentAnimation);
    return found == model.animations.end() ? nullptr : &found->second;
}

void animator_system::OnUpdate()
{
    if (!m_query) return;
    static const std::vector<child_record> no_children;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            auto* poses = pool.Column<animator>();
            auto* looks = pool.Column<mesh>();
            auto* families = pool.Column<parent>();
            if (!poses || !looks) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                animator& pose = poses[row];
                if (paused)
                {
                    // The editor and the pause menu still show every model in its current pose.
                    if (const corvane::assets::animation* clip = FindAnimation(pose, looks[row]))
                        EvaluateBones(clip->root, glm::mat4(1.0f), *clip, pose, no_children);
                    continue;
                }
                Advance(pose, looks[row], families ? &families[row] : nullptr);
            }
        }
        archetype->Unlock();
    }
}

void animator_system::Advance(animator& pose, const mesh& look, const parent* family, u32 depth)
{
    const corvane::assets::animation* clip = FindAnimation(pose, look);
    if (!clip) return;
    // A finished play-once animator keeps its last matrices. Nothing past this point runs to clear
    // the flag, so whoever restarts the animator must clear it.
    if (pose.PlayOnce && pose.FinishedAnimating) return;

    // Ticks per second times seconds gives ticks: a rate of 24 and a frame of 0.5 s move the clock
    // by 12.
    corvane::animation::StepClock(pose, clip->ticks_per_second * coordinator.frame_clock.dt, clip->duration);

    std::vector<child_record> children;
    if (family)
    {
        const corvane::entity::table& entities = coordinator.archetype_manager.Entities();
        children.reserve(family->ChildrenGID.size());
        for (const u32 index : family->ChildrenGID)
        {
            // Links come from scene files and scripts: an index past the table or a freed
            // record names no child.
            if (index >= corvane::entity::max_entities) continue;
            const corvane::entity::info& record = entities[index];
            if (!record.archetype) continue;
            // The pointers refer to the components themselves, so the records serve this one walk
            // and must not be kept.
            children.push_back(child_record{
                .family = record.archetype->FindComponent<parent>(record.PoolDetails),
                .look = record.archetype->FindComponent<mesh>(record.PoolDetails),
                .pose = record.archetype->FindComponent<animator>(record.PoolDetails),
                .socket = record.archetype->FindComponent<socketed>(record.PoolDetails),
            });
        }
    }
    EvaluateBones(clip->root, glm::mat4(1.0f), *clip, pose, children, depth);
}

void animator_system::EvaluateBones(const corvane::assets::node& node, const glm::mat4& parent_matrix,
                                    const corvane::assets::animation& clip, animator& pose,
                                    const std::vector<child_record>& children, u32 depth)
{
    const auto channel = std::find_if(clip.channels.begin(), clip.channels.end(),
                                      [&](const corvane::assets::bone_channel& c) { return c.name == node.name; });
    // A node without a channel is not animated and keeps its stored transform.
    const glm::mat4 local = channel != clip.channels.end() ? corvane::animation::SampleChannel(*channel, pose.CurrentTime) : node.transform;
    const glm::mat4 global = parent_matrix * local;

    const auto bone = clip.bones.find(node.name);
    if (bone != clip.bones.end())
    {
        // The offset takes a vertex from mesh space into the bone's own space before the bone
        // moves it.
        const glm::mat4 final_matrix = IsZero(bone->second.offset) ? global : global * bone->second.offset;
        // An id past the animator's matrices has nowhere to go; the rest of the pose is
        // still written.
        if (bone->second.id < pose.Bones.size()) pose.Bones[bone->second.id] = final_matrix;

        for (const child_record& child : children)
        {
            if (!child.socket) continue;
            if (child.socket->ParentSocket == node.name) child.socket->SocketTransform = SocketMatrix(final_matrix, *child.socket);
            if (child.socket->SyncAnimationWithParent && child.pose && child.look && !child.pose->FinishedAnimating &&
                child.pose != &pose && depth < max_sync_depth)
            {
                // Copying the parent's time first keeps the repeated calls from adding up. With
                // the parent at 40 and a child step of 2, each bone sets 40 and steps to 42,
                // barring a pause or a wrap. Once the child wraps, its finished flag stops further
                // calls in this walk.
                child.pose->CurrentTime = pose.CurrentTime;
                Advance(*child.pose, *child.look, child.family, depth + 1);
            }
        }
    }

    // The nodes below get global, not final_matrix: the offset is for this bone's vertices alone
    // and would otherwise be carried down the whole chain.
    for (const corvane::assets::node& next : node.children)
        EvaluateBones(next, global, clip, pose, children, depth);
}
