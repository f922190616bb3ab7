// The first level's two characters as the game runs them: both play their idle animations and
// the controlled unit's camera orbits it.
#include "characters.h"
#include "nui_writer.h"

#include "assets/model_file.h"
#include "components/animation.h"
#include "components/core.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/free_camera.h"
#include "systems/animator_system.h"
#include "systems/camera_system.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    // Encodes the built model and parses the bytes back, so the tests animate what a model file
    // would give. A failed encoding records a test failure but does not stop the test: the caller
    // gets an empty model, which has no clips.
    assets::model Load(const authoring::nui_model& source, const char* key)
    {
        const auto bytes = authoring::EncodeModel(source);
        EXPECT_TRUE(bytes.has_value()) << key;
        return bytes ? assets::ParseModelFile(*bytes, key).contents : assets::model{};
    }

    // Loads the scene with just the animator and camera systems registered. Tests call OnUpdate on
    // the one they need instead of running whole frames.
    struct level_one_characters : ::testing::Test
    {
        level_one_characters()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            // The keys must match the Model names in the scene's meshes, since the clips are
            // looked up by them.
            models["JumpToy"] = Load(authoring::BuildJumpToy(), "JumpToy");
            models["StrongToy"] = Load(authoring::BuildStrongToy(), "StrongToy");
            auto& systems = world->system_manager;
            animation = systems.RegisterSystem<animator_system>(*world, world->component_manager);
            animation->models = &models;
            cameras = systems.RegisterSystem<camera_system>(*world, world->component_manager);
            cameras->shared_camera = &shared;
            // OnUpdate takes no time step, so the clock is set by hand.
            world->frame_clock.dt = 1.0f / 60.0f;
            world->scene_manager.ChangeScene("LevelOne");
        }

        // Calls fn(name, row's pool, row) for every named entity with T.
        template <typename T, typename F>
        void ForEachWith(F&& fn)
        {
            // Visits the first pool of each archetype. The null checks come before GetComponent,
            // so a row lacking T or a name is skipped.
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    if (pool.FindComponent<T>(row) && pool.FindComponent<::name>(row)) fn(pool.GetComponent<::name>(row).Name, pool, row);
            }
        }

        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        animator_system::model_table models;
        animator_system* animation = nullptr;
        camera_system* cameras = nullptr;
        free_camera shared;
    };

    TEST_F(level_one_characters, BothCharactersPlayTheirIdleAnimations)
    {
        // The pose points into the pool, so it shows later updates, while start is a copy to
        // compare with. Nothing may move the rows while these pointers are held.
        struct seen
        {
            std::string name;
            const animator* pose;
            std::vector<glm::mat4> start;
        };
        std::vector<seen> characters;
        ForEachWith<animator>([&](const std::string& label, const vm::instance& pool, u32 row) {
            const animator& pose = pool.GetComponent<animator>(row);
            const mesh& look = pool.GetComponent<mesh>(row);
            // A model name missing from the table yields an empty entry here, so the check below
            // fails with a message.
            const auto& clips = models[look.Model].animations;
            EXPECT_TRUE(clips.contains(pose.CurrentAnimation)) << label << " plays " << pose.CurrentAnimation << " of " << look.Model;
            EXPECT_NE(pose.CurrentAnimation.find("Idle"), std::string::npos) << label;
            characters.push_back({label, &pose, {}});
        });
        ASSERT_EQ(characters.size(), 2u);

        // The first five updates replace the loaded bones with a computed pose. The comparison is
        // then between two moments of the animation, not between the animation and its initial
        // state.
        for (int frame = 0; frame < 5; ++frame) animation->OnUpdate();
        for (seen& c : characters) c.start = c.pose->Bones;
        // Twenty more updates at 1/60 s make a third of a second, in which the pose has to change.
        for (int frame = 0; frame < 20; ++frame) animation->OnUpdate();
        for (const seen& c : characters)
        {
            EXPECT_GT(c.pose->CurrentTime, 0.0f) << c.name;
            EXPECT_NE(c.pose->Bones, c.start) << c.name << " moves";
            // One sum checks a whole column: a NaN or an infinity in one of its four values leaves
            // the sum non-finite.
            for (const glm::mat4& bone : c.pose->Bones)
                for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(bone[i][0] + bone[i][1] + bone[i][2] + bone[i][3])) << c.name;
        }
    }

    TEST_F(level_one_characters, TheControlledUnitsCameraOrbitsIt)
    {
        int active = 0;
        // The eye is compared with the unit's place below, so the camera has to be updated first.
        cameras->OnUpdate();
        ForEachWith<player_controller>([&](const std::string& label, const vm::instance& pool, u32 row) {
            const camera& view = pool.GetComponent<camera>(row);
            const transform& place = pool.GetComponent<transform>(row);
            // A unit not under control is skipped, and the count at the end requires exactly one
            // that is.
            if (!pool.GetComponent<player_controller>(row).PlayerActiveStatus) return;
            ++active;
            EXPECT_TRUE(view.Active) << label;
            // The orbit's centre is the unit's position shifted by CameraOffset, so the eye's
            // distance is measured from there and not from the position itself.
            const glm::vec3 target(place.Position.x + view.CameraOffset.x, place.Position.y + view.CameraOffset.y, place.Position.z + view.CameraOffset.z);
            const glm::vec3 eye(view.Eye.x, view.Eye.y, view.Eye.z);
            EXPECT_NEAR(glm::length(eye - target), view.Radius, 1e-4f) << label;
            EXPECT_GT(eye.y, target.y) << label << ": the camera looks down on its unit";
            EXPECT_GE(view.Theta, view.MinTheta) << label;
            EXPECT_LE(view.Theta, view.MaxTheta) << label;
        });
        EXPECT_EQ(active, 1);
    }

    TEST_F(level_one_characters, OnlyThePushUnitCanGrabCrates)
    {
        // If both characters had the component, the count would be 2 and the JumpToy mesh would
        // fail the model check as well.
        int pushers = 0;
        ForEachWith<player_interaction>([&](const std::string&, const vm::instance& pool, u32 row) {
            ++pushers;
            EXPECT_EQ(pool.GetComponent<mesh>(row).Model, "StrongToy");
        });
        EXPECT_EQ(pushers, 1);
    }
}
