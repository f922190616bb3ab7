/*
 * Runs the animator system on a small hand-built skeleton and checks the clocks, bone matrices and
 * socket matrices it writes back. A test creates entities through the fixture, changes what it
 * needs in their components or in the model table, calls OnUpdate and reads the components again.
 * The system reaches the table through a pointer to the fixture's own map, so such changes count
 * from the next update on. Expected poses follow from one rate: the arm turns 9 degrees a tick,
 * and a normal frame is one tick.
 */
#include "assets/model.h"
#include "components/animation.h"
#include "components/hierarchy.h"
#include "components/rendering.h"
#include "physics_world.h"
#include "systems/animator_system.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using namespace corvane;

    // Multiplied by the fixture's frame time of 0.1 this gives one tick an update; changing either
    // number moves the expected times and angles below.
    constexpr f32 ticks_per_second = 10.0f;

    // A model "Toy" with one animation "Wave" of 10 ticks: Root -> Arm -> Hand. The arm turns
    // 90 degrees about z over the animation, the hand sits 1 along x from the arm.
    // Bone ids: Arm 0, Hand 1.
    assets::model MakeToy()
    {
        assets::animation wave;
        wave.duration = 10.0f;
        wave.ticks_per_second = ticks_per_second;

        assets::bone_channel arm;
        arm.name = "Arm";
        arm.rotations = {{glm::angleAxis(0.0f, glm::vec3(0, 0, 1)), 0.0f},
                         {glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)), 10.0f}};
        assets::bone_channel hand;
        hand.name = "Hand";
        hand.positions = {{{1, 0, 0}, 0.0f}};
        wave.channels = {arm, hand};

        wave.root.name = "Root";
        // Root has neither a channel nor a bone id, so it just hands this transform down; it is
        // where the 5 in the expected y values comes from.
        wave.root.transform = glm::translate(glm::mat4(1.0f), glm::vec3(0, 5, 0));
        assets::node arm_node;
        arm_node.name = "Arm";
        assets::node hand_node;
        hand_node.name = "Hand";
        // push_back copies the node, so the hand has to be in the arm before the arm goes into the
        // root; a child added later would miss the copy.
        arm_node.children.push_back(hand_node);
        wave.root.children.push_back(arm_node);

        // A bone's offset is applied to a point before its global matrix: nothing for the arm, and
        // for the hand a step of -1 along x that cancels its place 1 along x from the arm.
        wave.bones["Arm"] = {0, glm::mat4(1.0f)};
        wave.bones["Hand"] = {1, glm::translate(glm::mat4(1.0f), glm::vec3(-1, 0, 0))};

        assets::model toy;
        toy.animations["Wave"] = wave;
        return toy;
    }

    glm::vec3 Apply(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

    void ExpectNear(glm::vec3 actual, glm::vec3 expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }

    struct animator_fixture : test::physics_world
    {
        animator_fixture()
        {
            models["Toy"] = MakeToy();
            system = world.system_manager.RegisterSystem<animator_system>(world, world.component_manager);
            system->models = &models;
            world.frame_clock.dt = 0.1f; // one tick a frame
        }

        // An animated toy playing "Wave" at `time`, with T... as well.
        template <typename... T>
        u32 Toy(f32 time = 0.0f)
        {
            const u32 index = Create<animator, mesh, T...>();
            Get<mesh>(index).Model = "Toy";
            Get<animator>(index).CurrentAnimation = "Wave";
            Get<animator>(index).CurrentTime = time;
            return index;
        }

        void Adopt(u32 parent_index, u32 child_index)
        {
            Get<parent>(parent_index).ChildrenGID.insert(child_index);
        }

        animator_system::model_table models;
        animator_system* system = nullptr;
    };

    TEST_F(animator_fixture, WritesEachBonesFinalMatrixUnderItsId)
    {
        const u32 toy = Toy(5.0f); // moves to tick 6: the arm is turned 54 degrees
        system->OnUpdate();
        const animator& pose = Get<animator>(toy);
        EXPECT_FLOAT_EQ(pose.CurrentTime, 6.0f);
        const f32 angle = glm::radians(54.0f);
        // The arm's point (1, 0, 0) turns about the root placed at y = 5.
        ExpectNear(Apply(pose.Bones[0], {1, 0, 0}), {std::cos(angle), 5 + std::sin(angle), 0}, "arm");
        // The hand's offset undoes its bind place, so its bind point (1, 0, 0) follows the arm.
        ExpectNear(Apply(pose.Bones[1], {1, 0, 0}), {std::cos(angle), 5 + std::sin(angle), 0}, "hand");
        EXPECT_EQ(pose.Bones[2], glm::mat4(1.0f)) << "bones the skeleton lacks stay as they were";
    }

    // An offset of all zeros counts as no offset. Multiplied in, it would send the point to the
    // origin instead of (1, 5, 0).
    TEST_F(animator_fixture, AnAllZeroOffsetLeavesTheGlobalMatrix)
    {
        models["Toy"].animations["Wave"].bones["Hand"].offset = glm::mat4(0.0f);
        const u32 toy = Toy(0.0f);
        world.frame_clock.dt = 0.0f;
        system->OnUpdate();
        // Root (0, 5, 0), arm unturned, hand 1 along x: the global matrix itself.
        ExpectNear(Apply(Get<animator>(toy).Bones[1], {0, 0, 0}), {1, 5, 0}, "hand");
    }

    // The step takes 9.5 to 10.5, which wraps to 0.5 in an animation of 10 ticks. The pose is
    // sampled after the wrap, so it freezes at 0.5 * 9 = 4.5 degrees, near the start, and not on
    // the last key.
    TEST_F(animator_fixture, PlayOnceFreezesOnThePoseOfTheWrap)
    {
        const u32 toy = Toy(9.5f);
        Get<animator>(toy).PlayOnce = true;
        system->OnUpdate();
        const animator& pose = Get<animator>(toy);
        EXPECT_TRUE(pose.FinishedAnimating);
        EXPECT_FLOAT_EQ(pose.CurrentTime, 0.5f);
        // A copy, since pose refers to the live component and would change along with it.
        const glm::mat4 frozen = pose.Bones[0];
        system->OnUpdate();
        system->OnUpdate();
        EXPECT_FLOAT_EQ(pose.CurrentTime, 0.5f);
        EXPECT_EQ(pose.Bones[0], frozen);
        const f32 angle = glm::radians(4.5f);
        ExpectNear(Apply(frozen, {1, 0, 0}), {std::cos(angle), 5 + std::sin(angle), 0}, "the pose at 0.5 ticks");
    }

    TEST_F(animator_fixture, UnknownAnimationOrModelLeavesTheAnimatorAlone)
    {
        const u32 stranger = Toy(2.0f);
        Get<animator>(stranger).CurrentAnimation = "Dance";
        const u32 missing = Toy(2.0f);
        Get<mesh>(missing).Model = "NoSuchModel";
        system->OnUpdate();
        for (const u32 index : {stranger, missing})
        {
            EXPECT_FLOAT_EQ(Get<animator>(index).CurrentTime, 2.0f);
            EXPECT_EQ(Get<animator>(index).Bones[0], glm::mat4(1.0f));
        }
        EXPECT_TRUE(models.contains("NoSuchModel")) << "the lookup leaves an empty model behind";
    }

    TEST_F(animator_fixture, WhilePausedPosesAreShownButClocksStand)
    {
        const u32 toy = Toy(5.0f);
        // The clock stops but the pose is still computed, from tick 5, giving 5 * 9 = 45 degrees.
        system->OnPause(true);
        system->OnUpdate();
        const animator& pose = Get<animator>(toy);
        EXPECT_FLOAT_EQ(pose.CurrentTime, 5.0f);
        const f32 angle = glm::radians(45.0f);
        ExpectNear(Apply(pose.Bones[0], {1, 0, 0}), {std::cos(angle), 5 + std::sin(angle), 0}, "the pose at 5 ticks");
    }

    TEST_F(animator_fixture, BoneIdsPastTheMatricesAreSkippedAndTheRestIsWritten)
    {
        // Both toys share this model, so both meet the id 150. Skipping the arm's matrix must not
        // end the walk, because the hand below it still needs the arm's transform.
        models["Toy"].animations["Wave"].bones["Arm"].id = 150;
        const u32 short_skeleton = Toy(5.0f);
        // With one matrix left, the hand's id 1 is out of range too; the list must keep its size
        // rather than grow to fit.
        Get<animator>(short_skeleton).Bones.resize(1); // a file or a script left fewer matrices
        const u32 toy = Toy(5.0f);
        system->OnUpdate();
        EXPECT_EQ(Get<animator>(short_skeleton).Bones.size(), 1u);
        EXPECT_EQ(Get<animator>(toy).Bones[0], glm::mat4(1.0f));
        EXPECT_NE(Get<animator>(toy).Bones[1], glm::mat4(1.0f)) << "the hand is still written";
    }

    TEST_F(animator_fixture, ASocketFollowsItsBone)
    {
        const u32 holder = Toy<parent>(5.0f);
        const u32 held = Create<socketed>();
        Adopt(holder, held);
        socketed& socket = Get<socketed>(held);
        socket.ParentSocket = "Hand";
        socket.SocketPositionOffset = {0, 1, 0};
        socket.SocketRotationOffset = {0, 0, 90};
        socket.SocketScaleOffset = {2, 2, 2};
        system->OnUpdate();

        const glm::mat4& hand = Get<animator>(holder).Bones[1];
        // The glm calls multiply on the right, so a point is scaled first, then turned, then
        // moved, and last taken through the hand's final matrix, offset included. The rotation
        // offset is in degrees.
        const glm::mat4 expected = glm::scale(glm::rotate(glm::translate(hand, glm::vec3(0, 1, 0)), glm::radians(90.0f), glm::vec3(0, 0, 1)),
                                              glm::vec3(2.0f));
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(socket.SocketTransform[c][r], expected[c][r], 1e-4f) << c << "," << r;
    }

    TEST_F(animator_fixture, ASocketNamingNoNodeKeepsItsMatrixButSyncStillFollows)
    {
        const u32 holder = Toy<parent>(3.0f);
        const u32 follower = Toy<socketed>(7.0f);
        Adopt(holder, follower);
        socketed& socket = Get<socketed>(follower);
        socket.ParentSocket = "Tail";
        socket.SocketTransform = glm::mat4(3.0f);
        socket.SyncAnimationWithParent = true;
        system->OnUpdate();
        EXPECT_EQ(socket.SocketTransform, glm::mat4(3.0f));
        // The child takes the parent's clock (4) and then moves by its own step; its own row
        // in the walk moves it once more.
        const f32 child_time = Get<animator>(follower).CurrentTime;
        // Row order decides between the two. If the follower's own row comes first, its 7 becomes
        // 8, is replaced by 4 and steps to 5; if it comes last, that 5 steps on to 6.
        EXPECT_TRUE(child_time == 5.0f || child_time == 6.0f) << child_time;
        EXPECT_FLOAT_EQ(Get<animator>(holder).CurrentTime, 4.0f);
    }

    TEST_F(animator_fixture, ChildLinksToMissingEntitiesAreSkipped)
    {
        const u32 holder = Toy<parent>(1.0f);
        Adopt(holder, 4999);                 // a free record
        Adopt(holder, entity::max_entities); // past the table
        Adopt(holder, 0xffffffffu);
        system->OnUpdate();
        EXPECT_FLOAT_EQ(Get<animator>(holder).CurrentTime, 2.0f);
    }

    TEST_F(animator_fixture, SynchronisedChildrenThatNameEachOtherDoNotRecurseForever)
    {
        const u32 first = Toy<parent, socketed>(1.0f);
        const u32 second = Toy<parent, socketed>(1.0f);
        Adopt(first, second);
        Adopt(second, first);
        // Together with the two links above, this gives a loop of two and a loop of one. That
        // OnUpdate returns is the main point; the times depend on the walk, so they are just
        // checked to be finite.
        Adopt(first, first);
        Get<socketed>(first).SyncAnimationWithParent = true;
        Get<socketed>(second).SyncAnimationWithParent = true;
        system->OnUpdate();
        EXPECT_TRUE(std::isfinite(Get<animator>(first).CurrentTime));
        EXPECT_TRUE(std::isfinite(Get<animator>(second).CurrentTime));
    }

    TEST_F(animator_fixture, PrefabsAreNotAnimated)
    {
        // Apart from the prefab component this is a toy that would play, so an update that reached
        // it would show 2 instead of 1.
        const u32 templ = Toy<::prefab>(1.0f);
        system->OnUpdate();
        EXPECT_FLOAT_EQ(Get<animator>(templ).CurrentTime, 1.0f);
    }
}
