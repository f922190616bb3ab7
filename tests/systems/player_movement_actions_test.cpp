#include "player_world.h"
#include "app/action_registration.h"
#include "platform/key_play.h"
#include "systems/physics_system.h"
#include "systems/player_movement_actions.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using test::V;

    struct movement : test::player_world
    {
        // The momentum one move adds, as a unit direction.
        Vector3f Direction(u32 unit)
        {
            const Vector3f& m = Get<rigidforce>(unit).Moment;
            const f32 length = std::sqrt(m.x * m.x + m.z * m.z);
            EXPECT_GT(length, 0.0f);
            EXPECT_EQ(m.y, 0.0f) << "a walk never changes the vertical momentum";
            return length > 0.0f ? V(m.x / length, 0.0f, m.z / length) : V(0, 0, 0);
        }

        void Stick(f32 h, f32 v, f32 rx = 0.0f, f32 ry = 0.0f)
        {
            auto& axes = world.input_manager.gamepad->axes;
            axes[0] = h;
            axes[1] = v;
            axes[2] = rx;
            axes[3] = ry;
        }

        void RunByName(const std::string& action)
        {
            if (action == "W") Run<Keyboard_EntityMovement_Forward>();
            else if (action == "S") Run<Keyboard_EntityMovement_Backwards>();
            else if (action == "A") Run<Keyboard_EntityMovement_Left>();
            else if (action == "D") Run<Keyboard_EntityMovement_Right>();
            else if (action == "stick") Run<Gamepad_EntityMovement>();
            else ADD_FAILURE() << "no action " << action;
        }
    };

    void ExpectDirection(const Vector3f& got, const Vector3f& expected, const std::string& label)
    {
        EXPECT_NEAR(got.x, expected.x, 1e-4f) << label;
        EXPECT_NEAR(got.z, expected.z, 1e-4f) << label;
    }

    struct key_case
    {
        const char* key;
        Vector3f eye; // relative to the unit
        Vector3f expected;
    };

    TEST_F(movement, EachKeyMovesRelativeToTheCamera)
    {
        const key_case cases[] = {
            // Eye behind the unit toward +z: forward is -z, right is +x.
            {"W", V(0, 2, 5), V(0, 0, -1)},
            {"S", V(0, 2, 5), V(0, 0, 1)},
            {"A", V(0, 2, 5), V(-1, 0, 0)},
            {"D", V(0, 2, 5), V(1, 0, 0)},
            // Eye toward +x: forward is -x, right is -z. The height of the eye does not count.
            {"W", V(3, -1, 0), V(-1, 0, 0)},
            {"S", V(3, -1, 0), V(1, 0, 0)},
            {"A", V(3, -1, 0), V(0, 0, 1)},
            {"D", V(3, -1, 0), V(0, 0, -1)},
            // A diagonal eye gives a diagonal forward, and sideways stays at a right angle.
            {"W", V(-4, 1, -4), V(0.70710677f, 0, 0.70710677f)},
            {"D", V(-4, 1, -4), V(-0.70710677f, 0, 0.70710677f)},
        };
        const Vector3f at = V(3, 1, -2);
        const u32 unit = BlueUnit(at);
        for (const key_case& c : cases)
        {
            const std::string label = std::string(c.key) + " with the eye at " + std::to_string(c.eye.x) + "," + std::to_string(c.eye.z);
            Get<rigidforce>(unit).Moment = {};
            Get<camera>(unit).Eye = V(at.x + c.eye.x, at.y + c.eye.y, at.z + c.eye.z);
            RunByName(c.key);
            ExpectDirection(Direction(unit), c.expected, label);
            const Vector3f& m = Get<rigidforce>(unit).Moment;
            EXPECT_NEAR(std::sqrt(m.x * m.x + m.z * m.z), 10.0f * dt, 1e-4f) << label << ": Movement Force x dt";
        }
    }

    struct stick_case
    {
        f32 h;
        f32 v;
        Vector3f steps; // the moves made, in steps of Movement Force x dt
    };

    // A sideways step by the side the stick leans to, then a forward or back step by whether
    // it is pulled back, each a full step whatever the deflection. Sideways is square to
    // forward, and a stick held straight sideways makes no forward step.
    TEST_F(movement, TheStickStepsSidewaysThenForwardOrBack)
    {
        const stick_case cases[] = {
            {0, -1, V(0, 0, -1)}, // pushed up: away from the camera
            {0, 1, V(0, 0, 1)},   // pulled back
            {1, 0, V(1, 0, 0)},   // straight right: only sideways
            {-1, 0, V(-1, 0, 0)},
            {0.5f, -0.5f, V(1, 0, -1)},
            {-0.3f, 0.3f, V(-1, 0, 1)}, // a small deflection steps as far as a full one
            {0.9f, -0.1f, V(1, 0, -1)},
        };
        const u32 unit = BlueUnit();
        const f32 step = 10.0f * dt;
        for (const stick_case& c : cases)
        {
            const std::string label = "stick " + std::to_string(c.h) + "," + std::to_string(c.v);
            Get<rigidforce>(unit).Moment = {};
            Stick(c.h, c.v);
            Run<Gamepad_EntityMovement>();
            const Vector3f& m = Get<rigidforce>(unit).Moment;
            EXPECT_NEAR(m.x, c.steps.x * step, 1e-5f) << label;
            EXPECT_EQ(m.y, 0.0f) << label;
            EXPECT_NEAR(m.z, c.steps.z * step, 1e-5f) << label;
        }
    }

    TEST_F(movement, ACentredStickOrAnEyeAboveTheUnitMovesNothing)
    {
        const u32 unit = RedUnit();
        Get<rigidforce>(unit).Moment = V(1, 2, 3);
        Stick(0, 0); // the thumb button alone runs the action
        Run<Gamepad_EntityMovement>();
        EXPECT_EQ(Get<rigidforce>(unit).Moment.x, 1.0f);
        EXPECT_EQ(Get<rigidforce>(unit).Moment.z, 3.0f);
        EXPECT_NE(Get<animator>(unit).CurrentAnimation, "StrongToy_Armature|WalkStraightForward");

        // No horizontal way from the eye to the unit: no direction, and no NaN either.
        Get<camera>(unit).Eye = V(0, 6, 0);
        Stick(0, -1);
        for (const char* key : {"W", "S", "A", "D", "stick"})
        {
            RunByName(key);
            const Vector3f& m = Get<rigidforce>(unit).Moment;
            EXPECT_EQ(m.x, 1.0f) << key;
            EXPECT_EQ(m.z, 3.0f) << key;
        }
    }

    struct blocked_case
    {
        const char* name;
        std::function<void(u32)> set_up;
    };

    TEST_F(movement, OnlyTheControlledUnitOnItsFeetWalks)
    {
        const blocked_case cases[] = {
            {"aiming in first person", [this](u32 u) { Get<player_controller>(u).PlayerFPSStatus = true; }},
            {"not the active unit", [this](u32 u) { Get<player_controller>(u).PlayerActiveStatus = false; }},
            {"its camera not active", [this](u32 u) { Get<camera>(u).Active = false; }},
            {"the game paused", [this](u32) { world.paused = true; }},
        };
        for (const blocked_case& c : cases)
        {
            world.paused = false;
            const u32 unit = RedUnit(V(0, 0, 0));
            c.set_up(unit);
            Stick(0.8f, -0.8f);
            for (const char* key : {"W", "S", "A", "D", "stick"})
            {
                RunByName(key);
                const Vector3f& m = Get<rigidforce>(unit).Moment;
                EXPECT_TRUE(m.x == 0.0f && m.y == 0.0f && m.z == 0.0f) << c.name << ", " << key;
            }
            Remove(unit);
        }
    }

    TEST_F(movement, WalkingPlaysTheWalkOfTheUnitsColourOnTheGround)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 blue = BlueUnit(V(10, 0, 0));
        Control(blue, false);
        Run<Keyboard_EntityMovement_Backwards>();
        EXPECT_EQ(Get<animator>(red).CurrentAnimation, "StrongToy_Armature|WalkStraightBackward");
        EXPECT_TRUE(reset->red_reset);
        EXPECT_FALSE(reset->blue_reset);
        EXPECT_EQ(Get<particle_emitter>(red).EmitterLifetime, 0.5f) << "dust at the feet";

        Control(red, false);
        Control(blue, true);
        Get<animator>(blue).CurrentTime = 4.0f;
        Get<animator>(blue).PlayOnce = true;
        Run<Keyboard_EntityMovement_Left>();
        EXPECT_EQ(Get<animator>(blue).CurrentAnimation, "Armature|Walk");
        EXPECT_EQ(Get<animator>(blue).CurrentTime, 4.0f) << "the walk goes on, not restarted";
        EXPECT_FALSE(Get<animator>(blue).PlayOnce);
        EXPECT_TRUE(reset->blue_reset);

        // In the air the unit still steers, with no walk.
        Get<animator>(blue).CurrentAnimation = "Armature|JumpStart";
        Get<player_controller>(blue).PlayerOnGroundStatus = false;
        Run<Keyboard_EntityMovement_Forward>();
        EXPECT_EQ(Get<animator>(blue).CurrentAnimation, "Armature|JumpStart");
        EXPECT_NE(Get<rigidforce>(blue).Moment.z, 0.0f);
    }

    TEST_F(movement, WhileDraggingACrateTheUnitOnlyGoesForwardOrBack)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        const u32 crate = Crate(V(0, 0, -1.2f));
        auto& hold = Get<player_interaction>(red);
        hold.InteractableID = crate;
        hold.PushingOrPulling = true;

        Run<Keyboard_EntityMovement_Left>();
        Run<Keyboard_EntityMovement_Right>();
        EXPECT_EQ(Get<rigidforce>(red).Moment.x, 0.0f);
        Run<Keyboard_EntityMovement_Forward>();
        EXPECT_EQ(Get<animator>(red).CurrentAnimation, "StrongToy_Armature|PushWalk");
        Run<Keyboard_EntityMovement_Backwards>();
        EXPECT_EQ(Get<animator>(red).CurrentAnimation, "StrongToy_Armature|PullWalk");

        // The stick drops its sideways part and hands the unit's momentum to the crate, as it
        // stands before this frame's forward step.
        const Vector3f before = V(0, 0, -0.3f);
        Get<rigidforce>(red).Moment = before;
        Stick(1.0f, -0.5f);
        Run<Gamepad_EntityMovement>();
        const Vector3f m = Get<rigidforce>(red).Moment;
        EXPECT_EQ(m.x, 0.0f);
        EXPECT_NEAR(m.z, before.z - 10.0f * dt, 1e-5f);
        EXPECT_EQ(Get<rigidforce>(crate).Moment, before);
        EXPECT_EQ(Get<mass>(crate).Mass, Get<mass>(red).Mass);
        EXPECT_TRUE(Get<rigidforce>(crate).GravityAffected);
        EXPECT_TRUE(Get<rigidforce>(crate).CollisionAffected);
        EXPECT_EQ(hold.InteractableID, crate);
    }

    TEST_F(movement, TheStickLetsGoOfACrateOutOfReachOrGone)
    {
        const u32 red = RedUnit(V(0, 0, 0));
        // Reach: the two half sizes add to (1, 1, 1), squared length 3; 1.5 x 3 = 4.5.
        const u32 far_crate = Crate(V(0, 0, -2.2f)); // 4.84 away, squared
        auto& hold = Get<player_interaction>(red);
        hold = {far_crate, true};
        Stick(0, -1);
        Run<Gamepad_EntityMovement>();
        EXPECT_EQ(hold.InteractableID, player_interaction::no_interactable);
        EXPECT_FALSE(hold.PushingOrPulling);
        EXPECT_EQ(Get<rigidforce>(far_crate).Moment.z, 0.0f);

        // A crate deleted while held, and an index past the entity table.
        for (u32 held : {Crate(V(0, 0, -1)), entity::max_entities + 5})
        {
            if (held < entity::max_entities) Remove(held);
            hold = {held, true};
            Get<rigidforce>(red).Moment = {};
            Stick(1, 0);
            Run<Gamepad_EntityMovement>();
            EXPECT_EQ(hold.InteractableID, player_interaction::no_interactable) << held;
            EXPECT_FALSE(hold.PushingOrPulling) << held;
            EXPECT_GT(Get<rigidforce>(red).Moment.x, 0.0f) << "a free unit walks sideways again";
        }
    }

    // The frame a camera step is one step at.
    constexpr f32 step_frame = 1.0f / 60.0f;

    // What the window reports of a mouse moved on and on through `seconds`: 125 positions a
    // second, the first and the last that far apart.
    input::device::cursor_reports SteadyMotion(f32 seconds)
    {
        if (!(seconds > 0.0f)) return {1, 0.0f};
        return {static_cast<u32>(std::ceil(seconds * 125.0f)), seconds};
    }

    struct mouse_case
    {
        const char* name;
        Vector3f cursor_move;
        bool fps;
        f32 azimuth_before;
        f32 theta_before;
        f32 azimuth_after;
        f32 theta_after;
    };

    TEST_F(movement, TheMouseTurnsTheCameraByItsDirectionWithinLimits)
    {
        // Speed 100 x sensitivity 1 x 0.01: a step of 1 degree whatever the distance moved.
        const mouse_case cases[] = {
            {"right", V(40, 0, 0), false, 90, 70, 89, 70},
            {"left, by a pixel", V(-1, 0, 0), false, 90, 70, 91, 70},
            {"diagonal", V(3, 4, 0), false, 90, 70, 89.4f, 69.2f},
            {"right past zero", V(10, 0, 0), false, 0.5f, 70, 359.5f, 70},
            {"left past 360", V(-10, 0, 0), false, 359.5f, 70, 0.5f, 70},
            {"up to Min Theta", V(0, 10, 0), false, 90, 55.5f, 90, 55},
            {"down to Max Theta", V(0, -10, 0), false, 90, 94.5f, 90, 95},
            {"down past Max Theta while aiming", V(0, -10, 0), true, 90, 95, 90, 96},
            {"down to 179 while aiming", V(0, -10, 0), true, 90, 178.5f, 90, 179},
            {"no movement", V(0, 0, 0), false, 90, 70, 90, 70},
        };
        const u32 unit = BlueUnit();
        auto* mouse = world.input_manager.mouse;
        for (const mouse_case& c : cases)
        {
            auto& view = Get<camera>(unit);
            view.Azimuth = c.azimuth_before;
            view.Theta = c.theta_before;
            Get<player_controller>(unit).PlayerFPSStatus = c.fps;
            mouse->previous_cursor = {500, 300};
            mouse->current_cursor = {500 + c.cursor_move.x, 300 + c.cursor_move.y};
            Run<Mouse_Camera_Rotate>(step_frame);
            EXPECT_NEAR(view.Azimuth, c.azimuth_after, 1e-3f) << c.name;
            EXPECT_NEAR(view.Theta, c.theta_after, 1e-3f) << c.name;
        }
    }

    TEST_F(movement, TheRightStickTurnsByItsDeflection)
    {
        const u32 unit = BlueUnit();
        auto& view = Get<camera>(unit);
        view.Azimuth = 10;
        view.Theta = 70;
        Stick(0, 0, 0.5f, -0.25f);
        Run<Gamepad_Camera_Rotate>(step_frame);
        EXPECT_NEAR(view.Azimuth, 9.5f, 1e-4f);
        EXPECT_NEAR(view.Theta, 70.25f, 1e-4f);

        view.Azimuth = 359.8f;
        Stick(0, 0, -1, 0);
        Run<Gamepad_Camera_Rotate>(step_frame);
        EXPECT_NEAR(view.Azimuth, 0.8f, 1e-3f) << "kept within 0 to 360";

        // A unit dragging a crate keeps its view.
        const u32 red = RedUnit(V(5, 0, 0));
        Control(unit, false);
        Get<player_interaction>(red) = {Crate(V(5, 0, -1)), true};
        Get<camera>(red).Azimuth = 30;
        Stick(0, 0, 1, 1);
        Run<Gamepad_Camera_Rotate>(step_frame);
        EXPECT_EQ(Get<camera>(red).Azimuth, 30.0f);
    }

    // One second of motion, cursor or stick, at a given frame rate; the turn is read back.
    struct second_of_motion
    {
        const char* name;
        Vector3f cursor_step; // the cursor's move each frame; none: the stick
        f32 stick_x, stick_y;
        f32 turn;  // degrees of azimuth lost in the second
        f32 theta; // where the view's tilt ends
    };

    TEST_F(movement, TheCameraTurnsAsFarEachSecondAtAnyFrameRate)
    {
        // 60 steps of 1 degree a second at 60 frames a second.
        const second_of_motion motions[] = {
            {"mouse right", V(40, 0, 0), 0, 0, 60, 70},
            {"mouse right by a pixel a frame", V(1, 0, 0), 0, 0, 60, 70},
            {"mouse diagonal", V(3, -1, 0), 0, 0, 60 * 3 / std::sqrt(10.0f), 70 + 60 / std::sqrt(10.0f)},
            {"mouse diagonal to Min Theta", V(3, 4, 0), 0, 0, 36, 55},
            {"stick half right", V(0, 0, 0), 0.5f, 0, 30, 70},
            {"stick a fifth up", V(0, 0, 0), 0, 0.2f, 0, 70 - 12},
            {"stick down to Max Theta", V(0, 0, 0), -0.2f, -1, -12, 95},
        };
        const int rates[] = {3, 8, 60};
        const u32 unit = BlueUnit();
        auto* mouse = world.input_manager.mouse;
        for (const second_of_motion& m : motions)
        {
            for (const int rate : rates)
            {
                const std::string label = std::string(m.name) + " at " + std::to_string(rate) + " frames a second";
                auto& view = Get<camera>(unit);
                view.Azimuth = 180;
                view.Theta = 70;
                const bool stick = m.cursor_step.x == 0 && m.cursor_step.y == 0;
                Stick(0, 0, stick ? m.stick_x : 0.0f, stick ? m.stick_y : 0.0f);
                glm::vec2 cursor{500, 300};
                for (int frame = 0; frame < rate; ++frame)
                {
                    mouse->previous_cursor = cursor;
                    cursor += glm::vec2(m.cursor_step.x, m.cursor_step.y);
                    mouse->current_cursor = cursor;
                    mouse->reports = SteadyMotion(1.0f / static_cast<f32>(rate));
                    if (stick) Run<Gamepad_Camera_Rotate>(1.0f / static_cast<f32>(rate));
                    else Run<Mouse_Camera_Rotate>(1.0f / static_cast<f32>(rate));
                }
                EXPECT_NEAR(180 - view.Azimuth, m.turn, std::max(0.05f * std::fabs(m.turn), 1e-3f)) << label;
                EXPECT_NEAR(view.Theta, m.theta, std::max(0.05f * std::fabs(70 - m.theta), 1e-3f)) << label;
                EXPECT_GE(view.Theta, view.MinTheta) << label;
                EXPECT_LE(view.Theta, view.MaxTheta) << label;
            }
        }
    }

    struct frame_case
    {
        const char* name;
        f32 frame;
        f32 steps;
    };

    TEST_F(movement, AFrameTurnsTheStepsItsTimeHoldsUpToTheLongestFrameLived)
    {
        const frame_case frames[] = {
            {"a 60th of a second", step_frame, 1},
            {"a faster frame keeps its step", 1.0f / 144.0f, 1},
            {"half a second", 0.5f, 30},
            {"the longest frame lived", physics_system::longest_frame, physics_system::longest_frame * 60},
            {"a stall past it", 3 * physics_system::longest_frame, physics_system::longest_frame * 60},
            {"a clock that gave no number", std::nanf(""), 1},
        };
        const u32 unit = BlueUnit();
        auto* mouse = world.input_manager.mouse;
        for (const frame_case& f : frames)
        {
            auto& view = Get<camera>(unit);
            view.Azimuth = 0.25f;
            mouse->previous_cursor = {500, 300};
            mouse->current_cursor = {499, 300};
            mouse->reports = SteadyMotion(f.frame);
            Run<Mouse_Camera_Rotate>(f.frame);
            EXPECT_NEAR(view.Azimuth, std::fmod(0.25f + f.steps, 360.0f), 1e-3f) << "mouse, " << f.name;

            view.Azimuth = 0.25f;
            Stick(0, 0, -0.5f, 0);
            Run<Gamepad_Camera_Rotate>(f.frame);
            EXPECT_NEAR(view.Azimuth, std::fmod(0.25f + 0.5f * f.steps, 360.0f), 1e-3f) << "stick, " << f.name;
            Stick(0, 0);
        }
    }

    // Cursor reports the window received at given times of a run of frames at a given rate;
    // the camera's turn is read back, each frame through the input manager as the game runs it.
    struct cursor_report
    {
        f64 at; // seconds
        glm::vec2 move;
    };

    struct reported_motion
    {
        const char* name;
        std::vector<cursor_report> reports;
        f32 steps; // of azimuth lost, or of tilt gained
        f32 tolerance;
    };

    std::vector<cursor_report> Reports(int count, f64 apart, glm::vec2 move)
    {
        std::vector<cursor_report> reports;
        for (int i = 0; i < count; ++i) reports.push_back({0.05 + apart * i, move});
        return reports;
    }

    struct mouse_frames : movement
    {
        mouse_frames()
        {
            world.RegisterAction<Mouse_Camera_Rotate>();
            world.BindAction(Mouse_Camera_Rotate::typedef_v.guid, input::device::mouse_middle, input::mouse_device, input::held, input::no_modifier);
            // The cursor has moved before: the middle slot is held, as the game leaves it.
            auto* mouse = world.input_manager.mouse;
            mouse->current[input::device::mouse_middle] = mouse->previous[input::device::mouse_middle] = 1;
            mouse->current_cursor = cursor;
        }

        // One frame of `seconds`, which sees the reports given since the frame before.
        void Frame(f32 seconds, std::span<const cursor_report> reports)
        {
            input::frame_poll poll;
            for (const cursor_report& report : reports) cursor += report.move;
            poll.cursor = cursor;
            poll.cursor_reports.count = static_cast<u32>(reports.size());
            if (!reports.empty()) poll.cursor_reports.span = static_cast<f32>(reports.back().at - reports.front().at);
            world.frame_clock.dt = seconds;
            world.input_manager.Update(poll);
        }

        glm::vec2 cursor{500, 300};
    };

    TEST_F(mouse_frames, ACursorReportTurnsAStepAtMostAndASteadyMotionSixtyASecondAtAnyFrameRate)
    {
        // Speed 100 x sensitivity 1 x 0.01: a step is 1 degree.
        const reported_motion motions[] = {
            {"one report of 3 px", Reports(1, 0, {3, 0}), 1, 0},
            {"one report of 200 px", Reports(1, 0, {200, 0}), 1, 0},
            {"ten reports 0.1 s apart", Reports(10, 0.1, {40, 0}), 10, 1},
            {"a second of 125 reports a second", Reports(125, 1.0 / 125, {2, 0}), 60, 6},
            {"a second of 1000 reports a second", Reports(1000, 1.0 / 1000, {1, 0}), 60, 6},
            {"a second up to Max Theta", Reports(125, 1.0 / 125, {0, -2}), 95 - 70, 0},
            {"a second down to Min Theta", Reports(125, 1.0 / 125, {0, 2}), 55 - 70, 0},
        };
        const f64 rates[] = {0.6, 2, 6, 60};
        const u32 unit = BlueUnit();
        auto& view = Get<camera>(unit);
        for (const reported_motion& m : motions)
        {
            for (const f64 rate : rates)
            {
                const std::string label = std::string(m.name) + " at " + std::to_string(rate) + " frames a second";
                view.Azimuth = 180;
                view.Theta = 70;
                std::span<const cursor_report> waiting(m.reports);
                for (int frame = 1; !waiting.empty() || frame < 2; ++frame)
                {
                    const f64 end = frame / rate;
                    std::size_t given = 0;
                    while (given < waiting.size() && waiting[given].at < end) ++given;
                    Frame(static_cast<f32>(1.0 / rate), waiting.first(given));
                    waiting = waiting.subspan(given);
                    ASSERT_GE(view.Theta, view.MinTheta) << label;
                    ASSERT_LE(view.Theta, view.MaxTheta) << label;
                }
                Frame(static_cast<f32>(1.0 / rate), {});
                const f32 turned = 180 - view.Azimuth + (view.Theta - 70);
                EXPECT_NEAR(turned, m.steps, m.tolerance + 1e-3f) << label;
            }
        }
    }

    TEST_F(mouse_frames, AStalledFrameWithOneReportTurnsOneStep)
    {
        const u32 unit = BlueUnit();
        auto& view = Get<camera>(unit);
        for (const f32 stall : {1.5f, 2.0f, 5.0f})
        {
            view.Azimuth = 180;
            const cursor_report nudge{0, {1, 0}};
            Frame(stall, std::span(&nudge, 1));
            EXPECT_NEAR(view.Azimuth, 179, 1e-3f) << stall << " s";
            Frame(stall, {});
            EXPECT_NEAR(view.Azimuth, 179, 1e-3f) << stall << " s, and the frame after it, with none";
        }
    }
}

