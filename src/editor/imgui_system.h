#pragma once
#include "assets/texture_list.h"
#include "ecs/scene_manager.h"
#include "ecs/system.h"
#include "editor/editor_layout.h"
#include "editor/editor_logger.h"
#include "editor/editor_panel.h"
#include "editor/file_dialog.h"
#include "editor/imgui_input_queue.h"
#include "editor/imgui_tab_focus.h"
#include "editor/play_snapshot.h"
#include "platform/private_folder.h"
#include "renderer/free_camera.h"
#include "serialization/content_print.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct GLFWwindow;
struct ImFont;
struct ImGuiContext;
namespace corvane { class asset_manager; }

namespace corvane::editor
{
    struct console;

    // One texture of the editor's catalogue, as a scene's texture list names it.
    using texture_entry = corvane::assets::texture_entry;

    // A folder on the asset browser's trail.
    struct folder_record
    {
        std::string name;
        std::filesystem::path path;
    };

    // What the editor asks the world to do next; set by the menu and the panels, carried out
    // by the editor system in its own frame.
    enum pending_action : i32
    {
        no_action = 0,
        new_scene_action = 1,
        open_scene_action = 2,
        open_browsed_scene_action = 3,
        save_all_prefabs_action = 4,
        save_selected_prefab_action = 5,
        load_prefabs_action = 6,
        load_browsed_prefab_action = 7,
        play_action = 8,
        stop_action = 9,
        exit_action = 10,
    };

    enum class confirm_choice { yes, no, cancel };

    // Kinds of the files that sit in a saved scene's own folder.
    enum scene_path_kind : i32 { entity_info_kind = 11, texture_list_kind = 12, mesh_kind = 13 };
}

