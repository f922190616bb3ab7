#pragma once
#include "components/core.h"
#include "components/rendering.h"
#include "editor/imgui_system.h"
#include "platform/window_system.h"
#include "serialization/scene_world.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace editor_test
{
    // A world whose current scene is "Editor" (or `scene`), with the editor system registered
    // (no window) and its resources root in a fresh folder.
    struct editor_world : serial_test::scene_world
    {
        serial_test::temp_folder folder;
        imgui_system* editor = nullptr;

        // With a window, the editor draws into it as it would into the window system's.
        explicit editor_world(GLFWwindow* window = nullptr, const char* scene = "Editor")
        {
            world.scene_manager.scenes = {{scene, folder.File("editor.json"), folder.File("editor_info.json"), folder.File("editor.texture")}};
            world.scene_manager.current = 0;
            if (window)
            {
                // The window system opens a window of its own; the test's takes its place, so
                // that no second window takes the focus (and with it the editor's pause) away.
                window_system* windows = world.system_manager.RegisterSystem<window_system>(world, world.component_manager);
                if (windows->window && windows->window != window) glfwDestroyWindow(windows->window);
                windows->window = window;
                glfwMakeContextCurrent(window);
            }
            editor = world.system_manager.RegisterSystem<imgui_system>(world, world.component_manager);
            editor->resources_root = folder.path;
        }

        // An entity with a name and a mesh using `texture`.
        u32 Named(const std::string& text, const std::string& texture = {})
        {
            auto& archetype = Archetype({name::typedef_v.guid, mesh::typedef_v.guid}, "Props");
            const u32 made = Create(archetype);
            Find<name>(made)->Name = text;
            Find<mesh>(made)->Texture = texture;
            return made;
        }

        std::string Path(const std::string& relative) const { return folder.File(relative); }
        bool Exists(const std::string& relative) const { return std::filesystem::exists(folder.path / relative); }
    };
}
