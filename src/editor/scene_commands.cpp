#include "editor/imgui_system.h"
#include "platform/printable.h"

#include "assets/texture_manager.h"
#include "ecs/coordinator.h"
#include "editor/editor_logger.h"
#include "editor/scene_files.h"
#include "serialization/archetype_section.h"
#include "serialization/json_reader.h"
#include "systems/sound_system.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
    namespace editor = corvane::editor;
    namespace fs = std::filesystem;

    constexpr const char* confirm_popup = "\uF071 Confirm?";
    constexpr const char* play_folder_prefix = "corvane_play_";

    using editor::SceneBaseName;

    bool HasSeparator(const std::string& file_name) { return file_name.find('/') != std::string::npos; }

    // The file name a save typed as `typed` writes: the Save Scene As dialog checks, and offers
    // to replace, the file of this name, and SaveAs writes it.
    std::string SavedName(const std::string& typed, bool prefabs)
    {
        return editor::SavedFileName(typed, prefabs ? editor::prefab_extension : editor::scene_extension);
    }

    // "a, b and c".
    // Names come from files and folders: each is escaped and cut short, and a long list names
    // its first few and counts the rest, so one message stays one short line.
    std::string Listed(const std::vector<std::string>& files)
    {
        constexpr std::size_t named_at_most = 10;
        const std::size_t named = std::min(files.size(), named_at_most);
        std::string text;
        for (std::size_t i = 0; i < named; ++i)
            text += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + corvane::platform::Printable(files[i]);
        if (named < files.size()) text += fmt::format(" and {} more", files.size() - named);
        return text;
    }

    // Where one layout of a scene holds files of its name that its loads do not read, the
    // designer learns which files the scene is read from and which are left as they were.
    void SayWhichFilesCount(const std::string& path, const editor::scene_companions& companions, bool saved)
    {
        if (companions.unread.empty()) return;
        const fs::path folder = fs::path(path).parent_path();
        std::vector<std::string> unread;
        for (const std::string& file : companions.unread) unread.push_back(editor::ShownPath(file, folder));
        const bool one = unread.size() == 1;
        const std::string name = fs::path(path).filename().string();
        const std::string table = editor::ShownPath(companions.entity_info, folder);
        const std::string list = editor::ShownPath(companions.texture_list, folder);
        if (saved)
            editor::Log().warn("{}: its entity table and texture list were saved as {} and {}, the files its loads read; {} of its name {} left as {}",
                               corvane::platform::Printable(name), corvane::platform::Printable(table), corvane::platform::Printable(list),
                               Listed(unread), one ? "is" : "are", one ? "it was" : "they were");
        else
            editor::Log().warn("{}: its entity table and texture list were read from {} and {}; {} of its name {} not read",
                               corvane::platform::Printable(name), corvane::platform::Printable(table), corvane::platform::Printable(list),
                               Listed(unread), one ? "is" : "are");
    }

    // Makes the missing folders of `file`, deepest last in `made`; false (logged) when they
    // cannot be made.
    bool MakeFoldersOf(const std::string& file, std::vector<fs::path>& made, const std::string& file_name)
    {
        const fs::path folder = fs::path(file).parent_path();
        std::error_code failure;
        if (folder.empty() || fs::is_directory(folder, failure)) return true;
        std::vector<fs::path> missing;
        for (fs::path step = folder; !step.empty() && !fs::exists(step, failure) && step != step.parent_path(); step = step.parent_path())
            missing.push_back(step);
        fs::create_directories(folder, failure);
        made.insert(made.end(), missing.rbegin(), missing.rend());
        if (!failure && fs::is_directory(folder, failure)) return true;
        editor::Log().critical("{} was not saved: its folder {} could not be made ({})", corvane::platform::Printable(file_name), folder.string(),
                               failure ? failure.message() : "not a folder");
        return false;
    }

    // Folders made for a save that then failed go again (only while empty).
    void RemoveFolders(const std::vector<fs::path>& made)
    {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder)
        {
            std::error_code ignored;
            fs::remove(*folder, ignored);
        }
    }
}

