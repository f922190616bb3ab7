#pragma once
// Finding the editor's widgets on screen, as a user finds them with the mouse: a window by its
// name, a widget by the id ImGui gives it, and the point where ImGui reports it hovered.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>

namespace editor_test::probe
{
    inline ImGuiWindow* Window(const char* name) { return ImGui::FindWindowByName(name); }

    // A window, child windows included, whose name holds `part`.
    inline ImGuiWindow* WindowNamed(const std::string& part)
    {
        // Popups leave their windows behind: the one shown now comes first.
        ImGuiWindow* found = nullptr;
        for (ImGuiWindow* candidate : ImGui::GetCurrentContext()->Windows)
        {
            if (std::string(candidate->Name).find(part) == std::string::npos) continue;
            if (candidate->WasActive) return candidate;
            if (!found) found = candidate;
        }
        return found;
    }

    // The id a widget labelled `label` gets in `window` under the pushed `scopes`.
    inline ImGuiID WidgetId(const ImGuiWindow* window, std::initializer_list<std::string> scopes, const std::string& label)
    {
        ImGuiID seed = window->ID;
        for (const std::string& scope : scopes) seed = ImHashStr(scope.c_str(), scope.size(), seed);
        return ImHashStr(label.c_str(), label.size(), seed);
    }

    // The centre of item `index` of an open menu.
    inline ImVec2 MenuItemCentre(const char* menu, int index)
    {
        const ImGuiWindow* popup = Window(menu);
        if (!popup) return {-1.0f, -1.0f};
        const ImGuiStyle& style = ImGui::GetStyle();
        const float line = ImGui::GetTextLineHeight();
        return {popup->Pos.x + popup->Size.x / 2.0f, popup->Pos.y + style.WindowPadding.y + index * (line + style.ItemSpacing.y) + line / 2.0f};
    }

    enum class scan { down_column, along_row, back_along_row };

    // Moves the mouse over the window, down a column at `offset` from its left edge (or along the
    // row at `offset` from its top, from the left or from the right end), until the widget is
    // under it; the point, or (-1, -1) when it never was. `hover` puts the mouse on a point and
    // runs a frame.
    inline ImVec2 Locate(const std::string& window_part, const std::function<ImGuiID(const ImGuiWindow*)>& id_of, float offset,
                         const std::function<void(ImVec2)>& hover, scan direction = scan::down_column)
    {
        ImGuiWindow* target = WindowNamed(window_part);
        if (!target) return {-1.0f, -1.0f};
        const ImGuiID id = id_of(target);
        const bool along_row = direction != scan::down_column;
        const float step = along_row ? 4.0f : ImGui::GetTextLineHeight() / 2.0f;
        const float length = along_row ? target->Size.x : target->Size.y;
        for (float walked = 1.0f; walked < length; walked += step)
        {
            const float along = direction == scan::back_along_row ? length - walked : walked;
            const ImVec2 point = along_row ? ImVec2(target->Pos.x + along, target->Pos.y + offset) : ImVec2(target->Pos.x + offset, target->Pos.y + along);
            hover(point);
            if (ImGui::GetCurrentContext()->HoveredId == id) return point;
        }
        return {-1.0f, -1.0f};
    }

    // Input for the editor's widgets as a script of per-frame steps, fed to ImGui through the
    // editor's frame hook: the mouse stays where the last step put it; the left button and Enter
    // are up unless a step holds them down.
    struct scripted_input
    {
        std::deque<std::function<void(ImGuiIO&)>> script;
        ImVec2 mouse{-1.0f, -1.0f};
        // Runs one frame of whatever draws the editor.
        std::function<void()> run_frame;

        void Feed(ImGuiIO& io)
        {
            io.MousePos = mouse;
            io.MouseDown[0] = false;
            io.KeysDown[GLFW_KEY_ENTER] = false;
            if (script.empty()) return;
            auto step = std::move(script.front());
            script.pop_front();
            step(io);
        }

        // Runs frames until the script is used up.
        void Play()
        {
            for (int guard = 0; !script.empty() && guard < 500; ++guard) run_frame();
            run_frame();
            run_frame();
        }

        // Hover, press, release at a point worked out when the step runs.
        void Click(std::function<ImVec2()> where)
        {
            script.push_back([this, where](ImGuiIO& io) { io.MousePos = mouse = where(); });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
            script.push_back([](ImGuiIO&) {});
        }

        void ClickAt(ImVec2 point, int button = 0)
        {
            script.push_back([this, point](ImGuiIO& io) { io.MousePos = mouse = point; });
            script.push_back([button](ImGuiIO& io) { io.MouseDown[button] = true; });
            script.push_back([button](ImGuiIO& io) { io.MouseDown[button] = false; });
            Play();
        }

        void DoubleClickAt(ImVec2 point)
        {
            script.push_back([this, point](ImGuiIO& io) { io.MousePos = mouse = point; });
            for (int click = 0; click < 2; ++click)
            {
                // A slow frame must not split the two clicks into two single ones.
                script.push_back([](ImGuiIO& io) {
                    io.MouseDoubleClickTime = 30.0f;
                    io.MouseDown[0] = true;
                });
                script.push_back([](ImGuiIO&) {});
            }
            Play();
        }

        void Type(const std::string& text)
        {
            script.push_back([text](ImGuiIO& io) { io.AddInputCharactersUTF8(text.c_str()); });
            script.push_back([](ImGuiIO&) {});
            Play();
        }

        void PressEnter()
        {
            script.push_back([](ImGuiIO& io) { io.KeysDown[GLFW_KEY_ENTER] = true; });
            script.push_back([](ImGuiIO&) {});
            Play();
        }

        void SelectAllText()
        {
            script.push_back([](ImGuiIO& io) {
                io.KeyCtrl = true;
                io.KeysDown[GLFW_KEY_A] = true;
            });
            script.push_back([](ImGuiIO& io) {
                io.KeyCtrl = false;
                io.KeysDown[GLFW_KEY_A] = false;
            });
            Play();
        }

        // Moves the mouse over a window until the widget is under it (see probe::Locate).
        ImVec2 Locate(const std::string& window_part, std::function<ImGuiID(const ImGuiWindow*)> id_of, float offset,
                      scan direction = scan::down_column)
        {
            return probe::Locate(window_part, id_of, offset, [this](ImVec2 point) {
                mouse = point;
                run_frame();
            }, direction);
        }
    };
}
