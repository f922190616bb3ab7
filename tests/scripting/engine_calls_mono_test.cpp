/*
 * Checks the native functions that scripts call, using an engine world and a running Mono runtime.
 * The fixtures fill the world with entities, devices, scenes or sound records, then a test makes
 * the call and reads the effect from its return value, the world, a sound record or captured log
 * lines. The calls take no world argument: they work on the one given to SetScriptWorld, so a test
 * that sets it to null must put the world back before it ends. Camera tools and console output are
 * reached through managed code instead, which also exercises the binding between the two sides.
 * Log captures are created before the call they observe, and the free camera is a shared singleton
 * that its test saves and restores.
 */
#include "mono_fixture.h"

#include "platform/audio/silent_backend.h"
#include "platform/audio_test_bank.h"
#include "platform/log_lines.h"
#include "renderer/free_camera.h"
#include "scripting/engine_calls.h"
#include "systems/sound_system.h"
#include "scripting/invoke.h"
#include "scripting/managed_string.h"
#include "scripting/script_world.h"
#include "serialization/log_capture.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <string_view>
#include <vector>

namespace
{
    using namespace scripting_test;
    using mono::ToManaged;

    // Adds to the scripted world the two helpers that the lookup tests share; the ray cast and
    // console fixtures build on it.
    class engine_calls_test : public scripted_world
    {
    protected:
        std::vector<u32> Elements(MonoArray* array)
        {
            std::vector<u32> values;
            // A null array reads the same as an empty one, so a test that cares about the
            // difference has to check the pointer itself, as TaggedEntitiesComeBackInSearchOrder
            // does.
            if (!array) return values;
            for (uintptr_t i = 0; i < mono_array_length(array); ++i)
                values.push_back(*reinterpret_cast<u32*>(mono_array_addr_with_size(array, sizeof(u32), i)));
            return values;
        }

        // Each entity made here has the same two components, so they all share one archetype and
        // only their names tell them apart. The player_controller is there because the unit
        // lookups are expected to match on a component as well as on the name.
        u32 Named(const char* label)
        {
            const u32 entity = Create<name, player_controller>();
            Get<name>(entity).Name = label;
            return entity;
        }
    };

    TEST_F(engine_calls_test, UnitsAreFoundByTheirExactNames)
    {
        // Asked before any unit exists, so the result for "not found" is pinned down as
        // invalid_index rather than 0, which could be an entity's id.
        EXPECT_EQ(MONO_PLAYER::GetJumpUnitID(), entity::invalid_index);
        // The near misses are created before the real unit: a lookup that trimmed the trailing
        // space or ignored case would return one of these two ids instead of jumper.
        Named("Jump Unit ");
        Named("jump unit");
        const u32 jumper = Named("Jump Unit");
        const u32 pusher = Named("Push Unit");
        // A second exact match, made later than jumper, shows that duplicates are allowed and the
        // earlier one is returned.
        Named("Jump Unit");
        // Two decoys with the right name: this one has the component but is a prefab, and the next
        // is no prefab but lacks dialogue_text. The lookup must stay empty until an entity meets
        // both conditions.
        const u32 prefab_text = Create<name, dialogue_text, ::prefab>();
        Get<name>(prefab_text).Name = "Dialogue Text";
        const u32 untextured = Create<name>();
        Get<name>(untextured).Name = "Dialogue Text";

        EXPECT_EQ(MONO_PLAYER::GetJumpUnitID(), jumper) << "the first in search order";
        EXPECT_EQ(MONO_PLAYER::GetPushUnitID(), pusher);
        EXPECT_EQ(MONO_PLAYER::GetDialogueTextID(), entity::invalid_index) << "prefabs and entities without the component never match";

        const u32 dialogue = Create<name, dialogue_text>();
        Get<name>(dialogue).Name = "Dialogue Text";
        EXPECT_EQ(MONO_PLAYER::GetDialogueTextID(), dialogue);
    }

