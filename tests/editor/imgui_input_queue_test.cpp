/*
 * Checks that keys, characters and clicks reported between two slow ImGui frames reach the widgets
 * in full and in their order. Input is built as keystrokes and places, given to the queue by
 * Deliver, Click or Poll, and handed to ImGui by queued_imgui::Frame, which lets the queue fill
 * ImGuiIO before NewFrame reads it. The forms derived from queued_imgui draw a few widgets and
 * note where they lie, so a test can click on places learnt from an earlier frame. ImGui's current
 * context is global, so one queued_imgui has to be destroyed before the next is made. The last two
 * tests drive the terminal and the file dialog in the same way.
 */
#include "editor/file_dialog.h"
#include "editor/imgui_input_queue.h"
#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"
#include "imgui_probe.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <stdlib.h>

namespace
{
    using corvane::editor::imgui_input_queue;

    // What the window reports, in its order: a key going down or up, or a character typed.
    struct window_event
    {
        int key = -1; // -1: a character
        int action = 0;
        unsigned int character = 0;
    };

    // Keystrokes as GLFW reports them: a typed character is its key going down, the character,
    // and its key coming up; a capital (or an underscore) has Shift held around it.
    struct keystrokes
    {
        // Order matters: the events are delivered from front to back, and each builder method
        // appends and returns the object, so calls chain in the order a person would press.
        std::vector<window_event> events;

        keystrokes& Down(int key)
        {
            events.push_back({key, GLFW_PRESS});
            return *this;
        }
        keystrokes& Up(int key)
        {
            events.push_back({key, GLFW_RELEASE});
            return *this;
        }
        // Adds a character with no key around it, which is how text from an input method arrives;
        // Type puts the key events around it for ordinary typing.
        keystrokes& Character(unsigned int character)
        {
            events.push_back({-1, 0, character});
            return *this;
        }
        keystrokes& Tap(int key, int times = 1)
        {
            for (int i = 0; i < times; ++i) Down(key).Up(key);
            return *this;
        }
        // Shift is pressed and let go for each capital on its own. "Ab" gives eight events: Shift
        // down, A down, 'A', A up, Shift up, B down, 'b', B up.
        keystrokes& Type(std::string_view text)
        {
            for (const char c : text)
            {
                const bool shifted = (c >= 'A' && c <= 'Z') || c == '_';
                const int key = KeyOf(c);
                if (shifted) Down(GLFW_KEY_LEFT_SHIFT);
                // The cast to unsigned char keeps a char above 127 from being sign-extended into a
                // huge code point where char is signed.
                Down(key).Character(static_cast<unsigned char>(c)).Up(key);
                if (shifted) Up(GLFW_KEY_LEFT_SHIFT);
            }
            return *this;
        }

        // Gives the physical key, so both cases of a letter share one: 'c' and 'C' are both
        // GLFW_KEY_A + 2, which is GLFW_KEY_C. Type alone decides about Shift.
        static int KeyOf(char c)
        {
            if (c >= 'a' && c <= 'z') return GLFW_KEY_A + (c - 'a');
            if (c >= 'A' && c <= 'Z') return GLFW_KEY_A + (c - 'A');
            if (c >= '0' && c <= '9') return GLFW_KEY_0 + (c - '0');
            switch (c)
            {
            case '.': return GLFW_KEY_PERIOD;
            case '/': return GLFW_KEY_SLASH;
            case ' ': return GLFW_KEY_SPACE;
            case '-':
            case '_': return GLFW_KEY_MINUS;
            // ADD_FAILURE marks the test failed but lets it run on, so a key still has to be
            // returned.
            default: ADD_FAILURE() << "no key types '" << c << "'"; return GLFW_KEY_SPACE;
            }
        }
    };

    // ImGui without a window, its frames half a second apart, its keys mapped as the GLFW
    // back-end maps them: the events between two frames reach the queue as the window's poll
    // delivers them.
    struct queued_imgui
    {
        // CreateContext makes the new context current only when there is none, and ImGui::GetIO()
        // below works on the current one. A second queued_imgui alive at the same time would
        // therefore set up and draw into the first one's context.
        ImGuiContext* context = ImGui::CreateContext();
        imgui_input_queue queue;

