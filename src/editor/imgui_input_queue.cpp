#include "editor/imgui_input_queue.h"

#include "editor/imgui_pointer_reach.h"
#include "editor/imgui_tab_focus.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace corvane::editor
{
    namespace
    {
        // GLFW's callbacks carry no pointer of their own (the window's belongs to the window
        // system), so the one installed queue is found here.
        imgui_input_queue* installed = nullptr;
        GLFWkeyfun next_key_callback = nullptr;
        GLFWcharfun next_character_callback = nullptr;
        GLFWmousebuttonfun next_button_callback = nullptr;

        // The back-end's callbacks, called next, still write the keys, characters and buttons into
        // ImGui as they arrive (and hand them on to the window's own); each frame replaces what
        // they wrote with the queue's run.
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

        void QueueButton(GLFWwindow* window, int button, int action, int mods)
        {
            if (installed)
            {
                double x = 0.0, y = 0.0;
                glfwGetCursorPos(window, &x, &y);
                installed->OnButton(button, action, glfwGetTime(), static_cast<float>(x), static_cast<float>(y));
            }
            if (next_button_callback) next_button_callback(window, button, action, mods);
        }

        bool IsModifier(int key) { return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER; }
        bool IsShift(int key) { return key == GLFW_KEY_LEFT_SHIFT || key == GLFW_KEY_RIGHT_SHIFT; }

        // The entries of ImGui's key map a text field acts on without Ctrl or Super: all but the
        // space bar (typed as its character) and the letters of its shortcuts.
        bool TextFieldActsOn(ImGuiKey named)
        {
            switch (named)
            {
            case ImGuiKey_Space:
            case ImGuiKey_A:
            case ImGuiKey_C:
            case ImGuiKey_V:
            case ImGuiKey_X:
            case ImGuiKey_Y:
            case ImGuiKey_Z:
                return false;
            default:
                return true;
            }
        }
    }

    imgui_input_queue::~imgui_input_queue()
    {
        // A window already gone took its callbacks with it: only the pointer to this is left.
        if (installed != this) return;
        installed = nullptr;
        next_key_callback = nullptr;
        next_character_callback = nullptr;
        next_button_callback = nullptr;
    }

    void imgui_input_queue::Install(GLFWwindow* window)
    {
        if (!window) return;
        m_window = window;
        next_key_callback = glfwSetKeyCallback(window, QueueKey);
        next_character_callback = glfwSetCharCallback(window, QueueCharacter);
        next_button_callback = glfwSetMouseButtonCallback(window, QueueButton);
        installed = this;
    }

    void imgui_input_queue::Uninstall()
    {
        if (installed != this) return;
        if (m_window)
        {
            glfwSetKeyCallback(m_window, next_key_callback);
            glfwSetCharCallback(m_window, next_character_callback);
            glfwSetMouseButtonCallback(m_window, next_button_callback);
        }
        installed = nullptr;
        next_key_callback = nullptr;
        next_character_callback = nullptr;
        next_button_callback = nullptr;
        m_window = nullptr;
    }

    void imgui_input_queue::WatchWaitingEvents() { WatchWaitingEvents(platform::WaitingButtonStamps(m_window)); }

    void imgui_input_queue::WatchWaitingEvents(std::vector<platform::button_stamp> waiting)
    {
        // Stamps left from the last poll belong to events it did not deliver to this window.
        m_stamps = std::move(waiting);
    }

    void imgui_input_queue::OnKey(int key, int action)
    {
        // ImGui repeats a held key itself.
        if (key < 0 || key >= key_count || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
        m_waiting.push_back({.kind = event_kind::key, .key = key, .down = action == GLFW_PRESS});
        // The window reports a keystroke's character between its key's press and release.
        if (action == GLFW_PRESS)
        {
            m_reported.set(static_cast<std::size_t>(key));
            m_typing_key = key;
        }
        else if (key == m_typing_key)
        {
            m_typing_key = no_key;
        }
    }

    void imgui_input_queue::OnCharacter(unsigned int character)
    {
        m_waiting.push_back({.kind = event_kind::character, .key = m_typing_key, .character = character});
    }

    void imgui_input_queue::OnButton(int button, int action, double seconds, float x, float y)
    {
        std::optional<u32> server_milliseconds;
        const bool press = action == GLFW_PRESS;
        const auto stamp = std::find_if(m_stamps.begin(), m_stamps.end(), [&](const platform::button_stamp& s) { return s.button == button && s.press == press; });
        if (stamp != m_stamps.end())
        {
            // The window reports where the pointer is by the poll: a quick click and a move on to
            // the next one, both made between two frames, would put the click at the next one.
            server_milliseconds = stamp->milliseconds;
            x = static_cast<float>(stamp->x);
            y = static_cast<float>(stamp->y);
            m_stamps.erase(m_stamps.begin(), stamp + 1);
        }
        OnButton(button, action, seconds, x, y, server_milliseconds);
    }

    void imgui_input_queue::OnButton(int button, int action, double seconds, float x, float y, std::optional<u32> server_milliseconds)
    {
        if (button < 0 || button >= imgui_click_latch::button_count || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
        m_waiting.push_back({.kind = event_kind::button, .button = {button, action == GLFW_PRESS, seconds, server_milliseconds, x, y}});
    }

    bool imgui_input_queue::TextFieldHasKeyboard()
    {
        // Not io.WantTextInput: ImGui sets it as a frame begins from whether a field was active
        // when the frame before drew it, so it still holds in the frame after Enter took the
        // keyboard from the field, and again in the frame that gives it back.
        const ImGuiContext* context = ImGui::GetCurrentContext();
        return context && context->ActiveId != 0 && context->ActiveId == context->InputTextState.ID;
    }

    bool imgui_input_queue::IsPlainKey(int key, const ImGuiIO& io) const
    {
        if (IsModifier(key) && !IsShift(key)) return false;
        for (const int modifier : {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL, GLFW_KEY_LEFT_ALT, GLFW_KEY_RIGHT_ALT,
                                   GLFW_KEY_LEFT_SUPER, GLFW_KEY_RIGHT_SUPER})
            if (m_down.test(static_cast<std::size_t>(modifier))) return false;
        for (int named = 0; named < ImGuiKey_COUNT; ++named)
            if (io.KeyMap[named] == key && TextFieldActsOn(named)) return false;
        return true;
    }

    void imgui_input_queue::BeginFrame(ImGuiIO& io)
    {
        const bool text_field = TextFieldHasKeyboard();
        m_frames_without_text_field = text_field ? 0 : std::min(m_frames_without_text_field + 1, frames_characters_wait + 1);
        const bool characters_wait = (!text_field && m_frames_without_text_field <= frames_characters_wait) || imgui_tab_focus::TabPending();

        io.InputQueueCharacters.resize(0);
        std::bitset<key_count> changed;
        bool typed = false;
        bool pressed = false;
        bool keys_taken = false;
        bool buttons_taken = false;
        const bool presses_wait = WindowStillHidden();
        for (; !m_waiting.empty(); m_waiting.pop_front())
        {
            const input_event& event = m_waiting.front();
            if (event.kind == event_kind::button)
            {
                if (keys_taken || (event.button.press && presses_wait) || !m_buttons.Take(event.button, io)) break;
                buttons_taken = true;
                continue;
            }
            if (buttons_taken) break;
            if (event.kind == event_kind::character)
            {
                if (pressed || characters_wait) break;
                io.AddInputCharacter(event.character);
                // A character typed into a field makes the press of its key the field's, wherever
                // the press went.
                if (text_field && event.key != no_key) m_typed_into_field.set(event.key);
                typed = keys_taken = true;
                continue;
            }
            if (m_down.test(event.key) == event.down) continue;
            const bool modifier = IsModifier(event.key);
            // The frame would show the key pressed with the modifiers as they stand after it.
            if (pressed && modifier) break;
            if (text_field && IsPlainKey(event.key, io))
            {
                if (event.down) m_typed_into_field.set(event.key);
                m_down.set(event.key, event.down);
                changed.set(event.key);
                keys_taken = true;
                continue;
            }
            if (changed.test(event.key) || (typed && modifier) || (pressed && event.down && !modifier)) break;
            if (event.down) m_typed_into_field.set(event.key, text_field);
            m_down.set(event.key, event.down);
            changed.set(event.key);
            keys_taken = true;
            pressed = pressed || (event.down && !modifier);
        }
        for (int key = 0; key < key_count; ++key) io.KeysDown[key] = m_down.test(key);
        io.KeyCtrl = m_down.test(GLFW_KEY_LEFT_CONTROL) || m_down.test(GLFW_KEY_RIGHT_CONTROL);
        io.KeyShift = m_down.test(GLFW_KEY_LEFT_SHIFT) || m_down.test(GLFW_KEY_RIGHT_SHIFT);
        io.KeyAlt = m_down.test(GLFW_KEY_LEFT_ALT) || m_down.test(GLFW_KEY_RIGHT_ALT);
        io.KeySuper = m_down.test(GLFW_KEY_LEFT_SUPER) || m_down.test(GLFW_KEY_RIGHT_SUPER);
        m_buttons.ShowFrame(io);
    }

    void imgui_input_queue::Forget()
    {
        for (const input_event& event : m_waiting)
        {
            if (event.kind != event_kind::key) continue;
            m_down.set(event.key, event.down);
            if (event.down) m_typed_into_field.reset(event.key);
        }
        m_waiting.clear();
        m_buttons.Forget();
        m_stamps.clear();
    }

    std::optional<bool> imgui_input_queue::PressWentToTextField(int key) const
    {
        if (key < 0 || key >= key_count) return false;
        const auto waits = [key](const input_event& event) {
            return (event.kind == event_kind::key && event.key == key && event.down) || (event.kind == event_kind::character && event.key == key);
        };
        if (std::any_of(m_waiting.begin(), m_waiting.end(), waits)) return std::nullopt;
        if (!m_reported.test(static_cast<std::size_t>(key))) return TextFieldHasKeyboard();
        return m_typed_into_field.test(static_cast<std::size_t>(key));
    }
}
