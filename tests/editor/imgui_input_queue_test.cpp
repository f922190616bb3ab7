#include "editor/imgui_input_queue.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

    // Keystrokes as GLFW reports them: a typed letter is its key going down, its character, and
    // its key coming up; a capital has Shift held around it.
    struct keystrokes
    {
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
        keystrokes& Type(std::string_view text)
        {
            for (const char c : text)
            {
                const bool capital = c >= 'A' && c <= 'Z';
                const int key = c == '.' ? GLFW_KEY_PERIOD : GLFW_KEY_A + (capital ? c - 'A' : c - 'a');
                if (capital) Down(GLFW_KEY_LEFT_SHIFT);
                Down(key).Character(static_cast<unsigned char>(c)).Up(key);
                if (capital) Up(GLFW_KEY_LEFT_SHIFT);
            }
            return *this;
        }
    };

    // ImGui without a window, with one text field that has the keyboard, its frames half a
    // second apart: the events between two frames reach the queue as the window's poll
    // delivers them.
    struct queued_text_field
    {
        ImGuiContext* context = ImGui::CreateContext();
        imgui_input_queue queue;
        std::array<char, 128> text{};

        explicit queued_text_field(std::string_view start)
        {
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = ImVec2(800.0f, 600.0f);
            io.IniFilename = nullptr;
            // Where ImGui finds its named keys, as the GLFW back-end maps them.
            const std::pair<ImGuiKey, int> keys[] = {{ImGuiKey_LeftArrow, GLFW_KEY_LEFT}, {ImGuiKey_RightArrow, GLFW_KEY_RIGHT},
                                                     {ImGuiKey_Home, GLFW_KEY_HOME},       {ImGuiKey_End, GLFW_KEY_END},
                                                     {ImGuiKey_Delete, GLFW_KEY_DELETE},   {ImGuiKey_Backspace, GLFW_KEY_BACKSPACE},
                                                     {ImGuiKey_Enter, GLFW_KEY_ENTER},     {ImGuiKey_A, GLFW_KEY_A}};
            for (const auto& [named, key] : keys) io.KeyMap[named] = key;
            unsigned char* pixels = nullptr;
            int width = 0, height = 0;
            io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
            start.copy(text.data(), text.size() - 1);
            // The field takes the keyboard (it selects its text then), then End puts the
            // cursor after the text.
            Frame(true);
            Frame();
            queue.OnKey(GLFW_KEY_END, GLFW_PRESS);
            queue.OnKey(GLFW_KEY_END, GLFW_RELEASE);
            Frame();
            Frame();
        }
        ~queued_text_field() { ImGui::DestroyContext(context); }

        void Frame(bool take_keyboard = false)
        {
            ImGuiIO& io = ImGui::GetIO();
            io.DeltaTime = 0.5f;
            queue.BeginFrame(io);
            ImGui::NewFrame();
            ImGui::Begin("Field");
            if (take_keyboard) ImGui::SetKeyboardFocusHere();
            ImGui::InputText("##text", text.data(), text.size());
            ImGui::End();
            ImGui::EndFrame();
        }

        void Deliver(const window_event& event)
        {
            if (event.key < 0)
                queue.OnCharacter(event.character);
            else
                queue.OnKey(event.key, event.action);
        }

        // `per_frame` events between each two frames, then frames until every one is taken.
        std::string Typed(const keystrokes& strokes, std::size_t per_frame)
        {
            std::size_t next = 0;
            while (next < strokes.events.size())
            {
                for (std::size_t i = 0; i < per_frame && next < strokes.events.size(); ++i) Deliver(strokes.events[next++]);
                Frame();
            }
            // Each frame takes one event at least.
            for (std::size_t i = 0; i < strokes.events.size() + 2; ++i) Frame();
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
        constexpr int ctrl = GLFW_KEY_LEFT_CONTROL, backspace = GLFW_KEY_BACKSPACE, left = GLFW_KEY_LEFT;
        const std::vector<typing_case> cases = {
            {"ten Backspace taps", "abcdefghijklmnop", keystrokes{}.Tap(backspace, 10), "abcdef"},
            {"abc, Backspace, d", "", keystrokes{}.Type("abc").Tap(backspace).Type("d"), "abd"},
            {"Ctrl+A, then a new name", "LevelOne.json", keystrokes{}.Down(ctrl).Tap(GLFW_KEY_A).Up(ctrl).Type("LevelThree.json"), "LevelThree.json"},
            {"a word, Ctrl+Left, one more letter", "", keystrokes{}.Type("abc").Down(ctrl).Tap(left).Up(ctrl).Type("x"), "xabc"},
            {"Backspace down before Left is up", "abc", keystrokes{}.Down(left).Down(backspace).Up(left).Up(backspace), "ac"},
            {"an input method's character while Backspace is down", "abc", keystrokes{}.Down(backspace).Character(0xE9).Up(backspace), "ab\xC3\xA9"},
        };
        // Everything typed while one frame is made, and a few events a frame.
        for (const std::size_t per_frame : {std::size_t{1000}, std::size_t{3}})
            for (const typing_case& c : cases)
            {
                queued_text_field field(c.start);
                EXPECT_EQ(field.Typed(c.strokes, per_frame), c.result) << c.name << ", " << per_frame << " events a frame";
            }
    }

    TEST(ImGuiInputQueue, AKeyHeldOverFramesIsDownInEach)
    {
        queued_text_field field("");
        field.queue.OnKey(GLFW_KEY_LEFT_SHIFT, GLFW_PRESS);
        field.queue.OnKey(GLFW_KEY_X, GLFW_PRESS);
        std::vector<bool> down, shift, pressed;
        for (int frame = 0; frame < 4; ++frame)
        {
            if (frame == 3) field.queue.OnKey(GLFW_KEY_X, GLFW_RELEASE);
            field.Frame();
            down.push_back(ImGui::IsKeyDown(GLFW_KEY_X));
            shift.push_back(ImGui::GetIO().KeyShift);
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
        strokes.Type("wasd").Down(GLFW_KEY_LEFT_SHIFT);
        for (const window_event& event : strokes.events) field.Deliver(event);
        field.queue.Forget();
        EXPECT_EQ(field.Typed({}, 1), "abc");
        EXPECT_TRUE(ImGui::GetIO().KeyShift) << "a key still held is down";
    }
}
