#pragma once
#include "ecs/query.h"
#include "ecs/system.h"
#include "components/audio.h"
#include "components/core.h"
#include "components/interface.h"
#include "components/rendering.h"
#include "components/spatial.h"

#include <glm/vec2.hpp>

#include <functional>
#include <string>

// Runs the in-game menus. Menus are entities: a screen-space quad with a `button` or a `card`.
// Every frame the system finds what the cursor or the gamepad selection points at, swaps
// button textures, plays the hover sound and calls the buttons' native scripts; it carries
// gamepad navigation, card dragging and the layer switches the scripts ask for, and at the end
// of the frame a requested scene change.
struct ui_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6b209c726e5aaa03, .name = "UI System"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<transform, scale, rotation, mesh, name>;
    using any_of = corvane::type_list<button, card, sound>;

    // UI positions are pixels from the screen centre of a 1920 x 1080 frame with y up,
    // whatever the window's size; a button covers 0.35 of its scale either side.
    static constexpr f32 reference_half_width = 960.0f;
    static constexpr f32 reference_half_height = 540.0f;
    static constexpr f32 button_extent = 0.35f;
    // Layers above this are never hovered, run, clicked with the mouse or counted.
    static constexpr u32 top_visible_layer = 128;
    // How long a held stick waits before it moves the selection again.
    static constexpr f32 stick_repeat_delay = 0.2f;
    static constexpr f32 stick_threshold = 0.5f;
    static constexpr const char* hover_sound = "ButtonHoverSFX";

    void OnSystemCreated();
    void OnUpdate();
    void OnFrameEnd();
    void OnSceneLoadBegin();
    // Left mouse button: `released` true when it went up this frame, false while it is held.
    void OnInputEvent(const u64& code, const bool& released);

    // Whether the cursor (normalised device coordinates) lies on the entity's rectangle.
    static bool IsCursorOver(const transform& place, const scale& size, glm::vec2 cursor) noexcept;
    static bool IsVisible(const button& b) noexcept;

    // Called by the scripts.
    void SetLayerActive(i32 layer, bool active);
    void RefreshTopLayer();
    void TriggerSoundByName(const std::string& sound_name);

    // Gamepad menu navigation, run by the navigation actions while `menu_navigation` is set.
    void ClickSelectedButton();
    void SelectPreviousButton();
    void SelectNextButton();
    void StepSelectionByStick(f32 x, f32 y);

    // The cursor in normalised device coordinates of the window's real size; (0, 0) without
    // a window. Tests replace it through `cursor_source`.
    glm::vec2 GetMousePositionNDC() const;
    std::function<glm::vec2()> cursor_source;

    bool click_latch = false;
    corvane::query::instance button_query;
    corvane::query::instance named_sound_query;
    // "Button Index" of the gamepad selection, and the largest among the visible buttons;
    // 0 is none for both.
    u64 gamepad_selection = 0;
    u64 largest_index = 0;
    f32 stick_repeat_timer = 0.0f;
    bool card_held = false;
    bool menu_navigation = false;
    // Set in the editor's scene: its UI is the editor's, not the game's.
    bool ui_off = false;
    // False when the component types were not registered: the system then walks nothing.
    bool queries_built = false;

private:
    void UpdateEntity(transform& place, scale& size, mesh& look, button* b, card* c, glm::vec2 cursor);
    void ClickEntity(corvane::component::entity& id, transform& place, scale& size, button* b, card* c, selected* s, bool released, glm::vec2 cursor);
};
