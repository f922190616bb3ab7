// Each level as committed, each unit walked each way with the keys and with the left stick, its
// input actions called as the input manager calls them: the way its model faces ends up the way
// it walks.
#include "loaded_level.h"
#include "model_catalogue.h"

#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/player_ability_actions.h"
#include "systems/player_movement_actions.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    constexpr f32 degrees = 57.29578f;

    glm::vec2 Flat(glm::vec3 v) { return {v.x, v.z}; }

    // A wind-up toy's key sticks out of its back: the model faces away from it, seen from
    // above. Bone offsets undo each joint's place in the bind pose.
    glm::vec2 ModelForward(const std::string& key)
    {
        const authoring::model_recipe* recipe = authoring::FindModel(key);
        if (!recipe) return {};
        const authoring::nui_model model = recipe->build();
        glm::vec3 body(0.0f), wind_up_key(0.0f);
        for (const authoring::nui_bone& bone : model.bones)
        {
            const glm::vec3 joint = -glm::vec3(bone.offset[3]);
            if (bone.name == "Body") body = joint;
            if (bone.name == "Key") wind_up_key = joint;
        }
        const glm::vec2 away = Flat(body - wind_up_key);
        return glm::length(away) > 0.0f ? glm::normalize(away) : away;
    }

    // The model's forward axis in the world, turned as the renderer turns the model.
    glm::vec2 Facing(const Vector3f& turn, glm::vec2 model_forward)
    {
        glm::mat4 m = glm::rotate(glm::mat4(1.0f), glm::radians(turn.x), glm::vec3(1, 0, 0));
        m = glm::rotate(m, glm::radians(turn.y), glm::vec3(0, 1, 0));
        m = glm::rotate(m, glm::radians(turn.z), glm::vec3(0, 0, 1));
        return glm::normalize(Flat(glm::vec3(m * glm::vec4(model_forward.x, 0.0f, model_forward.y, 0.0f))));
    }

    f32 AngleBetween(glm::vec2 a, glm::vec2 b)
    {
        return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)) * degrees;
    }

    struct walk
    {
        const char* name;
        glm::vec2 stick; // left stick x and y (y positive pulled back); zero for a key
        std::function<void(coordinator::instance&, f32)> step;
    };

    template <typename Action>
    walk Key(const char* name)
    {
        return {name, {}, [](coordinator::instance& world, f32 dt) { Action{world}.OnAction(dt); }};
    }

    walk Stick(const char* name, glm::vec2 stick)
    {
        return {name, stick, [](coordinator::instance& world, f32 dt) { Gamepad_EntityMovement{world}.OnAction(dt); }};
    }

    const std::vector<walk>& Walks()
    {
        static const std::vector<walk> walks = {
            Key<Keyboard_EntityMovement_Forward>("W"),
            Key<Keyboard_EntityMovement_Backwards>("S"),
            Key<Keyboard_EntityMovement_Left>("A"),
            Key<Keyboard_EntityMovement_Right>("D"),
            Stick("stick forward", {0.0f, -1.0f}),
            Stick("stick back", {0.0f, 1.0f}),
            Stick("stick left", {-1.0f, 0.0f}),
            Stick("stick right", {1.0f, 0.0f}),
        };
        return walks;
    }

    struct level_case
    {
        const char* scene;
        f32 frame; // seconds
    };

    // One level loaded anew; its unit turns only while a walking key or the stick is held,
    // as the game wires it.
    struct level_world : tools_test::loaded_level
    {
        explicit level_world(const level_case& level) : loaded_level(level.scene, level.frame)
        {
            physics->steering_held = [this] { return steering; };
        }

        // Seconds of frames with the walk held (or none): the systems, then its action.
        void Walk(f32 seconds, const walk* held = nullptr)
        {
            steering = held != nullptr;
            if (world->input_manager.gamepad)
            {
                auto& axes = world->input_manager.gamepad->axes;
                axes[0] = held ? held->stick.x : 0.0f;
                axes[1] = held ? held->stick.y : 0.0f;
            }
            const int frames = static_cast<int>(std::lround(seconds / world->frame_clock.dt));
            for (int i = 0; i < frames; ++i)
            {
                RunFrames(1);
                if (held) held->step(*world, world->frame_clock.dt);
            }
        }

        bool steering = false;
    };

    class unit_facing : public ::testing::TestWithParam<level_case>
    {
    };

    TEST_P(unit_facing, EachUnitFacesTheWayItWalks)
    {
        for (const char* unit_name : {"Jump Unit", "Push Unit"})
            for (const walk& way : Walks())
            {
                SCOPED_TRACE(std::string(unit_name) + ", " + way.name);
                level_world level(GetParam());
                ASSERT_NE(level.world->input_manager.gamepad, nullptr);
                const u32 unit = level.Named(unit_name);
                level.Walk(1.0f); // the units land
                if (!level.Get<player_controller>(unit).PlayerActiveStatus) Toggle_Players{*level.world}.OnAction(GetParam().frame);
                ASSERT_TRUE(level.Get<player_controller>(unit).PlayerActiveStatus);

                const glm::vec2 forward = ModelForward(level.Get<mesh>(unit).Model);
                ASSERT_GT(glm::length(forward), 0.5f) << level.Get<mesh>(unit).Model << " has a wind-up key behind its body";

                level.Walk(0.6f, &way);
                const Vector3f before = level.Get<transform>(unit).Position;
                level.Walk(0.3f, &way);
                const Vector3f after = level.Get<transform>(unit).Position;
                const glm::vec2 walked(after.x - before.x, after.z - before.z);
                ASSERT_GT(glm::length(walked), 0.3f) << "the unit walks";

                const glm::vec2 facing = Facing(level.Get<rotation>(unit).Rotation, forward);
                EXPECT_LT(AngleBetween(facing, walked), 12.0f)
                    << "yaw " << level.Get<rotation>(unit).Rotation.y << ", walked (" << walked.x << ", " << walked.y << "), faces (" << facing.x
                    << ", " << facing.y << ")";
            }
    }

    // Sixty frames a second, and the ten of a slow machine, where one frame turns a unit by more
    // than the dead band.
    INSTANTIATE_TEST_SUITE_P(Levels, unit_facing,
                             ::testing::Values(level_case{"LevelOne", 1.0f / 60.0f}, level_case{"LevelTwo", 1.0f / 60.0f},
                                               level_case{"LevelThree", 1.0f / 60.0f}, level_case{"LevelOne", 0.1f}),
                             [](const auto& info) {
                                 return std::string(info.param.scene) + (info.param.frame > 0.05f ? "_TenFramesASecond" : "_SixtyFramesASecond");
                             });
}
