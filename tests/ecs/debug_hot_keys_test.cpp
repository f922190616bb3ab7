/*
 * Feeds scene::DebugHotKeys hand-written keyboard states and checks which scene, if any, it leaves
 * in pending_scene. The table-driven test builds a fresh world for each case, fills the scene list
 * and the two key arrays, makes one call and compares the result. The second test makes two calls
 * on one world, where the request left by the first decides what the second may do.
 */
#include "ecs/coordinator.h"
#include "ecs/debug_hot_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    constexpr i32 left_shift = input::device::key_left_shift;
    constexpr i32 right_shift = input::device::key_right_shift;

    struct hot_key_case
    {
        // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
        // digits and underscores.
        const char* label;
        const char* current_scene;
        std::vector<i32> held;         // down in this frame and the previous one
        std::vector<i32> went_down;    // down in this frame only
        std::string requested;         // empty: no request
    };

    class DebugHotKeys : public ::testing::TestWithParam<hot_key_case> {};

    TEST_P(DebugHotKeys, RequestTheirSceneWhileShiftIsHeld)
    {
        const auto& c = GetParam();
        auto world = std::make_unique<coordinator::instance>();
        world->scene_manager.scenes.clear();
        for (const char* name : {"LevelOne", "Editor", "MainMenu", "Cutscene_First", "LoadingOne", "LoadingTwo",
                                 "Cutscene_Second", "LoadingThree", "Cutscene_Third"})
            world->scene_manager.scenes.push_back({.name = name});
        // Chosen by position: "LevelOne" and "Editor" must stay first and second in the list
        // above, or the wrong scene becomes current.
        world->scene_manager.current = std::string(c.current_scene) == "Editor" ? 1 : 0;

        auto& keys = *world->input_manager.keyboard;
        // A key counts as held only when both arrays say so; the two "just pressed" cases, which
        // set current alone, expect no request.
        for (i32 key : c.held) keys.previous[key] = keys.current[key] = 1;
        for (i32 key : c.went_down) keys.current[key] = 1;

        scene::DebugHotKeys(*world);

        EXPECT_EQ(world->pending_scene, c.requested);
    }

    // In first_in_order_wins the held list names P before R, yet MainMenu is expected: the
    // function's own order of checks decides, not the order of the keys here.
    INSTANTIATE_TEST_SUITE_P(Table, DebugHotKeys, ::testing::Values(
        hot_key_case{"shift_r", "LevelOne", {left_shift, 'R'}, {}, "MainMenu"},
        hot_key_case{"right_shift_r", "LevelOne", {right_shift, 'R'}, {}, "MainMenu"},
        hot_key_case{"shift_t", "LevelOne", {left_shift, 'T'}, {}, "Cutscene_First"},
        hot_key_case{"shift_y", "LevelOne", {left_shift, 'Y'}, {}, "LoadingOne"},
        hot_key_case{"shift_u", "LevelOne", {left_shift, 'U'}, {}, "LoadingTwo"},
        hot_key_case{"shift_i", "LevelOne", {left_shift, 'I'}, {}, "Cutscene_Second"},
        hot_key_case{"shift_o", "LevelOne", {left_shift, 'O'}, {}, "LoadingThree"},
        hot_key_case{"shift_p", "LevelOne", {left_shift, 'P'}, {}, "Cutscene_Third"},
        hot_key_case{"first_in_order_wins", "LevelOne", {left_shift, 'P', 'R'}, {}, "MainMenu"},
        hot_key_case{"no_shift", "LevelOne", {'R'}, {}, ""},
        hot_key_case{"shift_only_just_pressed", "LevelOne", {'R'}, {left_shift}, ""},
        hot_key_case{"letter_only_just_pressed", "LevelOne", {left_shift}, {'R'}, ""},
        hot_key_case{"other_letter", "LevelOne", {left_shift, 'Q'}, {}, ""},
        hot_key_case{"nothing_in_the_editor", "Editor", {left_shift, 'R'}, {}, ""}),
        [](const auto& info) { return std::string(info.param.label); });

    TEST(DebugHotKeysFrames, HoldingTheKeysAsksAgainOnlyOnceTheRequestIsDone)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->scene_manager.scenes = {{.name = "LevelOne"}, {.name = "MainMenu"}, {.name = "LoadingOne"}};
        auto& keys = *world->input_manager.keyboard;
        for (i32 key : {left_shift, i32{'R'}}) keys.previous[key] = keys.current[key] = 1;

        scene::DebugHotKeys(*world);
        ASSERT_EQ(world->pending_scene, "MainMenu");
        // Shift stays down while R is swapped for Y, so the second call sees a valid combination
        // for LoadingOne and only the pending request can stop it.
        keys.previous['R'] = keys.current['R'] = 0;
        keys.previous['Y'] = keys.current['Y'] = 1;
        scene::DebugHotKeys(*world);
        EXPECT_EQ(world->pending_scene, "MainMenu") << "a pending request blocks the next";
    }
}