        queued_imgui()
        {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = ImVec2(1280.0f, 720.0f);
            // Without a settings file no window position or size is carried from one run to
            // another.
            io.IniFilename = nullptr;
            const std::pair<ImGuiKey, int> keys[] = {
                {ImGuiKey_Tab, GLFW_KEY_TAB},           {ImGuiKey_LeftArrow, GLFW_KEY_LEFT},     {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
                {ImGuiKey_UpArrow, GLFW_KEY_UP},        {ImGuiKey_DownArrow, GLFW_KEY_DOWN},     {ImGuiKey_PageUp, GLFW_KEY_PAGE_UP},
                {ImGuiKey_PageDown, GLFW_KEY_PAGE_DOWN}, {ImGuiKey_Home, GLFW_KEY_HOME},         {ImGuiKey_End, GLFW_KEY_END},
                {ImGuiKey_Insert, GLFW_KEY_INSERT},     {ImGuiKey_Delete, GLFW_KEY_DELETE},      {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
                {ImGuiKey_Space, GLFW_KEY_SPACE},       {ImGuiKey_Enter, GLFW_KEY_ENTER},        {ImGuiKey_Escape, GLFW_KEY_ESCAPE},
                {ImGuiKey_KeyPadEnter, GLFW_KEY_KP_ENTER}, {ImGuiKey_A, GLFW_KEY_A},             {ImGuiKey_C, GLFW_KEY_C},
                {ImGuiKey_V, GLFW_KEY_V},               {ImGuiKey_X, GLFW_KEY_X},                {ImGuiKey_Y, GLFW_KEY_Y},
                {ImGuiKey_Z, GLFW_KEY_Z}};
            // ImGui looks its named keys up through this map, so the tests can pass GLFW key
            // numbers straight to IsKeyDown and IsKeyPressed.
            for (const auto& [named, key] : keys) io.KeyMap[named] = key;
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            // Asking for the pixels builds the font atlas, which NewFrame requires; the pixels
            // themselves are not used, since nothing is rendered.
            io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        }
        ~queued_imgui() { ImGui::DestroyContext(context); }
        // A copy would hold the same context pointer, and its destructor would destroy the context
        // a second time.
        queued_imgui(const queued_imgui&) = delete;
        queued_imgui& operator=(const queued_imgui&) = delete;

        // Runs one whole frame. BeginFrame must come before NewFrame, which works out presses,
        // clicks and key repeats from what ImGuiIO holds at that moment. EndFrame is enough to
        // close the frame, as no draw data is wanted.
        void Frame(const std::function<void()>& draw)
        {
            ImGuiIO& io = ImGui::GetIO();
            // Half a second is longer than ImGui's default double-click time, so clicks handed
            // over in separate frames don't join into a double click.
            io.DeltaTime = 0.5f;
            queue.BeginFrame(io);
            ImGui::NewFrame();
            draw();
            ImGui::EndFrame();
        }

        void Deliver(const window_event& event)
        {
            if (event.key < 0)
                queue.OnCharacter(event.character);
            else
                queue.OnKey(event.key, event.action);
        }
        void Deliver(const keystrokes& strokes)
        {
            for (const window_event& event : strokes.events) Deliver(event);
        }

        // A click at `at` between two frames, pressed and let go at once.
        void Click(ImVec2 at)
        {
            queue.OnButton(0, GLFW_PRESS, 0.0, at.x, at.y, std::nullopt);
            queue.OnButton(0, GLFW_RELEASE, 0.0, at.x, at.y, std::nullopt);
        }

        // Quick clicks (at their places) and keystrokes, in their order, all between two frames,
        // as the window's poll delivers them: the display server keeps each button event's time
        // and place, while the window tells the cursor where the pointer is by the poll, at the
        // last click.
        using click_or_keys = std::variant<ImVec2, keystrokes>;
        // Goes over the input twice: first to collect the time and place of every click, then to
        // deliver clicks and keys in order. For clicks on A and then B the stamps are A at 1000
        // and 1030 ms and B at 1500 and 1530 ms, yet all four OnButton calls report B. Only the
        // stamps tell where the first click was.
        void Poll(const std::vector<click_or_keys>& input)
        {
            std::vector<corvane::platform::button_stamp> stamps;
            ImVec2 pointer;
            u32 milliseconds = 1000;
            for (const click_or_keys& step : input)
            {
                const ImVec2* at = std::get_if<ImVec2>(&step);
                // Keystrokes get no stamp; they only reach the queue in the second pass.
                if (!at) continue;
                const int x = static_cast<int>(at->x), y = static_cast<int>(at->y);
                stamps.push_back({GLFW_MOUSE_BUTTON_LEFT, true, milliseconds, x, y});
                stamps.push_back({GLFW_MOUSE_BUTTON_LEFT, false, milliseconds + 30, x, y});
                milliseconds += 500;
                // Overwritten by each click, so after the loop it holds the place of the last one.
                pointer = *at;
            }
            // The stamps have to be known before the button events they describe are delivered
            // below.
            queue.WatchWaitingEvents(stamps);
            for (const click_or_keys& step : input)
            {
                if (const keystrokes* strokes = std::get_if<keystrokes>(&step))
                {
                    Deliver(*strokes);
                    continue;
                }
                queue.OnButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0.0, pointer.x, pointer.y);
                queue.OnButton(GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0.0, pointer.x, pointer.y);
            }
        }
    };