    TEST_F(engine_calls_test, TaggedEntitiesComeBackInSearchOrder)
    {
        EXPECT_TRUE(Elements(MONO_PLAYER::GetAllPushable()).empty());
        ASSERT_NE(MONO_PLAYER::GetAllPushable(), nullptr) << "an empty array, not none";

        const u32 a = Create<pushable>();
        // Having an extra component puts b in a different archetype from a and c, which is what
        // makes the search order differ from the order of creation.
        const u32 b = Create<pushable, freezable>();
        const u32 c = Create<pushable>();
        Create<pushable, ::prefab>();
        const u32 gone = Create<freezable>();
        // Deletes through the owning archetype, so the id in gone stays a valid number that no
        // longer names a live entity. The tag queries below must answer false for it.
        world.archetype_manager.Entities()[gone].archetype->DeleteEntity(gone);

        // Results come grouped by archetype: a and c, which have only pushable, come first, then b
        // from the pushable and freezable archetype. Creation order would have been a, b, c. The
        // prefab made above is left out.
        EXPECT_EQ(Elements(MONO_PLAYER::GetAllPushable()), (std::vector<u32>{a, c, b}));
        EXPECT_EQ(Elements(MONO_PLAYER::GetAllFreezeable()), (std::vector<u32>{b}));
        EXPECT_TRUE(MONO_TAG::IsPushable(b));
        EXPECT_TRUE(MONO_TAG::IsFreezable(b));
        EXPECT_FALSE(MONO_TAG::IsFreezable(a));
        EXPECT_FALSE(MONO_TAG::IsFreezable(gone));
        // max_entities is one past the last possible id, so this checks the bound on the lookup
        // rather than the tag.
        EXPECT_FALSE(MONO_TAG::IsPushable(entity::max_entities));
    }

    TEST_F(engine_calls_test, InputCallsReadTheWorldsDevices)
    {
        auto& inputs = world.input_manager;
        ASSERT_NE(inputs.keyboard, nullptr);
        ASSERT_NE(inputs.mouse, nullptr);
        ASSERT_NE(inputs.gamepad, nullptr);
        // Index 1 went down this frame, 2 is held, 3 went up, 4 stays up.
        const auto press = [](auto& device) {
            // A device's state is a pair of arrays, last frame's and this frame's, and each query
            // is a comparison of the two at one index. Index 1 goes from 0 to 1, index 2 stays 1,
            // index 3 goes from 1 to 0, and index 4 is left untouched.
            device.previous[1] = 0, device.current[1] = 1;
            device.previous[2] = 1, device.current[2] = 1;
            device.previous[3] = 1, device.current[3] = 0;
        };
        press(*inputs.keyboard);
        press(*inputs.mouse);
        press(*inputs.gamepad);

        // One row per call: the function and the answers it must give for indices 1 to 4, in that
        // order.
        struct expectation
        {
            const char* call;
            bool (*ask)(i32);
            bool went_down, held, went_up, up;
        };
        // The names do not mean the same for every device. IsKeyPressDown and
        // IsGamepadButtonPressDown are true only from the second frame of a hold, so index 1 gives
        // false, while IsMouseDown is true on the first frame as well. Scripts depend on this
        // difference, so the rows must not be made uniform.
        const expectation table[] = {
            {"IsKeyPress", MONO_INPUTS::IsKeyPress, true, false, false, false},
            {"IsKeyPressDown", MONO_INPUTS::IsKeyPressDown, false, true, false, false},
            {"IsKeyPressUp", MONO_INPUTS::IsKeyPressUp, false, false, true, false},
            {"IsGamepadButtonPress", MONO_INPUTS::IsGamepadButtonPress, true, false, false, false},
            {"IsGamepadButtonPressDown", MONO_INPUTS::IsGamepadButtonPressDown, false, true, false, false},
            {"IsGamepadButtonPressUp", MONO_INPUTS::IsGamepadButtonPressUp, false, false, true, false},
            {"IsMousePress", MONO_INPUTS::IsMousePress, true, false, false, false},
            {"IsMouseDown", MONO_INPUTS::IsMouseDown, true, true, false, false},
            {"IsMouseUp", MONO_INPUTS::IsMouseUp, false, false, true, false},
        };
        for (const expectation& row : table)
        {
            EXPECT_EQ(row.ask(1), row.went_down) << row.call;
            EXPECT_EQ(row.ask(2), row.held) << row.call;
            EXPECT_EQ(row.ask(3), row.went_up) << row.call;
            EXPECT_EQ(row.ask(4), row.up) << row.call;
            EXPECT_FALSE(row.ask(-1)) << row.call << ": outside the device";
            EXPECT_FALSE(row.ask(100000)) << row.call << ": outside the device";
        }

        // With no world there are no devices to read, so even index 1, which some rows just
        // reported as pressed, must answer false.
        mono::SetScriptWorld(nullptr);
        for (const expectation& row : table) EXPECT_FALSE(row.ask(1)) << row.call << " without a world";
        mono::SetScriptWorld(&world);
    }

    class raycast_test : public engine_calls_test
    {
    protected:
        // A camera at `eye` looking along -z, as the unit cameras look.
        u32 Viewer(Vector3f eye)
        {
            // The viewer has a bounding box of its own and so is a candidate for its own ray. With
            // Position and Eye equal, the eye starts inside that box, and a box around the eye is
            // not hit. Moving only the Position away makes the viewer hittable.
            const u32 viewer = Create<name, transform, camera, boundingbox>();
            Get<transform>(viewer).Position = eye;
            Get<boundingbox>(viewer) = Box(0.5f);
            camera& view = Get<camera>(viewer);
            view.Eye = eye;
            view.View = glm::lookAt(glm::vec3(eye.x, eye.y, eye.z), glm::vec3(eye.x, eye.y, eye.z - 1.0f), glm::vec3(0, 1, 0));
            return viewer;
        }

