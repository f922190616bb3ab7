#include "editor/panels.h"

#include "editor/editor_logger.h"
#include "editor/imgui_system.h"
#include "editor/terminal/terminal.h"

#include <imgui.h>

namespace
{
    // The window every panel draws its contents into.
    template <typename T>
    void EmptyWindow(T& panel)
    {
        if (ImGui::Begin(T::display_name, &panel.open)) ImGui::TextDisabled("%s", T::display_name);
        ImGui::End();
    }
}

void EditorViewport::Draw() { EmptyWindow(*this); }
void AssetBrowser::Draw() { EmptyWindow(*this); }

void WindowSettings::Open()
{
    open = false;
    window = owner->window;
}

void WindowSettings::Draw() { EmptyWindow(*this); }

void ConsoleTerminal::Draw()
{
    if (!terminal_alive) return;
    terminal_alive = owner->Console().terminal->Show();
}
