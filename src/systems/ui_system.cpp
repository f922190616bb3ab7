/*
 * Drives buttons and cards from the cursor, the left mouse button and a gamepad selection.
 * OnUpdate sets hover states and calls scripts each frame, while OnInputEvent handles clicks and
 * card dragging between frames' walks. The gamepad side keeps a selected index from 1 to
 * largest_index, with 0 for none, which counts as pointed at just like the cursor. Setting
 * largest_index to 0 asks OnFrameEnd for a rescan. OnSystemCreated must have built both queries,
 * or the walks are skipped.
 */
#include "systems/ui_system.h"

#include "components/hierarchy.h"
#include "ecs/coordinator.h"
#include "ecs/scene_manager.h"
#include "platform/cursor_position.h"
#include "platform/input_manager.h"
#include "scripting/script_interface.h"
#include "systems/component_query.h"
#include "systems/row_walk.h"

namespace
{
    using corvane::systems::ForEachRow;

    // A stale guid, or one that names a script of the other kind, calls nothing.
    template <typename Interface>
    Interface* FindScript(const corvane::coordinator::instance& world, u64 guid)
    {
        return dynamic_cast<Interface*>(world.script_manager.FindScript(guid));
    }

    // A missing slot or an empty ID leaves the current texture in place, so a button need not
    // supply one for each state.
    void ShowTexture(mesh& look, const button& b, std::size_t which)
    {
        if (which < b.ButtonTextures.size() && !b.ButtonTextures[which].ID.empty()) look.Texture = b.ButtonTextures[which].ID;
    }

    // Only positive indices take part in navigation: a negative one, widened to 64 bits, would
    // otherwise become the largest index and send the selection through empty slots.
    u64 NavigationIndex(const button& b) noexcept
    {
        return b.ButtonIndex > 0 ? static_cast<u64>(b.ButtonIndex) : 0;
    }
}

void ui_system::OnSystemCreated()
{
    using corvane::input::manager;
    auto& events = coordinator.event_manager;
    // Pressed and clicked events share one handler, which tells them apart by its released flag.
    events.Subscribe<manager::KeyPressed, ui_system, &ui_system::OnInputEvent>(*this);
    events.Subscribe<manager::KeyClicked, ui_system, &ui_system::OnInputEvent>(*this);
    events.Subscribe<manager::MousePressed, ui_system, &ui_system::OnInputEvent>(*this);
    events.Subscribe<manager::MouseClicked, ui_system, &ui_system::OnInputEvent>(*this);
    events.Subscribe<manager::GamepadPressed, ui_system, &ui_system::OnInputEvent>(*this);
    events.Subscribe<manager::GamepadClicked, ui_system, &ui_system::OnInputEvent>(*this);

    using corvane::type_list;
    const auto buttons = corvane::systems::BuildQuery<all_of, any_of, type_list<prefab>>(coordinator.component_manager);
    const auto sounds = corvane::systems::BuildQuery<type_list<name>, type_list<sound, corvane::component::entity>, type_list<prefab>>(
        coordinator.component_manager);
    // Without its component types the system walks nothing: an empty query would match
    // every archetype.
    queries_built = buttons && sounds;
    if (buttons) button_query = *buttons;
    if (sounds) named_sound_query = *sounds;
}

// Divides position and scale by the reference half sizes to compare in the cursor's units: a
// Position.x of half reference_half_width lands at 0.5. Edges count as inside, and rotation plays
// no part.
bool ui_system::IsCursorOver(const transform& place, const scale& size, glm::vec2 cursor) noexcept
{
    const f32 x = place.Position.x / reference_half_width;
    const f32 y = place.Position.y / reference_half_height;
    const f32 half_width = size.Scale.x / reference_half_width * button_extent;
    const f32 half_height = size.Scale.y / reference_half_height * button_extent;
    return cursor.x >= x - half_width && cursor.x <= x + half_width && cursor.y >= y - half_height && cursor.y <= y + half_height;
}

// The cast turns a negative layer into a huge number, -1 into 4294967295, so it does not pass as a
// low layer.
bool ui_system::IsVisible(const button& b) noexcept
{
    return b.ActiveStatus && static_cast<u32>(b.LayerGrouping) <= top_visible_layer;
}

glm::vec2 ui_system::GetMousePositionNDC() const
{
    // A cursor_source, when set, replaces the real cursor for hovering and clicking alike.
    if (cursor_source) return cursor_source();
    return corvane::input::GetMousePositionNDC(coordinator);
}

