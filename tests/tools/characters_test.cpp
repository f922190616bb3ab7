/*
 * Checks the toy characters' skeletons, weights, size and animations, mostly by posing the
 * vertices through the skinning helpers at chosen clock times and measuring where they land. The
 * parameterised tests run once for each toy in a table, with the model built anew in SetUp. Two
 * further tests each look at one toy's own movement. Checks on positions read the first mesh
 * alone, so a model must have one.
 */
#include "characters.h"
#include "model_catalogue.h"

#include "skinning.h"

#include <gtest/gtest.h>

#include <glm/gtx/norm.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{
    using namespace corvane::authoring;

    // The result points into the model's own list, so the model has to outlive it. A missing name
    // gives null, which the callers assert against before use.
    const nui_animation* Find(const nui_model& model, const std::string& name)
    {
        for (const nui_animation& animation : model.animations)
            if (animation.name == name) return &animation;
        return nullptr;
    }

    // The animations the game's systems ask for, by model.
    struct character_case
    {
        // Serves both as the catalogue key and as the test's name suffix, so it has to keep to
        // letters, digits and underscores, which gtest requires.
        const char* key;
        // Kept as a function, so the model is built inside each test and not while the table is
        // being set up.
        nui_model (*build)();
        std::vector<std::string> animations;
    };

    const character_case characters[] = {
        {"JumpToy", BuildJumpToy, {"Armature|Idle", "Armature|Walk", "Armature|JumpStart", "Armature|JumpEnd"}},
        {"StrongToy", BuildStrongToy,
         {"StrongToy_Armature|Idle", "StrongToy_Armature|WalkStraightForward", "StrongToy_Armature|WalkStraightBackward",
          "StrongToy_Armature|PushWalk", "StrongToy_Armature|PullWalk"}},
    };

    class Character : public ::testing::TestWithParam<character_case>
    {
    protected:
        void SetUp() override { model = GetParam().build(); }
        nui_model model;
    };

    TEST_P(Character, HasTheAnimationsTheGameAsksFor)
    {
        std::set<std::string> names;
        for (const nui_animation& animation : model.animations) names.insert(animation.name);
        // Whole sets are compared, so an extra animation fails as surely as a missing one.
        EXPECT_EQ(names, std::set<std::string>(GetParam().animations.begin(), GetParam().animations.end()));
        ASSERT_NE(FindModel(GetParam().key), nullptr);
    }

    TEST_P(Character, EveryVertexFollowsKnownBonesWithFullWeight)
    {
        std::set<u32> ids;
        for (const nui_bone& bone : model.bones) ids.insert(bone.id);
        ASSERT_FALSE(ids.empty());
        // A set is sorted, so its last id is the largest. The assertion above must come first, as
        // an empty set has no last element to read.
        EXPECT_LT(*ids.rbegin(), max_bones);
        for (const nui_mesh& mesh : model.meshes)
            for (const nui_vertex& vertex : mesh.vertices)
            {
                f32 total = 0.0f;
                for (int slot = 0; slot < bones_per_vertex; ++slot)
                {
                    total += vertex.bone_weights[slot];
                    // A slot without weight does not move the vertex, so its id may be anything.
                    if (vertex.bone_weights[slot] > 0.0f) EXPECT_TRUE(ids.count(static_cast<u32>(vertex.bone_ids[slot])));
                }
                // Weights that add up to less than 1 would pull a blended vertex toward the
                // origin, and more than 1 would push it away.
                EXPECT_NEAR(total, 1.0f, 1e-5f);
            }
    }

    // Vertices are authored in the bind pose, so the skeleton at rest must leave them where
    // they are: a wrong offset matrix shows here as a displaced or exploded model.
    TEST_P(Character, BindPoseLeavesVerticesInPlace)
    {
        for (const nui_animation& animation : model.animations)
        {
            // The pose is taken from each animation in turn, since each carries its own bone table
            // and one of them could be wrong alone.
            const auto bones = checks::BindPose(animation);
            for (const nui_vertex& vertex : model.meshes[0].vertices)
                ASSERT_LT(glm::distance(checks::Skin(vertex, bones), vertex.position), 1e-5f) << animation.name;
        }
    }

    TEST_P(Character, StandsInTheUnitBoxOnItsFeet)
    {
        // The limits start reversed and far outside the box, so the first vertex replaces both.
        glm::vec3 low(1e9f), high(-1e9f);
        for (const nui_vertex& vertex : model.meshes[0].vertices)
        {
            low = glm::min(low, vertex.position);
            high = glm::max(high, vertex.position);
        }
        // The feet have to meet the box's floor closely, while the top may end anywhere between
        // 0.4 and 0.5, which makes a toy about 0.9 to 1 unit tall.
        EXPECT_NEAR(low.y, -0.5f, 0.01f);
        EXPECT_LE(high.y, 0.5f);
        EXPECT_GT(high.y, 0.4f);
        EXPECT_GE(low.x, -0.5f);
        EXPECT_LE(high.x, 0.5f);
        EXPECT_GE(low.z, -0.5f);
        EXPECT_LE(high.z, 0.5f);
    }

    TEST_P(Character, AnimationTablesMatchTheModelAndKeysCoverTheWholeClock)
    {
        for (const nui_animation& animation : model.animations)
        {
            EXPECT_GT(animation.duration, 0.0f);
            EXPECT_GT(animation.ticks_per_second, 0.0f);
            // Asserted, not just expected: the loop below uses one index for both lists and would
            // read past the end of the shorter one.
            ASSERT_EQ(animation.bones.size(), model.bones.size());
            for (std::size_t i = 0; i < model.bones.size(); ++i)
            {
                // Bones must agree place by place, so a table with the same bones in another order
                // fails.
                EXPECT_EQ(animation.bones[i].name, model.bones[i].name);
                EXPECT_EQ(animation.bones[i].id, model.bones[i].id);
            }
            for (const nui_channel& channel : animation.channels)
            {
                // A clock at the duration itself must still fall between two keys: past the
                // last key the engine would extrapolate from the first two.
                ASSERT_GE(channel.positions.size(), 2u);
                ASSERT_GE(channel.rotations.size(), 2u);
                ASSERT_GE(channel.scales.size(), 2u);
                EXPECT_GT(channel.positions.back().time, animation.duration) << animation.name << " " << channel.name;
                EXPECT_GT(channel.rotations.back().time, animation.duration) << animation.name << " " << channel.name;
                EXPECT_GT(channel.scales.back().time, animation.duration) << animation.name << " " << channel.name;
                // The dot of two unit quaternions is the cosine of half the angle between them, so
                // the bound of 0.7 below allows a turn of about 91 degrees from one key to the
                // next. The absolute value is needed because a quaternion and its negative are the
                // same rotation.
                for (std::size_t k = 1; k < channel.rotations.size(); ++k)
                {
                    // Two keys at the same time would leave no span to interpolate over.
                    EXPECT_GT(channel.rotations[k].time, channel.rotations[k - 1].time);
                    // Keys closer than half a turn, so the shortest way between them is the intended one.
                    EXPECT_GT(std::abs(glm::dot(channel.rotations[k].rotation, channel.rotations[k - 1].rotation)), 0.7f);
                }
            }
        }
    }

    // Poses the model at one to seven eighths of the animation and returns the farthest that a
    // vertex gets from its own place at time 0. With a duration of 16 the samples fall at 2, 4 and
    // so on up to 14. The end is left out, as a loop is back at its start there.
    f32 LargestMove(const nui_model& model, const nui_animation& animation)
    {
        f32 largest = 0.0f;
        const auto start = checks::Pose(animation, 0.0f);
        for (int step = 1; step < 8; ++step)
        {
            const auto bones = checks::Pose(animation, animation.duration * step / 8.0f);
            for (const nui_vertex& vertex : model.meshes[0].vertices)
                largest = std::max(largest, glm::distance(checks::Skin(vertex, bones), checks::Skin(vertex, start)));
        }
        return largest;
    }

    TEST_P(Character, EveryAnimationMovesVisibly)
    {
        // A tenth of the toy's height: limbs that swing, not a shiver.
        for (const nui_animation& animation : model.animations) EXPECT_GT(LargestMove(model, animation), 0.1f) << animation.name;
    }

    TEST_P(Character, LoopingAnimationsEndWhereTheyStart)
    {
        for (const nui_animation& animation : model.animations)
        {
            if (animation.name.ends_with("JumpStart")) continue; // played once
            const auto start = checks::Pose(animation, 0.0f);
            // Posing at the duration itself relies on keys that lie beyond it, which the table
            // test above checks.
            const auto end = checks::Pose(animation, animation.duration);
            for (const nui_vertex& vertex : model.meshes[0].vertices)
                ASSERT_LT(glm::distance(checks::Skin(vertex, start), checks::Skin(vertex, end)), 1e-3f) << animation.name;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Toys, Character, ::testing::ValuesIn(characters),
                             [](const auto& info) { return std::string(info.param.key); });

    TEST(JumpToy, JumpStartRunsOnPastTheTickTheGameStartsItAt)
    {
        const nui_model model = BuildJumpToy();
        const nui_animation* jump = Find(model, "Armature|JumpStart");
        ASSERT_NE(jump, nullptr);
        // The game enters the animation at tick 8.07, so a shorter one would have nothing left to
        // play.
        EXPECT_GT(jump->duration, 8.07f);
        // From the game's start tick to the end the toy springs: the arms go up.
        const auto crouch = checks::Pose(*jump, 8.07f);
        const auto spring = checks::Pose(*jump, 12.0f);
        // Starts at 0, so an arm that sinks counts as not raised. Vertices are picked by their
        // first bone slot, which keeps the rest of the body out of the measure.
        f32 raised = 0.0f;
        for (const nui_vertex& vertex : model.meshes[0].vertices)
            if (vertex.bone_ids[0] == bone_arm_left)
                raised = std::max(raised, checks::Skin(vertex, spring).y - checks::Skin(vertex, crouch).y);
        // About 15 percent of the toy's height.
        EXPECT_GT(raised, 0.15f);
    }

    TEST(StrongToy, PushingHoldsTheArmsOutInFront)
    {
        const nui_model model = BuildStrongToy();
        // Both ways of hauling are checked: pulling holds the arms forward just as pushing does.
        for (const char* name : {"StrongToy_Armature|PushWalk", "StrongToy_Armature|PullWalk"})
        {
            const nui_animation* haul = Find(model, name);
            ASSERT_NE(haul, nullptr);
            const auto bones = checks::Pose(*haul, 5.0f);
            // Starts behind the toy, so the arm's vertices set the value. Since the front is -z,
            // the sign is turned: a fist at z = -0.3 counts as a reach of 0.3.
            f32 reach = -1.0f;
            for (const nui_vertex& vertex : model.meshes[0].vertices)
                if (vertex.bone_ids[0] == bone_arm_right) reach = std::max(reach, -checks::Skin(vertex, bones).z);
            EXPECT_GT(reach, 0.2f) << name; // the toy faces -z; at rest the fists hang at z = -0.075
        }
    }
}
