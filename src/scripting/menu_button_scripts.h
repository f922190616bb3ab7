/*
 * Gives each menu and scene-changing button its own script type, made of a type identity and an
 * OnClick override on top of button_interface. Constructors are inherited and no fields are added,
 * so what a click does depends only on the class and the coordinator. A button component names its
 * script by guid, which other code can compare with typedef_v to recognise the button.
 */
#pragma once
#include "scripting/script_interface.h"

// Main-menu buttons that open and close its quit window, and the buttons that move the game
// from scene to scene.
namespace corvane::script
{
    // Requests its scene without the click latch, so two reported clicks make two requests.
    class levelselect_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x920d53feace4df9e, .name = "LevelSelect Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class credits_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xfde7a039fb778649, .name = "Credits Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Hides layer 1 and shows layer 5 without leaving the scene; quitcancel_button_mainmenu_script
    // reverses exactly this swap.
    class quitwindow_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x16f9ceeaa925795d, .name = "Quit Window Button Main Menu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class quitcancel_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x790615be85744bed, .name = "Quit Cancel Button Main Menu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Goes to Cutscene_First, whereas startlevel1_button_script requests LoadingOne directly.
    class startgame_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xe6934b638e145699, .name = "Start Game Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // The three start-level scripts differ only in the loading scene they request, and all of them
    // are latched.
    class startlevel1_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xacc4d4fbbce5e655, .name = "Start Level 1 Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class startlevel2_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x5afe1b4553cb592a, .name = "Start Level 2 Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class startlevel3_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xee20bc1e3ea3bd26, .name = "Start Level 3 Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Its guid is listed in next_level_scripts of mode_scripts.cpp: a visible button carrying it
    // inside the interface frame makes game_mode_script hold the game paused. A further next-level
    // script has to be listed there as well, or its win screen would not pause the level.
    class nextlevel_level1_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x2cb514f7900a2928, .name = "Next Level Level 1 Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    class nextlevel_level2_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xda8fdb497f249657, .name = "Next Level Level 2 Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Requests Cutscene_Third; Cutscene_Last is reached through startcutscene_last_button_script
    // instead.
    class nextlevel_level3_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x6e517c12124c725b, .name = "Next Level Level 3 Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Requests the same Cutscene_Second as nextlevel_level2_button_script, but behind the latch.
    class startcutscene_mid_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x39ac72699236a585, .name = "Start Cutscene Mid Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Latched like the other start buttons, so a double report of one release requests the scene
    // once.
    class startcutscene_last_button_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x0365711fbec563b0, .name = "Start Cutscene Last Button Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };
}