        // The corners are relative to the entity's position, so one box serves every block: with
        // half at 0.5 it is a cube of side 1 centred on the entity.
        static boundingbox Box(f32 half)
        {
            boundingbox box;
            box.MinPoint = {-half, -half, -half};
            box.MaxPoint = {half, half, half};
            return box;
        }

        // Extra adds components to the usual three, for example pure_collider_tag, to test how the
        // ray treats that kind of entity.
        template <typename... Extra>
        u32 Block(Vector3f position)
        {
            const u32 block = Create<name, transform, boundingbox, Extra...>();
            Get<transform>(block).Position = position;
            Get<boundingbox>(block) = Box(0.5f);
            return block;
        }

        u32 Aim(u32 viewer)
        {
            // Brings the tree up to date with the blocks created or moved since the last cast. A
            // test about a stale tree must call rayaab directly instead of using this helper.
            world.tree.Refresh();
            return MONO_RAYCAST::rayaab(viewer);
        }
    };

    TEST_F(raycast_test, TheNearestBoxAheadIsHitAndTheBoxAroundTheEyeNever)
    {
        const u32 viewer = Viewer({0, 1, 0});
        EXPECT_EQ(Aim(viewer), entity::invalid_index) << "nothing in front";

        const u32 far_block = Block({0, 1, -10});
        Block({3, 1, -4}); // off the line of sight
        Block({0, 1, 4});  // behind the camera
        EXPECT_EQ(Aim(viewer), far_block);

        // Created after far_block but closer, at 5 units instead of 10, so distance and not
        // creation order has to decide the hit.
        const u32 near_block = Block({0, 1, -5});
        EXPECT_EQ(Aim(viewer), near_block);
    }

    // Nothing is excluded: a unit whose camera orbits behind it stands in its own aim.
    TEST_F(raycast_test, TheCamerasOwnEntityIsHitWhenTheEyeIsOutsideItsBox)
    {
        const u32 viewer = Viewer({0, 1, 0});
        Get<transform>(viewer).Position = {0, 1, -3};
        Block({0, 1, -8});
        EXPECT_EQ(Aim(viewer), viewer);
    }

    TEST_F(raycast_test, PureCollidersAreSkippedTriggersAndTheReachCount)
    {
        const u32 viewer = Viewer({0, 1, 0});
        // Straight ahead, so only distance can rule it out: a block centred 10 units away is hit
        // in the nearest-box test, and this one at 25 must not be.
        Block({0, 1, -25});
        EXPECT_EQ(Aim(viewer), entity::invalid_index) << "beyond the reach";

        const u32 behind = Block({0, 1, -8});
        Block<pure_collider_tag>({0, 1, -3});
        EXPECT_EQ(Aim(viewer), behind) << "an invisible collider does not stop the aim";

        // The trigger is the closest of the blocks, at 2 units, and is hit even though the
        // collider behind it at 3 is passed over: bounding_volume alone does not exclude an entity
        // from aiming.
        const u32 trigger = Block<bounding_volume>({0, 1, -2});
        EXPECT_EQ(Aim(viewer), trigger);
    }

    // A platform a script slides along faster than the tree's margin a frame is aimed at where
    // it is now, not where the last physics step left its leaf.
    TEST_F(raycast_test, ABoxMovedSinceTheTreeLastFollowedIsHitWhereItIsNow)
    {
        const u32 viewer = Viewer({0, 1, 0});
        const u32 wagon = Block({3, 1, -6});
        // The only refresh in this test. It records the wagon at x = 3; the moves to 0 and then -3
        // are not followed by another, so the cast itself has to take account of the current
        // transform, both for a new hit and for one that no longer applies.
        world.tree.Refresh();
        Get<transform>(wagon).Position = {0, 1, -6};
        EXPECT_EQ(MONO_RAYCAST::rayaab(viewer), wagon) << "moved into the line of sight";
        Get<transform>(wagon).Position = {-3, 1, -6};
        EXPECT_EQ(MONO_RAYCAST::rayaab(viewer), entity::invalid_index) << "moved out of it";
    }

    TEST_F(raycast_test, AnEntityWithoutACameraAimsAtNothing)
    {
        Block({0, 0, -3});
        // This entity has a transform and a box but no camera, and a block stands on its -z side,
        // so a cast that assumed a default view could find something.
        const u32 blind = Block({0, 0, 0});
        EXPECT_EQ(Aim(blind), entity::invalid_index);
        EXPECT_EQ(Aim(entity::max_entities), entity::invalid_index);
    }

