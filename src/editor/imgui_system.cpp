#include "editor/imgui_system.h"

#include "assets/asset_manager.h"
#include "assets/graphics_context.h"
#include "ecs/coordinator.h"
#include "ecs/scene_manager.h"
#include "editor/editor_logger.h"
#include "editor/panels.h"
#include "editor/terminal/terminal.h"
#include "editor/terminal_commands.h"
#include "editor/transform_gizmo.h"
#include "platform/regular_file.h"
#include "platform/window_system.h"
#include "renderer/render_system.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace
{
    namespace editor = corvane::editor;

    constexpr const char* glsl_version = "#version 450";
    constexpr float font_pixels = 16.0f;
    constexpr const char* text_font = "fonts/FredokaOne-Regular.ttf";
    constexpr const char* icon_font = "fonts/fa-solid-900.ttf";
    // The icon font's private-use range, which the editor's labels begin with.
    constexpr ImWchar icon_range[] = {0xE005, 0xF8FF, 0};

    constexpr f32 camera_speed_step = 0.5f;

    enum key_slot : std::size_t { escape_key, f11_key, f_key, period_key, comma_key };

    // Actions carried out only by the confirmation's Yes.
    bool AwaitsAnswer(i32 action)
    {
        return action == editor::new_scene_action || action == editor::open_scene_action || action == editor::open_browsed_scene_action ||
               action == editor::exit_action;
    }

    template <typename T>
    void Destroy(editor::panel* object)
    {
        delete static_cast<T*>(object);
    }

    template <typename T>
    imgui_system::panel_owner MakePanel(imgui_system& owner)
    {
        T* object = new T{};
        object->open = false;
        object->owner = &owner;
        return imgui_system::panel_owner(object, &Destroy<T>);
    }
}

imgui_system::imgui_system(corvane::coordinator::instance& world)
    : corvane::system::instance(world)
{
    if (render_system* renderer = world.GetSystem<render_system>())
    {
        camera_speed = &renderer->camera_speed;
        editor_camera = &renderer->editor_camera;
    }
}

imgui_system::~imgui_system() = default;

bool imgui_system::IsEditorScene() const { return coordinator.scene_manager.CurrentName() == corvane::scene::editor_scene; }

void imgui_system::OnSystemCreated()
{
    if (window_system* windows = coordinator.GetSystem<window_system>()) window = windows->window;
    // The input manager's keyboard keeps taps shorter than a frame, which the window's own
    // key state would miss.
    if (!key_down)
        key_down = [this](int key) { return coordinator.input_manager.keyboard && coordinator.input_manager.keyboard->Down(key); };

    console = editor::CreateLogger();
    editor::SetLoggersQuiet(!IsEditorScene());
    for (const corvane::scene::instance& scene : coordinator.scene_manager.scenes)
        if (scene.name == corvane::scene::editor_scene)
        {
            own_scene = scene;
            break;
        }

    if (window)
    {
        IMGUI_CHECKVERSION();
        imgui_context = ImGui::GetCurrentContext();
        if (!imgui_context)
        {
            imgui_context = ImGui::CreateContext();
            ImGui::SetCurrentContext(imgui_context);
        }
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // the arrangement comes from the work area, not from a file
        // Windows move by their title bars only, so a drag in a viewport is the gizmo's.
        io.ConfigWindowsMoveFromTitleBarOnly = true;
        ImGui::StyleColorsDark();
        ImGuiStyle& style = ImGui::GetStyle();
        style.WindowRounding = 0.0f;
        style.Colors[ImGuiCol_WindowBg].w = 1.0f;

        // The backend keeps the window's own callbacks and calls them after its own.
        ImGui_ImplGlfw_InitForOpenGL(window, true);
        input_queue.Install(window);
        ImGui_ImplOpenGL3_Init(glsl_version);
        m_backends_live = true;
        // The window goes before this system's own terminate hook runs.
        if (window_system* windows = coordinator.GetSystem<window_system>(); windows && windows->window == window)
        {
            windows->context_closing.push_back([this, alive = std::weak_ptr<const bool>(m_alive)] {
                if (!alive.expired()) ShutDownBackends();
            });
            windows->close_guard = [this, alive = std::weak_ptr<const bool>(m_alive)] { return !alive.expired() && AskBeforeClosing(); };
            windows->before_poll.push_back([this, alive = std::weak_ptr<const bool>(m_alive)] {
                if (!alive.expired() && m_backends_live) input_queue.WatchWaitingEvents();
            });
        }
        LoadFonts();
        // The pickers list what the renderer has loaded; a test without one hands its own.
        if (!assets && coordinator.GetSystem<render_system>() && corvane::assets::GraphicsReady()) assets = &corvane::asset_manager::GetInstance();
    }
    else
    {
        editor::Log().warn("The editor has no window to draw in: it keeps its state but draws nothing");
    }

    host_window_open = full_screen = editor_visible = true;
    open_scene_request = save_scene_request = confirm_request = false;
    prefab_load = prefab_save = selected_prefab_only = false;
    edit_mode_requested = edit_mode_applied = true;

    asset_folders.push_back({"resources", resources_root});
    RegisterPanels();
    // Textures are GL objects: the catalogue is only filled where the renderer's assets exist.
    if (assets && IsEditorScene()) LoadTextureCatalogue();
    if (IsEditorScene()) RemoveAbandonedPlayFolders();
    editor::Log().info("Editor Loaded");
}

