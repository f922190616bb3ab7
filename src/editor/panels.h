#pragma once
#include "editor/editor_panel.h"
#include "ecs/types.h"

#include <imgui.h>

#include <filesystem>
#include <memory>
#include <string>

struct ImGuiTextFilter;
struct ImRect;
struct GLFWwindow;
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
    // Text fields commit on Enter. One left any other way but Escape (a click elsewhere, Tab)
    // keeps what was typed too, as the number fields, which write as they are typed, do; it may
    // be left in a frame that already shows another entity (a click in the Outliner selects
    // before the Inspector draws), so the text is kept with the field it was typed for. Called
    // once every panel has drawn, so that the text is in the world before the next frame's Play
    // or Save, whichever panel took the click.
    void KeepTextOfLeftField();

    // A text typed and not committed yet, and where it belongs.
    struct typed_text
    {
        unsigned int field = 0; // ImGui's id of the field, 0 while none is typed into
        std::string text;
        u32 entity = 0;
        u64 component_guid = 0;
        std::string property;
    };

    u8 state = 0;
    std::shared_ptr<ImGuiTextFilter> filter;
    typed_text typed;
};

// The toolbar and two views of the renderer's finished frame: "Viewport #1" the scene, where
// entities are picked and moved with the gizmo, "Viewport #2" the interface layer alone.
struct EditorViewport : corvane::editor::panel
{
    static constexpr const char* type_name = "EditorViewport";
    static constexpr const char* display_name = "Viewport";
    static constexpr const char* toolbar_title = "##uitoolbar";
    static constexpr const char* scene_title = "Viewport #1";
    static constexpr const char* interface_title = "Viewport #2";

    void Open() { open = true; }
    void Draw();
    void DrawToolbar();
    // One viewport window: its picture, the gizmo on the selection and picking, within the
    // picture's rectangle, which is also kept in `picture_min` and `picture_max`.
    void DrawViewport(const char* title, u32 texture, ImVec2& picture_min, ImVec2& picture_max);
    void DrawSelectionGizmo();
    void ManipulateEntityTransform();
    void PickEntity();

    // Gizmo operations: translate on all three axes.
    i32 operation = 7;
    // The pictures' rectangles in the scene view and the interface view, in screen pixels, as
    // last drawn.
    ImVec2 scene_min{0.0f, 0.0f};
    ImVec2 scene_max{0.0f, 0.0f};
    ImVec2 interface_min{0.0f, 0.0f};
    ImVec2 interface_max{0.0f, 0.0f};
    // The picture's rectangle in the viewport being drawn.
    ImVec2 view_min{0.0f, 0.0f};
    ImVec2 view_max{0.0f, 0.0f};
    // The viewport whose window started the gizmo's drag under way.
    const char* drag_title = nullptr;
    // Whether the gizmo ran in the viewport being drawn: only then do its handles take clicks.
    bool gizmo_shown = false;
    // The work-area rectangle the windows were last placed in.
    ImVec2 placed_at{-1.0f, -1.0f};
    ImVec2 placed_size{-1.0f, -1.0f};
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

// Walks the resources tree, opens scenes and prefab files, makes folders and copies in files
// dropped from the desktop.
struct AssetBrowser : corvane::editor::panel
{
    static constexpr const char* type_name = "AssetBrowser";
    static constexpr const char* display_name = "Asset Browser";
    static constexpr const char* files_title = "Files";
    static constexpr const char* add_folder_title = "Add Folder";
    static constexpr const char* explorer_payload = "Explorer Files";
    static constexpr std::size_t name_capacity = 256;

    void Open() { open = true; }
    void Draw();
    void DrawTrail();
    void DrawFolderTree(ImVec2 size);
    void DrawFolderNode(const std::filesystem::path& folder);
    void DrawFileList();
    void DrawFileItem(const std::filesystem::path& path, const std::string& name);
    void AcceptDroppedFiles();
    void RegisterPendingTextures();
    void DrawAddFolderPopup();
    void ChangeFolder(const std::filesystem::path& folder);
    static void OnFileDrop(GLFWwindow* window, int count, const char** paths);

    i32 new_folder_request = 0;
    std::shared_ptr<ImGuiTextFilter> filter;
    char new_folder_name[name_capacity] = {};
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
