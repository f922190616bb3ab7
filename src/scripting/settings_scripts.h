/*
 * Declares ten button scripts of one shape: a type id, the inherited button_interface constructors
 * and an OnClick override. They add no fields of their own, so what a click changes lives in the
 * coordinator and its systems. The open and close scripts bracket the others, since closing clears
 * the layers that the next opening turns on afresh.
 */
#pragma once
#include "scripting/script_interface.h"

// The settings window of the main menu: volume and mouse-sensitivity bars, gamma and full
// screen. None of these settings is saved; each run starts from the defaults.
namespace corvane::script
{
    // Shows the bars and one layer of each on/off pair according to the values in force at that
    // moment.
    class settings_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x7f1838f34f3da390, .name = "Settings Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Changes take effect as they are clicked, so closing only hides layers and brings the main
    // menu back; there is nothing to confirm or undo.
    class settings_close_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x0fd1ecd0bb7ef1fd, .name = "Settings Close Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Moves by the sound system's own volume_step and stops at 0.
    class volume_decrease_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xbb28319f3e433543, .name = "Volume Decrease Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // The upper limit is the sound system's maximum_volume, not a fixed number.
    class volume_increase_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x89fa45cc3676b722, .name = "Volume Increase Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Moves down one fifth per click and stops at 0.2.
    class mousesens_decrease_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xbc12b722b0106168, .name = "Mouse Sensitivity Decrease Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Moves up one fifth per click and stops at 1.
    class mousesens_increase_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x8ec0c371b825e309, .name = "Mouse Sensitivity Increase Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Sets gamma on rather than flipping it, so a repeated click leaves it on.
    class gamma_enable_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x1bce53a52f7b5ba4, .name = "Gamma Enable Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class gamma_disable_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x3cd19cc0e0d47724, .name = "Gamma Disable Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Toggles the window only when it is not full screen yet.
    class fullscreen_enable_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x00690ddc9270a367, .name = "Fullscreen Enable Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Toggles the window only when it is full screen.
    class fullscreen_disable_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xf974e3521f12038d, .name = "Fullscreen Disable Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };
}
