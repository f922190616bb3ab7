/*
 * Draws the owner's console terminal until its Show call once returns false.
 */
#include "editor/panels.h"

#include "editor/editor_logger.h"
#include "editor/imgui_system.h"
#include "editor/terminal/terminal.h"

#include <imgui.h>

void ConsoleTerminal::Draw()
{
    if (!terminal_alive) return;
    terminal_alive = owner->Console().terminal->Show();
}