std::string imgui_system::MakeScenePath(const std::string& folder, const std::string& file_name, i32 kind)
{
    const std::string base = SceneBaseName(file_name);
    switch (kind)
    {
    case editor::entity_info_kind: return folder + "/" + base + "_EntityInfo.json";
    case editor::texture_list_kind: return folder + "/" + base + ".texture";
    case editor::mesh_kind: return folder + "/" + base + ".mesh";
    default: return {};
    }
}

std::string imgui_system::TempScenePath() const { return (resources_root / "temp/TempScene.json").string(); }
std::string imgui_system::TempEntityInfoPath() const { return (resources_root / "temp/TempEntityInfo.json").string(); }
std::string imgui_system::OwnScenePath() const { return play_folder ? (play_folder->Path() / "TempScene.json").string() : std::string{}; }
std::string imgui_system::OwnEntityInfoPath() const { return play_folder ? (play_folder->Path() / "TempEntityInfo.json").string() : std::string{}; }

void imgui_system::ShowSceneDialogs()
{
    // A dialog that closes without a choice was cancelled: the prefab request it served goes too.
    auto closed_without_choice = [this](bool& shown, const char* label, bool chose) {
        const bool open_now = ImGui::IsPopupOpen(label);
        const bool cancelled = shown && !open_now && !chose;
        shown = open_now;
        if (cancelled) prefab_load = prefab_save = selected_prefab_only = false;
    };

    // ImGui cannot put a window it has never drawn behind an open modal, so requests made
    // before the panels' first frame wait one frame.
    const bool may_open = m_panels_drawn;
    if (open_scene_request && may_open) ImGui::OpenPopup(open_scene_label);
    const bool opened = dialog.ShowFileDialog(open_scene_label, editor::file_dialog::open_mode, ImVec2(700.0f, 310.0f), "*.*");
    if (!opened && may_open) open_scene_request = false;
    const std::string open_path = dialog.selected_path;
    const std::string open_name = dialog.selected_file_name;
    closed_without_choice(m_open_dialog_shown, open_scene_label, opened);
    if (opened && !open_path.empty()) LoadFile(open_path, open_name);

    if (save_scene_request && may_open) ImGui::OpenPopup(save_scene_label);
    // The dialog shows a refusal in its own popup; the console keeps it once the popup is gone.
    dialog.saved_name = [this](const std::string& typed) { return SavedName(typed, prefab_save); };
    dialog.save_refusal = [this](const std::string& path) {
        const std::span<const corvane::scene::instance> listed = coordinator.scene_manager.scenes;
        std::string refusal = prefab_save ? editor::PrefabSaveRefusal(path) : editor::SceneSaveRefusal(path, listed);
        if (refusal.empty() && !prefab_save)
        {
            const editor::scene_companions companions = editor::SceneCompanions(path, listed);
            const std::string written[] = {path, companions.entity_info, companions.texture_list};
            refusal = WriteOverRefusal(fs::path(path).filename().string(), written);
        }
        if (!refusal.empty()) editor::Log().error("{}", refusal);
        return refusal;
    };
    const bool saved = dialog.ShowFileDialog(save_scene_label, editor::file_dialog::save_mode, ImVec2(700.0f, 310.0f), "*.*");
    if (!saved && may_open) save_scene_request = false;
    const std::string save_path = dialog.selected_path;
    const std::string save_name = dialog.selected_file_name;
    closed_without_choice(m_save_dialog_shown, save_scene_label, saved);
    if (saved && !save_path.empty()) SaveAs(save_path, save_name);
}