    // One text field that has the keyboard, the cursor after its text.
    struct queued_text_field : queued_imgui
    {
        // Zeroed, and filled with at most 255 characters, so the text keeps its terminator.
        std::array<char, 256> text{};

        explicit queued_text_field(std::string_view start)
        {
            start.copy(text.data(), text.size() - 1);
            // The field takes the keyboard (it selects its text then), then End puts the
            // cursor after the text.
            Frame(true);
            // A focus request is carried out in a later frame than the one that makes it, so
            // another frame is needed before End can reach the field.
            Frame();
            queue.OnKey(GLFW_KEY_END, GLFW_PRESS);
            queue.OnKey(GLFW_KEY_END, GLFW_RELEASE);
            Frame();
            Frame();
        }

        // Hides the base class's Frame, so the base version has to be named in full inside, or the
        // call would not match. The focus request must come right before the InputText it is meant
        // for.
        void Frame(bool take_keyboard = false)
        {
            queued_imgui::Frame([&] {
                ImGui::Begin("Field");
                if (take_keyboard) ImGui::SetKeyboardFocusHere();
                ImGui::InputText("##text", text.data(), text.size());
                ImGui::End();
            });
        }

        // `per_frame` events between each two frames, then frames until every one is taken.
        std::string Typed(const keystrokes& strokes, std::size_t per_frame)
        {
            // With ten taps (20 events) and three events a frame, the loop makes 7 frames, and 22
            // more follow to drain the queue. With no strokes at all it just makes two frames,
            // which the test of Forget relies on.
            std::size_t next = 0;
            while (next < strokes.events.size())
            {
                for (std::size_t i = 0; i < per_frame && next < strokes.events.size(); ++i) Deliver(strokes.events[next++]);
                Frame();
            }
            // Each frame takes one event at least.
            for (std::size_t i = 0; i < strokes.events.size() + 2; ++i) Frame();
            // InputText writes each edit into the buffer while the field is still active, so the
            // text can be read without leaving the field.
            return text.data();
        }
    };

    struct typing_case
    {
        std::string name;
        std::string start;
        keystrokes strokes;
        std::string result;
    };

