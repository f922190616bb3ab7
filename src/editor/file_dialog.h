#pragma once
#include "ecs/types.h"

#include <imgui.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace corvane::editor
{
    // The mount points listed by /proc/mounts-style text (device, mount point, type, ...),
    // "/" first and each once; pseudo file systems are left out.
    std::vector<std::string> ParseMountPoints(const std::string& mounts_text);

    // The editor's modal file browser over the local file system. "Computer" lists the mount
    // points; entries whose names begin with "." are hidden unless asked for; anything that is
    // neither a folder nor a regular file is never listed. The caller opens the ImGui popup
    // named by the label and calls ShowFileDialog every frame; a true result leaves the choice
    // in selected_path and selected_file_name.
    class file_dialog
    {
    public:
        enum mode_kind : i32 { select_mode = 0, open_mode = 1, save_mode = 2 };

        struct entry
        {
            std::string name;
            bool hidden = false;
        };

        file_dialog();

        bool ShowFileDialog(const std::string& label, i32 mode, ImVec2 size, const std::string& valid_types);

        bool OnNavigate(std::size_t token_index);
        bool OnDirClick(std::size_t filtered_folder_index);
        bool ReadDirectory(const std::string& path);
        bool LoadDrives();
        void FilterFiles();
        bool ValidateFile();
        void ParseValidTypes(const std::string& text);
        void ParsePathTokens(const std::string& path);
        void CloseDialog();
        static bool CompareNoCase(const std::string& a, const std::string& b);

        // Asked in save mode for the name a typed name is saved under (the one its owner's save
        // writes, say with the extension it gains), before anything else is asked of it: so an
        // existing file of that name is never replaced without asking. Unset, the name is kept.
        std::function<std::string(const std::string& typed)> saved_name;

        // Asked in save mode before a chosen file is taken or replacing it is offered: why the
        // file may not be written (shown, and the dialog stays open), or empty when it may.
        std::function<std::string(const std::string& path)> save_refusal;

        // Where "Computer" looks for mount points; tests point it at a fixture.
        std::string mounts_file = "/proc/mounts";

        std::string selected_file_name;
        std::string selected_path;
        std::string current_extension;
        ImVec2 min_size{500.0f, 300.0f};
        ImVec2 display_size{0.0f, 0.0f};
        ImVec2 input_position{0.0f, 0.0f};
        f32 input_width = 0.0f;
        f32 completion_height = 0.0f;
        i32 mode = open_mode;
        i32 rows_per_column = 0;
        i32 selected_index = -1;
        i32 selected_extension = 0;
        f32 column_width = 280.0f;
        f32 type_box_width = -1.0f;
        bool show_hidden = false;
        bool show_completion = false;
        bool selection_is_directory = false;
        bool appearing = true;
        bool filter_dirty = true;
        bool validate_requested = false;
        bool all_valid_files = false;
        bool all_files = false;
        std::array<char, 2048> input_text{};
        std::vector<std::string> valid_extensions;
        std::vector<std::string> path_tokens;
        std::vector<entry> folders;
        std::vector<entry> files;
        std::string current_path = "./";
        std::string error_message;
        std::string error_title;
        std::string invalid_file_popup = "Invalid File!";
        std::string replace_popup = "Replace File?";
        ImGuiTextFilter filter;
        std::string valid_types;
        std::vector<const entry*> filtered_folders;
        std::vector<const entry*> filtered_files;
        std::vector<const entry*> candidates;

    private:
        bool DrawNavBar();
        bool DrawFileList();
        bool DrawInputBar();
        bool DrawInputCombo();
        void DrawTypeBox();
        bool DrawButtons();
        bool ShowOverwritePopup();
        void ShowInvalidFilePopup();
        void SetError(std::string title, std::string message);
        void RequestValidation(const std::string& name);
        // Says why nothing is saved when no name was typed; true (an error to show).
        bool RefuseEmptyName();
        void RebuildCandidates();
        void SetInputText(const std::string& text);
    };
}