bool imgui_system::LoadFile(const std::string& path, const std::string& file_name)
{
    if (prefab_load)
    {
        // Whatever the answer, this load is over: the next file opened is a scene again.
        prefab_load = false;
        if (path.find(editor::prefab_extension) == std::string::npos)
        {
            editor::Log().critical("Trying to load a Non Prefab File");
            return false;
        }
        if (!edit_mode_requested)
        {
            editor::Log().critical("Unable to load prefab file when there is a active scene running");
            return false;
        }
        const bool loaded = coordinator.LoadPrefabs(path);
        if (!loaded)
        {
            editor::Log().error("Prefabs from: {} could not be loaded", corvane::platform::Printable(file_name));
            return false;
        }
        editor::Log().trace("Prefabs from: {} Loaded", corvane::platform::Printable(file_name));
        return true;
    }

    if (!editor::IsSceneFileName(fs::path(path).filename().string()))
    {
        // Its entity table and texture list would be another scene's: those of the name before
        // its first ".json" ("LevelTwo" for a backup "LevelTwo.json.bak").
        editor::Log().error("{} was not opened: a scene opens only from a file whose name ends in .json, with no other .json in it; "
                            "rename it to end in .json",
                            corvane::platform::Printable(file_name));
        return false;
    }
    const editor::scene_companions companions = editor::SceneCompanions(path, coordinator.scene_manager.scenes);
    const std::string& entity_info = companions.entity_info;
    const std::string& texture_list = companions.texture_list;
    {
        // The world is only emptied for a file that can fill it again.
        corvane::serial::json_reader check(path, corvane::serial::ArchetypeFileLimits());
        if (check.AskedToQuit()) return false;
        if (!check.IsLoaded() || !check.FindSection("Entities"))
        {
            editor::Log().error("{} is not a scene file: nothing was loaded", corvane::platform::Printable(file_name));
            return false;
        }
    }

    if (!edit_mode_requested)
    {
        edit_mode_requested = true;
        coordinator.SetPaused(true);
    }
    // The load empties the world only once it has taken the file: a scene the world could not
    // hold leaves the one being edited, and Save keeps writing to that one's files.
    const corvane::scene::load_outcome outcome = coordinator.scene_manager.LoadSceneFiles(path, entity_info, texture_list);
    if (outcome == corvane::scene::load_outcome::refused)
    {
        editor::Log().error("{} was not loaded: the scene being edited stays as it was", corvane::platform::Printable(file_name));
        return false;
    }
    ForgetEditorSelection();
    KeepSceneTextureList(texture_list);
    std::error_code failure;
    const bool has_texture_list = fs::exists(texture_list, failure);
    if (!has_texture_list)
        editor::Log().warn("{} has no texture list of its own ({}): the pictures its scripts swap in at run time are not known, and a save "
                           "lists only what its meshes show",
                           corvane::platform::Printable(file_name), corvane::platform::Printable(editor::ShownPath(texture_list, fs::path(path).parent_path())));
    if (outcome != corvane::scene::load_outcome::loaded)
    {
        // The world is no longer the scene that was open, nor all of this one: a save must ask
        // for a name rather than write either's files.
        ForgetCurrentScene(fmt::format("{} did not load completely, and saving what did over it would lose the rest", corvane::platform::Printable(file_name)));
        editor::Log().error("{} did not load completely from {} and {}",
                            corvane::platform::Printable(file_name), corvane::platform::Printable(path), corvane::platform::Printable(entity_info));
        return false;
    }
    current_scene_path = path;
    current_scene_name = file_name;
    current_entity_info_path = entity_info;
    current_texture_list_path = texture_list;
    {
        const std::string read[] = {path, entity_info, texture_list};
        RememberFiles(read);
    }
    // The editor scene loads no texture list of its own; the level shows what its list names.
    if (assets && has_texture_list) corvane::LoadSceneTextureList(texture_list);
    SayWhichFilesCount(path, companions, false);
    editor::Log().trace("{} Loaded", corvane::platform::Printable(file_name));
    return true;
}

