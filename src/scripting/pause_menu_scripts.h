/*
 * Gives every pause-menu button its own script type, with no fields added to button_interface. The
 * types fall into a pause and resume pair, pairs that open and cancel one window each, and the
 * buttons that carry out what a window asks. They cooperate only through the coordinator: its
 * pause flag, the shown layers and the click latch. The resume path of game_mode_script hides the
 * same window layers, so a window on a new layer must be added to that list too.
 */
#pragma once
#include "scripting/script_interface.h"

// The in-game pause menu: pausing and resuming, its confirmation windows (quit, return to the
// main menu, restart the level, restart from the checkpoint) and what they confirm.
namespace corvane::script
{
    // Sets the pause flag, which game_mode_script reads on its next run to turn gamepad navigation
    // on.
    class pauseenable_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x0963efa34248080e, .name = "Pause Enable Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Clears the pause flag, but while a next-level button is in view game_mode_script sets it
    // again on its next run, so a level cannot be kept running under its win screen.
    class pausecancel_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xa3e18508e378a9ea, .name = "Pause Cancel Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Swaps layer 2 for layer 5; the game stays paused behind the window.
    class quitwindow_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x91b8ae9c4ec2f73d, .name = "Quit Window Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class quitcancel_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x1695a49bb07757d5, .name = "Quit Cancel Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Uses layer 4 and refreshes navigation after the swap, as the quit window does.
    class returnmainmenu_window_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x050d025c81cbfd8d, .name = "Return Main Menu Window Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class returnmainmenu_cancel_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x8220085b7f7e5d65, .name = "Return Main Menu Cancel Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Uses layer 3 and swaps without a navigation refresh.
    class restartlevel_window_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xcb03762723666a4a, .name = "Restart Level Window Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class restartlevel_cancel_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x4c2e7c20ddd3caa2, .name = "Restart Level Cancel Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Requests "Reload" instead of a level's name, so the same script serves any level.
    class restartlevel_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xa050f06957cbc1c7, .name = "Restart Level Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Uses layer 14, which lies apart from the other windows' 3 to 5 and is easily missed when
    // layers are listed by hand.
    class restartcheckpoint_window_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x7e5e63e38b331777, .name = "Restart Checkpoint Window Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class restartcheckpoint_cancel_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xf97369e47586b79f, .name = "Restart Checkpoint Cancel Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Requests no scene: the current one stays, and the restart is done by scripting_system's
    // ResetScripts once the game is unpaused and the layers are swapped.
    class restartcheckpoint_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x6407d3e9f88a0446, .name = "Restart Checkpoint Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Clears the pause flag before requesting the menu scene, so the flag is not carried over from
    // the level.
    class mainmenu_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x6966673f1175fb3e, .name = "Main Menu Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Only clears the coordinator's running flag; the pause state and the layers stay as they are.
    class quit_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xaf24988c6855cb2e, .name = "Quit Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };
}