// The in-process level editor: active in the scene named "Editor", it draws the menu bar, the
// panels, the file dialogs and the console over the frame, and opens, saves, plays and stops
// scenes. Requests from the menu and the panels wait in `pending` until its frame runs them.
struct imgui_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x4757944a35aed743, .name = "imgui_system"};

    static constexpr const char* open_scene_label = "Open Scene";
    static constexpr const char* save_scene_label = "Save Scene As";

    explicit imgui_system(corvane::coordinator::instance& world);
    ~imgui_system();
    imgui_system(const imgui_system&) = delete;
    imgui_system& operator=(const imgui_system&) = delete;

    void OnSystemCreated();
    void OnFrameStart();
    void OnUpdate();
    void OnTerminate();
    void OnSceneLoadBegin();

    void RegisterPanels();

    // Scene commands.
    void ShowSceneDialogs();
    void ShowConfirmPopup();
    void AnswerConfirmation(corvane::editor::confirm_choice choice);
    void CarryOutPrefabActions();
    void PlayStop();
    // Stops play now, leaving the pending action (a question waiting for its answer, an action
    // waiting for its save) as it was: the scene as Play saved it, from the play files while
    // they hold it, else from this editor's own copy. False (logged, and the scene's files
    // forgotten) when the world is anything else.
    bool StopPlay();
    bool LoadFile(const std::string& path, const std::string& file_name);
    bool SaveAs(const std::string& path, const std::string& file_name);
    // In place when the scene's files are known, else asks for a name. Menu "Save" leaves the
    // texture list as it is; the confirmation's No writes it too.
    bool SaveCurrentScene(bool with_texture_list = false);
    // Every save of the scene being edited goes through here: the scene and entity-info files,
    // and the texture list when one is given (the scene's, and the `kept` entries after it), as
    // one save.
    bool SaveSceneFiles(const std::string& scene_file, const std::string& entity_info_file, const std::string& texture_list_file = {},
                        std::span<const corvane::editor::texture_entry> kept = {});
    void ResetEditorWorld();
    // Notes what `files` hold now (or that they are absent): what this editor last read or wrote there.
    void RememberFiles(std::span<const std::string> files);
    // Those of `files` that another writer changed or removed (or made, where there was none)
    // since this editor last read or wrote them; files it never read or wrote are not judged.
    std::vector<std::string> ChangedSinceRemembered(std::span<const std::string> files) const;
    // What the editor holds of the world's rows: the selection and the texture lists' marks.
    void ForgetEditorSelection();
    // The world no longer is the scene whose files were known: Save asks for a name, and says
    // `why` when there is a reason to give. The scene's texture list entries stay.
    void ForgetCurrentScene(std::string why = {});
    // The scene's texture list: what the list it was opened or saved with named, then every
    // catalogue texture a mesh uses that the list lacks, each once.
    std::vector<corvane::editor::texture_entry> SceneTextureList() const;
    // The entries of the texture list file `path` that the scene's own list lacks: what a save
    // over another scene keeps of the list it replaces, which the game loads that scene with.
    std::vector<corvane::editor::texture_entry> EntriesOnlyIn(const std::string& path) const;
    std::string SceneTextureListText() const;
    // Keeps the entries of the texture list file the scene is opened with.
    void KeepSceneTextureList(const std::string& path);
    static std::string MakeScenePath(const std::string& folder, const std::string& file_name, i32 kind);

    // Fills the texture catalogue from its file and the textures folder (the editor's start).
    void LoadTextureCatalogue();

    // The play snapshot, under the resources root.
    std::string TempScenePath() const;
    std::string TempEntityInfoPath() const;
    // This editor's own copy of them, in `play_folder`.
    std::string OwnScenePath() const;
    std::string OwnEntityInfoPath() const;

    void TogglePanel(u64 guid);
    template <typename T>
    T* FindPanel() const
    {
        auto found = panel_map.find(corvane::editor::info_v<T>.guid);
        return found == panel_map.end() ? nullptr : static_cast<T*>(found->second);
    }

    // The frame-rate text of the menu bar; 0 while no frame time has been measured.
    static int FramesPerSecond(f32 frame_time) noexcept;
    // ImGui reads a font file whole; the editor's two are well under a megabyte.
    static constexpr std::size_t max_font_file_bytes = std::size_t{32} << 20;
    // Keeps the editor camera's speed where it stays usable.
    static constexpr f32 min_camera_speed = 0.1f;
    static constexpr f32 max_camera_speed = 10.0f;
    static f32 ClampCameraSpeed(f32 speed) noexcept;
    // Reads the editor's hot keys (stop, show/hide, camera speed) for this frame.
    void ReadEditorKeys();

    // Selection. SelectEntity also lists the entity's components for the inspector; SelectRow
    // names the entity only. SyncSelection follows the selected entity to wherever structural
    // changes moved it (and adopts a row set from outside), clearing it once the entity is gone.
    void SelectEntity(u32 global_index);
    void SelectRow(u32 global_index);
    void ClearSelection();
    void SyncSelection();
    bool IsSelected(u32 global_index) const { return selected_archetype != nullptr && selected_entity == global_index; }
    // The child tree below a parent, drawn by the outliner and the prefab list.
    void DisplayChildEntities(struct parent& links);

    // Structural changes wait here until the walk that asked for them is over.
    void Defer(std::function<void()> change) { deferred_changes.push_back(std::move(change)); }
    void RunDeferredChanges();

    bool IsEditorScene() const;
    // The window's close button in the editor scene: asks as File > Exit does. False elsewhere,
    // where the window closes at once.
    bool AskBeforeClosing();
    bool IsImGuiReady() const noexcept { return imgui_context != nullptr; }
    corvane::editor::console& Console() const noexcept { return *console; }

    using panel_owner = std::unique_ptr<corvane::editor::panel, void (*)(corvane::editor::panel*)>;

    std::unordered_map<u64, corvane::editor::panel*> panel_map;
    std::vector<std::pair<const corvane::editor::type::info*, panel_owner>> panel_list;
    GLFWwindow* window = nullptr;
    ImFont* editor_font = nullptr;

    // Shared with the prefab list and the property inspector.
    corvane::archetype::instance* prefab_archetype = nullptr;
    std::vector<std::pair<void*, u64>> selected_components;
    std::vector<std::string> component_names;

    // What Play wrote to the play files, so that Stop restores its own snapshot and no other.
    std::optional<corvane::editor::play_snapshot> played;
    // This editor's own copy of the play files, which no other process writes: play runs from
    // it (a restart of the level while playing reloads it), and Stop restores from it when the
    // play files no longer hold what Play wrote. The world's scene record may point at it, so it
    // stays until the next Play or the editor's end.
    std::optional<corvane::platform::private_folder> play_folder;

    // The scene's files as it was last opened or saved; changed only when that succeeded.
    std::string current_scene_path;
    std::string current_scene_name;
    std::string current_entity_info_path;
    std::string browsed_prefab_path;
    std::string browsed_prefab_name;
    std::string current_texture_list_path;
    // The entries of the scene's texture list as it was opened or last saved. Saves write these,
    // not what the file holds by then: a list removed or cut short outside the editor would
    // otherwise lose the pictures the scene swaps in at run time.
    std::vector<corvane::editor::texture_entry> current_texture_list;
    // The scene the editor runs in, as the scene list named its files when the editor started
    // (the current scene's record points at whatever is open since): no save writes over them.
    corvane::scene::instance own_scene;
    // Each scene file this editor opened or saved (by its resolved path), as it last read or
    // wrote it; no print for a file that was not there.
    std::map<std::string, std::optional<corvane::serial::content_print>> remembered_files;
    // The scene the Asset Browser offers to open, once the question is answered.
    std::string browsed_scene_path;
    std::string browsed_scene_name;

    corvane::archetype::instance* selected_archetype = nullptr;
    u32 selected_row = 0xFFFFFFFF;
    // The entity behind the selected row: structural changes move rows, the index stays.
    u32 selected_entity = 0xFFFFFFFF;

    std::deque<corvane::editor::folder_record> asset_folders;
    // The Asset Browser's folder; empty means the resources root.
    std::filesystem::path current_folder;
    i32 selected_point = -1;
    corvane::editor::file_dialog dialog;
    std::filesystem::path resources_root = "../../resources";
    i32 pending = corvane::editor::no_action;

    bool host_window_open = true;
    bool full_screen = true;
    bool editor_visible = true;
    bool open_scene_request = false;
    bool save_scene_request = false;
    bool confirm_request = false;
    bool prefab_load = false;
    bool prefab_save = false;
    bool selected_prefab_only = false;
    bool edit_mode_requested = true;
    bool edit_mode_applied = true;

    // The editor's texture catalogue: the texture manager's editor list while the renderer's
    // assets exist, the editor's own (empty) list otherwise.
    std::vector<corvane::editor::texture_entry>* textures = &own_textures;
    std::vector<corvane::editor::texture_entry> own_textures;
    // The render system's editor-camera speed, or the editor's own while there is none.
    f32* camera_speed = &own_camera_speed;
    f32 own_camera_speed = 1.0f;
    // The render system's editor camera, which the viewports show and pick through, or the
    // editor's own while there is none.
    free_camera* editor_camera = &own_camera;
    free_camera own_camera;

    // Keys as the editor reads them: down now? The window's keyboard unless a test replaces it.
    std::function<bool(int key)> key_down;
    // Called every editor frame after the backends have read the window's input and before
    // ImGui's frame begins: tests drive the editor's widgets through it.
    std::function<void(struct ImGuiIO&)> input_hook;
    // Hands ImGui the keys, characters and clicks of the time between two editor frames, in
    // order; clicks and double-clicks by the time of the events, at any frame rate.
    corvane::editor::imgui_input_queue input_queue;
    // Where a Tab pressed with no field active goes.
    corvane::editor::imgui_tab_focus tab_focus;
    corvane::editor::panel_layout layout{};

    std::vector<std::function<void()>> deferred_changes;
    // The models and textures the pickers offer; none until the renderer's assets exist.
    corvane::asset_manager* assets = nullptr;

    std::unique_ptr<corvane::editor::console> console;
    ImGuiContext* imgui_context = nullptr;

