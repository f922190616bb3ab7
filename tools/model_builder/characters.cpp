/*
 * Models two wind-up toys out of simple solids, each solid tied to one bone, and animates them
 * with formulas instead of stored keys. A build function shapes the mesh, lays out the joints with
 * Skeleton, hands AddSkeleton a list of clips and turns the finished model round last. Each clip
 * is a function from a bone and a tick to a pose: an offset, angles in radians and a scale. Mesh,
 * joints and poses share the toy_bone numbering and the +z facing, so a change to either reaches
 * all three.
 */
#include "characters.h"

#include "half_turn.h"
#include "mesh_builder.h"
#include "model_materials.h"
#include "palette.h"
#include "skeleton.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace corvane::authoring
{
    namespace
    {
        using glm::vec3;
        constexpr f32 pi = glm::pi<f32>();
        constexpr f32 turn = 2.0f * pi;

        glm::mat4 At(vec3 position)
        {
            return glm::translate(glm::mat4(1.0f), position);
        }
        // A shape made along y, laid along z (the wind-up key's shaft).
        glm::mat4 AlongZ(vec3 position)
        {
            // The rotation is applied before the move, so the shape turns about its own centre and
            // then goes to the position.
            return glm::rotate(At(position), pi / 2.0f, vec3(1, 0, 0));
        }
        glm::mat4 AlongX(vec3 position)
        {
            return glm::rotate(At(position), pi / 2.0f, vec3(0, 0, 1));
        }

        placement Part(palette_slot slot, int bone, glm::mat4 transform)
        {
            // The part's texture coordinates are confined to one cell of the palette, which is how
            // it gets its colour from the toy's single texture.
            const palette_cell cell = PaletteCell(slot);
            return {transform, {cell.min, cell.max}, bone};
        }

        // A value held at keyed ticks and eased between them; before the first key and after
        // the last it stays put.
        f32 Curve(f32 tick, std::initializer_list<std::pair<f32, f32>> keys)
        {
            // Needs at least one key, with the ticks in rising order.
            const auto* previous = keys.begin();
            if (tick <= previous->first) return previous->second;
            for (const auto* key = keys.begin() + 1; key != keys.end(); ++key)
            {
                if (tick <= key->first)
                {
                    // The tick is past the previous key here and not past this one, so the divisor
                    // is above zero. Between keys {8, 0} and {11, 0.05}, tick 8.75 gives s = 0.25,
                    // an eased 0.156 and a value of about 0.008. The easing has no slope at either
                    // end, so the motion comes to rest at each key.
                    const f32 s = (tick - previous->first) / (key->first - previous->first);
                    const f32 eased = s * s * (3.0f - 2.0f * s);
                    return previous->second + (key->second - previous->second) * eased;
                }
                previous = key;
            }
            return previous->second;
        }

        // The toys are shaped facing +z and turned to face -z when finished, so left is +x here.
        f32 Side(int bone)
        {
            // Bones other than the left arm and leg yield -1, so the sign has a meaning just for
            // limbs. As a factor on a z angle it makes both limbs move outwards together; on an x
            // angle it makes them swing in opposition.
            return bone == bone_arm_left || bone == bone_leg_left ? 1.0f : -1.0f;
        }

        std::vector<bone_joint> Skeleton(vec3 hips, vec3 neck, vec3 shoulder, vec3 hip_joint, vec3 key)
        {
            // The order must match toy_bone, since the parents and the pose functions refer to
            // bones by number. The legs hang from the root and not from the body, so squashing or
            // leaning the body leaves the feet where they are. Right-hand joints are the left ones
            // with x negated.
            return {
                {"Root", -1, hips},
                {"Body", bone_root, hips},
                {"Head", bone_body, neck},
                {"Arm.L", bone_body, shoulder},
                {"Arm.R", bone_body, shoulder * vec3(-1, 1, 1)},
                {"Leg.L", bone_root, hip_joint},
                {"Leg.R", bone_root, hip_joint * vec3(-1, 1, 1)},
                {"Key", bone_body, key},
            };
        }

        // ---- The blue jumper ----

        void JumpToyShape(mesh_builder& mesh)
        {
            using enum palette_slot;
            // Each pass makes one side, with x multiplied by the sign and the limb bones chosen to
            // match. The feet reach down to -0.455 - 0.045 = -0.5, the floor of the unit box.
            for (const f32 side : {1.0f, -1.0f})
            {
                const int leg = side > 0 ? bone_leg_left : bone_leg_right;
                const int arm = side > 0 ? bone_arm_left : bone_arm_right;
                mesh.Cylinder(0.045f, 0.09f, Part(dark, leg, At({side * 0.09f, -0.33f, 0.0f})), 16);
                mesh.Ellipsoid({0.075f, 0.045f, 0.1f}, Part(white, leg, At({side * 0.09f, -0.455f, 0.03f})), 16, 10);
                mesh.Cylinder(0.038f, 0.08f, Part(main, arm, At({side * 0.21f, -0.03f, 0.0f})), 16);
                mesh.Ellipsoid(vec3(0.055f), Part(white, arm, At({side * 0.215f, -0.14f, 0.0f})), 16, 10);
                mesh.Ellipsoid({0.045f, 0.055f, 0.03f}, Part(white, bone_head, At({side * 0.065f, 0.27f, 0.135f})), 16, 10);
                // Reaches z = 0.18, in front of the white behind it at 0.165; set further back,
                // the black would sink into it.
                mesh.Ellipsoid({0.022f, 0.03f, 0.02f}, Part(black, bone_head, At({side * 0.068f, 0.265f, 0.16f})), 12, 8);
                mesh.Ellipsoid({0.03f, 0.02f, 0.012f}, Part(cheek, bone_head, At({side * 0.11f, 0.205f, 0.125f})), 12, 8);
                mesh.Ellipsoid({0.065f, 0.045f, 0.018f}, Part(accent, bone_key, At({side * 0.06f, -0.06f, -0.275f})), 16, 8);
            }
            mesh.Ellipsoid({0.2f, 0.19f, 0.18f}, Part(main, bone_body, At({0.0f, -0.08f, 0.0f})));
            // Reaches z = 0.195 against the body's 0.18, so the light patch shows through the
            // front.
            mesh.Ellipsoid({0.13f, 0.12f, 0.06f}, Part(light, bone_body, At({0.0f, -0.11f, 0.135f})));
            mesh.Ellipsoid({0.17f, 0.16f, 0.16f}, Part(main, bone_head, At({0.0f, 0.25f, 0.0f})));
            mesh.Cylinder(0.012f, 0.03f, Part(metal, bone_head, At({0.0f, 0.43f, 0.0f})), 10);
            mesh.Ellipsoid(vec3(0.035f), Part(accent, bone_head, At({0.0f, 0.462f, 0.0f})), 14, 8);
            // Runs from z = -0.27 to -0.17, bridging the gap between the back of the body and the
            // two key wings.
            mesh.Cylinder(0.018f, 0.05f, Part(metal, bone_key, AlongZ({0.0f, -0.06f, -0.22f})), 12);
        }

        bone_pose JumpIdle(int bone, f32 t)
        {
            // One full wave over the clip's 48 ticks, so the last tick meets the first. A changed
            // clip length needs the same change here. At tick 12 the sine is 1: the body is 1.045
            // tall and 0.975 wide, a breath drawn upwards.
            const f32 phase = turn * t / 48.0f, s = std::sin(phase);
            switch (bone)
            {
            case bone_root: return {{0.0f, 0.01f * s, 0.0f}};
            case bone_body: return {{}, {}, {1.0f - 0.025f * s, 1.0f + 0.045f * s, 1.0f - 0.025f * s}};
            case bone_head: return {{}, {0.04f * std::sin(2.0f * phase), 0.0f, 0.1f * s}};
            case bone_arm_left:
            case bone_arm_right: return {{}, {0.0f, 0.0f, Side(bone) * (0.15f + 0.08f * s)}};
            case bone_key: return {{}, {0.0f, 0.0f, phase}};
            default: return {};
            }
        }

        bone_pose JumpWalk(int bone, f32 t)
        {
            // The sine swings once per 24 ticks, but its absolute value peaks twice, giving one
            // bob for each step. At tick 6 the left leg is at -0.55, which is forward while the
            // toy faces +z, and the left arm at 0.5, backward.
            const f32 phase = turn * t / 24.0f, s = std::sin(phase);
            switch (bone)
            {
            case bone_root: return {{0.0f, 0.03f * std::abs(s), 0.0f}};
            case bone_body: return {{}, {0.08f, 0.0f, 0.08f * s}};
            case bone_head: return {{}, {0.0f, 0.0f, -0.06f * s}};
            case bone_arm_left:
            case bone_arm_right: return {{}, {Side(bone) * 0.5f * s, 0.0f, Side(bone) * 0.12f}};
            case bone_leg_left:
            case bone_leg_right: return {{}, {-Side(bone) * 0.55f * s, 0.0f, 0.0f}};
            case bone_key: return {{}, {0.0f, 0.0f, 2.0f * phase}};
            default: return {};
            }
        }

        // Standing, then a crouch that bottoms out at tick 8 (where the game starts the clip),
        // the spring upwards with arms thrown up, and a tuck in the air.
        bone_pose JumpStart(int bone, f32 t)
        {
            switch (bone)
            {
            case bone_root: return {{0.0f, Curve(t, {{8, 0.0f}, {11, 0.05f}, {20, 0.02f}}), 0.0f}};
            case bone_body:
            {
                // Width and height work against each other to keep the volume nearly steady: 1.1 x
                // 1.1 x 0.8 = 0.97 in the crouch and 0.9 x 0.9 x 1.2 = 0.97 in the spring. The
                // crouch is held from tick 7 to 8.5, so a start at tick 8 finds it at its deepest.
                const f32 wide = Curve(t, {{0, 1.0f}, {7, 1.1f}, {8.5f, 1.1f}, {11, 0.9f}, {15, 1.0f}});
                const f32 tall = Curve(t, {{0, 1.0f}, {7, 0.8f}, {8.5f, 0.8f}, {11, 1.2f}, {15, 1.0f}});
                return {{}, {Curve(t, {{0, 0.0f}, {7, 0.25f}, {11, -0.05f}, {20, 0.1f}}), 0.0f, 0.0f}, {wide, tall, wide}};
            }
            // The head inherits the body's lean, so this tilts it back: at tick 7, 0.25 - 0.2
            // leaves it just 0.05 forward.
            case bone_head: return {{}, {Curve(t, {{0, 0.0f}, {7, -0.2f}, {11, -0.15f}, {20, -0.05f}}), 0.0f, 0.0f}};
            case bone_arm_left:
            case bone_arm_right:
            {
                // The arms first swing behind the body, then that swing fades by tick 9 while the
                // sideways raise takes over. Its peak of 2.6 radians, about 149 degrees from
                // hanging, is well above the shoulders.
                const f32 back = Curve(t, {{0, 0.0f}, {7, 0.8f}, {9, 0.0f}});
                const f32 raise = Curve(t, {{0, 0.15f}, {8, 0.3f}, {11, 2.6f}, {16, 1.7f}, {20, 1.6f}});
                return {{}, {back, 0.0f, Side(bone) * raise}};
            }
            case bone_leg_left:
            case bone_leg_right:
            {
                const f32 splay = Curve(t, {{0, 0.0f}, {7, 0.2f}, {9, 0.0f}});
                // A positive angle trails the legs behind during the spring; the negative ones
                // after it draw them forward into the tuck.
                const f32 swing = Curve(t, {{8, 0.0f}, {11, 0.2f}, {16, -0.45f}, {20, -0.4f}});
                return {{}, {swing, 0.0f, Side(bone) * splay}};
            }
            case bone_key: return {{}, {0.0f, 0.0f, 0.5f * t}};
            default: return {};
            }
        }

        // Falling: arms flapping above the head, legs kicking.
        bone_pose JumpEnd(int bone, f32 t)
        {
            // Twelve ticks make one flap. Both arms move together between 2.0 and 2.6 radians,
            // while the legs, with the sign on their x angle, kick in turn.
            const f32 phase = turn * t / 12.0f, s = std::sin(phase);
            switch (bone)
            {
            case bone_body: return {{}, {}, {0.97f, 1.06f, 0.97f}};
            case bone_head: return {{}, {-0.12f, 0.0f, 0.05f * s}};
            case bone_arm_left:
            case bone_arm_right: return {{}, {0.0f, 0.0f, Side(bone) * (2.3f + 0.3f * s)}};
            case bone_leg_left:
            case bone_leg_right: return {{}, {Side(bone) * 0.35f * s, 0.0f, Side(bone) * 0.1f}};
            case bone_key: return {{}, {0.0f, 0.0f, phase}};
            default: return {};
            }
        }

        // ---- The red pusher ----

        void StrongToyShape(mesh_builder& mesh)
        {
            using enum palette_slot;
            // Mirrored in the same way as the jumper, with the boxes' feet also ending at -0.46 -
            // 0.04 = -0.5.
            for (const f32 side : {1.0f, -1.0f})
            {
                const int leg = side > 0 ? bone_leg_left : bone_leg_right;
                const int arm = side > 0 ? bone_arm_left : bone_arm_right;
                mesh.RoundedBox({0.07f, 0.09f, 0.075f}, 0.03f, Part(dark, leg, At({side * 0.11f, -0.33f, 0.0f})), 3);
                mesh.RoundedBox({0.09f, 0.04f, 0.12f}, 0.035f, Part(black, leg, At({side * 0.11f, -0.46f, 0.03f})), 3);
                mesh.Ellipsoid(vec3(0.085f), Part(dark, arm, At({side * 0.29f, 0.12f, 0.0f})), 16, 10);
                mesh.RoundedBox({0.06f, 0.09f, 0.06f}, 0.03f, Part(main, arm, At({side * 0.3f, 0.0f, 0.0f})), 3);
                mesh.RoundedBox({0.075f, 0.065f, 0.075f}, 0.04f, Part(white, arm, At({side * 0.305f, -0.14f, 0.0f})), 3);
                mesh.Ellipsoid(vec3(0.02f), Part(accent, bone_body, At({side * 0.09f, 0.03f, 0.185f})), 10, 6);
                // Layered from back to front: the head ends at z = 0.13, the black strip at 0.145
                // and these at 0.17, so each shows in front of the last.
                mesh.Ellipsoid(vec3(0.025f), Part(accent, bone_head, At({side * 0.055f, 0.33f, 0.145f})), 12, 8);
                mesh.Cylinder(0.03f, 0.02f, Part(metal, bone_head, AlongX({side * 0.16f, 0.31f, 0.0f})), 12);
                mesh.Ellipsoid({0.07f, 0.05f, 0.018f}, Part(accent, bone_key, At({side * 0.07f, 0.02f, -0.275f})), 16, 8);
            }
            mesh.RoundedBox({0.2f, 0.05f, 0.15f}, 0.04f, Part(metal, bone_body, At({0.0f, -0.22f, 0.0f})), 3);
            mesh.RoundedBox({0.23f, 0.19f, 0.17f}, 0.08f, Part(main, bone_body, At({0.0f, 0.0f, 0.0f})));
            mesh.RoundedBox({0.13f, 0.08f, 0.02f}, 0.02f, Part(light, bone_body, At({0.0f, 0.03f, 0.165f})), 3);
            mesh.RoundedBox({0.15f, 0.11f, 0.13f}, 0.05f, Part(main, bone_head, At({0.0f, 0.31f, 0.0f})));
            mesh.RoundedBox({0.12f, 0.04f, 0.02f}, 0.02f, Part(black, bone_head, At({0.0f, 0.33f, 0.125f})), 3);
            mesh.Cylinder(0.012f, 0.03f, Part(metal, bone_head, At({0.0f, 0.44f, 0.0f})), 10);
            mesh.Ellipsoid(vec3(0.03f), Part(accent, bone_head, At({0.0f, 0.468f, 0.0f})), 14, 8);
            mesh.Cylinder(0.02f, 0.05f, Part(metal, bone_key, AlongZ({0.0f, 0.02f, -0.22f})), 12);
        }

        bone_pose StrongIdle(int bone, f32 t)
        {
            const f32 phase = turn * t / 48.0f, s = std::sin(phase);
            switch (bone)
            {
            case bone_root: return {{0.0f, 0.006f * s, 0.0f}};
            case bone_body: return {{}, {}, {1.0f + 0.015f * s, 1.0f + 0.035f * s, 1.0f + 0.015f * s}};
            // The half-speed sine is 0 at ticks 0 and 48 and 1 at tick 24, so the head looks to
            // one side and comes back within the loop.
            case bone_head: return {{}, {0.06f * s, 0.12f * std::sin(0.5f * phase), 0.0f}};
            case bone_arm_left:
            case bone_arm_right: return {{}, {0.1f * Side(bone) * s, 0.0f, Side(bone) * 0.08f}};
            case bone_key: return {{}, {0.0f, 0.0f, phase}};
            default: return {};
            }
        }

        // A heavy stomp; backwards is the same stride run the other way, leaning back.
        auto StrongWalk(f32 direction)
        {
            // The direction is captured by value, because the pose function is still called after
            // StrongWalk has returned. It flips the lean and the limb swings; the bob, the twist
            // and the key's spin are the same both ways.
            return [direction](int bone, f32 t) -> bone_pose {
                const f32 phase = turn * t / 24.0f, s = std::sin(phase);
                switch (bone)
                {
                case bone_root: return {{0.0f, 0.022f * std::abs(s), 0.0f}};
                case bone_body: return {{}, {0.07f * direction, 0.12f * s, 0.0f}};
                // Turns against the body's twist, which the head inherits, so of 0.12 about 0.04
                // remains and the face stays nearly straight ahead.
                case bone_head: return {{}, {0.0f, -0.08f * s, 0.0f}};
                case bone_arm_left:
                case bone_arm_right: return {{}, {direction * Side(bone) * 0.45f * s, 0.0f, Side(bone) * 0.08f}};
                case bone_leg_left:
                case bone_leg_right: return {{}, {-direction * Side(bone) * 0.45f * s, 0.0f, 0.0f}};
                case bone_key: return {{}, {0.0f, 0.0f, 2.0f * phase}};
                default: return {};
                }
            };
        }

        // Arms held out in front against a crate, leaning into it (pushing, stepping forward)
        // or away from it (pulling, stepping back).
        auto StrongHaul(f32 direction)
        {
            return [direction](int bone, f32 t) -> bone_pose {
                const f32 phase = turn * t / 30.0f, s = std::sin(phase);
                switch (bone)
                {
                case bone_root: return {{0.0f, 0.015f * std::abs(s), 0.0f}};
                // Pushing adds a small surge, twice per loop, to the forward lean; pulling holds
                // one fixed lean backwards.
                case bone_body: return {{}, {direction > 0 ? 0.25f + 0.03f * std::sin(2.0f * phase) : -0.18f, 0.0f, 0.04f * s}};
                case bone_head: return {{}, {direction > 0 ? -0.2f : 0.12f, 0.0f, 0.0f}};
                case bone_arm_left:
                case bone_arm_right:
                    // About -83 degrees brings the hanging arms forward to nearly level. The
                    // half-turn shift between them makes one reach out as the other draws in.
                    return {{}, {-1.45f + 0.1f * std::sin(2.0f * phase + (bone == bone_arm_left ? 0.0f : pi)), 0.0f, Side(bone) * 0.05f}};
                case bone_leg_left:
                case bone_leg_right:
                    // The constant part moves the middle of the stride: pushing swings each leg
                    // between -0.5 and 0.26, pulling between -0.26 and 0.5.
                    return {{}, {-direction * Side(bone) * 0.38f * s - direction * 0.12f, 0.0f, 0.0f}};
                case bone_key: return {{}, {0.0f, 0.0f, phase}};
                default: return {};
                }
            };
        }
    }

    nui_model BuildJumpToy()
    {
        nui_model model;
        mesh_builder mesh;
        JumpToyShape(mesh);
        model.meshes.push_back(mesh.Finish(TexturedMaterial("JumpToy")));
        // The key's joint has the same height as its shaft, -0.06, so the key spins on its own
        // axis; move one and the other must follow.
        const auto bones = Skeleton({0.0f, -0.2f, 0.0f}, {0.0f, 0.1f, 0.0f}, {0.2f, 0.05f, 0.0f}, {0.09f, -0.24f, 0.0f}, {0.0f, -0.06f, -0.18f});
        // Each clip gives a name, a length in ticks and a pose function. The looping functions
        // divide by that same length.
        AddSkeleton(model, "Armature", bones,
                    {{"Idle", 48.0f, JumpIdle}, {"Walk", 24.0f, JumpWalk}, {"JumpStart", 20.0f, JumpStart}, {"JumpEnd", 12.0f, JumpEnd}});
        // Has to come last, as it turns the vertices, joints and animation keys that are already
        // in the model; whatever was added later would still face +z.
        TurnHalfAboutY(model);
        return model;
    }

    nui_model BuildStrongToy()
    {
        nui_model model;
        mesh_builder mesh;
        StrongToyShape(mesh);
        model.meshes.push_back(mesh.Finish(TexturedMaterial("StrongToy")));
        // These joints belong to this toy's parts: the shoulders lie at the height of the shoulder
        // balls, 0.12, and the key at its shaft's, 0.02.
        const auto bones = Skeleton({0.0f, -0.2f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.27f, 0.12f, 0.0f}, {0.11f, -0.24f, 0.0f}, {0.0f, 0.02f, -0.17f});
        AddSkeleton(model, "StrongToy_Armature", bones,
                    {{"Idle", 48.0f, StrongIdle},
                     {"WalkStraightForward", 24.0f, StrongWalk(1.0f)},
                     {"WalkStraightBackward", 24.0f, StrongWalk(-1.0f)},
                     {"PushWalk", 30.0f, StrongHaul(1.0f)},
                     {"PullWalk", 30.0f, StrongHaul(-1.0f)}});
        TurnHalfAboutY(model);
        return model;
    }
}