bool imgui_system::SaveAs(const std::string& chosen_path, const std::string& chosen_name)
{
    if (chosen_name.empty() || HasSeparator(chosen_name))
    {
        editor::Log().critical("Cannot save as \"{}\": a file name cannot be empty or contain \"/\"", corvane::platform::Printable(chosen_name));
        prefab_save = selected_prefab_only = false;
        return false;
    }
    // What the name gains, the path gains too.
    const std::string file_name = SavedName(chosen_name, prefab_save);
    const std::string path = chosen_path + file_name.substr(chosen_name.size());

    if (prefab_save)
    {
        const editor::engine_log_in_console reasons_shown(*console);
        if (const std::string refusal = editor::PrefabSaveRefusal(path); !refusal.empty())
        {
            editor::Log().critical("{}", refusal);
            prefab_save = selected_prefab_only = false;
            return false;
        }
        bool saved = false;
        if (selected_prefab_only)
        {
            if (selected_archetype && selected_row != 0xFFFFFFFF)
                saved = coordinator.SavePrefab(path, *selected_archetype, selected_row);
            else
                editor::Log().critical("No prefab is selected: nothing was saved");
        }
        else
        {
            saved = coordinator.SavePrefabs(path);
        }
        prefab_save = selected_prefab_only = false;
        if (!saved)
        {
            editor::Log().error("{} could not be saved at: {}", corvane::platform::Printable(file_name), corvane::platform::Printable(path));
            return false;
        }
        editor::Log().trace("{} Saved at: {}", corvane::platform::Printable(file_name), corvane::platform::Printable(path));
        return true;
    }

    const std::span<const corvane::scene::instance> listed = coordinator.scene_manager.scenes;
    if (const std::string refusal = editor::SceneSaveRefusal(path, listed); !refusal.empty())
    {
        editor::Log().critical("{}", refusal);
        return false;
    }
    // Over an existing scene its own files are replaced, wherever they are; a new scene gets
    // a folder of its own.
    const editor::scene_companions companions = editor::SceneCompanions(path, listed);
    const std::string& entity_info = companions.entity_info;
    const std::string& texture_list = companions.texture_list;
    {
        const std::string written[] = {path, entity_info, texture_list};
        if (RefusesToWriteOver(file_name, written)) return false;
    }
    // The list is judged against the scene as edited, not against what play made of it.
    if (!StopPlayForSave(file_name)) return false;
    // The game loads that scene with the list being replaced: what it names beyond the scene
    // saved (a level's hover pictures, the textures its scripts swap in) stays in it.
    const std::vector<editor::texture_entry> kept = EntriesOnlyIn(texture_list);
    std::vector<fs::path> made;
    if (!MakeFoldersOf(entity_info, made, file_name) || !MakeFoldersOf(texture_list, made, file_name))
    {
        RemoveFolders(made);
        return false;
    }
    if (!SaveSceneFiles(path, entity_info, texture_list, kept))
    {
        RemoveFolders(made);
        editor::Log().error("{} could not be saved at: {}", corvane::platform::Printable(file_name), corvane::platform::Printable(path));
        return false;
    }
    SayWhichFilesCount(path, companions, true);
    if (!kept.empty())
    {
        std::vector<std::string> names;
        for (const editor::texture_entry& entry : kept) names.push_back(entry.name);
        editor::Log().warn("{}: its texture list keeps {} {} of the list it replaced that the scene saved does not name: {}",
                           corvane::platform::Printable(file_name),
                           kept.size(), kept.size() == 1 ? "entry" : "entries", Listed(names));
    }
    // Later saves go to the same files.
    current_scene_path = path;
    current_scene_name = file_name;
    current_entity_info_path = entity_info;
    current_texture_list_path = texture_list;
    editor::Log().trace("{} Saved at: {}", corvane::platform::Printable(file_name), corvane::platform::Printable(path));
    return true;
}

bool imgui_system::SaveCurrentScene(bool with_texture_list)
{
    if (current_scene_path.empty() || current_entity_info_path.empty() || current_texture_list_path.empty())
    {
        AskForSaveName();
        return false;
    }
    // Copies: a stop of play that does not bring the scene back forgets its files.
    const std::string scene_file = current_scene_path, name = current_scene_name;
    std::vector<std::string> written{scene_file, current_entity_info_path};
    if (with_texture_list) written.push_back(current_texture_list_path);
    if (RefusesToWriteOver(name, written)) return false;
    if (!SaveSceneFiles(scene_file, current_entity_info_path, with_texture_list ? current_texture_list_path : std::string{}))
    {
        if (current_scene_path.empty())
            AskForSaveName();
        else
            editor::Log().error("{} could not be saved at: {}", corvane::platform::Printable(name), corvane::platform::Printable(scene_file));
        return false;
    }
    editor::Log().trace("{} Saved at: {}", corvane::platform::Printable(name), corvane::platform::Printable(scene_file));
    return true;
}