void ui_system::OnUpdate()
{
    if (ui_off || !queries_built) return;
    // Read once, so all rows are judged against the same point.
    const glm::vec2 cursor = GetMousePositionNDC();
    ForEachRow(coordinator, button_query, [&](corvane::vm::instance& pool, u32 row) {
        UpdateEntity(pool.GetComponent<transform>(row), pool.GetComponent<scale>(row), pool.GetComponent<mesh>(row),
                     pool.FindComponent<button>(row), pool.FindComponent<card>(row), cursor);
    });
}

void ui_system::UpdateEntity(transform& place, scale& size, mesh& look, button* b, card* c, glm::vec2 cursor)
{
    // The test for 0 is needed because buttons without a positive index also give 0, and would all
    // light up while nothing is selected.
    const bool selected_by_gamepad = b && gamepad_selection != 0 && gamepad_selection == NavigationIndex(*b);
    const bool pointed_at = selected_by_gamepad || IsCursorOver(place, size, cursor);
    const bool visible_button = b && IsVisible(*b);

    // A visible button's script gets Run in each frame it is not pointed at and OnHover in each
    // frame it is. A hidden button is skipped, and a card on the same entity is handled instead.
    if (!pointed_at)
    {
        if (visible_button)
        {
            b->ButtonState = 0;
            ShowTexture(look, *b, 0);
            if (auto* script = FindScript<corvane::script::button_interface>(coordinator, b->ScriptGuid)) script->Run();
        }
        else if (c)
            c->CardState = 0;
        return;
    }

    if (visible_button)
    {
        // The sound marks the moment the button is reached, not every frame it stays so.
        if (b->ButtonState == 0) TriggerSoundByName(hover_sound);
        // After a click the state is 2; the next update brings it back to 1 without the hover
        // sound, since it was not 0.
        b->ButtonState = 1;
        ShowTexture(look, *b, 1);
        if (auto* script = FindScript<corvane::script::button_interface>(coordinator, b->ScriptGuid)) script->OnHover();
    }
    else if (c)
    {
        c->CardState = 2;
        if (auto* script = FindScript<corvane::script::card_interface>(coordinator, c->ScriptGuid)) script->OnHover();
    }
}

void ui_system::OnInputEvent(const u64& code, const bool& released)
{
    // Only the left mouse button clicks; no key has code 0.
    if (ui_off || !queries_built || code != 0) return;
    const glm::vec2 cursor = GetMousePositionNDC();
    ForEachRow(coordinator, button_query, [&](corvane::vm::instance& pool, u32 row) {
        ClickEntity(pool.EntityAt(row), pool.GetComponent<transform>(row), pool.GetComponent<scale>(row), pool.FindComponent<button>(row),
                    pool.FindComponent<card>(row), pool.FindComponent<selected>(row), released, cursor);
    });
}

// A press over a card picks it up, further press events move it to the cursor, and a release drops
// it and calls its script. A visible button takes the release before any card on the same entity.
// All of it needs the cursor inside the entity's box.
void ui_system::ClickEntity(corvane::component::entity& id, transform& place, scale& size, button* b, card* c, selected* s, bool released,
                            glm::vec2 cursor)
{
    if (!IsCursorOver(place, size, cursor)) return;

    if (released)
    {
        if (b && IsVisible(*b))
        {
            b->ButtonState = 2;
            if (auto* script = FindScript<corvane::script::button_interface>(coordinator, b->ScriptGuid)) script->OnClick();
        }
        else if (card_held && c && s && s->Selected)
        {
            // Cleared before the script runs, so a second card later in this walk is not dropped
            // as well.
            card_held = false;
            s->Selected = false;
            c->CardState = 2;
            if (auto* script = FindScript<corvane::script::card_interface>(coordinator, c->ScriptGuid))
                script->OnClick(id, c->UnitGID, c->PositionIndex);
        }
        return;
    }

    if (c && s && s->Selected)
    {
        // Back into the frame the UI is laid out in, so the card stays under the cursor.
        place.Position = {cursor.x * reference_half_width, cursor.y * reference_half_height, 0.0f};
    }
    else if (!card_held && c && s)
    {
        // Set at once, so when cards overlap only the first one the walk reaches is picked up.
        card_held = true;
        s->Selected = true;
    }
}