    TEST(ImGuiInputQueue, TypingBetweenSlowFramesCountsInFullAndInOrder)
    {
        constexpr int ctrl = GLFW_KEY_LEFT_CONTROL, shift = GLFW_KEY_LEFT_SHIFT, backspace = GLFW_KEY_BACKSPACE, left = GLFW_KEY_LEFT;
        // Each result depends on the order of events. Left, then Backspace in "abc" puts the
        // cursor before c and removes b, giving "ac"; the other way round it would be "ab".
        // Shift+Left selects c, so x replaces it and gives "abx"; had Shift's release overtaken
        // Left, nothing would be selected and the result would be "abxc". 0xE9 comes out as the
        // two UTF-8 bytes C3 A9, after Backspace has removed the c.
        const std::vector<typing_case> cases = {
            {"ten Backspace taps", "abcdefghijklmnop", keystrokes{}.Tap(backspace, 10), "abcdef"},
            {"abc, Backspace, d", "", keystrokes{}.Type("abc").Tap(backspace).Type("d"), "abd"},
            {"Ctrl+A, then a new name", "LevelOne.json", keystrokes{}.Down(ctrl).Tap(GLFW_KEY_A).Up(ctrl).Type("LevelThree.json"), "LevelThree.json"},
            {"a word, Ctrl+Left, one more letter", "", keystrokes{}.Type("abc").Down(ctrl).Tap(left).Up(ctrl).Type("x"), "xabc"},
            {"Backspace down before Left is up", "abc", keystrokes{}.Down(left).Down(backspace).Up(left).Up(backspace), "ac"},
            {"an input method's character while Backspace is down", "abc", keystrokes{}.Down(backspace).Character(0xE9).Up(backspace), "ab\xC3\xA9"},
            {"Shift+Left, Shift let go first, then x", "abc", keystrokes{}.Down(shift).Down(left).Up(shift).Up(left).Type("x"), "abx"},
            {"Shift+Home, Shift let go first, then x", "abc", keystrokes{}.Down(shift).Down(GLFW_KEY_HOME).Up(shift).Up(GLFW_KEY_HOME).Type("x"), "x"},
        };
        // Everything typed while one frame is made, and a few events a frame.
        for (const std::size_t per_frame : {std::size_t{1000}, std::size_t{3}})
            for (const typing_case& c : cases)
            {
                // A new field for each case, so no cursor, selection or held key is left over from
                // the case before.
                queued_text_field field(c.start);
                EXPECT_EQ(field.Typed(c.strokes, per_frame), c.result) << c.name << ", " << per_frame << " events a frame";
            }
    }

