#pragma once
#include "scripting/script_interface.h"

// Per-scene behaviour outside the C# scripts: a scene carries one off-screen button naming its
// mode script, whose Run the UI system calls every frame while nothing points at that button.
namespace corvane::script
{
    // A button that only changes its state and texture.
    class test_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xbde20abbb5bdaba4, .name = "Test Button Script"};
        using button_interface::button_interface;
    };

    // Cards are dragged and dropped by the UI system; dropping one changes nothing more.
    class card_script final : public card_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x53009fb98a2d636b, .name = "Card Script"};
        using card_interface::card_interface;
    };

    // Leaves the splash screen for the main menu on a key, a click or a gamepad button.
    class splashscreen_mode_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x721406e0cc279332, .name = "Splash Screen Mode Script"};
        using button_interface::button_interface;
        void Run() override;
    };

    // Keeps the cursor shown and gamepad navigation on in the menu scenes.
    class mainmenu_mode_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x61070bc3f92bfd84, .name = "Main Menu Mode Script"};
        using button_interface::button_interface;
        void Run() override;
        void OnHover() override;
    };

    // The pause toggle of the levels: Escape, gamepad Start, or the window losing focus. Once
    // the level's goal has brought its next-level button into view, it holds the game paused.
    class game_mode_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xc5649999c8f484d2, .name = "Game Mode Script"};
        using button_interface::button_interface;
        void Run() override;
    };
}
