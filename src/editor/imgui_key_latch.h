#pragma once
#include <bitset>

struct GLFWwindow;
struct ImGuiIO;

namespace corvane::editor
{
    // Dear ImGui 1.86 has no input queue: its GLFW back-end writes `io.KeysDown` as key events
    // arrive, so a key pressed and released between two editor frames is never seen down (Enter
    // in a text field is lost at a few frames a second). The latch stands in front of the
    // back-end's key callback, notes such taps, and shows each one down for the ImGui frame that
    // follows; the frame after sees the key as it really is. Mouse buttons have a latch of their
    // own (imgui_click_latch).
    class imgui_key_latch
    {
    public:
        static constexpr int key_count = 512; // the size of ImGui 1.86's io.KeysDown

        imgui_key_latch() = default;
        ~imgui_key_latch();
        imgui_key_latch(const imgui_key_latch&) = delete;
        imgui_key_latch& operator=(const imgui_key_latch&) = delete;

        // After the back-end has installed its callbacks. One window has a latch at a time.
        void Install(GLFWwindow* window);
        // Before the back-end puts the window's own callbacks back.
        void Uninstall();

        // One key event as the window reports it (GLFW key code and action).
        void OnKey(int key, int action);

        // Between the back-end's new frame and ImGui's.
        void BeginFrame(ImGuiIO& io);
        // Taps made while the editor draws no frames are old by the time it does.
        void Forget();

    private:
        std::bitset<key_count> m_down;
        std::bitset<key_count> m_tapped;
        std::bitset<key_count> m_shown;
        GLFWwindow* m_window = nullptr;
    };
}
