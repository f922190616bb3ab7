/*
 * Shows the window title and size from the engine configuration, lets them be edited and writes
 * the configuration to disk on request. A new title goes straight into the window system's own
 * configuration, and a new size is clamped and handed to ResizeWindow. The area that comes back
 * decides whether a warning is logged. The file changes only through the save button.
 */
#include "editor/window_settings.h"

#include "components/engine_config.h"
#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "editor/imgui_system.h"
#include "editor/panels.h"
#include "platform/window_size.h"
#include "platform/window_system.h"
#include "serialization/json_writer.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <cstring>
#include <optional>

namespace corvane::editor
{
    bool SaveEngineConfig(const engine& config, const std::string& path)
    {
        serial::json_writer file(path);
        serial::WriteObject(config, file.writer);
        return file.Close();
    }
}

namespace
{
    namespace editor = corvane::editor;
    constexpr std::size_t title_capacity = 256;
    constexpr float size_field_width = 100.0f;

    // A step button applies at once, typed digits on Enter; the new value, or none.
    std::optional<int> SizeField(const char* label, int value)
    {
        // InputInt works on the by-value copy, so the caller's number stays as it was while digits
        // are being typed.
        if (!ImGui::InputInt(label, &value, 1, 100, ImGuiInputTextFlags_EnterReturnsTrue)) return std::nullopt;
        return value;
    }
}

void WindowSettings::Open()
{
    open = false;
    window = owner->window;
}

void WindowSettings::Draw()
{
    window_system* windows = owner->coordinator.GetSystem<window_system>();
    // Begin is tested first because End must follow it in every case, also when it returns false
    // or there is no window system.
    if (!ImGui::Begin(display_name, &open) || !windows)
    {
        ImGui::End();
        return;
    }
    engine& config = windows->config;

    char title[title_capacity] = {};
    // strncpy adds no null when the source fills the count, so the last byte of the zeroed buffer
    // is left alone. A title over 255 bytes is shown cut, and Enter then stores the cut text.
    std::strncpy(title, config.Window.c_str(), title_capacity - 1);
    if (ImGui::InputText("##WindowName", title, title_capacity, ImGuiInputTextFlags_EnterReturnsTrue))
    {
        config.Window = title;
        editor::Log().debug("{}", config.Window);
        if (window) glfwSetWindowTitle(window, config.Window.c_str());
    }

    ImGui::PushItemWidth(size_field_width);
    ImGui::TextUnformatted("Window Width");
    ImGui::SameLine();
    const std::optional<int> width = SizeField("##WinWidth", config.Width);
    ImGui::SameLine();
    ImGui::TextUnformatted("Window Height");
    ImGui::SameLine();
    const std::optional<int> height = SizeField("##WinHeight", config.Height);
    ImGui::PopItemWidth();
    if (width || height)
    {
        // A field that was not confirmed keeps its configured value: at 1280 x 720, entering 1600
        // as the width asks for 1600 x 720.
        const corvane::platform::window_size asked{width.value_or(config.Width), height.value_or(config.Height)};
        const corvane::platform::window_size largest = corvane::platform::LargestWindowSize();
        const corvane::platform::window_size fitted = corvane::platform::ClampWindowSize(asked, largest);
        editor::Log().debug("{}", width ? fitted.width : fitted.height);
        const corvane::platform::window_area placed = windows->ResizeWindow(fitted);
        // Comparing with the request, not with the clamped size, makes the warning cover the clamp
        // as well as anything ResizeWindow changed.
        if (corvane::platform::window_size{placed.width, placed.height} != asked)
            editor::Log().warn("A {} x {} window is not possible: windows go from {} x {}, the smallest the editor's panels fit in, to "
                               "{} x {}, what the display and the renderer allow, and stay inside the display's work area; the window "
                               "is {} x {} at ({}, {})",
                               asked.width, asked.height, corvane::platform::smallest_window.width, corvane::platform::smallest_window.height,
                               largest.width, largest.height, placed.width, placed.height, placed.x, placed.y);
    }

    if (ImGui::Button("Save Changes"))
    {
        const std::string path = (owner->resources_root / "assetloading" / "config.json").string();
        if (editor::SaveEngineConfig(config, path))
            editor::Log().info("Changes saved in Config.json");
        else
            editor::Log().error("The window settings could not be saved to \"{}\": the file there is unchanged", path);
    }
    ImGui::End();
}