void imgui_system::LoadFonts()
{
    ImGuiIO& io = ImGui::GetIO();
    const std::string text_path = (resources_root / text_font).string();
    const std::string icon_path = (resources_root / icon_font).string();

    // ImGui opens a font file itself, and would wait for good on a pipe in its place or try to
    // hold a huge file whole.
    const auto why_not = [](const std::string& path) {
        const corvane::platform::regular_file file(path);
        if (!file.IsOpen()) return file.Error();
        return corvane::platform::SizeFault(file.Size(), imgui_system::max_font_file_bytes);
    };

    ImFont* text = nullptr;
    const std::string text_fault = why_not(text_path);
    if (text_fault.empty()) text = io.Fonts->AddFontFromFileTTF(text_path.c_str(), font_pixels);
    if (!text)
    {
        editor::Log().warn("Editor font \"{}\" cannot be read ({}): using ImGui's default font", text_path,
                           text_fault.empty() ? "it is no font" : text_fault);
        text = io.Fonts->AddFontDefault();
    }
    io.FontDefault = text;
    editor_font = text;

    if (const std::string icon_fault = why_not(icon_path); !icon_fault.empty())
    {
        editor::Log().warn("Icon font \"{}\" cannot be read ({}): menu and button icons show as blanks", icon_path, icon_fault);
        return;
    }
    ImFontConfig icons;
    icons.MergeMode = true;
    icons.PixelSnapH = true;
    if (ImFont* merged = io.Fonts->AddFontFromFileTTF(icon_path.c_str(), font_pixels, &icons, icon_range))
        editor_font = merged;
    else
        editor::Log().warn("Icon font \"{}\" could not be read: menu and button icons show as blanks", icon_path);
}

void imgui_system::RegisterPanels()
{
    auto add = [this]<typename T>(T*) {
        const editor::type::info& type = editor::info_v<T>;
        panel_list.emplace_back(&type, MakePanel<T>(*this));
        editor::panel* object = panel_list.back().second.get();
        type.run(object, editor::open_operation);
        panel_map.emplace(type.guid, object);
    };
    add(static_cast<EntityInspector*>(nullptr));
    add(static_cast<ArchetypeInspector*>(nullptr));
    add(static_cast<DetailsWindow*>(nullptr));
    add(static_cast<EditorViewport*>(nullptr));
    add(static_cast<WindowSettings*>(nullptr));
    add(static_cast<AssetBrowser*>(nullptr));
    add(static_cast<ConsoleTerminal*>(nullptr));
}

void imgui_system::TogglePanel(u64 guid)
{
    auto found = panel_map.find(guid);
    if (found != panel_map.end()) found->second->open = !found->second->open;
}

int imgui_system::FramesPerSecond(f32 frame_time) noexcept
{
    if (!(frame_time > 0.0f) || !std::isfinite(frame_time)) return 0;
    const f32 rate = 1.0f / frame_time;
    return rate >= static_cast<f32>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : static_cast<int>(rate);
}

f32 imgui_system::ClampCameraSpeed(f32 speed) noexcept
{
    if (!std::isfinite(speed)) return 1.0f;
    return std::clamp(speed, min_camera_speed, max_camera_speed);
}

bool imgui_system::KeyDown(int key) const
{
    for (std::size_t i = 0; i < std::size(watched_keys); ++i)
        if (watched_keys[i] == key) return m_keys_now[i];
    return false;
}

bool imgui_system::KeyReleased(int key) const
{
    for (std::size_t i = 0; i < std::size(watched_keys); ++i)
        if (watched_keys[i] == key) return !m_keys_now[i] && m_keys_before[i];
    return false;
}

