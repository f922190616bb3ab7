/*
 * Draws the asset browser: a folder trail, a folder tree and a filtered file list, all showing the
 * one current folder kept in the shared editor state. Clicks go through ChangeFolder, which keeps
 * that folder and its trail in step. Opening a scene or prefab only records a pending action
 * there, and creating a folder only raises a flag that the popup reads. Files dropped on the
 * window are queued by a GLFW callback, copied once released over the list, and their textures
 * registered when the renderer's assets exist.
 */
#include "assets/texture_manager.h"
#include "ecs/coordinator.h"
#include "editor/asset_browser.h"
#include "editor/editor_logger.h"
#include "editor/editor_widgets.h"
#include "editor/imgui_system.h"
#include "editor/panels.h"
#include "platform/window_system.h"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace
{
    namespace editor = corvane::editor;
    namespace fs = std::filesystem;
    namespace glyph = editor::asset_glyph;

    constexpr float filter_width = 200.0f;
    constexpr float tree_share = 0.35f;

    // Until a folder has been chosen, the resources root stands in for it.
    fs::path CurrentFolder(const imgui_system& ed) { return ed.current_folder.empty() ? ed.resources_root : ed.current_folder; }

    std::string Label(const char* icon, const std::string& name) { return std::string(icon) + " " + name; }

    // A folder's entries in name order; nothing for a folder that cannot be read.
    std::vector<fs::directory_entry> Listing(const fs::path& folder)
    {
        std::vector<fs::directory_entry> entries;
        std::error_code error;
        // The error_code overloads keep an unreadable folder from throwing in the middle of a
        // frame; a failure part-way ends the loop and keeps the entries read so far.
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
        // The iterator promises no order, and without the sort rows could change places between
        // frames.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
        return entries;
    }

    bool IsDirectory(const fs::directory_entry& entry)
    {
        std::error_code error;
        return entry.is_directory(error);
    }
}

void AssetBrowser::ChangeFolder(const fs::path& folder)
{
    imgui_system& ed = *owner;
    ed.current_folder = folder;
    // BuildTrail pushes in front of whatever the deque holds, so the old trail has to go first.
    ed.asset_folders.clear();
    editor::BuildTrail(folder, ed.resources_root, ed.asset_folders);
}

void AssetBrowser::Draw()
{
    if (!filter) filter = std::make_shared<ImGuiTextFilter>();
    if (ImGui::Begin(display_name, &open, ImGuiWindowFlags_MenuBar))
    {
        if (ImGui::BeginMenuBar())
        {
            DrawTrail();
            ImGui::EndMenuBar();
        }
        const ImVec2 space = ImGui::GetContentRegionAvail();
        // At least one pixel each way, because ImGui reads a child size of zero or less as
        // relative to the space left. With 1000 pixels free the tree gets 350 and the file list
        // the rest.
        DrawFolderTree(ImVec2(std::max(1.0f, space.x * tree_share), std::max(1.0f, space.y)));
        ImGui::SameLine();
        ImGui::BeginChild(files_title, ImVec2(0.0f, std::max(1.0f, space.y)), true, ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_HorizontalScrollbar);
        DrawFileList();
        if (ImGui::BeginPopupContextWindow(nullptr, ImGuiPopupFlags_MouseButtonRight | ImGuiPopupFlags_NoOpenOverItems))
        {
            // Only a request: a popup's id depends on the window it is opened in, so
            // DrawAddFolderPopup both opens and begins it, after this window has ended.
            if (ImGui::MenuItem("New Folder")) new_folder_request = 1;
            ImGui::EndPopup();
        }
        ImGui::EndChild();
        AcceptDroppedFiles();
    }
    // End is due even when Begin returned false for a collapsed window, unlike menus and popups,
    // which are ended only when they began.
    ImGui::End();
    DrawAddFolderPopup();
}

void AssetBrowser::DrawTrail()
{
    imgui_system& ed = *owner;
    if (ed.asset_folders.empty()) editor::BuildTrail(CurrentFolder(ed), ed.resources_root, ed.asset_folders);
    // A copy of the path, applied after the loop: ChangeFolder clears the very deque being walked,
    // and the entry with it.
    std::optional<fs::path> chosen;
    for (std::size_t i = 0; i < ed.asset_folders.size(); ++i)
    {
        const editor::folder_record& entry = ed.asset_folders[i];
        // Folders of the same name can occur twice in one trail, and their buttons would otherwise
        // share an id.
        ImGui::PushID(static_cast<int>(i));
        ImGui::TextUnformatted(glyph::open_folder);
        if (ImGui::Button(entry.name.c_str())) chosen = entry.path;
        if (i + 1 < ed.asset_folders.size()) ImGui::TextUnformatted(glyph::separator);
        ImGui::PopID();
    }
    if (chosen) ChangeFolder(*chosen);
}

