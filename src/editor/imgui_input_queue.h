#pragma once
#include <bitset>
#include <deque>

struct GLFWwindow;
struct ImGuiIO;

namespace corvane::editor
{
    // Dear ImGui 1.86 has no input queue: it reads the keys as they stand once a frame, so at a
    // few frames a second a key tapped between two frames is missed, two taps of it count once,
    // and the characters typed (which it does queue) lose their place among the keys. This queue
    // stands in front of the GLFW back-end's key and character callbacks, keeps the presses,
    // releases and characters in the order they came, and gives each frame the longest run of
    // them that ImGui takes in that order; the rest waits for the next frame:
    // - a key changes once a frame: its second press or release waits;
    // - a text field reads all of a frame's characters before its keys, with the frame's
    //   modifiers, and acts on one key press a frame: after the press of a key other than a
    //   modifier, a character or another such press waits, and after a character, a
    //   modifier's press or release waits.
    // A key held across frames is down in each of them. Mouse buttons have a latch of their own
    // (imgui_click_latch).
    class imgui_input_queue
    {
    public:
        static constexpr int key_count = 512; // the size of ImGui 1.86's io.KeysDown

        imgui_input_queue() = default;
        ~imgui_input_queue();
        imgui_input_queue(const imgui_input_queue&) = delete;
        imgui_input_queue& operator=(const imgui_input_queue&) = delete;

        // After the back-end has installed its callbacks. One window has a queue at a time.
        void Install(GLFWwindow* window);
        // Before the back-end puts the window's own callbacks back.
        void Uninstall();

        // One key event as the window reports it (GLFW key code and action).
        void OnKey(int key, int action);
        // One character typed, as a Unicode code point.
        void OnCharacter(unsigned int character);

        // Between the back-end's new frame and ImGui's: the keys and characters of this frame.
        void BeginFrame(ImGuiIO& io);
        // What was typed while the editor draws no frames is old by the time it does: the keys
        // take the state they have now, the characters are dropped.
        void Forget();

    private:
        static constexpr int no_key = -1;
        struct input_event
        {
            int key = no_key; // no_key: a character
            bool down = false;
            unsigned int character = 0;
        };

        std::deque<input_event> m_waiting;
        std::bitset<key_count> m_down; // as the last frame showed them
        GLFWwindow* m_window = nullptr;
    };
}