void imgui_system::AskForSaveName()
{
    if (!m_why_no_files.empty()) editor::Log().warn("{}: Save asks for a name rather than write over its files", m_why_no_files);
    save_scene_request = true;
}

std::string imgui_system::WriteOverRefusal(const std::string& file_name, std::span<const std::string> written) const
{
    const fs::path folder = written.empty() ? fs::path() : fs::path(written.front()).parent_path();
    if (const std::string own = editor::OwnSceneFileAmong(written, own_scene); !own.empty())
        return fmt::format("{} was not saved: {} is a file of the scene the editor runs in (\"{}\"), which every start of the editor opens",
                           corvane::platform::Printable(file_name), corvane::platform::Printable(editor::ShownPath(own, folder)),
                           corvane::platform::Printable(own_scene.name));
    std::vector<std::string> written_over, removed;
    for (const std::string& file : ChangedSinceRemembered(written))
    {
        std::error_code failure;
        (fs::exists(file, failure) ? written_over : removed).push_back(editor::ShownPath(file, folder));
    }
    if (written_over.empty() && removed.empty()) return {};
    std::string changes;
    if (!written_over.empty()) changes = fmt::format("{} {} written over", Listed(written_over), written_over.size() == 1 ? "was" : "were");
    if (!removed.empty())
        changes += fmt::format("{}{} {} removed", changes.empty() ? "" : " and ", Listed(removed), removed.size() == 1 ? "was" : "were");
    return fmt::format("{} was not saved: {} by another writer since this editor opened or saved it (another editor?), and saving would "
                       "lose that work",
                       corvane::platform::Printable(file_name), changes);
}

bool imgui_system::RefusesToWriteOver(const std::string& file_name, std::span<const std::string> written)
{
    const std::string refusal = WriteOverRefusal(file_name, written);
    if (refusal.empty()) return false;
    editor::Log().error("{}; Save As asks for a name", refusal);
    const bool current = std::any_of(written.begin(), written.end(), [this](const std::string& file) {
        const fs::path key = editor::ResolvedPath(file);
        for (const std::string* own : {&current_scene_path, &current_entity_info_path, &current_texture_list_path})
            if (!own->empty() && editor::ResolvedPath(*own) == key) return true;
        return false;
    });
    if (current) ForgetCurrentScene(fmt::format("{} was not saved over its files", corvane::platform::Printable(file_name)));
    save_scene_request = true;
    return true;
}

bool imgui_system::StopPlayForSave(const std::string& file_name)
{
    // While playing, the world holds what the game made of the scene (units moved, scripts'
    // changes): the level's files take the scene as edited, so play stops first.
    if (edit_mode_requested) return true;
    if (!StopPlay())
    {
        editor::Log().error("{} was not saved: play stopped, but the world is not the scene as edited", corvane::platform::Printable(file_name));
        return false;
    }
    editor::Log().info("Play stopped so that the scene is saved as edited");
    return true;
}

void imgui_system::RememberFiles(std::span<const std::string> files)
{
    for (const std::string& file : files)
    {
        if (file.empty()) continue;
        const std::string key = editor::ResolvedPath(file).string();
        corvane::serial::content_print print;
        std::error_code failure;
        // A file past what a scene's reader takes was not read as a whole: nothing to judge by,
        // and no reason to read it.
        const std::uintmax_t size = fs::file_size(file, failure);
        if (!failure && size > corvane::serial::json_reader::max_file_size)
            remembered_files.erase(key);
        else if (corvane::serial::ReadPrint(file, print))
            remembered_files[key] = print;
        else if (!fs::exists(file, failure) && !failure)
            remembered_files[key] = std::nullopt;
        else
            remembered_files.erase(key); // there, but not readable as a whole: nothing to judge by
    }
}

std::vector<std::string> imgui_system::ChangedSinceRemembered(std::span<const std::string> files) const
{
    std::vector<std::string> changed;
    for (const std::string& file : files)
    {
        if (file.empty()) continue;
        const auto found = remembered_files.find(editor::ResolvedPath(file).string());
        if (found == remembered_files.end()) continue;
        std::error_code failure;
        const bool same = found->second ? corvane::serial::HoldsPrint(file, *found->second) : !fs::exists(file, failure) && !failure;
        if (!same) changed.push_back(file);
    }
    return changed;
}