    TEST(ImGuiInputQueue, AKeyHeldOverFramesIsDownInEach)
    {
        queued_text_field field("");
        field.queue.OnKey(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
        // No character is delivered with the key, so this is about key state alone and the field
        // stays empty.
        field.queue.OnKey(GLFW_KEY_X, GLFW_PRESS);
        std::vector<bool> down, shift, pressed;
        for (int frame = 0; frame < 4; ++frame)
        {
            // The release comes before the fourth frame, so X is down in frames 0 to 2 and up in
            // frame 3, while Shift is never let go.
            if (frame == 3) field.queue.OnKey(GLFW_KEY_X, GLFW_RELEASE);
            field.Frame();
            down.push_back(ImGui::IsKeyDown(GLFW_KEY_X));
            shift.push_back(ImGui::GetIO().KeyShift);
            // With repeat off, IsKeyPressed is true just in the frame where the key goes down,
            // even though these frames are long enough for a held key to repeat.
            pressed.push_back(ImGui::IsKeyPressed(GLFW_KEY_X, false));
        }
        EXPECT_EQ(down, (std::vector<bool>{true, true, true, false}));
        EXPECT_EQ(shift, (std::vector<bool>{true, true, true, true}));
        EXPECT_EQ(pressed, (std::vector<bool>{true, false, false, false}));
    }

    TEST(ImGuiInputQueue, WhatWasTypedWhileTheEditorDrewNoFramesIsDropped)
    {
        queued_text_field field("abc");
        keystrokes strokes;
        // Shift goes down last and stays down: the characters must vanish, but the state of a held
        // key must outlive Forget, or its later release would have no press before it.
        strokes.Type("wasd").Down(GLFW_KEY_LEFT_SHIFT);
        for (const window_event& event : strokes.events) field.Deliver(event);
        field.queue.Forget();
        // Typing nothing runs two frames, enough for any character left in the queue to show up in
        // the field.
        EXPECT_EQ(field.Typed({}, 1), "abc");
        EXPECT_TRUE(ImGui::GetIO().KeyShift) << "a key still held is down";
    }

    TEST(ImGuiInputQueue, ANameTypedBetweenTwoFramesLandsInOneFrame)
    {
        // The names cover Shift going down and up in mid-word, spaces, and one key pressed a
        // hundred times in a row, both for a key in the key map (A) and for one outside it (L).
        for (const std::string& name : {std::string("LevelThree.json"), std::string(100, 'a'), std::string(100, 'l'), std::string("echo one two")})
        {
            queued_text_field field("");
            field.Deliver(keystrokes{}.Type(name));
            // A single frame, unlike Typed, which goes on until the queue is empty: plain typing
            // must not be spread over frames.
            field.Frame();
            EXPECT_EQ(field.text.data(), name);
        }
    }

    // A form of two text fields and a Save button (above the fields or below them), the first
    // field with the keyboard; where each widget is, as the last frame drew it.
    struct queued_form : queued_imgui
    {
        // Decides whether Save is handled before or after the first field in a frame, and so
        // whether a click sees text that the field takes in that same frame.
        bool button_first = false;
        std::array<char, 64> first{};
        std::array<char, 64> second{};
        std::optional<std::string> saved; // the first field's text when Save was clicked
        std::map<std::string, ImVec2> centres;

        explicit queued_form(bool button_above, bool first_has_keyboard = true)
            : button_first(button_above)
        {
            // The first frame asks for the keyboard and notes the centres; the second lets the
            // request take effect before a test sends input.
            Frame(first_has_keyboard);
            Frame();
        }

        void Frame(bool take_keyboard = false)
        {
            queued_imgui::Frame([&] {
                // The fixed place and size keep the widgets where they were, so the centres noted
                // in one frame are good for clicks in the next.
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
                ImGui::Begin("Form");
                if (button_first) SaveButton();
                if (take_keyboard) ImGui::SetKeyboardFocusHere();
                ImGui::InputText("##first", first.data(), first.size());
                NoteCentre("first");
                ImGui::InputText("##second", second.data(), second.size());
                NoteCentre("second");
                if (!button_first) SaveButton();
                ImGui::End();
            });
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) Frame();
        }

        void SaveButton()
        {
            // Copies the text as it is at this moment. With the button above the fields,
            // characters handed over in the same frame have not been taken by the field yet, so
            // the click must reach ImGui in a later frame than the text.
            if (ImGui::Button("Save")) saved = first.data();
            NoteCentre("Save");
        }

        // Must be called right after its widget, because ImGui keeps the rectangle of the last
        // item only. Corners (10, 20) and (50, 40) give the centre (30, 30).
        void NoteCentre(const std::string& name)
        {
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            centres[name] = ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
        }
    };

    TEST(ImGuiInputQueue, WhatIsTypedBeforeAClickLandsBeforeItAndWhatIsTypedAfterItAfter)
    {
        for (const bool button_above : {false, true})
        {
            const std::string where = button_above ? "the button above the fields" : "the button below the fields";
            {
                queued_form form(button_above);
                form.Deliver(keystrokes{}.Type("MyNewLevel"));
                form.Click(form.centres["Save"]);
                form.Frames(6);
                EXPECT_EQ(form.saved.value_or("(not clicked)"), "MyNewLevel") << where;
            }
            {
                queued_form form(button_above);
                form.Deliver(keystrokes{}.Type("LevelOne"));
                // This click moves the keyboard between the two names. If it went ahead of the
                // first name or behind the second, both names would end up in one field.
                form.Click(form.centres["second"]);
                form.Deliver(keystrokes{}.Type("LevelTwo"));
                form.Frames(6);
                EXPECT_EQ(form.first.data(), std::string("LevelOne")) << where;
                EXPECT_EQ(form.second.data(), std::string("LevelTwo")) << where;
            }
        }
    }

