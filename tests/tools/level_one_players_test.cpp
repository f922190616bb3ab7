// The first level as committed, played by its two units through their input actions, called
// as the input manager calls them, with the systems that move them.
#include "loaded_level.h"

#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "systems/player_ability_actions.h"
#include "systems/player_movement_actions.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;

    struct level_one_players : ::testing::Test, tools_test::loaded_level
    {
        static constexpr f32 frame = 1.0f / 60.0f;

        level_one_players() : loaded_level("LevelOne", frame) {}

        template <typename Action>
        void Press()
        {
            Action{*world}.OnAction(frame);
        }
    };

    TEST_F(level_one_players, TheUnitsAreTunedAndTheCrosshairWaitsHidden)
    {
        for (const char* label : {"Jump Unit", "Push Unit"})
        {
            const auto& control = Get<player_controller>(Named(label));
            EXPECT_GT(control.CameraRotationSpeed, 0.0f) << label;
            // A move must survive the physics step's momentum dead zone at 60 frames a second.
            EXPECT_GE(control.MovementForce * frame, 0.5f) << label;
        }
        EXPECT_GT(Get<player_controller>(Named("Jump Unit")).JumpForce, 0.0f);
        const u32 aim = Named("Crosshair");
        EXPECT_FALSE(Get<mesh>(aim).Active);
        EXPECT_EQ(Get<mesh>(aim).Texture, "Crosshair");
    }

    TEST_F(level_one_players, TheBlueUnitJumpsOntoACrate)
    {
        RunFrames<>(300); // everything lands
        const u32 blue = Named("Jump Unit");
        const Vector3f crate = Get<transform>(Named("Crate 3")).Position;
        // Stand a step in front of the crate, facing it: its camera looks toward -x.
        Get<transform>(blue).Position = {crate.x + 2.0f, 1.0f, crate.z};
        Get<camera>(blue).Azimuth = 90.0f;
        RunFrames<>(60);
        ASSERT_TRUE(Get<player_controller>(blue).PlayerOnGroundStatus);

        // Jump, walk toward the crate for a second, and let the unit slide to a stop: it rises
        // against the crate's side, clears its edge near the top of the jump and comes down
        // with its middle over the top, where it stands.
        Press<Jump_Action>();
        RunFrames<Keyboard_EntityMovement_Forward>(40);
        RunFrames<>(150);
        const Vector3f& p = Get<transform>(blue).Position;
        EXPECT_NEAR(p.x, crate.x, 0.75f) << "over the crate";
        EXPECT_NEAR(p.y, crate.y + 0.75f + 1.0f, 0.1f) << "standing on its top";
    }

    TEST_F(level_one_players, ThePushUnitDragsACrate)
    {
        RunFrames<>(300);
        Press<Toggle_Players>();
        const u32 red = Named("Push Unit");
        ASSERT_TRUE(Get<player_controller>(red).PlayerActiveStatus);
        const u32 crate = Named("Crate 3");
        const Vector3f start = Get<transform>(crate).Position;
        Get<transform>(red).Position = {start.x + 1.8f, 1.0f, start.z};
        Get<camera>(red).Azimuth = 90.0f;
        RunFrames<>(60);

        Press<Lift_Action>();
        ASSERT_EQ(Get<player_interaction>(red).InteractableID, crate);
        RunFrames<Keyboard_EntityMovement_Forward, PushPull_Action>(40);
        RunFrames<>(60);
        EXPECT_LT(Get<transform>(crate).Position.x, start.x - 1.0f) << "pushed toward -x";
        EXPECT_NEAR(Get<transform>(crate).Position.y, start.y, 0.1f) << "on the floor";
        Press<Lift_Action>();
        EXPECT_EQ(Get<player_interaction>(red).InteractableID, player_interaction::no_interactable);
    }
}
