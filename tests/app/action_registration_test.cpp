/*
 * Checks what RegisterInputActions leaves in a coordinator: the action table, the bindings of
 * keyboard, mouse and gamepad, and the steering check given to the physics system. Three tests
 * start from a world with nothing else registered; the last builds its own, because the physics
 * system has to be there before the actions. BindingLists turns the bindings into text lines that
 * two tests compare or search. Adding, moving or rebinding an action means changing the expected
 * tables here too.
 */
#include "app/action_registration.h"
#include "ecs/coordinator.h"
#include "systems/physics_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    // One row of the action table; its place in the array is the index the action must have.
    struct expected_action
    {
        u64 guid;
        const char* name;
    };

    // Order and guids are fixed: bindings and the scripts name actions by guid.
    constexpr expected_action expected_actions[] = {
        {0xa5fdb108952f3cc6, "Keyboard_EntityMovement_Forward"},
        {0x01e3f0b271668933, "Keyboard_EntityMovement_Backwards"},
        {0xad1de7aa5bce9bd2, "Keyboard_EntityMovement_Left"},
        {0x7e56f30c062ff734, "Keyboard_EntityMovement_Right"},
        {0x83781044fb302160, "Mouse_Camera_Rotate"},
        {0x4164ee31aaba554e, "Gamepad_EntityMovement"},
        {0x523a08d6524b2c63, "Gamepad_Camera_Rotate"},
        {0x45eb1126dd797ca1, "GamepadLeftStick_Button"},
        {0xd595c0408bca5d98, "GamepadRghtStick_Button"},
        {0x0e35dece412bda87, "SelectUIButton"},
        {0x4a7dc63706a26095, "PrevButton"},
        {0xc6cc853de1f38c73, "NextButton"},
        {0x76f11232ac2c8e09, "Jump_Action"},
        {0x1a0714c2dd6ca4bc, "Lift_Action"},
        {0xa7d44597593a6535, "Release_Action"},
        {0x9ab9f608c310c67c, "PushPull_Action"},
        {0xb64bf003ff4c2ca6, "Enable_FPS_Action"},
        {0xa4ee5ab78b066d13, "Disable_FPS_Action"},
        {0xe009e74cb9454afb, "Toggle_Fullscreen"},
        {0x99d9953c823d0c80, "Toggle_Players"},
        {0xcd81b2943bf6a9fa, "Play_AbilitySFX"},
    };

    // Held by pointer because the actions refer back to their coordinator, so its address must not
    // change when the world is returned.
    std::unique_ptr<coordinator::instance> StartedWorld()
    {
        auto world = std::make_unique<coordinator::instance>();
        RegisterInputActions(*world);
        return world;
    }

    TEST(ActionRegistration, TwentyOneActionsInTheirOrderWithTheirGuids)
    {
        const auto world = StartedWorld();
        const auto& input = world->input_manager;
        // These two are ASSERTs because the loop below indexes both lists by position; a shorter
        // list would be read past its end.
        ASSERT_EQ(input.actions.size(), std::size(expected_actions));
        ASSERT_EQ(input.action_calls.size(), std::size(expected_actions));
        for (std::size_t i = 0; i < std::size(expected_actions); ++i)
        {
            EXPECT_EQ(input.actions[i].record->guid, expected_actions[i].guid) << i;
            // Turned into a std::string so that the characters are compared, not pointers.
            EXPECT_EQ(std::string(input.actions[i].record->name), expected_actions[i].name) << i;
            // Looking an action up by guid has to give its position, which also shows that no
            // earlier action answers to the same guid.
            EXPECT_EQ(input.FindAction(expected_actions[i].guid), static_cast<i64>(i)) << expected_actions[i].name;
            // The call list runs parallel to the actions: entry i must point at the very object
            // that action i owns.
            EXPECT_EQ(input.action_calls[i].object, input.actions[i].object.get()) << i;
            EXPECT_EQ(&input.actions[i].object->coordinator, world.get()) << i;
        }
    }

    // Every binding list of the three devices, as "device code kind slot: action action ...".
    std::vector<std::string> BindingLists(coordinator::instance& world)
    {
        // A bound guid with no registered action becomes "?", which matches no expected line, so a
        // stale binding shows up as a failure.
        const auto name_of = [&](u64 guid) -> std::string {
            const i64 index = world.input_manager.FindAction(guid);
            return index < 0 ? "?" : world.input_manager.actions[static_cast<std::size_t>(index)].record->name;
        };
        std::vector<std::string> lists;
        // Walks by code, then kind, then slot, and the expected list must follow that order: for
        // key 83 the held line comes before the down line. Generic, so that one body serves all
        // three devices.
        const auto add = [&](const char* device, const auto& bindings) {
            for (std::size_t code = 0; code < bindings.size(); ++code)
                for (std::size_t kind = 0; kind < input::binding_kind_count; ++kind)
                    for (std::size_t slot = 0; slot < 5; ++slot)
                    {
                        const auto& guids = bindings[code].lists[kind][slot];
                        if (guids.empty()) continue;
                        // The kind picks its letter from "phrd", so the letters must stay in the
                        // order of the binding kinds. Keyboard code 70, kind 0, slot 2 gives "key
                        // 70 p 2:".
                        std::string line = std::string(device) + " " + std::to_string(code) + " " + "phrd"[kind] + " " + std::to_string(slot) + ":";
                        // Actions are listed in the order they are bound, so swapping Jump_Action
                        // and Lift_Action on key 32 would fail the test.
                        for (u64 guid : guids) line += " " + name_of(guid);
                        lists.push_back(line);
                    }
        };
        add("key", world.input_manager.keyboard->bindings);
        add("mouse", world.input_manager.mouse->bindings);
        add("pad", world.input_manager.gamepad->bindings);
        return lists;
    }

    TEST(ActionRegistration, BindsKeysButtonsAndStickSlots)
    {
        const auto world = StartedWorld();
        // p press, h held, r release, d down (for the time down); slot 2 needs Left Control held.
        const std::vector<std::string> expected{
            "key 32 p 0: Jump_Action Lift_Action",
            "key 65 d 0: Keyboard_EntityMovement_Left",
            "key 68 d 0: Keyboard_EntityMovement_Right",
            "key 70 p 2: Toggle_Fullscreen",
            "key 81 p 0: Toggle_Players",
            "key 83 h 0: PushPull_Action",
            "key 83 d 0: Keyboard_EntityMovement_Backwards",
            "key 87 h 0: PushPull_Action",
            "key 87 d 0: Keyboard_EntityMovement_Forward",
            "mouse 0 p 0: Play_AbilitySFX",
            "mouse 1 p 0: Enable_FPS_Action",
            "mouse 1 r 0: Disable_FPS_Action",
            "mouse 2 h 0: Mouse_Camera_Rotate",
            "pad 0 p 0: SelectUIButton",
            "pad 1 p 0: Jump_Action Lift_Action",
            "pad 3 p 0: Toggle_Players",
            "pad 4 p 0: Enable_FPS_Action",
            "pad 4 r 0: Disable_FPS_Action",
            "pad 5 p 0: Play_AbilitySFX",
            "pad 9 h 0: GamepadLeftStick_Button Gamepad_EntityMovement",
            "pad 10 h 0: GamepadRghtStick_Button Gamepad_Camera_Rotate",
            "pad 11 p 0: PrevButton",
            "pad 12 p 0: NextButton",
            "pad 13 p 0: NextButton",
            "pad 14 p 0: PrevButton",
        };
        // Compares the whole list, so an extra binding fails just as a missing one does.
        EXPECT_EQ(BindingLists(*world), expected);
    }

    TEST(ActionRegistration, ReleaseIsRegisteredButNoKeyRunsIt)
    {
        const auto world = StartedWorld();
        // Position 14 counts from 0 in the expected table. Finding the action here also means a
        // binding to it would appear below under its name and not as "?".
        EXPECT_EQ(world->input_manager.FindAction(0xa7d44597593a6535), 14);
        for (const auto& line : BindingLists(*world)) EXPECT_EQ(line.find("Release_Action"), std::string::npos) << line;
    }

    // The unit turns toward its walk only while a walking key or the left stick is held (down
    // in this frame and the last), as the walking actions themselves run: not in the frame a
    // key goes down.
    TEST(ActionRegistration, TheUnitTurnsOnlyWhileAWalkIsHeld)
    {
        coordinator::instance world;
        // The order matters: components first, then the physics system, then the actions, which
        // fill in its steering_held.
        world.component_manager.RegisterComponents();
        physics_system* physics = world.system_manager.RegisterSystem<physics_system>(world, world.component_manager);
        ASSERT_NE(physics, nullptr);
        RegisterInputActions(world);
        // Stops the test here, since calling an empty steering_held in the loop would throw or
        // crash.
        ASSERT_TRUE(physics->steering_held);

        enum class on { keys, pad };
        // Each row gives one key or pad button its state in the last frame and in this one; only a
        // walking key or the left stick that is down in both should steer.
        const struct
        {
            const char* what;
            on device;
            i32 code;
            u8 before, now;
            bool steers;
        } cases[] = {
            {"W held", on::keys, 87, 1, 1, true},
            {"A held", on::keys, 65, 1, 1, true},
            {"S held", on::keys, 83, 1, 1, true},
            {"D held", on::keys, 68, 1, 1, true},
            {"W in the frame it goes down", on::keys, 87, 0, 1, false},
            {"D in the frame it goes up", on::keys, 68, 1, 0, false},
            {"another key held", on::keys, 69, 1, 1, false},
            {"left stick held", on::pad, 9, 1, 1, true},
            {"left stick in its first frame", on::pad, 9, 0, 1, false},
            {"right stick held", on::pad, 10, 1, 1, false},
            {"nothing", on::keys, 87, 0, 0, false},
        };
        auto& input = world.input_manager;
        for (const auto& c : cases)
        {
            // All cases share one world, so both devices are cleared first; otherwise W from the
            // first row would still be held and steer in the later ones.
            input.keyboard->current.fill(0);
            input.keyboard->previous.fill(0);
            input.gamepad->current.fill(0);
            input.gamepad->previous.fill(0);
            // Generic because the keyboard and the gamepad are separate types with the same pair
            // of state arrays.
            const auto set = [&](auto& states) {
                states.current[static_cast<std::size_t>(c.code)] = c.now;
                states.previous[static_cast<std::size_t>(c.code)] = c.before;
            };
            if (c.device == on::keys)
                set(*input.keyboard);
            else
                set(*input.gamepad);
            // An EXPECT, so one failing row does not hide the rest; the row's text tells which it
            // was.
            EXPECT_EQ(physics->steering_held(), c.steers) << c.what;
        }
    }
}
