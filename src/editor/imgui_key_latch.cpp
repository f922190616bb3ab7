#include "editor/imgui_key_latch.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

namespace corvane::editor
{
    namespace
    {
        // GLFW's callbacks carry no pointer of their own (the window's belongs to the window
        // system), so the one installed latch is found here.
        imgui_key_latch* installed = nullptr;
        GLFWkeyfun installed_next = nullptr;

        void LatchKey(GLFWwindow* window, int key, int scancode, int action, int mods)
        {
            if (installed) installed->OnKey(key, action);
            if (installed_next) installed_next(window, key, scancode, action, mods);
        }

        bool EitherDown(const ImGuiIO& io, int left, int right) { return io.KeysDown[left] || io.KeysDown[right]; }
    }

    imgui_key_latch::~imgui_key_latch()
    {
        // A window already gone took its callbacks with it: only the pointer to this is left.
        if (installed != this) return;
        installed = nullptr;
        installed_next = nullptr;
    }

    void imgui_key_latch::Install(GLFWwindow* window)
    {
        if (!window) return;
        m_window = window;
        installed_next = glfwSetKeyCallback(window, LatchKey);
        installed = this;
    }

    void imgui_key_latch::Uninstall()
    {
        if (installed != this) return;
        if (m_window) glfwSetKeyCallback(m_window, installed_next);
        installed = nullptr;
        installed_next = nullptr;
        m_window = nullptr;
    }

    void imgui_key_latch::OnKey(int key, int action)
    {
        if (key < 0 || key >= key_count) return;
        if (action == GLFW_PRESS)
        {
            m_down.set(key);
            m_tapped.reset(key);
        }
        else if (action == GLFW_RELEASE)
        {
            if (m_down.test(key)) m_tapped.set(key);
            m_down.reset(key);
        }
    }

    void imgui_key_latch::BeginFrame(ImGuiIO& io)
    {
        for (int key = 0; key < key_count; ++key)
        {
            if (m_shown.test(key)) io.KeysDown[key] = m_down.test(key);
            if (m_tapped.test(key)) io.KeysDown[key] = true;
        }
        m_shown = m_tapped;
        m_tapped.reset();
        // The back-end derives the modifiers in its callback; a tapped modifier must count too.
        io.KeyCtrl = EitherDown(io, GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL);
        io.KeyShift = EitherDown(io, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT);
        io.KeyAlt = EitherDown(io, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT);
        io.KeySuper = EitherDown(io, GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER);
    }

    void imgui_key_latch::Forget()
    {
        m_tapped.reset();
    }
}