namespace
{
    using namespace corvane;
    using test::V;

    // A key held for `seconds`, and how near its walk must come to the walk at 60 frames a second.
    struct key_hold
    {
        const char* name;
        f64 seconds;
        f32 tolerance; // of the distance walked at 60 frames a second
    };

    // The game's frames with the game's bindings, on a unit that walks as the level's toys do
    // (their force, weight and friction), with no gravity and nothing to bump into: a frame runs
    // the physics, then the input update with the key events of the frame before, whose
    // times the window tells.
    struct key_frames : test::player_world
    {
        key_frames()
        {
            physics = world.system_manager.RegisterSystem<physics_system>(world, world.component_manager);
            RegisterInputActions(world);
            unit = BlueUnit();
            Get<mass>(unit) = {4.0f, 0.25f};
            Get<player_controller>(unit).MovementForce = 100.0f;
            Get<rigidforce>(unit).DynamicFriction = 10.0f;
            Get<rigidforce>(unit).GravityAffected = false;
        }

        // How far the unit goes for `seconds` of the W key at `rate` frames a second, the press
        // lying a little way into a frame, and the unit left to come to rest. The camera's eye
        // stays where it is, straight behind the unit, so the walk goes straight.
        f32 Walked(f64 rate, f64 seconds)
        {
            const f64 pressed = 2.03 / rate;
            const Vector3f start = Get<transform>(unit).Position;
            test::PlayKey(world, {GLFW_KEY_W, pressed, pressed + seconds}, 1.0 / rate, 3.0, [&] { world.system_manager.OnUpdate.Fire(); });
            const Vector3f& at = Get<transform>(unit).Position;
            EXPECT_EQ(Get<rigidforce>(unit).Moment.z, 0.0f) << "the unit came to rest";
            return std::hypot(at.x - start.x, at.z - start.z);
        }

        physics_system* physics = nullptr;
        u32 unit = 0;
    };

    // Taps within one frame, and holds over several, walk as far at a few frames a second, or
    // less than one, as at sixty: the first and the last frame walk for the time the key was
    // down in them.
    TEST_F(key_frames, AKeyWalksForTheTimeItWasDownAtAnyFrameRate)
    {
        const key_hold plays[] = {
            {"a tap of 0.1 s", 0.1, 0.2f},
            {"a tap of 0.3 s", 0.3, 0.2f},
            {"a hold of 1 s", 1.0, 0.15f},
            {"a hold of 3 s", 3.0, 0.15f},
        };
        for (const key_hold& play : plays)
        {
            Get<transform>(unit).Position = {};
            const f32 at_sixty = Walked(60.0, play.seconds);
            // At full speed, 2.5 units a second, for the time held, and a second of slowing down.
            EXPECT_GT(at_sixty, 2.5f * play.seconds) << play.name;
            for (const f64 rate : {3.0, 0.7})
            {
                Get<transform>(unit).Position = {};
                const f32 walked = Walked(rate, play.seconds);
                EXPECT_NEAR(walked, at_sixty, play.tolerance * at_sixty) << play.name << " at " << rate << " frames a second";
            }
        }
    }
}