void AssetBrowser::DrawFolderTree(ImVec2 size)
{
    imgui_system& ed = *owner;
    ImGui::BeginChild("File Directories", size, true);
    ImGui::TextUnformatted("Folders/Directories:");
    // Normalised on both sides, so that "a/./b" and "a/b" count as the same folder.
    const bool at_root = fs::path(CurrentFolder(ed)).lexically_normal() == ed.resources_root.lexically_normal();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_OpenOnDoubleClick;
    if (at_root) flags |= ImGuiTreeNodeFlags_Selected;
    const bool opened = ImGui::TreeNodeEx(Label(glyph::folder, "resources").c_str(), flags);
    // Asks about the last item drawn, so it has to come before the child nodes are.
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) ChangeFolder(ed.resources_root);
    if (opened)
    {
        DrawFolderNode(ed.resources_root);
        ImGui::TreePop();
    }
    ImGui::EndChild();
}

void AssetBrowser::DrawFolderNode(const fs::path& folder)
{
    imgui_system& ed = *owner;
    const fs::path current = CurrentFolder(ed).lexically_normal();
    int position = 0;
    for (const fs::directory_entry& entry : Listing(folder))
    {
        // Counts files too, as it is the place in the whole listing: for a.txt, models, textures
        // the two folders get ids 2 and 3.
        ++position;
        if (!IsDirectory(entry)) continue;
        ImGui::PushID(position);
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow;
        if (entry.path().lexically_normal() == current) flags |= ImGuiTreeNodeFlags_Selected;
        const bool opened = ImGui::TreeNodeEx(Label(glyph::folder, entry.path().filename().string()).c_str(), flags);
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(0)) ChangeFolder(entry.path());
        // Only an opened node is listed, so a frame reads the folders unfolded on screen and not
        // the whole tree.
        if (opened)
        {
            DrawFolderNode(entry.path());
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

void AssetBrowser::DrawFileList()
{
    if (ImGui::BeginMenuBar())
    {
        editor::DrawFilter(*filter, filter_width);
        ImGui::EndMenuBar();
    }
    const fs::path folder = CurrentFolder(*owner);
    std::error_code error;
    // The folder may have been deleted since it was chosen; the list is then empty.
    if (folder.empty() || !fs::is_directory(folder, error)) return;
    std::optional<fs::path> chosen;
    for (const fs::directory_entry& entry : Listing(folder))
    {
        const std::string name = entry.path().filename().string();
        if (IsDirectory(entry))
        {
            // One click opens a folder; files take a double click.
            if (ImGui::Selectable(Label(glyph::folder, name).c_str())) chosen = entry.path();
            continue;
        }
        // Folders were handled above, so the filter hides files alone.
        if (!entry.is_regular_file(error) || editor::FilteredOut(*filter, name)) continue;
        DrawFileItem(entry.path(), name);
    }
    if (chosen) ChangeFolder(*chosen);
}

void AssetBrowser::DrawFileItem(const fs::path& path, const std::string& name)
{
    imgui_system& ed = *owner;
    const char* icon = editor::FileIcon(path.extension().string());
    // Compares pointers, not text. It holds because FileIcon returns the same inline constant; a
    // separate literal with equal characters might not match.
    if (icon == glyph::unknown)
    {
        ImGui::TextUnformatted(Label(icon, name).c_str());
        return;
    }
    ImGui::Selectable(Label(icon, name).c_str());
    if (!ImGui::IsItemHovered() || !ImGui::IsMouseDoubleClicked(0)) return;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (editor::IsSceneFile(path))
    {
        // The scene being edited stays the current one until this one has opened.
        ed.browsed_scene_path = absolute.string();
        ed.browsed_scene_name = name;
        // Both kinds of file leave an action in `pending`, but only a scene also raises
        // `confirm_request`. Any other JSON file does nothing on a double click.
        ed.pending = editor::open_browsed_scene_action;
        ed.confirm_request = true;
    }
    else if (path.extension() == ".prefab")
    {
        ed.browsed_prefab_path = absolute.string();
        ed.browsed_prefab_name = name;
        ed.pending = editor::load_browsed_prefab_action;
    }
}

void AssetBrowser::OnFileDrop(GLFWwindow* window, int count, const char** paths)
{
    // GLFW calls back without an object, so the window's user pointer leads to the coordinator.
    auto* windows = static_cast<window_system*>(glfwGetWindowUserPointer(window));
    if (!windows) return;
    // GLFW's strings last only until the callback returns, so they are copied into paths. They are
    // UTF-8, which char8_t tells the path constructor.
    for (int i = 0; i < count; ++i) windows->coordinator.dropped_paths.emplace_back(reinterpret_cast<const char8_t*>(paths[i]));
}

// Right after the "Files" child, which is the drop target. Dropped files wait in the
// coordinator's list, carried along by the mouse as a drag, until the file list takes them.
void AssetBrowser::AcceptDroppedFiles()
{
    imgui_system& ed = *owner;
    if (ed.window) glfwSetDropCallback(ed.window, &AssetBrowser::OnFileDrop);
    std::vector<fs::path>& dropped = ed.coordinator.dropped_paths;
    if (!dropped.empty() && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern))
    {
        const int count = static_cast<int>(dropped.size());
        // The payload carries just the count; the paths stay in the coordinator's list, which is
        // what gets copied on release.
        ImGui::SetDragDropPayload(explorer_payload, &count, sizeof count);
        ImGui::Text("Explorer Files: %d", count);
        ImGui::EndDragDropSource();
    }
    if (ImGui::BeginDragDropTarget())
    {
        if (ImGui::AcceptDragDropPayload(explorer_payload) && !dropped.empty())
        {
            std::vector<editor::texture_entry> textures = editor::CopyDroppedFiles(dropped, CurrentFolder(ed), ed.resources_root / "textures");
            // Emptied whatever the outcome, which also ends the drag: files that failed were
            // logged and are not tried again.
            dropped.clear();
            std::vector<editor::texture_entry>& pending = corvane::texture_manager::GetInstance().pending_list;
            pending.insert(pending.end(), std::make_move_iterator(textures.begin()), std::make_move_iterator(textures.end()));
        }
        ImGui::EndDragDropTarget();
    }
    // Tried on every frame drawn here, not just after a drop, since textures may have been queued
    // before the assets existed.
    RegisterPendingTextures();
}

// Textures are GL objects: they wait until the renderer's assets exist.
void AssetBrowser::RegisterPendingTextures()
{
    if (!owner->assets) return;
    corvane::texture_manager& manager = corvane::texture_manager::GetInstance();
    if (manager.pending_list.empty()) return;
    // A texture refused (too large, not a texture) is refused where it loads: the designer who
    // dropped it reads why in the console.
    const editor::engine_log_in_console reasons_shown(owner->Console());
    for (const editor::texture_entry& texture : manager.pending_list) manager.LoadTexture(texture.name, texture.path);
    // Saved once for the whole batch, after the last load.
    if (const std::string said = manager.SaveTextureList(); !said.empty()) editor::Log().warn("{}", said);
    // Registered once: loading them again every frame would only read the same files anew.
    manager.pending_list.clear();
}

void AssetBrowser::DrawAddFolderPopup()
{
    // Asked again on each frame until a folder is made or Cancel is pressed, as both reset the
    // request.
    if (new_folder_request) ImGui::OpenPopup(add_folder_title);
    if (!ImGui::BeginPopupModal(add_folder_title, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    const fs::path folder = CurrentFolder(*owner);
    ImGui::TextUnformatted((std::string(glyph::folder) + " Adding a New Folder to: ").c_str());
    ImGui::SameLine(0.0f, 3.0f);
    ImGui::TextUnformatted(folder.string().c_str());
    // With EnterReturnsTrue this block runs on Enter, not on each key typed.
    if (ImGui::InputText("##newfile", new_folder_name, name_capacity, ImGuiInputTextFlags_EnterReturnsTrue))
    {
        const std::optional<fs::path> made = editor::NewFolderPath(folder, new_folder_name);
        std::error_code error;
        // An existing folder counts as made.
        if (made) fs::create_directory(*made, error);
        // create_directory also returns false for a folder already there, so `error` decides
        // instead. A name such as "a/b" or ".." gives no path at all. After either failure the
        // popup stays open with the name still in it.
        if (!made)
            editor::Log().error("\"{}\" is not a folder name: a new folder goes inside {}", new_folder_name, folder.string());
        else if (error)
            editor::Log().error("Folder {} could not be created: {}", made->string(), error.message());
        else
        {
            editor::Log().info("Folder Created: {}", made->string());
            new_folder_request = 0;
            new_folder_name[0] = '\0';
            ImGui::CloseCurrentPopup();
        }
    }
    if (ImGui::Button("Cancel"))
    {
        new_folder_request = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