    // Calls Tools.CameraTools.<method>() as a script does, through the managed declaration.
    void CallCameraTool(const char* method)
    {
        // Looks the class up in the scripts' image and invokes the method there, so a missing or
        // misnamed binding fails here, which calling the native function directly would not show.
        // An ASSERT in this helper leaves only the helper; the calling test carries on and still
        // reaches its own cleanup.
        MonoClass* tools = mono_class_from_name(Runtime().Image(), "CSScript.Tools", "CameraTools");
        ASSERT_NE(tools, nullptr);
        MonoMethod* call = mono_class_get_method_from_name(tools, method, 0);
        ASSERT_NE(call, nullptr) << method;
        MonoObject* thrown = nullptr;
        mono_runtime_invoke(call, nullptr, nullptr, &thrown);
        EXPECT_EQ(thrown, nullptr) << method;
    }

    void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
    {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << "[" << i << "]";
    }

    // Runs each tool from the same starting pose and compares the camera with a copy taken just
    // before the call. A move must shift eye and target together and leave the angles alone; a
    // turn must change one angle and leave the eye in place.
    TEST(CameraTools, EachToolMovesOrTurnsTheSharedFreeCameraByOneStep)
    {
        struct tool
        {
            const char* method;
            // A pointer to the member vector, so the direction is read from the camera as it stood
            // before the step, not fixed in the table.
            glm::vec3 free_camera::*axis; // moved along, or null for a turn
            f32 sign;
            f32 polar_turn, azimuth_turn;
        };
        const tool tools[] = {
            {"MoveForward", &free_camera::front, 1, 0, 0},  {"MoveBackward", &free_camera::front, -1, 0, 0},
            {"MoveLeft", &free_camera::right, -1, 0, 0},    {"MoveRight", &free_camera::right, 1, 0, 0},
            {"MoveUp", &free_camera::up, 1, 0, 0},          {"MoveDown", &free_camera::up, -1, 0, 0},
            {"RotateUp", nullptr, 0, 0.1f, 0},              {"RotateDown", nullptr, 0, -0.1f, 0},
            {"RotateLeft", nullptr, 0, 0, 0.1f},            {"RotateRight", nullptr, 0, 0, -0.1f},
        };

        free_camera& shared = free_camera::GetInstance();
        // The camera is shared by the whole process, so its state is copied here and put back at
        // the end; otherwise later tests would start from the last row's pose.
        const free_camera saved = shared;
        for (const tool& row : tools)
        {
            SCOPED_TRACE(row.method);
            // Turned away from every axis, so a mix-up of axes or signs shows.
            shared.eye = {1, 2, 3};
            shared.distance = 1.0f;
            shared.polar = 75.0f;
            shared.azimuth = 30.0f;
            // Has to come after the angles are set and before the view is built, since the view is
            // made from the target and up vectors.
            shared.UpdateVectors();
            shared.view = glm::lookAtRH(shared.eye, shared.target, shared.up);
            const free_camera before = shared;

            CallCameraTool(row.method);

            if (row.axis)
            {
                // For MoveBackward this is -1 * 0.1 * front. Adding the same offset to eye and
                // target is what keeps the viewing direction unchanged.
                const glm::vec3 by = row.sign * 0.1f * (before.*row.axis);
                ExpectNear(shared.eye, before.eye + by, "eye");
                ExpectNear(shared.target, before.target + by, "target");
                ExpectNear(shared.front, before.front, "front");
                ExpectNear(shared.right, before.right, "right");
                ExpectNear(shared.up, before.up, "up");
                EXPECT_EQ(shared.polar, before.polar);
                EXPECT_EQ(shared.azimuth, before.azimuth);
            }
            else
            {
                // RotateUp, for example, must take polar from 75 to 75.1 and leave azimuth at 30.
                // The tolerance is wider than in ExpectNear because floats near 75 are already
                // about 7.6e-6 apart.
                EXPECT_NEAR(shared.polar, before.polar + row.polar_turn, 1e-4f);
                EXPECT_NEAR(shared.azimuth, before.azimuth + row.azimuth_turn, 1e-4f);
                ExpectNear(shared.eye, before.eye, "eye");
                EXPECT_GT(glm::length(shared.front - before.front), 1e-4f) << "the camera looks elsewhere";
            }
            // The tool must also store a matching view matrix, not just new vectors. Comparing the
            // first three components of each column is enough, because the fourth row of a look-at
            // matrix is always 0, 0, 0, 1.
            const glm::mat4 rebuilt = glm::lookAtRH(shared.eye, shared.target, shared.up);
            for (int column = 0; column < 4; ++column) ExpectNear(glm::vec3(shared.view[column]), glm::vec3(rebuilt[column]), "view");
        }
        shared = saved;
    }

