#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <glm/mat4x4.hpp>

#include <cstddef>
#include <string>
#include <vector>

// Skeletal pose of an entity and the attachment of an entity to a bone of its parent.

struct animator
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xd3004059c74343c9, .name = "Animator"};

    static constexpr std::size_t default_bone_count = 100;

    // Bone transforms of the current pose; a new animator holds the bind pose of a full skeleton.
    std::vector<glm::mat4> Bones = std::vector<glm::mat4>(default_bone_count, glm::mat4(1.0f));
    std::string CurrentAnimation;
    f32 CurrentTime = 0.0f;
    bool PlayOnce = false;
    bool FinishedAnimating = false; // set in the frame the animation clock wraps
    bool PauseAnimation = false;
    f32 PauseAtTime = -1.0f;
    bool Reversed = false;
};

struct socketed
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xfcad3f9955229f3b, .name = "Socketed"};

    std::string ParentSocket; // name of the parent's bone
    glm::mat4 SocketTransform{}; // written by the animator, read by the renderer as the parent transform
    corvane::Vector3f SocketPositionOffset;
    corvane::Vector3f SocketRotationOffset; // degrees
    corvane::Vector3f SocketScaleOffset;
    bool SyncAnimationWithParent{};
};