// Works by index alone, without the cursor, so every active button that shares the selected index
// is clicked.
void ui_system::ClickSelectedButton()
{
    if (!menu_navigation || gamepad_selection == 0 || ui_off || !queries_built) return;
    ForEachRow(coordinator, button_query, [&](corvane::vm::instance& pool, u32 row) {
        button* b = pool.FindComponent<button>(row);
        // The selection reaches a button on any layer, as long as it is active.
        if (!b || !b->ActiveStatus || NavigationIndex(*b) != gamepad_selection) return;
        b->ButtonState = 2;
        if (auto* script = FindScript<corvane::script::button_interface>(coordinator, b->ScriptGuid)) script->OnClick();
    });
}

// Wraps around: with a largest index of 3 the selection goes 3, 2, 1, 3. From 0, nothing selected,
// it jumps to the largest.
void ui_system::SelectPreviousButton()
{
    if (!menu_navigation) return;
    if (largest_index == 0)
        gamepad_selection = 0;
    else if (gamepad_selection > 1)
        --gamepad_selection;
    else
        gamepad_selection = largest_index;
}

// With a largest index of 3 this goes 0, 1, 2, 3, 1.
void ui_system::SelectNextButton()
{
    if (!menu_navigation) return;
    if (largest_index == 0)
        gamepad_selection = 0;
    else if (++gamepad_selection > largest_index)
        gamepad_selection = 1;
}

// The timer keeps a held stick from stepping in every call. Forward is tested first, so it wins
// when the two axes disagree. A stick inside the threshold returns without arming the timer, so
// the next push acts at once.
void ui_system::StepSelectionByStick(f32 x, f32 y)
{
    if (stick_repeat_timer > 0.0f) return;
    // Pulling the stick back (positive y) or right moves forward.
    if (y > stick_threshold || x > stick_threshold)
        SelectNextButton();
    else if (y < -stick_threshold || x < -stick_threshold)
        SelectPreviousButton();
    else
        return;
    stick_repeat_timer = stick_repeat_delay;
}

// Finds the highest navigable index among visible buttons and drops the selection, which may no
// longer exist. If none is found the index stays 0, and OnFrameEnd scans again next frame.
void ui_system::RefreshTopLayer()
{
    gamepad_selection = 0;
    largest_index = 0;
    if (!queries_built) return;
    ForEachRow(coordinator, button_query, [&](corvane::vm::instance& pool, u32 row) {
        const button* b = pool.FindComponent<button>(row);
        if (b && IsVisible(*b) && NavigationIndex(*b) > largest_index) largest_index = NavigationIndex(*b);
    });
}

void ui_system::SetLayerActive(i32 layer, bool active)
{
    if (!queries_built) return;
    ForEachRow(coordinator, button_query, [&](corvane::vm::instance& pool, u32 row) {
        button* b = pool.FindComponent<button>(row);
        // Matches this one layer exactly, not those below it. The mesh is switched with the button
        // so that both agree.
        if (!b || b->LayerGrouping != layer) return;
        b->ActiveStatus = active;
        pool.GetComponent<mesh>(row).Active = active;
    });
}

// Marks every matching sound; sound_system starts them in its own update. UpdateEntity calls this
// inside its button walk, which the nesting of walks allows.
void ui_system::TriggerSoundByName(const std::string& sound_name)
{
    if (!queries_built) return;
    ForEachRow(coordinator, named_sound_query, [&](corvane::vm::instance& pool, u32 row) {
        if (pool.GetComponent<name>(row).Name != sound_name) return;
        if (sound* s = pool.FindComponent<sound>(row)) s->Trigger = true;
    });
}

void ui_system::OnFrameEnd()
{
    // Last of the frame-end hooks: a scene change happens once the frame is otherwise done,
    // outside every walk.
    coordinator.CarryOutPendingSceneChange();
    click_latch = false;
    // Follows the scene change, so the scan does not count buttons of a scene about to be
    // replaced.
    if (largest_index == 0) RefreshTopLayer();
    if (stick_repeat_timer > 0.0f) stick_repeat_timer -= coordinator.frame_clock.dt;
}

void ui_system::OnSceneLoadBegin()
{
    click_latch = false;
    // Makes the next OnFrameEnd rescan the buttons and clear the selection.
    largest_index = 0;
    // A card picked up in the old scene is gone with it.
    card_held = false;
    // Stops hovering, mouse clicks and clicks on the selected button in the editor scene; the
    // selection itself can still be stepped.
    ui_off = coordinator.scene_manager.CurrentName() == corvane::scene::editor_scene;
}