bool imgui_system::SaveSceneFiles(const std::string& scene_file, const std::string& entity_info_file, const std::string& texture_list_file,
                                  std::span<const editor::texture_entry> kept)
{
    if (!StopPlayForSave(fs::path(scene_file).filename().string())) return false;
    // Why a file was not written is logged where the file is written: the console shows it too.
    const editor::engine_log_in_console reasons_shown(*console);
    const std::string written[] = {scene_file, entity_info_file, texture_list_file};
    if (texture_list_file.empty())
    {
        if (!coordinator.SaveScene(scene_file, entity_info_file)) return false;
        RememberFiles(written);
        return true;
    }
    std::vector<editor::texture_entry> entries = SceneTextureList();
    entries.insert(entries.end(), kept.begin(), kept.end());
    const corvane::scene::companion_file texture_list{texture_list_file, corvane::assets::WriteTextureList(entries)};
    if (!coordinator.SaveScene(scene_file, entity_info_file, {&texture_list, 1})) return false;
    RememberFiles(written);
    current_texture_list = std::move(entries);
    return true;
}

void imgui_system::ForgetCurrentScene(std::string why)
{
    current_scene_path.clear();
    current_scene_name.clear();
    current_entity_info_path.clear();
    current_texture_list_path.clear();
    m_why_no_files = std::move(why);
}

