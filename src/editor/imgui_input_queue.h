#pragma once
#include "editor/imgui_click_latch.h"
#include "platform/button_event_times.h"

#include <bitset>
#include <deque>
#include <optional>
#include <vector>

struct GLFWwindow;
struct ImGuiIO;

namespace corvane::editor
{
    // Dear ImGui 1.86 has no input queue: it reads the keys and buttons as they stand once a
    // frame, so at a few frames a second a key tapped between two frames is missed, two taps of
    // it count once, and the characters typed (which it does queue) lose their place among the
    // keys and the clicks. This queue stands in front of the GLFW back-end's key, character and
    // mouse button callbacks, keeps the presses, releases and characters in the order they came,
    // and gives each frame the longest run of them that ImGui takes in that order; the rest
    // waits for the next frame:
    // - a key changes once a frame: its second press or release waits;
    // - a text field reads all of a frame's characters before its keys, with the frame's
    //   modifiers, and acts on one key press a frame: after the press of a key other than a
    //   modifier, a character, a modifier's press or release or another such press waits, and
    //   after a character, a modifier's press or release waits;
    // - while a text field has the keyboard, the keys it does not act on (all but Backspace,
    //   Delete, Enter, Tab, the arrows, Home, End, Page Up and Down, Insert and Escape, with
    //   Ctrl, Alt and Super up) hold nothing back: ImGui sees them as the run leaves them, and a
    //   name typed lands in one frame; Shift among them still waits after a key the field acts
    //   on, so that Shift+Left selects whichever of the two is let go first;
    // - Enter takes the keyboard from a field that gets it back a frame or two later (the
    //   console's input line, the file dialog's name), and characters ImGui is given in between
    //   are lost: for two frames after a field gave the keyboard up, characters wait for the next
    //   to take it; so do the characters typed after a Tab until the field it reaches is active
    //   (imgui_tab_focus), which takes nothing in the frame it becomes active in;
    // - a frame takes buttons or keys and characters, never both, so that what was typed before a
    //   click has landed by the click, and a click lands before what is typed after it; the
    //   buttons a frame shows are the click latch's (imgui_click_latch);
    // - a press waits while a window the last frame opened (a menu, a popup, a combo box's list,
    //   a dialog) is still hidden from the pointer (imgui_pointer_reach): ImGui lets the pointer
    //   reach such a window only from the frame after the one that lays it out, and the press
    //   reaches it as it would had the user waited to see it.
    // A key held across frames is down in each of them. Whether a key's press went to a text
    // field is known by this order too, which the editor's own shortcuts ask (imgui_system).
    class imgui_input_queue
    {
    public:
        static constexpr int key_count = 512; // the size of ImGui 1.86's io.KeysDown
        // Frames after a text field gave the keyboard up in which characters wait for one.
        static constexpr int frames_characters_wait = 2;

        imgui_input_queue() = default;
        ~imgui_input_queue();
        imgui_input_queue(const imgui_input_queue&) = delete;
        imgui_input_queue& operator=(const imgui_input_queue&) = delete;

        // After the back-end has installed its callbacks. One window has a queue at a time.
        void Install(GLFWwindow* window);
        // Before the back-end puts the window's own callbacks back.
        void Uninstall();

        // Right before the window's events are polled: notes the times and places of the button
        // events waiting to be polled.
        void WatchWaitingEvents();
        // The same, with the waiting button events as the window system tells them.
        void WatchWaitingEvents(std::vector<platform::button_stamp> waiting);

        // One key event as the window reports it (GLFW key code and action).
        void OnKey(int key, int action);
        // One character typed, as a Unicode code point.
        void OnCharacter(unsigned int character);
        // One button event as the window reports it, at `seconds` on the program's clock, with
        // the cursor's place as the window reports it; the server's time and the event's own place
        // are found among the waiting events' stamps.
        void OnButton(int button, int action, double seconds, float x, float y);
        void OnButton(int button, int action, double seconds, float x, float y, std::optional<u32> server_milliseconds);

        // Between the back-end's new frame and ImGui's: the keys, characters and buttons of this
        // frame.
        void BeginFrame(ImGuiIO& io);
        // What was typed or clicked while the editor draws no frames is old by the time it does:
        // the keys take the state they have now, the characters and clicks are dropped.
        void Forget();

        // Whether the latest press of `key` was typed into a text field: the press, or the
        // character it typed, was handed to ImGui while a field had the keyboard. Empty while
        // either still waits here; false for a press forgotten. Of a key the window never
        // reported here, whether a field has the keyboard as the last frame left it.
        std::optional<bool> PressWentToTextField(int key) const;

    private:
        static constexpr int no_key = -1;
        enum class event_kind { key, character, button };
        struct input_event
        {
            event_kind kind = event_kind::key;
            int key = 0; // for a character, the key whose press typed it, or none
            bool down = false;
            unsigned int character = 0;
            imgui_click_latch::button_event button;
        };

        // Whether a text field has the keyboard as the last frame left it.
        static bool TextFieldHasKeyboard();
        // A key the text field with the keyboard does not act on, as the run so far left the modifiers.
        bool IsPlainKey(int key, const ImGuiIO& io) const;

        std::deque<input_event> m_waiting;
        std::bitset<key_count> m_down; // as the last frame showed them
        std::bitset<key_count> m_typed_into_field; // by the latest press handed on
        std::bitset<key_count> m_reported; // pressed at least once
        int m_typing_key = no_key; // the key pressed last and not yet let go, as the window reports them
        imgui_click_latch m_buttons;
        std::vector<platform::button_stamp> m_stamps;
        int m_frames_without_text_field = frames_characters_wait + 1;
        GLFWwindow* m_window = nullptr;
    };
}
