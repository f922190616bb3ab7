#pragma once
#include "editor/editor_panel.h"
#include "ecs/types.h"

#include <memory>
#include <string>

struct ImGuiTextFilter;
struct prefab;
namespace corvane::archetype { class instance; }

// The editor's seven panels, in the order they are registered and drawn. Each draws one
// window named by its display name.

struct EntityInspector : corvane::editor::panel
{
    static constexpr const char* type_name = "EntityInspector";
    static constexpr const char* display_name = "World Outliner";
    void Open() { open = true; }
    void Draw();
    void DeleteEntityPopup(const std::string& popup_id);

    // Created on the first draw; its text outlives scene changes.
    std::shared_ptr<ImGuiTextFilter> filter;
};

struct ArchetypeInspector : corvane::editor::panel
{
    static constexpr const char* type_name = "ArchetypeInspector";
    static constexpr const char* display_name = "Prefabs";
    void Open() { open = true; }
    void Draw();
    void PrefabList();
    void PrefabTooltip(corvane::archetype::instance& archetype, const ::prefab& source);

    std::shared_ptr<ImGuiTextFilter> filter;
};

struct DetailsWindow : corvane::editor::panel
{
    static constexpr const char* type_name = "DetailsWindow";
    static constexpr const char* display_name = "Property Inspector";
    void Open() { open = true; }
    void Draw();
    void AddComponentCombo();
    void RemoveComponentCombo();

    u8 state = 0;
    std::shared_ptr<ImGuiTextFilter> filter;
};

struct EditorViewport : corvane::editor::panel
{
    static constexpr const char* type_name = "EditorViewport";
    static constexpr const char* display_name = "Viewport";
    void Open() { open = true; }
    void Draw();

    // Gizmo operations: translate on all three axes.
    i32 operation = 7;
};

struct WindowSettings : corvane::editor::panel
{
    static constexpr const char* type_name = "WindowSettings";
    static constexpr const char* display_name = "Window Settings";
    // Starts closed: shown only when asked for from the menu.
    void Open();
    void Draw();

    struct GLFWwindow* window = nullptr;
};

struct AssetBrowser : corvane::editor::panel
{
    static constexpr const char* type_name = "AssetBrowser";
    static constexpr const char* display_name = "Asset Browser";
    void Open() { open = true; }
    void Draw();

    i32 new_folder_request = 0;
};

struct ConsoleTerminal : corvane::editor::panel
{
    static constexpr const char* type_name = "ConsoleTerminal";
    static constexpr const char* display_name = "Console";
    void Open() { open = true; }
    void Draw();

    // Cleared for good once the console's own exit command closed the terminal.
    bool terminal_alive = true;
};
