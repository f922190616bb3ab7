/*
 * Declares the click handlers of the how-to-play window's buttons. The two page templates work out
 * the neighbouring page from their Page argument and pass both numbers to TurnHowToPlayPage, so no
 * button has to remember which page is open. The page classes fix that number and add a typedef_v.
 * The open and cancel buttons come once for each menu, since the two menus lie on different
 * layers.
 */
#pragma once
#include "scripting/script_interface.h"

// The how-to-play window: a frame (layer 6) around seven pages (layers 7 to 13, page n on
// layer 6 + n). The main menu and the pause menu open the same layers, so the page buttons
// serve both.
namespace corvane::script
{
    // Page layers are computed from this number, so the pages move with the frame. The seven
    // layers after it must stay the pages' own, because closing the window hides them all.
    constexpr i32 how_to_play_frame_layer = 6;
    // Sets both where the page buttons wrap and how many layers closing hides. The page classes
    // below are written out one by one, so a further page needs its own next and prev class
    // besides a higher count.
    constexpr i32 how_to_play_page_count = 7;

    // Hides page `from` and shows page `to`: the click of a page button.
    void TurnHowToPlayPage(coordinator::instance& world, i32 from, i32 to);

    // Page buttons wrap: next on the last page shows the first, previous on the first the last.
    template <i32 Page>
    class how2play_page_next : public button_interface
    {
    public:
        using button_interface::button_interface;
        // The remainder is taken before the 1 is added, which keeps pages counted from 1: page 3
        // gives 3 % 7 + 1 = 4, and page 7 gives 7 % 7 + 1 = 1.
        void OnClick() override { TurnHowToPlayPage(*coordinator, Page, Page % how_to_play_page_count + 1); }
    };

    // Page must lie between 1 and how_to_play_page_count, as in the template above: it is added to
    // the frame's layer as it stands, so 0 would mean the frame itself.
    template <i32 Page>
    class how2play_page_prev : public button_interface
    {
    public:
        using button_interface::button_interface;
        // Page 1 is a case of its own, since 1 - 1 would name the frame's layer: it goes to page
        // 7, while page 5 goes to 4.
        void OnClick() override { TurnHowToPlayPage(*coordinator, Page, Page == 1 ? how_to_play_page_count : Page - 1); }
    };

    // Hides menu layer 1 and shows the frame with page 1, whichever page was open the last time.
    class how2play_button_mainmenu_script final : public button_interface
    {
    public:
        // No two button classes here share a guid or a name; a class copied from another needs
        // both changed to keep it so.
        static constexpr type::info typedef_v{.guid = 0x24a88616d8db02f1, .name = "How To Play Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Works from any page, as it hides the whole window before it shows layer 1 again.
    class how2play_cancel_button_mainmenu_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x7114965bd82c22e5, .name = "How To Play Cancel Button MainMenu Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Shows the same frame and first page as the main menu's button, but hides layer 2.
    class how2play_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x61af21887415d2b9, .name = "How To Play Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // Brings back layer 2, so it belongs with the button that hid that layer; the main menu's
    // cancel button would show layer 1.
    class how2play_cancel_button_game_script final : public button_interface
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xa208839aca1879ba, .name = "How To Play Cancel Button Game Script"};
        using button_interface::button_interface;
        void OnClick() override;
    };

    // The page classes inherit OnClick from their template and exist to give each page and
    // direction a type with its own typedef_v. Despite the names they do not depend on the main
    // menu: a page turn touches no menu layer.
    class page1_how2play_next_button_mainmenu_script final : public how2play_page_next<1>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x26af80c544a60451, .name = "Page 1 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    // Wraps backwards: layer 7 is hidden and layer 13, the last page, shown.
    class page1_how2play_prev_button_mainmenu_script final : public how2play_page_prev<1>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x2258184e8eed5bac, .name = "Page 1 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };

    class page2_how2play_next_button_mainmenu_script final : public how2play_page_next<2>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x2cdb385fac21e29b, .name = "Page 2 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    class page2_how2play_prev_button_mainmenu_script final : public how2play_page_prev<2>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x282ca0d4666abd66, .name = "Page 2 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };

    // A middle page, with no wrap either way: from layer 9, next shows layer 10 and prev layer 8.
    class page3_how2play_next_button_mainmenu_script final : public how2play_page_next<3>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xcc3fb218c3d1ce04, .name = "Page 3 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    class page3_how2play_prev_button_mainmenu_script final : public how2play_page_prev<3>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xc8c82a93099a91f9, .name = "Page 3 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };

    class page4_how2play_next_button_mainmenu_script final : public how2play_page_next<4>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x3832496a7d2e2f0f, .name = "Page 4 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    class page4_how2play_prev_button_mainmenu_script final : public how2play_page_prev<4>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x3cc5d1e1b76570f2, .name = "Page 4 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };

    class page5_how2play_next_button_mainmenu_script final : public how2play_page_next<5>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xd8d6c32d12de0390, .name = "Page 5 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    class page5_how2play_prev_button_mainmenu_script final : public how2play_page_prev<5>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xdc215ba6d8955c6d, .name = "Page 5 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };

    // The last step before the wrap: 6 % 7 + 1 = 7.
    class page6_how2play_next_button_mainmenu_script final : public how2play_page_next<6>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xd2a27bb7fa59e55a, .name = "Page 6 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    class page6_how2play_prev_button_mainmenu_script final : public how2play_page_prev<6>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0xd655e33c3012baa7, .name = "Page 6 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };

    // Wraps forwards to page 1: layer 13 is hidden and layer 7 shown.
    class page7_how2play_next_button_mainmenu_script final : public how2play_page_next<7>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x3246f1f095a9c9c5, .name = "Page 7 How To Play Next Button MainMenu Script"};
        using how2play_page_next::how2play_page_next;
    };

    // Takes the ordinary branch, 7 - 1 = 6, so layer 12 replaces layer 13.
    class page7_how2play_prev_button_mainmenu_script final : public how2play_page_prev<7>
    {
    public:
        static constexpr type::info typedef_v{.guid = 0x36b1697b5fe29638, .name = "Page 7 How To Play Prev Button MainMenu Script"};
        using how2play_page_prev::how2play_page_prev;
    };
}