void imgui_system::ReadEditorKeys()
{
    if (!IsEditorScene()) return;
    for (std::size_t i = 0; i < std::size(watched_keys); ++i)
    {
        m_keys_before[i] = m_keys_now[i];
        m_keys_now[i] = key_down && key_down(watched_keys[i]);
    }
    // A tap between two frames is down in one frame only, at any frame rate: that frame stops.
    // The other keys act when let go.
    for (std::size_t i = 0; i < std::size(watched_keys); ++i)
        if (i == escape_key ? KeyDown(watched_keys[i]) : KeyReleased(watched_keys[i])) m_shortcuts_waiting[i] = true;
    RunEditorShortcuts();
}

void imgui_system::RunEditorShortcuts()
{
    // Typing a name or a command must not stop the game or change the camera. The keyboard
    // tells what a key did by this frame, the input queue where its press went: at a few frames
    // a second a click on a field and a number typed after it reach ImGui frames after the
    // keyboard saw them (and ImGui's WantTextInput tells of a frame before the click). A frame
    // not drawn hands nothing to ImGui, and the queue forgets what waits in it.
    const bool drawing = editor_visible && imgui_context;
    bool acts[std::size(watched_keys)]{};
    for (std::size_t i = 0; i < std::size(watched_keys); ++i)
    {
        if (!m_shortcuts_waiting[i]) continue;
        const std::optional<bool> typed = input_queue.PressWentToTextField(watched_keys[i]);
        if (!typed && drawing) continue;
        m_shortcuts_waiting[i] = false;
        acts[i] = !typed.value_or(false);
    }

    if (!edit_mode_requested)
    {
        if (acts[escape_key])
        {
            editor_visible = true;
            // A question on screen (the close button's, say) keeps its action for its answer.
            if (AwaitsAnswer(pending))
                StopPlay();
            else
                pending = editor::stop_action;
        }
        if (acts[f11_key] || acts[f_key]) editor_visible = !editor_visible;
    }
    if (acts[period_key]) *camera_speed = ClampCameraSpeed(*camera_speed + camera_speed_step);
    if (acts[comma_key]) *camera_speed = ClampCameraSpeed(*camera_speed - camera_speed_step);
}

bool imgui_system::AskBeforeClosing()
{
    if (!IsEditorScene() || !imgui_context) return false;
    // Unsaved edits must not go with the window: the close button asks as File > Exit does.
    editor_visible = true;
    pending = editor::exit_action;
    confirm_request = true;
    return true;
}

void imgui_system::OnFrameStart()
{
    if (edit_mode_requested == edit_mode_applied) return;
    coordinator.SetPaused(edit_mode_requested);
    edit_mode_applied = edit_mode_requested;
}

void imgui_system::OnSceneLoadBegin()
{
    editor_visible = IsEditorScene();
    // Play loads its snapshot as the game would; every other load here is for editing.
    coordinator.editing = editor_visible && edit_mode_requested;
    editor::SetLoggersQuiet(!editor_visible);
    coordinator.SetPaused(editor_visible);
    FollowPlayInConsole();
}