private:
    void BeginHostWindow();
    void DrawMenuBar();
    void DrawPanels();
    void LoadFonts();
    void ApplyLayout(const corvane::editor::type::info& type);
    // Gives the window's callbacks back and frees the back-ends' GL objects; while the window lives.
    void ShutDownBackends();
    bool KeyDown(int key) const;
    bool KeyReleased(int key) const;
    // Carries out the hot keys read whose presses the input queue has handed to ImGui by now,
    // those not typed into a text field.
    void RunEditorShortcuts();
    // The game holds the pointer while it plays: a question must be answerable with it.
    void FreePointerWhileAsking(bool asking);
    // Play's snapshot, saved and loaded; false (logged) when play cannot start.
    bool StartPlay();
    // Removes the play folders that editors which ended without removing them left (the editor's start).
    void RemoveAbandonedPlayFolders();
    // Makes sure this editor's own copy holds Play's snapshot, writing it again when anything
    // changed it; why it cannot, or empty.
    std::string KeepOwnCopy(const corvane::editor::play_snapshot& snapshot);
    // Asks for a name to save under, saying why the scene's own files are not written.
    void AskForSaveName();
    // True (said in the console, and a name asked for) when a save of `file_name` would write
    // over a file of the editor's own scene, or over files another writer changed since this
    // editor read or wrote them; the scene's files are then forgotten when they are among them.
    bool RefusesToWriteOver(const std::string& file_name, std::span<const std::string> written);
    // Why a save of `file_name` may not write `written` for the reasons above, or empty.
    std::string WriteOverRefusal(const std::string& file_name, std::span<const std::string> written) const;
    // Stops play for a save of `file_name`, so that the scene as edited is saved; false (logged)
    // when the world is then not that scene.
    bool StopPlayForSave(const std::string& file_name);
    // Keeps the console relay open while the level plays in the editor's scene: a script that
    // throws, or an engine call that fails, says so in the console as it would around Play and
    // Stop. A script that takes the game to another scene leaves the editor unseen, and quiet.
    void FollowPlayInConsole();

    static constexpr int watched_keys[] = {256, 300, 70, 46, 44};
    bool m_keys_now[std::size(watched_keys)]{};
    bool m_keys_before[std::size(watched_keys)]{};
    // Read from the keyboard, waiting to learn where the input queue hands their presses.
    bool m_shortcuts_waiting[std::size(watched_keys)]{};
    // Why the world has no files a plain Save may write, when it has a reason.
    std::string m_why_no_files;
    bool m_open_dialog_shown = false;
    bool m_save_dialog_shown = false;
    bool m_layout_dirty = true;
    bool m_panels_drawn = false;
    bool m_backends_live = false;
    // The pointer was shown for the confirmation while the game held it.
    bool m_pointer_freed = false;
    // Lets the window's closing hook know whether this system is still there.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
    ImVec2 m_last_work_size{0.0f, 0.0f};
    // The selection as it was last synchronised, to tell a move from a new selection.
    corvane::archetype::instance* m_synced_archetype = nullptr;
    u32 m_synced_row = 0xFFFFFFFF;
    // The children being drawn, outermost first.
    std::vector<u32> m_tree_path;
    // Open from Play until Stop, while the editor's scene is the one being run.
    std::optional<corvane::editor::engine_log_in_console> m_play_in_console;
};