    TEST(ImGuiInputQueue, WhatIsTypedBetweenTwoQuickClicksLandsInTheFieldClickedFirst)
    {
        for (const bool first_has_keyboard : {false, true})
        {
            const std::string from = first_has_keyboard ? "from the first field" : "from no field";
            {
                queued_form form(false, first_has_keyboard);
                // The last click is at the form's empty corner, and both clicks are reported
                // there. "North" reaches the second field only if the first click is put back at
                // its stamped place and the text is handed over before the last click.
                form.Poll({form.centres["second"], keystrokes{}.Type("North"), ImVec2(300.0f, 280.0f) /* the form's empty corner */});
                form.Frames(6);
                EXPECT_EQ(form.second.data(), std::string("North")) << from;
                EXPECT_EQ(ImGui::GetActiveID(), 0u) << "the last click took the keyboard away, " << from;
            }
            {
                queued_form form(false, first_has_keyboard);
                // Both button events report the centre of the first field, so taking the reported
                // place would put "one" there as well.
                form.Poll({form.centres["second"], keystrokes{}.Type("one"), form.centres["first"], keystrokes{}.Type("two")});
                form.Frames(8);
                EXPECT_EQ(form.second.data(), std::string("one")) << from;
                EXPECT_EQ(form.first.data(), std::string("two")) << from;
            }
        }
    }

    // A form whose one button opens a window (a combo box's list, a popup begun above the
    // button, so only in the frame after the click, a modal dialog) holding one choice; where the
    // opener and the choice are, as the last frame drew them.
    enum class opened_window { combo_list, popup_begun_above, modal };

    struct opening_form : queued_imgui
    {
        opened_window kind;
        bool chosen = false;
        // (-1, -1) means not drawn yet; the test uses this to tell that the choice has never
        // shown.
        ImVec2 opener{-1.0f, -1.0f};
        ImVec2 choice{-1.0f, -1.0f};

        explicit opening_form(opened_window shown)
            : kind(shown)
        {
            Frames(2);
        }

        void Frames(int count)
        {
            for (int i = 0; i < count; ++i) Frame([this] { Draw(); });
        }

        static ImVec2 Middle()
        {
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            return ImVec2((min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f);
        }

        // The popup is begun before the button that opens it. A click in frame N calls OpenPopup
        // after BeginPopup has already returned false, so the choice first exists in frame N + 1,
        // and a second click handed over too early would find nothing there. OpenPopup and
        // BeginPopup are called at the same level of the window, as the popup's id depends on it.
        void Draw()
        {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(600.0f, 500.0f));
            ImGui::Begin("Form");
            if (kind == opened_window::combo_list)
            {
                const bool open = ImGui::BeginCombo("##level", chosen ? "LevelTwo" : "LevelOne");
                // Noted only while the list is closed: once BeginCombo has opened it, the last
                // item is no longer sure to be the combo box itself.
                if (!open) opener = Middle();
                if (open)
                {
                    ImGui::Selectable("LevelOne");
                    if (ImGui::Selectable("LevelTwo")) chosen = true;
                    choice = Middle();
                    ImGui::EndCombo();
                }
            }
            else
            {
                const bool modal = kind == opened_window::modal;
                if (modal ? ImGui::BeginPopupModal("Choose") : ImGui::BeginPopup("Choose"))
                {
                    ImGui::Text("One of them:");
                    if (ImGui::Button("This one")) chosen = true;
                    choice = Middle();
                    ImGui::EndPopup();
                }
                if (ImGui::Button("Open")) ImGui::OpenPopup("Choose");
                opener = Middle();
            }
            ImGui::End();
        }
    };

    TEST(ImGuiInputQueue, AClickOnWhatTheClickBeforeItOpensReachesItWithinOneFrame)
    {
        for (const auto& [kind, name] : {std::pair{opened_window::combo_list, "a combo box's list"},
                                         std::pair{opened_window::popup_begun_above, "a popup begun above its button"},
                                         std::pair{opened_window::modal, "a modal dialog"}})
        {
            // Where the choice shows when the user waits to see it.
            ImVec2 opener, choice;
            {
                // A first form learns where the choice appears, with frames between the steps. The
                // inner scope destroys its context before the second form makes its own.
                opening_form form(kind);
                opener = form.opener;
                form.Click(opener);
                form.Frames(6);
                choice = form.choice;
                ASSERT_GE(choice.x, 0.0f) << name;
            }
            opening_form form(kind);
            // Both clicks are reported at the choice, before the window holding it exists. The
            // opener's click has to take effect first, and the second has to wait until the choice
            // is drawn.
            form.Poll({opener, choice});
            form.Frames(10);
            EXPECT_TRUE(form.chosen) << name;
        }
    }