    // Counts how often the world's systems are told of a scene change, so a request that is
    // ignored can be told apart from one that is announced again.
    struct change_counter : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x7e57000000000c01, .name = "change counter"};
        using system::instance::instance;
        int requests = 0;
        void OnSceneChangeRequest() { ++requests; }
    };

    TEST_F(engine_calls_test, TheFirstSceneChangeRequestWins)
    {
        auto* counter = world.system_manager.RegisterSystem<change_counter>(world, world.component_manager);
        // Both scenes are listed, so the second request cannot be turned down merely for naming an
        // unknown scene.
        world.scene_manager.scenes.push_back({.name = "MainMenu"});
        world.scene_manager.scenes.push_back({.name = "Credits"});
        world.scene_change_countdown = -3.0f;

        MONO_APPLICATION::ChangeScene(ToManaged("MainMenu"));
        // Overwrites whatever the first request set with a value the test can recognise. If the
        // second request restarted the countdown, 0.2 would be gone.
        world.scene_change_countdown = 0.2f;
        MONO_APPLICATION::ChangeScene(ToManaged("Credits"));

        EXPECT_EQ(world.pending_scene, "MainMenu");
        EXPECT_FLOAT_EQ(world.scene_change_countdown, 0.2f) << "the second request does not restart the countdown";
        EXPECT_EQ(counter->requests, 1);

        // Without this the null request would be ignored simply because a scene is already
        // pending, and the check would prove nothing about empty names.
        world.pending_scene.clear();
        MONO_APPLICATION::ChangeScene(nullptr);
        EXPECT_TRUE(world.pending_scene.empty()) << "an empty name is no scene";
    }

    TEST_F(engine_calls_test, ReportsAndQuitReachTheWorld)
    {
        MONO_APPLICATION::NotifyDone();
        MONO_APPLICATION::NotifyDone();
        // The second number counts NotifyDone calls, and repeated calls add up rather than setting
        // a flag.
        EXPECT_EQ(Counters(), std::make_pair(0u, 2u));

        ASSERT_TRUE(world.running);
        MONO_APPLICATION::Quit();
        EXPECT_FALSE(world.running);
    }

    TEST_F(engine_calls_test, DebugLogWritesTheMessageAndNullIsEmpty)
    {
        serial_test::log_capture log;
        MONO_DEBUG::Log(ToManaged("lid reached"));
        // A null string must be accepted as an empty message. Neither this nor TogglePlayers may
        // stop the world, which the last check covers.
        MONO_DEBUG::Log(nullptr);
        MONO_PLAYER::TogglePlayers();
        EXPECT_NE(log.Text().find("lid reached"), std::string::npos) << log.Text();
        EXPECT_TRUE(world.running);
    }

    // A script logs what entities and files gave it: the line it makes is one line all the same.
    TEST_F(engine_calls_test, DebugLogWritesAForgingMessageOnOneBoundedLine)
    {
        platform_test::log_lines log(mono::Logger());
        MONO_DEBUG::Log(ToManaged(platform_test::ForgingMessage()));
        platform_test::ExpectOneBoundedLine(log.Lines());
    }

    // A message in UTF-16, as the runtime holds it, and the complete log line expected for it,
    // level and tag included.
    struct every_character_case
    {
        std::u16string message;
        std::string logged;
    };

    // The first four cases hold unpaired halves: a high one, a low one, the two in the wrong
    // order, which gives two replacement characters, and a high one at the very end, where there
    // is no next unit to look at. A proper pair becomes one character. The last case needs its
    // explicit length of 11 (3 + 1 + 7), since building from the pointer alone would stop at the
    // zero, which the log shows as the text \x00.
    const every_character_case every_character_cases[] = {
        {u"lid \xd83d reached", "info: [Script] lid \uFFFD reached"},
        {u"lid \xde00 reached", "info: [Script] lid \uFFFD reached"},
        {u"lid \xde00\xd83d reached", "info: [Script] lid \uFFFD\uFFFD reached"},
        {u"lid reached \xd83d", "info: [Script] lid reached \uFFFD"},
        {u"lid \xd83d\xde00 reached", "info: [Script] lid \U0001F600 reached"},
        {u"lid \u00e4 \u2603 reached", "info: [Script] lid \u00e4 \u2603 reached"},
        {std::u16string(u"lid\0reached", 11), "info: [Script] lid\\x00reached"},
    };

    MonoString* ManagedUtf16(const std::u16string& text)
    {
        // Passes the length in UTF-16 units and does no conversion, so zeros and unpaired halves
        // arrive in the managed string unchanged.
        return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(text.data()), static_cast<i32>(text.size()));
    }

    // Every character of a message is kept: half of a surrogate pair reads as U+FFFD (the
    // runtime's own conversion gives nothing for such a string) and a zero goes on to the rest.
    TEST_F(engine_calls_test, DebugLogKeepsEveryCharacterOfTheMessage)
    {
        for (const auto& logged : every_character_cases)
        {
            SCOPED_TRACE(logged.logged);
            // A fresh capture for each case, so the exact comparison sees only the line that this
            // message produced.
            platform_test::log_lines log(mono::Logger());
            MONO_DEBUG::Log(ManagedUtf16(logged.message));
            EXPECT_EQ(log.Lines(), std::vector<std::string>{logged.logged});
        }
    }

    // The console counts a line's bytes itself, to tell a line it kept whole from one it cut: it
    // must count as the engine reads the string, or a whole line would be noted as cut.
    TEST_F(engine_calls_test, AConsoleLineKeepsEveryCharacterAsDebugLogDoes)
    {
        for (const auto& logged : every_character_cases)
        {
            SCOPED_TRACE(logged.logged);
            platform_test::log_lines log(mono::Logger());
            WriteLineToConsole("Out", ManagedUtf16(logged.message));
            EXPECT_EQ(log.Lines(), std::vector<std::string>{logged.logged});
        }
    }

    // What a script writes to the console reaches the log instead, a line of the log for each
    // line written, bounded and escaped as Debug.Log's are.
    TEST_F(engine_calls_test, ConsoleOutputOfScriptsIsLoggedLineByLine)
    {
        for (const char* stream : {"Out", "Error"})
        {
            SCOPED_TRACE(stream);
            platform_test::log_lines log(mono::Logger());
            // The "\r\n" must count as one line end, with no empty line between. The forging
            // message contains a line break of its own, which the console splits on, so the total
            // is three lines; Debug.Log keeps the same message on one.
            const std::string written = "first line\r\n" + platform_test::ForgingMessage();
            WriteLineToConsole(stream, written);
            const std::vector<std::string> lines = log.Lines();
            ASSERT_EQ(lines.size(), 3u) << written.substr(0, 100);
            EXPECT_EQ(lines[0], "info: [Script] first line");
            EXPECT_EQ(lines[1], "info: [Script] opened \"level");
            for (const std::string& line : lines)
            {
                EXPECT_TRUE(platform_test::IsReadableLine(line)) << line.substr(0, 200);
                // The bound applies to the message, and the extra 64 bytes leave room for the
                // prefix in front of it.
                EXPECT_LE(line.size(), platform::max_log_message_bytes + 64);
            }
        }
    }

    // The scripts of ConsoleLineScripts, called on the engine's thread.
    class console_lines_test : public engine_calls_test
    {
    protected:
        // Arguments follow Mono's calling rule: a value type is passed as the address of a
        // variable, such as &times, and a string as the managed object itself. T must be the
        // method's exact return type, because the boxed result is read as a T. If the method is
        // missing or throws, the failure is recorded and a default T is returned.
        template <typename T>
        T Call(const char* method_name, std::vector<void*> arguments)
        {
            MonoClass* klass = runtime->FindClass("ConsoleLineScripts");
            // Methods are found by name and number of arguments only, so overloads with the same
            // count cannot be told apart here.
            MonoMethod* method = klass ? mono_class_get_method_from_name(klass, method_name, static_cast<int>(arguments.size())) : nullptr;
            EXPECT_NE(method, nullptr) << method_name;
            if (!method) return T{};
            MonoObject* thrown = nullptr;
            MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.data(), &thrown);
            EXPECT_EQ(thrown, nullptr) << mono::DescribeException(thrown);
            return result && !thrown ? *static_cast<T*>(mono_object_unbox(result)) : T{};
        }
    };

    // 100 MiB written without a newline (the progress line a script rewrites after "\r" for
    // hours) leaves the heap as it was: of a line not ended, only what the log shows is kept.
    // Ended, it is logged within the logger's bound with its whole length, in UTF-8 as the log
    // counts it, whatever the letters are made of.
    TEST_F(console_lines_test, AnUnendedLineKeepsOnlyWhatTheLogShows)
    {
        constexpr std::string_view tag = "[Script] ";
        const std::string note = "\xe2\x80\xa6 (104857600 bytes in all)";
        // The tag takes 9 bytes and the note 28, counting the ellipsis as 3, so the line's own
        // text may use the logger's maximum less 37.
        const std::size_t room = platform::max_log_message_bytes - tag.size() - note.size();
        for (const std::string letter : {"x", "\u00e9", "\U0001F3AE"})
        {
            SCOPED_TRACE(letter);
            // The letters take 1, 2 and 4 bytes, all of which divide 65536, so each piece is
            // exactly that long, and 1600 of them make the 104857600 bytes named in the note.
            std::string piece;
            while (piece.size() < 65536) piece += letter;
            // Only whole letters are counted, so with the longer ones a few bytes of the room may
            // stay unused: the cut must not fall inside a character.
            std::string shown;
            while (shown.size() + letter.size() <= room) shown += letter;

            platform_test::log_lines log(mono::Logger());
            i32 times = 1600;
            const i64 growth = Call<i64>("GrowthOfAnUnendedLine", {mono::ToManaged(piece), &times});
            EXPECT_LT(growth, 1 << 20) << "bytes the heap grew by while the line was not ended";
            const std::vector<std::string> lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "info: " + std::string(tag) + shown + note) << lines[0].substr(0, 100);
            EXPECT_LE(lines[0].size() - std::string_view("info: ").size(), platform::max_log_message_bytes) << "cut once, not again by the logger";
        }
    }

    // Two threads take turns writing pieces of their lines, through Write(string), Write(char[])
    // and Write(char), and end them with "\r" and "\n" written apart: each line is one thread's.
    TEST_F(console_lines_test, PiecesTwoThreadsWriteAtOnceNeverShareALine)
    {
        platform_test::log_lines log(mono::Logger());
        i32 pieces = 6;
        ASSERT_TRUE(Call<bool>("TakeTurns", {&pieces}));
        // Exactly two lines also means that "\r" and "\n" written separately end a line once, with
        // no empty line in between.
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"info: [Script] A0 A1 A2 A3 A4 A5", "info: [Script] B0 B1 B2 B3 B4 B5"}));
    }

    // Flush hands the calling thread's unended line to the log, as a line's end would, and
    // only that thread's.
    TEST_F(console_lines_test, FlushHandsOnlyTheCallingThreadsLine)
    {
        platform_test::log_lines log(mono::Logger());
        ASSERT_TRUE(Call<bool>("FlushMidLine", {mono::ToManaged("another thread's half"), mono::ToManaged("the flushed half")}));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{"info: [Script] the flushed half"});
    }

    // A thread aborted halfway through its line, as a hot reload stops a script's threads,
    // leaves nothing for the next thread's line to run into.
    TEST_F(console_lines_test, AThreadAbortedMidLineLeavesTheNextThreadsLineWhole)
    {
        platform_test::log_lines log(mono::Logger());
        ASSERT_TRUE(Call<bool>("AbortMidLine", {mono::ToManaged("cut short"), mono::ToManaged("the next thread's line")}));
        const std::vector<std::string> lines = log.Lines();
        // Counts the one line that matters instead of comparing the whole log, so the test does
        // not decide whether the aborted half is logged, only that it is not joined to the next
        // line.
        EXPECT_EQ(std::ranges::count(lines, "info: [Script] the next thread's line"), 1) << (lines.empty() ? "no line" : lines[0].substr(0, 200));
    }

    TEST_F(engine_calls_test, WithoutAWorldEveryCallAnswersNothing)
    {
        mono::SetScriptWorld(nullptr);
        EXPECT_EQ(MONO_PLAYER::GetJumpUnitID(), entity::invalid_index);
        // Elements reads null as empty, so this accepts either answer; what matters is that no
        // entities come back.
        EXPECT_TRUE(Elements(MONO_PLAYER::GetAllPushable()).empty());
        EXPECT_FALSE(MONO_TAG::IsPushable(0));
        MONO_APPLICATION::NotifyDone();
        MONO_APPLICATION::Quit();
        MONO_APPLICATION::TriggerTaggedSound(ToManaged("SFX_Shoot"));
        EXPECT_TRUE(world.running);
        mono::SetScriptWorld(&world);
    }

    // Scripts place and stop sounds the sound system already holds.
    class sound_calls_test : public scripted_world
    {
    protected:
        sound_calls_test()
        {
            sounds = world.system_manager.RegisterSystem<sound_system>(world, world.component_manager);
            // The clock is manual, so playback moves on only when Frame advances it and the states
            // checked do not depend on real time.
            auto silent = std::make_unique<audio::silent_backend>(audio::silent_backend::clock_kind::manual);
            // The pointer is taken before ownership moves to the sound system and is used only to
            // look at the voices, so it must not be used after OnTerminate.
            output = silent.get();
            sounds->StartAudio(std::move(silent), {bank.path});
            // The tests hold references to records while making more.
            sounds->records.reserve(8);
        }
        // Runs before the bank member and the base class's world are destroyed, so the sound
        // system shuts down while both still exist.
        ~sound_calls_test() override { sounds->OnTerminate(); }

        // A tagged record of the looping tone, started or only made.
        sound_system::playing_event& Tagged(const char* tag, bool is_3d, bool started)
        {
            // The second argument asks for a record that is made but not started, hence the
            // negation.
            EXPECT_TRUE(sounds->PlaySoundEvent(audio_test::EventPath("Loop"), !started));
            // The new record is the last one. The reference stays valid only while the records fit
            // the reserved capacity of 8, so a test that needs more has to raise the reserve.
            sound_system::playing_event& record = sounds->records.back();
            record.tagged = true;
            record.tag = tag;
            record.is_3d = is_3d;
            return record;
        }

        // One engine frame in order: the system's update, its end of frame, then 1/60 second on
        // the output's clock. A started sound is still "starting" until a frame has run, which the
        // 3-D test uses to get records in both states.
        void Frame()
        {
            sounds->OnUpdate();
            sounds->OnFrameEnd();
            output->Advance(1.0 / 60.0);
        }

        // The tone loops so that a started sound does not run out during a test. It is 3-D for
        // every record; Tagged sets the record's own flag separately.
        audio_test::tone_bank bank{{{.name = "Loop", .loop = true, .is_3d = true}}};
        sound_system* sounds = nullptr;
        audio::silent_backend* output = nullptr;
    };

    TEST_F(sound_calls_test, A3DTaggedSoundFollowsTheScriptOrIsAskedToStart)
    {
        sound_system::playing_event& playing = Tagged("Engine", true, true);
        Frame();
        ASSERT_EQ(playing.instance.GetPlaybackState(), audio::playback_state::playing);
        sound_system::playing_event& starting = Tagged("Horn", true, true);
        sound_system::playing_event& stopped = Tagged("Bell", true, false);
        sound_system::playing_event& flat = Tagged("Music", false, false);
        ASSERT_EQ(starting.instance.GetPlaybackState(), audio::playback_state::starting);

        // "Nobody" matches no record and must simply have no effect. The other four cover a
        // playing, a starting and an unstarted 3-D sound, and one that is not 3-D.
        for (const char* tag : {"Engine", "Horn", "Bell", "Music", "Nobody"})
            MONO_APPLICATION::Trigger3DTaggedSound(ToManaged(tag), 1, 2, 3, 0, 0, -1, 77);

        // No frame runs after the calls, so the new position has to reach the output's voice
        // within the call itself.
        bool placed = false;
        for (const audio::voice_id voice : output->Voices())
            if (output->Voice(voice)->placement.position == audio::vector3{1, 2, 3}) placed = true;
        EXPECT_TRUE(placed) << "the playing sound moved where the script put it";
        EXPECT_FALSE(playing.start_requested);
        EXPECT_FALSE(starting.start_requested) << "a starting sound is left to start";
        EXPECT_TRUE(stopped.start_requested);
        EXPECT_FALSE(flat.start_requested) << "only 3-D sounds are placed or restarted";
    }

    TEST_F(sound_calls_test, StoppingByIdReadsTheIdAsUnsigned)
    {
        sound_system::playing_event& small = Tagged("One", false, true);
        sound_system::playing_event& large = Tagged("Two", false, true);
        // As a signed 32-bit number this id would be negative, so a comparison that converted it,
        // or rejected negative ids, would miss the record.
        large.id = 0x80000001u;

        // Id 0 names neither record and must not be taken to mean all of them.
        MONO_APPLICATION::StopTaggedSoundComp(0);
        EXPECT_FALSE(small.stop_requested);
        EXPECT_FALSE(large.stop_requested);

        MONO_APPLICATION::StopTaggedSoundComp(static_cast<u32>(small.id));
        MONO_APPLICATION::StopTaggedSoundComp(0x80000001u);
        EXPECT_TRUE(small.stop_requested);
        EXPECT_TRUE(large.stop_requested) << "an id above 0x7fffffff still names its record";
    }

    TEST_F(sound_calls_test, TaggedSoundsAreStartedAndStoppedByName)
    {
        sound_system::playing_event& music = Tagged("Music", false, false);
        MONO_APPLICATION::TriggerTaggedSound(ToManaged("Music"));
        EXPECT_TRUE(music.start_requested);
        MONO_APPLICATION::StopTaggedSound(ToManaged("Music"));
        EXPECT_TRUE(music.stop_requested);
        // Cleared by hand because no frame runs here to handle the request; otherwise the flag
        // left by the first call would make the group call appear to work.
        music.start_requested = false;
        MONO_APPLICATION::TriggerGroupTaggedSound(ToManaged("Music"));
        EXPECT_TRUE(music.start_requested);
    }
}
