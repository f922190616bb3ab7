/*
 * Runs the UI system in a menu world and checks how cursor, mouse button, gamepad and scene
 * changes reach buttons and cards. Two scripts that only count their calls stand behind the
 * widgets, so a test places widgets, moves the cursor or the selection, runs frames, and then
 * compares the counts with the state left in the components. Hovering and running happen in
 * frames, while clicks come from a release or from the gamepad select. Several checks rely on a
 * frame having run first, because the selection range is read after one.
 */
#include "components/core.h"
#include "scripting/mode_scripts.h"
#include "scripting/script_interface.h"
#include "systems/menu_world.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
    using namespace corvane;
    using menu_test::menu_world;

    // Counts what the UI system calls.
    class counting_script final : public script::button_interface
    {
    public:
        static constexpr script::type::info typedef_v{.guid = 0x0123456789abcdef, .name = "Counting Script"};
        using button_interface::button_interface;
        void Run() override { ++runs; }
        void OnHover() override { ++hovers; }
        void OnClick() override { ++clicks; }
        int runs = 0, hovers = 0, clicks = 0;
    };

    // Keeps the arguments of the latest click as well as the counts, so a test can tell which card
    // was dropped and whether its own unit and position were passed on.
    class counting_card_script final : public script::card_interface
    {
    public:
        static constexpr script::type::info typedef_v{.guid = 0x0fedcba987654321, .name = "Counting Card Script"};
        using card_interface::card_interface;
        void OnHover() override { ++hovers; }
        void OnClick(component::entity& card_entity, u32 unit_gid, i32 position_index) override
        {
            ++clicks;
            last_entity = card_entity.GlobalIndex;
            last_unit = unit_gid;
            last_position = position_index;
        }
        int hovers = 0, clicks = 0;
        u32 last_entity = 0, last_unit = 0;
        i32 last_position = 0;
    };

    struct ui_fixture : ::testing::Test
    {
        menu_world m;
        counting_script* script = nullptr;
        counting_card_script* card_script = nullptr;

        void SetUp() override
        {
            m.world->script_manager.RegisterScript<counting_script>();
            m.world->script_manager.RegisterScript<counting_card_script>();
            // The cast gives null if the guid finds no script or one of another type, and the
            // assertion below then fails the set-up, so the test body does not run on a null
            // pointer.
            script = dynamic_cast<counting_script*>(m.world->script_manager.FindScript(counting_script::typedef_v.guid));
            card_script = dynamic_cast<counting_card_script*>(m.world->script_manager.FindScript(counting_card_script::typedef_v.guid));
            ASSERT_TRUE(script && card_script);
        }

        // All buttons made here share one script object, so its counts are sums over the buttons:
        // two buttons clicked by one release give 2.
        u32 Counted(f32 x, f32 y, i32 layer = 1, i32 index = 0)
        {
            return m.Button({.layer = layer, .script = counting_script::typedef_v.guid, .index = index, .x = x, .y = y});
        }

        u32 Card(f32 x, f32 y)
        {
            using component::info_v;
            const u32 entity = m.Create({&info_v<transform>, &info_v<rotation>, &info_v<scale>, &info_v<mesh>, &info_v<name>, &info_v<card>, &info_v<selected>});
            m.Get<transform>(entity).Position = {x, y, 0.0f};
            // With 0.35 of the scale to either side, the card can be hit within 70 units across
            // and 105 up or down from its position.
            m.Get<scale>(entity).Scale = {200.0f, 300.0f, 1.0f};
            auto& c = m.Get<card>(entity);
            c.ScriptGuid = counting_card_script::typedef_v.guid;
            // Arbitrary but distinct values, which the drop must hand back to the script's
            // OnClick.
            c.UnitGID = 7;
            c.PositionIndex = 2;
            return entity;
        }
    };

    // The rectangle is 0.35 of the scale either side of the position, in a 1920 x 1080 frame
    // centred on the screen, whatever the window's size; its edges count.
    struct cursor_case
    {
        f32 x, y; // cursor in pixels from the centre
        bool over;
    };

    TEST(ui_cursor_test, CoversThirtyFivePercentOfTheScaleEitherSideEdgesIncluded)
    {
        transform place;
        place.Position = {480.0f, -270.0f, 0.0f};
        scale size;
        size.Scale = {200.0f, 100.0f, 1.0f};
        // For this place and size the rectangle reaches 0.35 * 200 = 70 across and 0.35 * 100 = 35
        // up and down, so x runs from 410 to 550 and y from -305 to -235. The misses lie one pixel
        // outside each edge, and the last one is the mirrored position, which would catch a
        // flipped sign.
        const cursor_case cases[] = {
            {480, -270, true}, {410, -270, true}, {550, -270, true}, {480, -235, true}, {480, -305, true},
            {409, -270, false}, {551, -270, false}, {480, -234, false}, {480, -306, false}, {-480, 270, false},
        };
        for (const cursor_case& c : cases)
        {
            // Half of 1920 and half of 1080 turn pixels from the centre into the -1 to 1 range the
            // function takes.
            const glm::vec2 ndc{c.x / 960.0f, c.y / 540.0f};
            EXPECT_EQ(ui_system::IsCursorOver(place, size, ndc), c.over) << c.x << ", " << c.y;
        }
    }

    TEST_F(ui_fixture, HoverPlaysItsSoundOnceAndCallsOnHoverEveryFrame)
    {
        const u32 b = Counted(0, 0);
        m.Frame(2);
        EXPECT_EQ(script->runs, 2);
        EXPECT_EQ(m.Get<mesh>(b).Texture, "Rest");
        EXPECT_FALSE(m.TakeHoverSound());

        m.PointAt(b);
        m.Frame(3);
        EXPECT_EQ(script->hovers, 3);
        // Run is called only in frames where the button is not hovered, so the count stands still
        // here and goes on to 3 once the cursor has left.
        EXPECT_EQ(script->runs, 2);
        EXPECT_EQ(m.Get<button>(b).ButtonState, 1);
        EXPECT_EQ(m.Get<mesh>(b).Texture, "Hovered");
        // The sound was noted in the first of the three frames and stays noted until it is taken,
        // so the next hovered frame has to report none.
        EXPECT_TRUE(m.TakeHoverSound());
        m.Frame();
        EXPECT_FALSE(m.TakeHoverSound()) << "only the frame the button is reached";

        m.cursor = {50, 50};
        m.Frame();
        EXPECT_EQ(m.Get<button>(b).ButtonState, 0);
        EXPECT_EQ(m.Get<mesh>(b).Texture, "Rest");
        EXPECT_EQ(script->runs, 3);
    }

    TEST_F(ui_fixture, AnEmptyTextureNameLeavesTheMeshTexture)
    {
        const u32 b = Counted(0, 0);
        m.Get<button>(b).ButtonTextures = {{"Rest"}, {""}};
        m.PointAt(b);
        m.Frame();
        EXPECT_EQ(m.Get<mesh>(b).Texture, "Rest");
    }

    TEST_F(ui_fixture, ReleaseClicksEveryVisibleButtonUnderTheCursorPressClicksNone)
    {
        const u32 first = Counted(0, 0);
        const u32 second = Counted(20, 0);
        // Halfway between the two centres, where both rectangles overlap.
        m.PointAt(10, 0);
        m.Hold();
        EXPECT_EQ(script->clicks, 0);
        m.Release();
        EXPECT_EQ(script->clicks, 2);
        EXPECT_EQ(m.Get<button>(first).ButtonState, 2);
        EXPECT_EQ(m.Get<button>(second).ButtonState, 2);

        // Keys and other mouse buttons do not click.
        m.world->event_manager.BroadcastEvent<input::manager::MouseClicked>(u64{1}, true);
        m.world->event_manager.BroadcastEvent<input::manager::KeyClicked>(u64{32}, true);
        EXPECT_EQ(script->clicks, 2);
    }

    TEST_F(ui_fixture, HiddenButtonsAreNeverCalled)
    {
        const u32 hidden = m.Button({.layer = 1, .script = counting_script::typedef_v.guid, .x = 0, .y = 0, .active = false});
        m.Frame();
        m.PointAt(hidden);
        m.Frame();
        m.Release();
        // The counts only ever rise, so a sum of zero means that each of them is zero.
        EXPECT_EQ(script->runs + script->hovers + script->clicks, 0);
    }

    TEST_F(ui_fixture, LayersAbove128AreOnlyReachedByTheGamepadSelect)
    {
        // One layer past the limit, with an index higher than the low button's, so that counting
        // it would show up in largest_index.
        const u32 high = Counted(0, 0, 129, 4);
        Counted(0, 500, 1, 1);
        m.Frame();
        EXPECT_EQ(m.ui->largest_index, 1u) << "the high layer is not counted";
        m.PointAt(high);
        m.Frame();
        m.Release();
        EXPECT_EQ(script->runs, 2) << "only the low button runs, once a frame";
        EXPECT_EQ(script->hovers + script->clicks, 0);

        m.ui->menu_navigation = true;
        // The selection is set directly because stepping wraps at largest_index, which is 1 here,
        // and would not get to 4.
        m.ui->gamepad_selection = 4;
        m.ui->ClickSelectedButton();
        EXPECT_EQ(script->clicks, 1);
        EXPECT_EQ(m.Get<button>(high).ButtonState, 2);
    }

    TEST_F(ui_fixture, EditorSceneTurnsTheUiOffButStillReloads)
    {
        const u32 b = Counted(0, 0);
        m.world->scene_manager.current = m.world->scene_manager.scenes.size() - 1;
        ASSERT_EQ(m.world->scene_manager.CurrentName(), "Editor");
        // The scene was switched by hand above, without a load, so the UI system has to be told of
        // it by hand too.
        m.ui->OnSceneLoadBegin();
        m.PointAt(b);
        m.Frame();
        m.Release();
        EXPECT_EQ(script->runs + script->hovers + script->clicks, 0);

        m.world->RequestSceneChange("Reload");
        // More frames than the scene countdown needs; the countdown test below sees it finished
        // within 35.
        m.Frame(40);
        EXPECT_EQ(m.world->pending_scene, "");
        EXPECT_FALSE(m.world->archetype_manager.Entities()[b].archetype) << "the reload emptied the world";
    }

    TEST_F(ui_fixture, ASceneChangeWaitsForTheCountdown)
    {
        m.world->RequestSceneChange("Credits");
        // The change is still pending after 25 frames and done by 35, which leaves the exact frame
        // open.
        m.Frame(25);
        EXPECT_EQ(m.world->pending_scene, "Credits");
        m.Frame(10);
        EXPECT_EQ(m.world->pending_scene, "");
        EXPECT_EQ(m.world->scene_manager.CurrentName(), "Credits");
    }

    struct step_case
    {
        const char* label;
        u64 from;
        bool forward;
        u64 to;
    };

    std::ostream& operator<<(std::ostream& out, const step_case& c) { return out << c.label; }

    TEST_F(ui_fixture, SelectionWalksTheVisibleIndicesAndWraps)
    {
        for (const i32 index : {1, 2, 3}) Counted(0, 300.0f * index, 1, index);
        Counted(0, -300, 2, 9); // another layer, hidden below
        // Hidden before the frame runs, so index 9 is not counted; otherwise largest_index would
        // be 9 and the wrapping cases would fail.
        m.ui->SetLayerActive(2, false);
        m.Frame();
        ASSERT_EQ(m.ui->largest_index, 3u);

        // A selection of 0 means none: going forward from it gives the first index and going back
        // gives the largest.
        const step_case steps[] = {
            {"NextFromNone", 0, true, 1}, {"Next", 1, true, 2}, {"NextWraps", 3, true, 1},
            {"PrevFromNone", 0, false, 3}, {"Prev", 3, false, 2}, {"PrevWraps", 1, false, 3},
        };
        m.ui->menu_navigation = true;
        for (const step_case& s : steps)
        {
            // Set anew for each case, so no case depends on where the one before it ended.
            m.ui->gamepad_selection = s.from;
            s.forward ? m.ui->SelectNextButton() : m.ui->SelectPreviousButton();
            EXPECT_EQ(m.ui->gamepad_selection, s.to) << s.label;
        }

        m.ui->menu_navigation = false;
        m.ui->gamepad_selection = 2;
        m.ui->SelectNextButton();
        m.ui->SelectPreviousButton();
        EXPECT_EQ(m.ui->gamepad_selection, 2u) << "navigation off changes nothing";
    }

    TEST_F(ui_fixture, TheSelectionHoversAndTheSelectClicksIt)
    {
        // Index 2 is created before index 1 on purpose: two steps from none go to 1 and then 2,
        // which shows that the walk follows the indices and not the order of creation.
        const u32 second = Counted(0, 300, 1, 2);
        Counted(0, 600, 1, 1);
        m.Frame();
        m.ui->menu_navigation = true;
        m.ui->SelectNextButton();
        m.ui->SelectNextButton();
        m.Frame();
        EXPECT_EQ(m.Get<button>(second).ButtonState, 1);
        EXPECT_EQ(script->hovers, 1);
        EXPECT_TRUE(m.TakeHoverSound());
        m.ui->ClickSelectedButton();
        EXPECT_EQ(script->clicks, 1);

        m.ui->menu_navigation = false;
        m.ui->ClickSelectedButton();
        EXPECT_EQ(script->clicks, 1) << "selecting needs navigation on";
    }

    TEST_F(ui_fixture, NegativeIndicesStayOutOfNavigation)
    {
        Counted(0, 300, 1, -1);
        Counted(0, 600, 1, 2);
        m.Frame();
        // Converted to an unsigned number, -1 would be larger than any real index and would become
        // the end of the range; the step back from none below must land on 2 as well.
        EXPECT_EQ(m.ui->largest_index, 2u);
        m.ui->menu_navigation = true;
        m.ui->SelectPreviousButton();
        EXPECT_EQ(m.ui->gamepad_selection, 2u);
    }

    TEST_F(ui_fixture, AHeldStickStepsEveryFifthOfASecond)
    {
        // Three buttons make each step change the selection. With a single one, a step would wrap
        // onto itself and the loop below could not count it.
        for (const i32 index : {1, 2, 3}) Counted(0, 300.0f * index, 1, index);
        m.Frame();
        m.ui->menu_navigation = true;

        int steps = 0;
        u64 last = m.ui->gamepad_selection;
        for (int frame = 0; frame < 60; ++frame)
        {
            // Called in each frame like a held stick; the frame that follows runs the repeat timer
            // down. Steps fall at about 0, 0.2, 0.4, 0.6 and 0.8 seconds, and the next one would
            // come after the loop.
            m.ui->StepSelectionByStick(0.0f, 0.9f);
            if (m.ui->gamepad_selection != last) ++steps;
            last = m.ui->gamepad_selection;
            m.Frame();
        }
        EXPECT_EQ(steps, 5) << "one second of holding: a step at once, then one per 0.2 seconds";

        // A centred stick neither steps nor restarts the wait.
        while (m.ui->stick_repeat_timer > 0.0f) m.Frame();
        // The wait is over, so a push that counted would step and restart the timer. This one is
        // too weak, while -0.8 on the other axis alone is enough.
        m.ui->StepSelectionByStick(0.3f, -0.4f);
        EXPECT_LE(m.ui->stick_repeat_timer, 0.0f);
        m.ui->StepSelectionByStick(-0.8f, 0.0f);
        EXPECT_FLOAT_EQ(m.ui->stick_repeat_timer, ui_system::stick_repeat_delay);
    }

    TEST_F(ui_fixture, ACardIsPickedUpDraggedInScreenPixelsAndDropped)
    {
        const u32 c = Card(0, 0);
        m.PointAt(c);
        m.Frame();
        // A hovered card has state 2, where a hovered button has state 1.
        EXPECT_EQ(m.Get<card>(c).CardState, 2);
        EXPECT_EQ(card_script->hovers, 1);

        m.Hold();
        EXPECT_TRUE(m.ui->card_held);
        EXPECT_TRUE(m.Get<selected>(c).Selected);

        // The first hold picked the card up; the second one, with the cursor moved, is what drags
        // it. The target is 0.05 of the half width and of the half height away from the centre,
        // and the tolerance allows for rounding in the conversion.
        m.PointAt(48, -27);
        m.Hold();
        EXPECT_NEAR(m.Get<transform>(c).Position.x, 48.0f, 1e-3f) << "the card stays under the cursor";
        EXPECT_NEAR(m.Get<transform>(c).Position.y, -27.0f, 1e-3f);

        m.Release();
        EXPECT_FALSE(m.ui->card_held);
        EXPECT_FALSE(m.Get<selected>(c).Selected);
        EXPECT_EQ(card_script->clicks, 1);
        EXPECT_EQ(card_script->last_entity, c);
        EXPECT_EQ(card_script->last_unit, 7u);
        EXPECT_EQ(card_script->last_position, 2);

        m.cursor = {50, 50};
        m.Frame();
        EXPECT_EQ(m.Get<card>(c).CardState, 0);
    }

    TEST_F(ui_fixture, TheGameCardScriptChangesNothing)
    {
        const u32 c = Card(0, 0);
        // Replaced before the first frame, so the counting script never gets a call for this card.
        m.Get<card>(c).ScriptGuid = script::card_script::typedef_v.guid;
        m.PointAt(c);
        m.Hold();
        m.Release();
        // The state is the same as with the counting script, so it comes from the UI system and
        // not from the card's script.
        EXPECT_EQ(m.Get<card>(c).CardState, 2);
        EXPECT_EQ(m.world->pending_scene, "");
        EXPECT_FALSE(m.world->paused);
    }

    TEST_F(ui_fixture, AButtonNamingACardScriptGetsNoCall)
    {
        const u32 b = m.Button({.layer = 1, .script = counting_card_script::typedef_v.guid, .x = 0, .y = 0});
        m.PointAt(b);
        m.Frame();
        m.Release();
        EXPECT_EQ(card_script->hovers + card_script->clicks, 0);
        // The button still goes through its own states, so a release marks it as clicked even
        // though there is no button script to call.
        EXPECT_EQ(m.Get<button>(b).ButtonState, 2);
    }
}