void imgui_system::OnUpdate()
{
    ReadEditorKeys();
    if (!editor_visible || !imgui_context)
    {
        input_queue.Forget();
        return;
    }
    ImGui::SetCurrentContext(imgui_context);

    // The console's quit asks the same question as File > Exit.
    if (console && console->value->should_close)
    {
        console->value->should_close = false;
        pending = editor::exit_action;
        confirm_request = true;
    }

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    input_queue.BeginFrame(ImGui::GetIO());
    RunEditorShortcuts();
    if (input_hook) input_hook(ImGui::GetIO());
    ImGui::NewFrame();
    tab_focus.AfterNewFrame();
    transform_gizmo::BeginFrame();

    if (host_window_open)
    {
        BeginHostWindow();
        DrawMenuBar();
        ShowSceneDialogs();
        ShowConfirmPopup();
        CarryOutPrefabActions();
        PlayStop();
        DrawPanels();
        ImGui::End();
    }

    ImGui::Render();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void imgui_system::BeginHostWindow()
{
    ImGuiWindowFlags flags = ImGuiWindowFlags_MenuBar;
    const bool full = full_screen;
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    if (full)
    {
        ImGui::SetNextWindowPos(viewport->WorkPos);
        ImGui::SetNextWindowSize(viewport->WorkSize);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
        flags |= ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                 ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNavFocus;
    }
    // The frame the renderer drew shows through the host window.
    flags |= ImGuiWindowFlags_NoBackground;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    ImGui::Begin("DockSpace", &host_window_open, flags);
    ImGui::PopStyleVar();
    if (full) ImGui::PopStyleVar(2);

    if (viewport->WorkSize.x != m_last_work_size.x || viewport->WorkSize.y != m_last_work_size.y)
    {
        m_last_work_size = viewport->WorkSize;
        m_layout_dirty = true;
    }
    layout = editor::ComputeLayout(viewport->WorkPos, viewport->WorkSize, ImGui::GetFrameHeight());
}

void imgui_system::DrawMenuBar()
{
    if (!ImGui::BeginMenuBar()) return;
    if (editor_font) ImGui::PushFont(editor_font);
    if (ImGui::BeginMenu("\uF07B File"))
    {
        if (ImGui::MenuItem("\uF00D New Scene"))
        {
            pending = editor::new_scene_action;
            confirm_request = true;
        }
        if (ImGui::MenuItem("\uF07C Open Scene"))
        {
            pending = editor::open_scene_action;
            confirm_request = true;
        }
        if (ImGui::MenuItem("\uF0C7 Save")) SaveCurrentScene();
        if (ImGui::MenuItem("Save Scene As...")) save_scene_request = true;
        if (ImGui::MenuItem("\uF011 Exit"))
        {
            pending = editor::exit_action;
            confirm_request = true;
        }
        ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Editor Panels"))
    {
        if (ImGui::MenuItem("World Outliner")) TogglePanel(editor::info_v<EntityInspector>.guid);
        if (ImGui::MenuItem("Archetype/Prefabs")) TogglePanel(editor::info_v<ArchetypeInspector>.guid);
        if (ImGui::MenuItem("Details Panel")) TogglePanel(editor::info_v<DetailsWindow>.guid);
        if (ImGui::MenuItem("Viewport")) TogglePanel(editor::info_v<EditorViewport>.guid);
        ImGui::Separator();
        if (ImGui::MenuItem("Content Browser")) TogglePanel(editor::info_v<AssetBrowser>.guid);
        ImGui::Separator();
        if (ImGui::MenuItem("Console Terminal")) TogglePanel(editor::info_v<ConsoleTerminal>.guid);
        if (ImGui::MenuItem("Window Settings")) TogglePanel(editor::info_v<WindowSettings>.guid);
        ImGui::EndMenu();
    }
    ImGui::PushItemWidth(100.0f);
    ImGui::Text("FPS: %d", FramesPerSecond(coordinator.frame_clock.dt));
    ImGui::PopItemWidth();
    if (editor_font) ImGui::PopFont();
    ImGui::EndMenuBar();
}

void imgui_system::ApplyLayout(const editor::type::info& type)
{
    const editor::panel_rect* rect = nullptr;
    if (type.guid == editor::info_v<EntityInspector>.guid) rect = &layout.outliner;
    else if (type.guid == editor::info_v<ArchetypeInspector>.guid) rect = &layout.prefabs;
    else if (type.guid == editor::info_v<DetailsWindow>.guid) rect = &layout.inspector;
    else if (type.guid == editor::info_v<WindowSettings>.guid) rect = &layout.window_settings;
    else if (type.guid == editor::info_v<AssetBrowser>.guid) rect = &layout.asset_browser;
    else if (type.guid == editor::info_v<ConsoleTerminal>.guid) rect = &layout.console;
    if (!rect) return;
    // Laid out again whenever the work area changes; in between the user may move them.
    const ImGuiCond when = m_layout_dirty ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
    ImGui::SetNextWindowPos(rect->position, when);
    ImGui::SetNextWindowSize(rect->size, when);
}

void imgui_system::DrawPanels()
{
    if (editor_font) ImGui::PushFont(editor_font);
    for (auto& [type, object] : panel_list)
    {
        if (!object->open) continue;
        ApplyLayout(*type);
        type->run(object.get(), editor::draw_operation);
    }
    if (editor_font) ImGui::PopFont();
    if (DetailsWindow* inspector = FindPanel<DetailsWindow>()) inspector->KeepTextOfLeftField();
    m_layout_dirty = false;
    m_panels_drawn = true;
}

void imgui_system::OnTerminate()
{
    panel_map.clear();
    panel_list.clear();
    // Removed by the shut-down itself: the program ends without destroying its systems.
    play_folder.reset();
    if (!imgui_context) return;
    // Should the window already be gone, its callbacks and the GL objects went with it.
    window_system* windows = coordinator.GetSystem<window_system>();
    const bool window_alive = window && (!windows || windows->window == window);
    if (window_alive) ShutDownBackends();
    ImGui::SetCurrentContext(imgui_context);
    ImGui::DestroyContext(imgui_context);
    imgui_context = nullptr;
}

void imgui_system::ShutDownBackends()
{
    if (!m_backends_live) return;
    ImGui::SetCurrentContext(imgui_context);
    ImGui_ImplOpenGL3_Shutdown();
    input_queue.Uninstall();
    ImGui_ImplGlfw_Shutdown();
    m_backends_live = false;
}
