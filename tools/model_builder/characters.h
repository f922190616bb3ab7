#pragma once
#include "nui_model.h"

namespace corvane::authoring
{
    // The two playable wind-up toys, skinned to an eight-bone skeleton (root, body, head, two
    // arms, two legs and the wind-up key on the back), standing in the unit box around the
    // origin with their feet at y = -0.5, facing -z: a unit turned to yaw 0 walks toward -z.
    // The blue jumper: "Armature|Idle", "|Walk", "|JumpStart" (its crouch ends at tick 8, where
    // the game starts the jump) and "|JumpEnd" (the fall, looping).
    nui_model BuildJumpToy();
    // The red pusher: "StrongToy_Armature|Idle", "|WalkStraightForward",
    // "|WalkStraightBackward", "|PushWalk" and "|PullWalk".
    nui_model BuildStrongToy();

    // Bone places shared by both skeletons.
    enum toy_bone
    {
        bone_root,
        bone_body,
        bone_head,
        bone_arm_left,
        bone_arm_right,
        bone_leg_left,
        bone_leg_right,
        bone_key,
        toy_bone_count
    };
}
