#include "editor/imgui_input_queue.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace corvane::editor
{
    namespace
    {
        // GLFW's callbacks carry no pointer of their own (the window's belongs to the window
        // system), so the one installed queue is found here.
        imgui_input_queue* installed = nullptr;
        GLFWkeyfun next_key_callback = nullptr;
        GLFWcharfun next_character_callback = nullptr;

        // The back-end's callbacks, called next, still write the keys and characters into ImGui
        // as they arrive (and hand them on to the window's own); each frame replaces what they
        // wrote with the queue's run.
        void QueueKey(GLFWwindow* window, int key, int scancode, int action, int mods)
        {
            if (installed) installed->OnKey(key, action);
            if (next_key_callback) next_key_callback(window, key, scancode, action, mods);
        }

        void QueueCharacter(GLFWwindow* window, unsigned int character)
        {
            if (installed) installed->OnCharacter(character);
            if (next_character_callback) next_character_callback(window, character);
        }

        bool IsModifier(int key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }
    }

    imgui_input_queue::~imgui_input_queue()
    {
        // A window already gone took its callbacks with it: only the pointer to this is left.
        if (installed != this) return;
        installed = nullptr;
        next_key_callback = nullptr;
        next_character_callback = nullptr;
    }

    void imgui_input_queue::Install(GLFWwindow* window)
    {
        if (!window) return;
        m_window = window;
        next_key_callback = glfwSetKeyCallback(window, QueueKey);
        next_character_callback = glfwSetCharCallback(window, QueueCharacter);
        installed = this;
    }

    void imgui_input_queue::Uninstall()
    {
        if (installed != this) return;
        if (m_window)
        {
            glfwSetKeyCallback(m_window, next_key_callback);
            glfwSetCharCallback(m_window, next_character_callback);
        }
        installed = nullptr;
        next_key_callback = nullptr;
        next_character_callback = nullptr;
        m_window = nullptr;
    }

    void imgui_input_queue::OnKey(int key, int action)
    {
        // ImGui repeats a held key itself.
        if (key < 0 || key >= key_count || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
        m_waiting.push_back({key, action == GLFW_PRESS, 0});
    }

    void imgui_input_queue::OnCharacter(unsigned int character)
    {
        m_waiting.push_back({no_key, false, character});
    }

    void imgui_input_queue::BeginFrame(ImGuiIO& io)
    {
        io.InputQueueCharacters.resize(0);
        std::bitset<key_count> changed;
        bool typed = false;
        bool pressed = false;
        for (; !m_waiting.empty(); m_waiting.pop_front())
        {
            const input_event& event = m_waiting.front();
            if (event.key == no_key)
            {
                if (pressed) break;
                io.AddInputCharacter(event.character);
                typed = true;
                continue;
            }
            if (m_down.test(event.key) == event.down) continue;
            const bool modifier = IsModifier(event.key);
            if (changed.test(event.key) || (typed && modifier) || (pressed && event.down && !modifier)) break;
            m_down.set(event.key, event.down);
            changed.set(event.key);
            pressed = pressed || (event.down && !modifier);
        }
        for (int key = 0; key < key_count; ++key) io.KeysDown[key] = m_down.test(key);
        io.KeyCtrl = m_down.test(GLFW_KEY_LEFT_CONTROL) || m_down.test(GLFW_KEY_RIGHT_CONTROL);
        io.KeyShift = m_down.test(GLFW_KEY_LEFT_SHIFT) || m_down.test(GLFW_KEY_RIGHT_SHIFT);
        io.KeyAlt = m_down.test(GLFW_KEY_LEFT_ALT) || m_down.test(GLFW_KEY_RIGHT_ALT);
        io.KeySuper = m_down.test(GLFW_KEY_LEFT_SUPER) || m_down.test(GLFW_KEY_RIGHT_SUPER);
    }

    void imgui_input_queue::Forget()
    {
        for (const input_event& event : m_waiting)
            if (event.key != no_key) m_down.set(event.key, event.down);
        m_waiting.clear();
    }
}