    // The editor's hot keys must not act on what was typed into a field, whenever the frames that
    // hand a key's press and its character to ImGui come.
    TEST(ImGuiInputQueue, TellsWhetherAKeysLatestPressWasTypedIntoATextField)
    {
        // The answer has three states: nothing while the latest press or its character is still on
        // its way, true when a text field got it, and false when none did.
        const auto period = [](const queued_imgui& imgui) { return imgui.queue.PressWentToTextField(GLFW_KEY_PERIOD); };
        {
            queued_text_field field("");
            field.Deliver(keystrokes{}.Type("4.25"));
            EXPECT_EQ(period(field), std::nullopt) << "not handed on yet";
            field.Frame();
            EXPECT_EQ(period(field), true) << "typed into the field with the keyboard";
            // A second press of the same key, so the true answer just given for the first one must
            // not be kept.
            field.Deliver(keystrokes{}.Type("."));
            field.queue.Forget();
            EXPECT_EQ(period(field), false) << "a press forgotten went nowhere";
        }
        {
            queued_form form(false, false);
            form.Deliver(keystrokes{}.Type("."));
            form.Frame();
            EXPECT_EQ(period(form), std::nullopt) << "its character waits for the next frame";
            form.Frames(2);
            EXPECT_EQ(period(form), false) << "typed with no field active";
        }
        {
            // A click on a field, and a number typed after it, all while one slow frame is made.
            queued_form form(false, false);
            form.Poll({form.centres["second"], keystrokes{}.Type("2.5")});
            form.Frame();
            EXPECT_EQ(period(form), std::nullopt) << "the click goes first";
            form.Frames(3);
            EXPECT_EQ(period(form), true);
            EXPECT_STREQ(form.second.data(), "2.5");
        }
        {
            // A "." typed right after Enter, which takes the keyboard from the field, goes out
            // while no field has it; the field gets the keyboard back (as the console's input
            // line does) and its character.
            queued_form form(false);
            // The field must end up with "4.": Enter takes the keyboard away after the 4, and
            // Frame(true) below gives it back in time for the full stop's character. The answer
            // then has to follow where the character went, not which field was active when the key
            // went down.
            form.Deliver(keystrokes{}.Type("4").Tap(GLFW_KEY_ENTER).Type("."));
            form.Frame();
            form.Frame(true);
            form.Frames(4);
            EXPECT_STREQ(form.first.data(), "4.");
            EXPECT_EQ(period(form), true);
        }
        {
            // Keys the window never reported here: as a field has the keyboard.
            queued_form with_field(false, true);
            EXPECT_EQ(with_field.queue.PressWentToTextField(GLFW_KEY_F11), true);
            // Clicking the button takes the keyboard from the field, so the same question about
            // the same unreported key now gets the other answer.
            with_field.Click(with_field.centres["Save"]);
            with_field.Frames(2);
            EXPECT_EQ(with_field.queue.PressWentToTextField(GLFW_KEY_F11), false);
        }
        // Key numbers run from 0 to key_count - 1, so this is the first one out of range; it must
        // give false and not read past the end.
        EXPECT_EQ(queued_imgui{}.queue.PressWentToTextField(imgui_input_queue::key_count), false) << "no such key";
    }