void imgui_system::ShowConfirmPopup()
{
    const bool may_open = m_panels_drawn;
    // Asked to quit while playing (the window's close button, say), the question is about the
    // scene as edited: play stops first, as Stop would.
    if (confirm_request && pending == editor::exit_action && !edit_mode_requested) StopPlay();
    if (confirm_request && may_open)
    {
        ImGui::OpenPopup(confirm_popup);
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    }
    if (ImGui::BeginPopupModal(confirm_popup, nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    {
        ImGui::TextColored(ImVec4(1.0f, 0.0f, 0.0f, 1.0f), "Have you save whatever you're working on?");
        if (ImGui::Button("\uF07C Yes"))
        {
            const bool stays = pending == editor::open_browsed_scene_action && (browsed_scene_path.empty() || browsed_scene_name.empty());
            AnswerConfirmation(editor::confirm_choice::yes);
            if (!stays) ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("\uF0C7 No"))
        {
            AnswerConfirmation(editor::confirm_choice::no);
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("\uF00D Cancel"))
        {
            AnswerConfirmation(editor::confirm_choice::cancel);
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
    }
    if (may_open) confirm_request = false;
    FreePointerWhileAsking(ImGui::IsPopupOpen(confirm_popup));
}

void imgui_system::FreePointerWhileAsking(bool asking)
{
    if (asking)
    {
        if (m_pointer_freed || coordinator.cursor_visible) return;
        coordinator.SetCursorVisible(true);
        m_pointer_freed = true;
        return;
    }
    if (!m_pointer_freed) return;
    m_pointer_freed = false;
    // Still playing: the pointer goes back to the game, unless the game has paused meanwhile.
    if (!edit_mode_requested) coordinator.SetCursorVisible(coordinator.paused);
}

void imgui_system::AnswerConfirmation(editor::confirm_choice choice)
{
    // Only Yes carries the action out. No saves the work instead (in place when the scene's
    // files are known, else under a name asked for) and drops the action.
    if (choice != editor::confirm_choice::yes)
    {
        if (choice == editor::confirm_choice::no) SaveCurrentScene(true);
        pending = editor::no_action;
        browsed_scene_path.clear();
        browsed_scene_name.clear();
        return;
    }

    switch (pending)
    {
    case editor::new_scene_action:
        ResetEditorWorld();
        coordinator.scene_manager.lost_on_load = {};
        coordinator.archetype_manager.ThreadFreeList();
        // A new scene has no files yet: Save must ask for a name, not overwrite the last scene.
        ForgetCurrentScene();
        current_texture_list.clear();
        editor::Log().info("New Scene Created");
        pending = editor::no_action;
        break;
    case editor::open_scene_action:
        // The world stays as it is until a file has been chosen and loaded.
        open_scene_request = true;
        pending = editor::no_action;
        break;
    case editor::open_browsed_scene_action:
    {
        if (browsed_scene_path.empty() || browsed_scene_name.empty()) return;
        const std::string path = std::exchange(browsed_scene_path, {});
        const std::string name = std::exchange(browsed_scene_name, {});
        LoadFile(path, name);
        pending = editor::no_action;
        break;
    }
    case editor::exit_action:
        editor::Log().warn("Shutting Down Editor...");
        pending = editor::no_action;
        coordinator.running = false;
        break;
    default:
        pending = editor::no_action;
        break;
    }
}

void imgui_system::CarryOutPrefabActions()
{
    switch (pending)
    {
    case editor::save_all_prefabs_action:
        prefab_save = true;
        save_scene_request = true;
        pending = editor::no_action;
        break;
    case editor::save_selected_prefab_action:
        prefab_save = true;
        selected_prefab_only = true;
        save_scene_request = true;
        pending = editor::no_action;
        break;
    case editor::load_prefabs_action:
        prefab_load = true;
        open_scene_request = true;
        pending = editor::no_action;
        break;
    case editor::load_browsed_prefab_action:
        if (browsed_prefab_path.empty()) break;
        prefab_load = true;
        LoadFile(browsed_prefab_path, browsed_prefab_name);
        pending = editor::no_action;
        break;
    default:
        break;
    }
}

void imgui_system::PlayStop()
{
    if (pending == editor::play_action)
    {
        pending = editor::no_action;
        if (StartPlay()) editor::Log().trace("Playing Active Scene...");
    }
    else if (pending == editor::stop_action)
    {
        pending = editor::no_action;
        StopPlay();
    }
}

bool imgui_system::StartPlay()
{
    const editor::engine_log_in_console reasons_shown(*console);
    // The snapshot must stand before the world is emptied, or play would lose the scene. It is
    // saved to this editor's own copy, and its bytes kept, before the play files get them:
    // another editor's Play may write those at any moment, between this one's save and load too.
    std::error_code failure;
    if (!play_folder || !fs::is_directory(play_folder->Path(), failure)) play_folder = corvane::platform::private_folder::Make(play_folder_prefix);
    if (!play_folder)
    {
        editor::Log().critical("Cannot play: no folder of its own for the scene's snapshot could be made in the system's temporary folder");
        return false;
    }
    std::optional<editor::play_snapshot> snapshot = editor::SaveSnapshot(coordinator, OwnScenePath(), OwnEntityInfoPath());
    if (!snapshot)
    {
        editor::Log().critical("Cannot play: the scene could not be saved to {}", OwnScenePath());
        return false;
    }
    fs::create_directories(fs::path(TempScenePath()).parent_path(), failure);
    if (failure || !snapshot->WriteTo(TempScenePath(), TempEntityInfoPath()))
    {
        editor::Log().critical("Cannot play: the scene could not be saved to {}{}", TempScenePath(),
                               failure ? " (" + failure.message() + ")" : std::string{});
        return false;
    }
    played = std::move(snapshot);
    edit_mode_requested = false;
    ResetEditorWorld();
    // A restart of the level while playing reloads the files loaded here: this editor's scene.
    if (coordinator.scene_manager.LoadSceneFiles(OwnScenePath(), OwnEntityInfoPath()) != corvane::scene::load_outcome::loaded)
        editor::Log().error("The scene did not load completely from {}", OwnScenePath());
    FollowPlayInConsole();
    return true;
}

void imgui_system::FollowPlayInConsole()
{
    if (!played || !console || !IsEditorScene())
        m_play_in_console.reset();
    else if (!m_play_in_console)
        m_play_in_console.emplace(*console);
}

void imgui_system::RemoveAbandonedPlayFolders()
{
    const std::vector<fs::path> removed = corvane::platform::private_folder::RemoveAbandoned(play_folder_prefix);
    if (removed.empty()) return;
    editor::Log().info("Removed {} that editors no longer running left in \"{}\"",
                       removed.size() == 1 ? std::string("a play folder") : std::to_string(removed.size()) + " play folders",
                       corvane::platform::Printable(removed.front().parent_path().string()));
}

std::string imgui_system::KeepOwnCopy(const editor::play_snapshot& snapshot)
{
    if (play_folder && snapshot.HeldBy(OwnScenePath(), OwnEntityInfoPath())) return {};
    // Something removed or changed it (a cleaner of the system's temporary folder): a new folder
    // takes the bytes.
    play_folder = corvane::platform::private_folder::Make(play_folder_prefix);
    if (!play_folder) return "no folder of its own could be made for its copy in the system's temporary folder";
    if (!snapshot.WriteTo(OwnScenePath(), OwnEntityInfoPath())) return fmt::format("its own copy could not be written to {}", OwnScenePath());
    return {};
}

bool imgui_system::StopPlay()
{
    const editor::engine_log_in_console reasons_shown(*console);
    // Editing again from this load on, so the restored scene is loaded as the file has it.
    edit_mode_requested = true;
    const std::optional<editor::play_snapshot> snapshot = std::exchange(played, std::nullopt);
    FollowPlayInConsole();
    // The play files are anyone's: another editor's Play writes the same two, and a file may go.
    // They give the scene back only while they hold what this editor wrote; else its own copy does.
    auto play_files_change = [&]() -> std::string {
        if (snapshot->HeldBy(TempScenePath(), TempEntityInfoPath())) return {};
        std::error_code failure;
        const bool removed = !fs::exists(TempScenePath(), failure) || !fs::exists(TempEntityInfoPath(), failure);
        return removed ? "removed" : "written over";
    };
    auto load = [this](const std::string& scene_file, const std::string& entity_info_file) {
        ResetEditorWorld();
        return coordinator.scene_manager.LoadSceneFiles(scene_file, entity_info_file) == corvane::scene::load_outcome::loaded;
    };
    std::string fault;
    bool emptied = false;
    if (!snapshot)
    {
        fault = "play had left no snapshot of it";
    }
    else
    {
        std::string change = play_files_change();
        if (change.empty())
        {
            emptied = true;
            const bool complete = load(TempScenePath(), TempEntityInfoPath());
            change = play_files_change();
            if (!change.empty())
                change += " while Stop loaded them";
            else if (!complete)
                fault = fmt::format("it did not load completely from {}", TempScenePath());
        }
        else
        {
            change += " since Play";
        }
        if (!change.empty()) fault = KeepOwnCopy(*snapshot);
        if (!change.empty() && fault.empty())
        {
            emptied = true;
            if (!load(OwnScenePath(), OwnEntityInfoPath()))
                fault = fmt::format("it did not load completely from {}", OwnScenePath());
            else
                editor::Log().warn("The play files in {} were {} by another writer (another editor playing?): the scene was restored as "
                                   "edited from this editor's own copy",
                                   fs::path(TempScenePath()).parent_path().string(), change);
        }
    }
    if (sound_system* sounds = coordinator.GetSystem<sound_system>())
    {
        sounds->StopAllSounds();
        sounds->ReleaseStoppedEvents();
        sounds->OnUpdate();
    }
    editor::Log().info("Stopped Active Scene...");
    if (fault.empty()) return true;
    // Whatever the world now holds, it is not the scene as edited: it must not go over its files.
    const std::string scene = current_scene_name.empty() ? std::string("The scene") : current_scene_name;
    editor::Log().error("{} was not restored as it was before Play: {}. The world {}, not the scene as edited, so Save asks for a name",
                        corvane::platform::Printable(scene),
                        fault, emptied ? "holds what loaded" : "stays as played");
    ForgetCurrentScene(fmt::format("{} was not restored after Play", corvane::platform::Printable(scene)));
    return false;
}

void imgui_system::ResetEditorWorld()
{
    ForgetEditorSelection();
    coordinator.ResetAllEntities();
}

void imgui_system::ForgetEditorSelection()
{
    selected_archetype = nullptr;
    selected_row = 0xFFFFFFFF;
    selected_components.clear();
    for (auto& entry : *textures) entry.written = 0;
}