    TEST(ImGuiInputQueue, TheConsoleRunsEachLineTypedBetweenTwoFrames)
    {
        queued_imgui imgui;
        // Declared before the commands and the console, which are built on it and so must be
        // destroyed first; the test reads should_close from it at the end.
        custom_command_struct value;
        terminal_commands commands{value};
        corvane::editor::term::terminal console{commands};
        const auto frame = [&] {
            imgui.Frame([&] {
                ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
                ImGui::SetNextWindowSize(ImVec2(600.0f, 300.0f));
                console.Show();
            });
        };
        frame();
        // The input line is right below the message panel.
        const ImGuiWindow* panel = editor_test::probe::WindowNamed("##terminal_messages");
        ASSERT_NE(panel, nullptr);
        // Aims at the middle of the line below the panel: down by the panel's height, the gap
        // between items and half the height of a framed widget.
        imgui.Click(ImVec2(panel->Pos.x + panel->Size.x / 2.0f,
                           panel->Pos.y + panel->Size.y + ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeight() / 2.0f));
        frame();
        frame();
        // WantTextInput is worked out when a frame begins, from what was active before, so it
        // shows the click's effect a frame late.
        ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the console's input line has the keyboard";

        // Each Enter has to run the text typed before it and nothing more. If both lines arrived
        // before the first Enter was handled, the console would see "echo onequit".
        imgui.Deliver(keystrokes{}.Type("echo one").Tap(GLFW_KEY_ENTER).Type("quit").Tap(GLFW_KEY_ENTER));
        for (int i = 0; i < 12; ++i) frame();
        std::vector<std::string> said;
        for (const auto& line : console.Messages()) said.push_back(line.text);
        // Each command is echoed with "> " before its output, so this list also shows that echo
        // had finished before quit ran.
        EXPECT_EQ(said, (std::vector<std::string>{"> echo one", "one", "> quit"}));
        EXPECT_TRUE(value.should_close) << "quit ran";
    }

    TEST(ImGuiInputQueue, TheFileDialogKeepsTheKeyboardInItsFieldWhenEnterOpensAFolder)
    {
        namespace fs = std::filesystem;
        // mkdtemp replaces the six X's in place with a unique name, so it needs a string it can
        // write to.
        std::string pattern = (fs::temp_directory_path() / "corvane_typed_path_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The temporary directory may be reached through a symbolic link; the resolved path makes
        // the comparison with the dialog's selected path hold.
        const fs::path root = fs::canonical(pattern);
        fs::create_directories(root / "Levels");
        std::ofstream(root / "Levels" / "MyLevel.json") << "{}";

        {
            queued_imgui imgui;
            corvane::editor::file_dialog dialog;
            dialog.current_path = root.string() + "/";
            bool shown = false;
            bool chosen = false;
            const auto frame = [&] {
                imgui.Frame([&] {
                    // Opens the popup in the first frame only; opening it again in each frame
                    // would bring it back after the dialog had closed it.
                    if (!shown) ImGui::OpenPopup("Open Scene");
                    shown = true;
                    // The call stands to the left of || so that the dialog is drawn in every
                    // frame, even after it has returned true once, and chosen stays true from then
                    // on.
                    chosen = dialog.ShowFileDialog("Open Scene", corvane::editor::file_dialog::open_mode, ImVec2(800.0f, 500.0f), ".json") || chosen;
                });
            };
            frame();
            frame();
            // The click lands half a widget's height above input_position and halfway along the
            // field's width.
            imgui.Click(ImVec2(dialog.input_position.x + dialog.input_width / 2.0f, dialog.input_position.y - ImGui::GetFrameHeight() / 2.0f));
            frame();
            frame();
            ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the name field has the keyboard";

            // The first Enter opens the folder and the second picks the file. The file name is
            // typed with no click between, so it arrives only if the field has the keyboard again
            // by then.
            imgui.Deliver(keystrokes{}.Type((root / "Levels").string()).Tap(GLFW_KEY_ENTER).Type("MyLevel.json").Tap(GLFW_KEY_ENTER));
            // Stops at the first frame in which a file is chosen, and gives up after twelve.
            for (int i = 0; i < 12 && !chosen; ++i) frame();
            EXPECT_TRUE(chosen);
            EXPECT_EQ(dialog.selected_path, (root / "Levels" / "MyLevel.json").string());
        }
        std::error_code ignored;
        // With an error_code, remove_all reports a failure instead of throwing, so a failed
        // clean-up doesn't fail the test.
        fs::remove_all(root, ignored);
    }
}
