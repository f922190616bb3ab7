/*
 * Draws a modal ImGui file browser that opens a file, names one to save or picks a folder.
 * ShowFileDialog loads the listing when the dialog appears, draws the bars and the list, then
 * handles at most one requested name and the message popups. ReadDirectory and LoadDrives fill
 * folders and files, which own the entries; filtered_folders, filtered_files and candidates only
 * point into them and must be cleared or rebuilt with them. Navigation changes path_tokens and
 * current_path together and keeps a slash at the end of a folder path, so names can be appended
 * directly.
 */
#include "editor/file_dialog.h"

#include "editor/editor_logger.h"
#include "platform/regular_file.h"

#include <imgui_internal.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <dirent.h>
#include <sys/stat.h>

namespace corvane::editor
{
    namespace
    {
        const ImVec4 folder_colour{0.882f, 0.745f, 0.078f, 1.0f};
        // Almost transparent, so the arrows and the ">>" button show on the bar without a button
        // face.
        const ImVec4 arrow_button_colour{1.0f, 1.0f, 1.0f, 0.01f};
        const ImVec4 white{1.0f, 1.0f, 1.0f, 1.0f};
        // Counted without the terminating zero: the input field is given one more.
        constexpr std::size_t max_typed_name = 255;
        constexpr std::size_t max_candidate_name = 256;
        // Thousands of mounts, far more than any machine lists.
        constexpr std::size_t max_mount_list_bytes = std::size_t{4} << 20;

        std::string Lower(std::string text)
        {
            // The cast matters: tolower is undefined for negative values other than EOF, which
            // bytes above 127 become where char is signed.
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        }

        // Mount octal escapes (\040 for a blank) back to their characters.
        std::string UnescapeMount(const std::string& text)
        {
            std::string out;
            for (std::size_t i = 0; i < text.size(); ++i)
            {
                // Three characters must follow the backslash, so a cut-off escape at the end of
                // the text is copied as it stands. For \040 the sum is 0 * 64 + 4 * 8 + 0 = 32, a
                // blank.
                if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
                    std::isdigit(static_cast<unsigned char>(text[i + 2])) && std::isdigit(static_cast<unsigned char>(text[i + 3])))
                {
                    out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
                    // Lands on the last digit, and the loop's own step moves past it.
                    i += 3;
                }
                else
                {
                    out += text[i];
                }
            }
            return out;
        }

        // Compares the whole type name. tmpfs is not in the table, so a /tmp kept in memory is
        // still offered.
        bool IsPseudoFileSystem(const std::string& type)
        {
            static constexpr const char* pseudo[] = {"proc", "sysfs", "devpts", "devtmpfs", "cgroup", "cgroup2", "mqueue", "securityfs",
                                                     "debugfs", "tracefs", "pstore", "bpf", "configfs", "fusectl", "hugetlbfs",
                                                     "binfmt_misc", "autofs", "rpc_pipefs", "nsfs", "efivarfs", "ramfs"};
            return std::find(std::begin(pseudo), std::end(pseudo), type) != std::end(pseudo);
        }

        // The last dot and what follows it, in lower case to match valid_extensions: "Map.TAR.GZ"
        // gives ".gz", and a name without a dot gives an empty text.
        std::string ExtensionOf(const std::string& name)
        {
            const auto dot = name.find_last_of('.');
            return dot == std::string::npos ? std::string{} : Lower(name.substr(dot));
        }

        // Works out a button's size before it is drawn, for centring it or seeing whether it fits.
        // The true argument leaves out text after "##", which ImGui does not show.
        ImVec2 ButtonSize(const char* text)
        {
            const ImVec2 size = ImGui::CalcTextSize(text, nullptr, true);
            const ImVec2 padding = ImGui::GetStyle().FramePadding;
            return {std::ceil(size.x) + padding.x * 2.0f, size.y + padding.y * 2.0f};
        }

        void HelpMarker(const char* description)
        {
            ImGui::TextDisabled("(?)");
            if (!ImGui::IsItemHovered()) return;
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
            ImGui::TextUnformatted(description);
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }

        // stat follows symbolic links, so a link to a folder counts as one; a path that cannot be
        // looked at does not.
        bool IsDirectory(const std::string& path)
        {
            struct stat info{};
            return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        }

        bool ContainsNoCase(const std::string& text, const std::string& part)
        {
            return Lower(text).find(Lower(part)) != std::string::npos;
        }
    }

    // Each line gives device, mount point and type; "/" is offered even when the text is empty.
    // The line "/dev/sdb1 /run/media/My\040Disk vfat" yields "/run/media/My Disk", while "tmpfs
    // /run/lock tmpfs" is dropped because of its path.
    std::vector<std::string> ParseMountPoints(const std::string& mounts_text)
    {
        std::vector<std::string> points{"/"};
        std::istringstream lines(mounts_text);
        std::string line;
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::string device, point, type;
            if (!(fields >> device >> point >> type)) continue;
            if (IsPseudoFileSystem(type)) continue;
            // Unescaped only after the split, because a real blank in the path would have ended
            // the field early.
            point = UnescapeMount(point);
            if (point.empty() || point[0] != '/') continue;
            // Run-time and system folders hold nothing a designer saves into.
            // (Removable media mounted under /run/media stay.)
            if (point.starts_with("/proc") || point.starts_with("/sys") || point.starts_with("/dev") ||
                ((point.starts_with("/run/") || point == "/run") && !point.starts_with("/run/media/")))
                continue;
            // Several mounts can share one point, which would otherwise be listed more than once.
            if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
        }
        // The root is already in place as the first element; the rest are put in byte order.
        std::sort(points.begin() + 1, points.end());
        return points;
    }

    file_dialog::file_dialog() { filter.Build(); }

    // A strict ordering, as std::sort requires: equal names give false both ways, and a name that
    // is the start of another comes first, so "ab" sorts before "ABC".
    bool file_dialog::CompareNoCase(const std::string& a, const std::string& b)
    {
        auto fold = [](char c) { return std::tolower(std::toupper(static_cast<unsigned char>(c))); };
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
        {
            const int x = fold(a[i]);
            const int y = fold(b[i]);
            if (x != y) return x < y;
        }
        return a.size() < b.size();
    }

    // ".PNG,.jpg" becomes ".png" and ".jpg". Empty pieces are dropped, but blanks around a comma
    // stay part of the extension.
    void file_dialog::ParseValidTypes(const std::string& text)
    {
        valid_extensions.clear();
        const std::string lowered = Lower(text);
        std::size_t start = 0;
        while (start <= lowered.size())
        {
            std::size_t comma = lowered.find(',', start);
            if (comma == std::string::npos) comma = lowered.size();
            std::string piece = lowered.substr(start, comma - start);
            if (!piece.empty()) valid_extensions.push_back(std::move(piece));
            start = comma + 1;
        }
    }

    // Appends without clearing, so callers empty path_tokens first. "/usr/share/" gives
    // "Computer", "/", "usr", "share"; OnNavigate relies on this layout, with folder names
    // starting at index 2.
    void file_dialog::ParsePathTokens(const std::string& path)
    {
        path_tokens.push_back("Computer");
        // The root stands where a drive would: its own button leads back to "/".
        if (path.starts_with('/')) path_tokens.push_back("/");
        std::size_t start = 0;
        while (start <= path.size())
        {
            std::size_t slash = path.find('/', start);
            if (slash == std::string::npos) slash = path.size();
            // A slash at the start or end, or a doubled one, leaves an empty piece, which is not a
            // token.
            if (slash > start) path_tokens.push_back(path.substr(start, slash - start));
            start = slash + 1;
        }
    }

    void file_dialog::SetError(std::string title, std::string message)
    {
        error_title = std::move(title);
        error_message = std::move(message);
    }

    // Reads a folder into folders and files and filters them. A failed open returns before the
    // lists are cleared, so the old listing stays usable. On success the caller still has to set
    // current_path and path_tokens, except where "./" is resolved below.
    bool file_dialog::ReadDirectory(const std::string& path)
    {
        DIR* dir = ::opendir(path.c_str());
        // A copy, because the caller may pass current_path itself, which is rewritten below.
        std::string read_path = path;
        if (!dir)
        {
            if (appearing && path != "./")
            {
                // A folder that went away since the last opening: start again from here.
                path_tokens.clear();
                current_path = "./";
                read_path = "./";
                dir = ::opendir(read_path.c_str());
            }
            if (!dir)
            {
                SetError("Error!", "Error opening directory! Make sure the directory exists and you have the proper rights to access the directory.");
                return false;
            }
        }

        // A start from the working folder has no tokens yet. It is turned into an absolute path so
        // that going up and the navigation bar have real folder names to work with.
        if (path_tokens.empty() && read_path == "./")
        {
            char resolved[PATH_MAX];
            if (::realpath(read_path.c_str(), resolved))
            {
                current_path = resolved;
                if (!current_path.ends_with('/')) current_path += '/';
                read_path = current_path;
                ParsePathTokens(current_path);
            }
        }

        // The pointer lists go together with the entries they point into, since refilling folders
        // and files moves or destroys those.
        filtered_folders.clear();
        filtered_files.clear();
        candidates.clear();
        folders.clear();
        files.clear();
        filter_dirty = true;
        selected_index = -1;

        const std::string base = read_path.ends_with('/') ? read_path : read_path + "/";
        const bool at_root = base == "/";
        while (const dirent* item = ::readdir(dir))
        {
            const std::string name = item->d_name;
            if (name == ".") continue;
            if (name == "..")
            {
                // Stored as not hidden although it starts with a dot, so the way up shows even
                // when hidden entries do not. The root has no folder above it.
                if (!at_root) folders.push_back({name, false});
                continue;
            }
            struct stat info{};
            // Broken links and entries we may not look at are left out.
            if (::stat((base + name).c_str(), &info) != 0) continue;
            const bool hidden = name.starts_with('.');
            // Links have been followed by now, so a link to a folder is listed as a folder.
            // Devices, sockets and pipes are left out, and picking a folder lists no files at all.
            if (S_ISDIR(info.st_mode))
                folders.push_back({name, hidden});
            else if (S_ISREG(info.st_mode) && mode != select_mode)
                files.push_back({name, hidden});
        }
        ::closedir(dir);

        auto by_name = [](const entry& a, const entry& b) { return CompareNoCase(a.name, b.name); };
        std::sort(folders.begin(), folders.end(), by_name);
        std::sort(files.begin(), files.end(), by_name);
        // Must come after the sorting, which moves entries and would leave pointers taken earlier
        // on the wrong ones.
        FilterFiles();
        return true;
    }

    // Lists the mount points as if they were folders, each entry's name being a whole path. The
    // path members are left to the caller, and a failed read returns before the present listing is
    // touched.
    bool file_dialog::LoadDrives()
    {
        std::string text;
        if (const std::string error = platform::ReadToEnd(mounts_file, text, max_mount_list_bytes); !error.empty())
        {
            Log().warn("The mount list \"{}\" cannot be read ({}): the file dialog stays where it is", mounts_file, error);
            return false;
        }

        filtered_folders.clear();
        filtered_files.clear();
        candidates.clear();
        folders.clear();
        files.clear();
        for (const std::string& point : ParseMountPoints(text)) folders.push_back({point, false});
        filter_dirty = true;
        selected_index = -1;
        FilterFiles();
        return true;
    }

    // Goes to the path button at index: 0 is the mount list, 1 the root, and higher ones are
    // joined from the tokens. With "Computer", "/", "usr", "share", index 2 gives "/usr/".
    bool file_dialog::OnNavigate(std::size_t index)
    {
        if (index >= path_tokens.size()) return false;
        if (index == 0)
        {
            if (!LoadDrives()) return false;
            // An empty current_path stands for the mount list, and ShowFileDialog takes it that
            // way on the next opening.
            current_path.clear();
            path_tokens.assign(1, "Computer");
            return true;
        }
        std::string new_path = "/";
        for (std::size_t i = 2; i <= index; ++i) new_path += path_tokens[i] + "/";
        if (!ReadDirectory(new_path)) return false;
        // Cut only after the read worked, so a folder that cannot be opened leaves the path shown
        // as it was.
        path_tokens.resize(index + 1);
        current_path = new_path;
        return true;
    }

    // Enters a row of the filtered folder list: up for "..", to a mount point from the mount list,
    // otherwise one level down. The path members change only once the new folder has been read.
    bool file_dialog::OnDirClick(std::size_t index)
    {
        if (index >= filtered_folders.size()) return false;
        // Copied, since ReadDirectory destroys the entry before the name is used again below.
        const std::string name = filtered_folders[index]->name;
        const bool drive_list = path_tokens.size() == 1 && path_tokens[0] == "Computer";
        std::string new_path;
        if (name == "..")
        {
            new_path = current_path;
            // Dropping the closing slash lets the search find the one before it: "/usr/share/"
            // becomes "/usr/", and "/usr/" becomes "/".
            if (!new_path.empty()) new_path.pop_back();
            const auto slash = new_path.find_last_of('/');
            new_path = slash == std::string::npos ? std::string("/") : new_path.substr(0, slash + 1);
        }
        else if (drive_list)
        {
            new_path = name.ends_with('/') ? name : name + "/";
        }
        else
        {
            new_path = current_path + name + "/";
        }

        if (!ReadDirectory(new_path)) return false;
        if (name == "..")
        {
            // "Computer" and "/" stay, as nothing lies above the root.
            if (path_tokens.size() > 2) path_tokens.pop_back();
        }
        else if (drive_list)
        {
            // A mount point may lie several folders deep, so its tokens are parsed afresh instead
            // of one being added.
            path_tokens.clear();
            ParsePathTokens(new_path);
        }
        else
        {
            path_tokens.push_back(name);
        }
        current_path = new_path;
        return true;
    }

    // Rebuilds the two pointer lists from the search text and the chosen type; the type applies to
    // files only. Hidden entries are kept here and passed over when drawing, so the checkbox can
    // be switched without shifting the row indices.
    void file_dialog::FilterFiles()
    {
        filter_dirty = false;
        filtered_folders.clear();
        filtered_files.clear();
        for (const entry& folder : folders)
            if (filter.PassFilter(folder.name.c_str())) filtered_folders.push_back(&folder);

        const bool everything = all_files || current_extension == "*.*";
        for (const entry& file : files)
        {
            if (!filter.PassFilter(file.name.c_str())) continue;
            if (!everything)
            {
                // With all valid types, the last extension must equal one of them; a single chosen
                // type is looked for anywhere in the name, ignoring case.
                if (all_valid_files)
                {
                    const std::string extension = ExtensionOf(file.name);
                    if (std::find(valid_extensions.begin(), valid_extensions.end(), extension) == valid_extensions.end()) continue;
                }
                else if (!ContainsNoCase(file.name, current_extension))
                {
                    continue;
                }
            }
            filtered_files.push_back(&file);
        }
    }

    // Says whether selected_file_name can be taken without asking. Opening needs a listed file of
    // a valid type, picking needs a listed folder, and saving needs a name no listed file has:
    // there a match returns false, which makes ShowFileDialog ask about replacing.
    bool file_dialog::ValidateFile()
    {
        bool found = false;
        // A quick look at the selected row. The names are compared because saved_name may have
        // altered the name and the index may count rows of the other list.
        if (selected_index >= 0)
        {
            const auto index = static_cast<std::size_t>(selected_index);
            if (mode == select_mode)
                found = index < filtered_folders.size() && filtered_folders[index]->name == selected_file_name;
            else
                found = index < filtered_files.size() && filtered_files[index]->name == selected_file_name;
        }
        if (!found)
        {
            // The unfiltered list, so that a file left out by the search text or the type still
            // counts as existing.
            const auto& list = mode == select_mode ? folders : files;
            found = std::any_of(list.begin(), list.end(), [&](const entry& e) { return e.name == selected_file_name; });
        }

        if (!found) return mode == save_mode;
        if (mode == save_mode) return false;
        if (mode == select_mode) return true;
        const std::string extension = ExtensionOf(selected_file_name);
        for (const std::string& valid : valid_extensions)
            if (valid == "*.*" || valid == extension) return true;
        return false;
    }

    // Resets the state of one showing. current_path stays for the next opening, and
    // selected_file_name and selected_path stay because ShowFileDialog reads them afterwards for
    // its result.
    void file_dialog::CloseDialog()
    {
        valid_types.clear();
        valid_extensions.clear();
        filter.Clear();
        filter.Build();
        selected_extension = 0;
        selected_index = -1;
        input_text.fill('\0');
        filtered_folders.clear();
        filtered_files.clear();
        candidates.clear();
        show_hidden = false;
        show_completion = false;
        selection_is_directory = false;
        // Makes the next showing take its types and read its folder again.
        appearing = true;
        filter_dirty = true;
        validate_requested = false;
        folders.clear();
        files.clear();
        // Closing a popup needs a live ImGui context; the check lets the reset run without one.
        if (ImGui::GetCurrentContext()) ImGui::CloseCurrentPopup();
    }

    // Longer names are cut to 255 bytes. strncpy is told to copy just the text, so the zeros
    // filled in first are what ends it.
    void file_dialog::SetInputText(const std::string& text)
    {
        input_text.fill('\0');
        std::strncpy(input_text.data(), text.c_str(), std::min(text.size(), max_typed_name));
    }

    // Returns true so that callers can store the result straight in their error flag.
    bool file_dialog::RefuseEmptyName()
    {
        SetError("Invalid File Name!", "Type a name for the file to save.");
        return true;
    }

    // Only notes the request: ShowFileDialog checks it after the parts are drawn. When saving, the
    // saved_name hook, if set, decides the final name, and that name is the one looked up among
    // the existing files.
    void file_dialog::RequestValidation(const std::string& name)
    {
        selected_file_name = mode == save_mode && saved_name ? saved_name(name) : name;
        validate_requested = true;
    }

    // Fills the completion list with entries whose name contains the typed text, or with all of
    // them while the field is empty. It searches the unfiltered lists, so names outside the
    // present filter are offered too.
    void file_dialog::RebuildCandidates()
    {
        candidates.clear();
        const std::string typed = input_text.data();
        const auto& list = mode == select_mode ? folders : files;
        for (const entry& e : list)
            if (ContainsNoCase(e.name, typed)) candidates.push_back(&e);
        show_completion = !candidates.empty();
    }

    // To be called each frame, with the popup of this label opened by the caller. It returns true
    // in the frame a path is settled, with the result in selected_path.
    bool file_dialog::ShowFileDialog(const std::string& label, i32 dialog_mode, ImVec2 size, const std::string& types)
    {
        mode = dialog_mode;
        display_size = ImGui::GetIO().DisplaySize;
        // The SetNextWindow calls act on the next window begun, so they stand before
        // BeginPopupModal. Place and size are set only on appearing, which leaves later moves by
        // the user alone.
        ImGui::SetNextWindowSizeConstraints(min_size, display_size);
        ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(std::max(min_size.x, size.x), std::max(min_size.y, size.y)), ImGuiCond_Appearing);

        if (!ImGui::BeginPopupModal(label.c_str(), nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse))
            return false;

        bool error = false;
        if (appearing)
        {
            selected_file_name.clear();
            selected_path.clear();
            valid_types = types;
            ParseValidTypes(types);
            // Chosen before the folder is read, because reading it filters by this type.
            if (!valid_extensions.empty() && current_extension.empty()) current_extension = valid_extensions.front();
            if (!current_path.empty())
                error |= !ReadDirectory(current_path);
            else
                error |= !LoadDrives();
            // Cleared only now: ReadDirectory falls back to the working folder just while this is
            // set.
            appearing = false;
        }

        // |= calls its right side even when error is already set, so a failure in one part does
        // not keep the next from being drawn. The order matters too: DrawInputBar measures
        // type_box_width, which DrawButtons lays itself out by.
        error |= DrawNavBar();
        error |= DrawFileList();
        error |= DrawInputBar();
        error |= DrawButtons();

        // The checks go from the form of the name, through the save_refusal hook, to the listing.
        // The hook allows a path by returning an empty text.
        if (validate_requested)
        {
            validate_requested = false;
            if (selected_file_name.find('/') != std::string::npos || selected_file_name == "." || selected_file_name == "..")
            {
                // A name must name a file inside the folder shown, never somewhere else.
                selected_file_name.clear();
                selected_path.clear();
                SetError("Invalid File Name!", "A file name cannot contain \"/\" nor be \".\" or \"..\".");
                error = true;
            }
            else if (const std::string refusal = mode == save_mode && save_refusal ? save_refusal(current_path + selected_file_name) : std::string{};
                     !refusal.empty())
            {
                selected_file_name.clear();
                selected_path.clear();
                SetError("Cannot Save Here!", refusal);
                error = true;
            }
            else if (ValidateFile())
            {
                // Picking "share" in "/usr/" gives "/usr/share/", with a closing slash that file
                // results do not get.
                selected_path = current_path + selected_file_name + (mode == select_mode ? "/" : "");
                CloseDialog();
            }
            else if (mode == open_mode)
            {
                ImGui::OpenPopup(invalid_file_popup.c_str());
                selected_file_name.clear();
                selected_path.clear();
            }
            else if (mode == save_mode)
            {
                // The name is kept, unlike in the refusals, because ShowOverwritePopup builds the
                // path from it.
                ImGui::OpenPopup(replace_popup.c_str());
            }
            else
            {
                selected_file_name.clear();
                selected_path.clear();
                SetError("Invalid Directory!", "Invalid Directory Selected. Please make sure the directory exists.");
                error = true;
            }
        }

        ShowInvalidFilePopup();
        // The question has ended its own popup by now, so the CloseCurrentPopup in CloseDialog
        // closes the dialog and not the question.
        if (ShowOverwritePopup()) CloseDialog();

        // ImGui mixes the surrounding ID stack into a popup's id. The parts therefore return a
        // flag, and the popup is opened here, at the level where it is begun.
        if (error) ImGui::OpenPopup(error_title.c_str());
        ImGui::SetNextWindowSize(ImVec2(260.0f, 0.0f));
        if (!error_title.empty() &&
            ImGui::BeginPopupModal(error_title.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar))
        {
            ImGui::TextWrapped("%s", error_message.c_str());
            ImGui::Separator();
            ImGui::SetCursorPosX(ImGui::GetWindowWidth() / 2.0f - ButtonSize("OK").x / 2.0f);
            if (ImGui::Button("OK", ButtonSize("OK"))) ImGui::CloseCurrentPopup();
            ImGui::EndPopup();
        }

        ImGui::EndPopup();
        // While the replace question is open there is a name but no path, so both are tested.
        return !selected_file_name.empty() && !selected_path.empty();
    }

    // Draws the path as a row of buttons with the search field beside it. The last token is the
    // folder shown, so pressing it does nothing.
    bool file_dialog::DrawNavBar()
    {
        bool error = false;
        const ImGuiStyle& style = ImGui::GetStyle();
        const float search_width = std::ceil(ImGui::CalcTextSize("Random").x) + 140.0f;
        const float bar_height = ImGui::GetFrameHeight() + style.WindowPadding.y * 2.0f;
        const float nav_width = ImGui::GetWindowWidth() - style.WindowPadding.x * 2.0f - style.ItemSpacing.x - search_width;
        constexpr ImGuiWindowFlags bar_flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

        ImGui::BeginChild("##NavigationWindow", ImVec2(nav_width, bar_height), true, bar_flags);
        ImGui::PushStyleColor(ImGuiCol_Text, folder_colour);
        // Past the end means nothing was clicked. Navigation waits until the bar is finished,
        // because it changes path_tokens while the loop would still be reading them.
        std::size_t clicked = path_tokens.size();
        for (std::size_t i = 0; i < path_tokens.size(); ++i)
        {
            // Folders on one path can share a name, and ImGui would tell their buttons apart only
            // by label.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Button(path_tokens[i].c_str()) && i + 1 < path_tokens.size()) clicked = i;
            ImGui::PopID();
            if (i + 1 == path_tokens.size()) break;

            ImGui::SameLine();
            // The room the next button needs and, if more tokens follow it, that of the arrow and
            // the ">>" button that may have to come after it.
            const float next_width = ButtonSize(path_tokens[i + 1].c_str()).x +
                                     (i + 2 < path_tokens.size() ? ImGui::GetFrameHeight() + ButtonSize(">>").x : 0.0f);
            const bool overflow = ImGui::GetCursorPosX() + next_width >= nav_width - style.WindowPadding.x * 3.0f;
            ImGui::PushStyleColor(ImGuiCol_Button, arrow_button_colour);
            ImGui::PushStyleColor(ImGuiCol_Text, white);
            if (overflow)
            {
                if (ImGui::Button(">>")) ImGui::OpenPopup("##NavBarDropboxPopup");
                // Popped before the popup begins, so its entries take the folder colour. The path
                // without overflow pops its own pair further down.
                ImGui::PopStyleColor(2);
                if (ImGui::BeginPopup("##NavBarDropboxPopup"))
                {
                    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.125f, 0.125f, 0.125f, 1.0f));
                    if (ImGui::BeginListBox("##NavBarDropBox", ImVec2(0.0f, ImGui::GetTextLineHeightWithSpacing() * 5.0f)))
                    {
                        for (std::size_t j = i + 1; j < path_tokens.size(); ++j)
                        {
                            ImGui::PushID(static_cast<int>(j));
                            if (ImGui::Selectable(path_tokens[j].c_str(), false) && j + 1 < path_tokens.size())
                            {
                                clicked = j;
                                ImGui::CloseCurrentPopup();
                            }
                            ImGui::PopID();
                        }
                        ImGui::EndListBox();
                    }
                    ImGui::PopStyleColor();
                    ImGui::EndPopup();
                }
                // The popup holds all the remaining tokens, so the row ends here.
                break;
            }
            ImGui::PushID(static_cast<int>(i));
            ImGui::ArrowButtonEx("##Right", ImGuiDir_Right, ImVec2(ImGui::GetFrameHeight(), ImGui::GetFrameHeight()));
            ImGui::PopID();
            ImGui::PopStyleColor(2);
            ImGui::SameLine();
        }
        ImGui::PopStyleColor();
        ImGui::EndChild();
        if (clicked < path_tokens.size() && !OnNavigate(clicked)) error = true;

        ImGui::SameLine();
        ImGui::BeginChild("##SearchWindow", ImVec2(search_width, bar_height), true, bar_flags);
        ImGui::SetNextItemWidth(search_width - style.WindowPadding.x * 2.0f - ImGui::CalcTextSize("(?)").x - style.ItemSpacing.x);
        if (ImGui::InputText("##SearchBar", filter.InputBuf, IM_ARRAYSIZE(filter.InputBuf)))
        {
            filter.Build();
            FilterFiles();
        }
        else if (filter_dirty)
        {
            FilterFiles();
        }
        // This asks about the search field, the last item drawn. Its text changes which row an
        // index means, so the selection is dropped while it is in use.
        if (ImGui::IsItemActive()) selected_index = -1;
        ImGui::SameLine();
        HelpMarker("Filter (inc, -exc)");
        ImGui::EndChild();
        return error;
    }

    // Lays out folders and then files in columns filled from top to bottom. A single click
    // selects; a double click enters a folder or requests a file.
    bool file_dialog::DrawFileList()
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        // Leaves two and a half rows below for the input bar and the buttons.
        const float height = ImGui::GetWindowHeight() - ImGui::GetCursorPosY() -
                             2.5f * (ImGui::GetFrameHeight() + style.ItemSpacing.y) - style.WindowPadding.y - style.ItemSpacing.y;
        if (height - style.WindowPadding.y * 2.0f <= 0.0f) return false;

        const std::size_t count = filtered_folders.size() + filtered_files.size();
        // At least one, since it is used as a divisor below.
        rows_per_column = std::max(1, static_cast<int>((height - style.WindowPadding.y * 2.0f) /
                                                       (ImGui::GetTextLineHeight() + style.ItemSpacing.y)));
        // Rounds up: 45 entries at 20 per column give (45 + 19) / 20 = 3. Hidden entries are
        // counted even when not drawn, so the last columns may stay empty.
        auto columns_for = [&] { return std::max<int>(1, static_cast<int>((count + rows_per_column - 1) / rows_per_column)); };
        int columns = columns_for();
        if (columns > 64)
        {
            // Lengthens the columns until 64 suffice: 1000 entries at 10 rows need 100 columns, so
            // 10 * 36 / 64 rounds up to 6 more rows, and at 16 rows 63 columns are enough.
            rows_per_column += static_cast<int>(std::ceil(rows_per_column * (columns - 64) / 64.0f));
            columns = columns_for();
        }

        float content_width = columns * column_width;
        // A width of 0 leaves the content width to ImGui when the columns fit the window anyway.
        if (ImGui::GetWindowWidth() > content_width + style.WindowPadding.x * 4.0f) content_width = 0.0f;
        ImGui::SetNextWindowContentSize(ImVec2(content_width, 0.0f));
        ImGui::BeginChild("##ScrollingRegion", ImVec2(0.0f, height), true, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::Columns(columns, "##FileColumns", false);

        bool error = false;
        int drawn = 0;
        // Shared by both loops, so files go on in the column where the folders ended.
        auto next_row = [&] {
            if (++drawn % rows_per_column == 0) ImGui::NextColumn();
        };

        ImGui::PushStyleColor(ImGuiCol_Text, folder_colour);
        for (std::size_t i = 0; i < filtered_folders.size(); ++i)
        {
            const entry& folder = *filtered_folders[i];
            if (folder.hidden && !show_hidden) continue;
            const bool selected = selection_is_directory && selected_index == static_cast<i32>(i);
            if (ImGui::Selectable(folder.name.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick))
            {
                selected_index = static_cast<i32>(i);
                selection_is_directory = true;
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
                {
                    // Entering the folder rebuilds the lists, which leaves folder dangling and the
                    // loop's range changed. What was pushed and begun is therefore closed here,
                    // and the function returns at once.
                    error = !OnDirClick(i);
                    ImGui::PopStyleColor();
                    ImGui::Columns(1);
                    ImGui::EndChild();
                    return error;
                }
            }
            next_row();
        }
        ImGui::PopStyleColor();

        for (std::size_t i = 0; i < filtered_files.size(); ++i)
        {
            const entry& file = *filtered_files[i];
            if (file.hidden && !show_hidden) continue;
            const bool selected = !selection_is_directory && selected_index == static_cast<i32>(i);
            if (ImGui::Selectable(file.name.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick))
            {
                selected_index = static_cast<i32>(i);
                selection_is_directory = false;
                SetInputText(file.name);
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) RequestValidation(file.name);
            }
            next_row();
        }
        ImGui::Columns(1);
        ImGui::EndChild();
        return error;
    }

    // Draws the name field with the type box and the completion list, and acts on Enter: a typed
    // folder is opened, other text is requested as a name.
    bool file_dialog::DrawInputBar()
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(mode == save_mode ? "Save As:" : "Open:");
        ImGui::SameLine();

        // Below zero means not measured yet. Text can be measured only once ImGui has a font, so
        // this waits for the first drawing.
        if (type_box_width < 0.0f)
            type_box_width = style.FramePadding.y * 2.0f + ImGui::GetFontSize() + style.ItemSpacing.y +
                             std::ceil(ImGui::CalcTextSize("All Valid Files").x) + style.ItemSpacing.x + 10.0f;
        float width = ImGui::GetContentRegionAvail().x;
        if (mode != select_mode) width -= type_box_width + style.ItemSpacing.x;
        ImGui::SetNextItemWidth(width);
        // Taken before the field is drawn and later moved down by its height, so the completion
        // list opens right under it.
        input_position = ImGui::GetCursorScreenPos();
        input_width = width;

        const bool entered = ImGui::InputTextWithHint("##FileNameInput", "Type a name...", input_text.data(), max_typed_name + 1,
                                                      ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_EnterReturnsTrue);
        // These ask about the last item, so they must follow the field directly.
        const bool edited = ImGui::IsItemEdited();
        const bool activated = ImGui::IsItemActivated();
        input_position.y += ImGui::GetFrameHeight();

        bool refused = false;
        // Only saving complains about an empty name; in the other modes Enter on an empty field
        // does nothing.
        if (entered && input_text[0] == '\0' && mode == save_mode) refused = RefuseEmptyName();
        if (entered && input_text[0] != '\0')
        {
            const std::string typed = input_text.data();
            std::string as_path = typed;
            // Backslashes count as separators for this folder test only; a name requested below
            // keeps them.
            std::replace(as_path.begin(), as_path.end(), '\\', '/');
            if (IsDirectory(as_path))
            {
                // A typed folder (relative to the working directory) is entered, not chosen.
                char resolved[PATH_MAX];
                std::string folder = ::realpath(as_path.c_str(), resolved) ? std::string(resolved) : as_path;
                if (!folder.ends_with('/')) folder += '/';
                if (!ReadDirectory(folder)) return true;
                current_path = folder;
                path_tokens.clear();
                ParsePathTokens(current_path);
                input_text.fill('\0');
                // Enter took the keyboard from the field; the name typed next belongs there.
                ImGui::SetKeyboardFocusHere(-1);
            }
            else
            {
                RequestValidation(typed);
            }
        }

        // Typing takes over from the selected row, so the buttons act on the text again.
        if (edited) selected_index = -1;
        // Done after a typed folder may have been entered, so that candidates point into the
        // present lists.
        if (edited || activated) RebuildCandidates();

        bool error = refused;
        if (mode != select_mode)
        {
            ImGui::SameLine();
            DrawTypeBox();
        }
        error |= DrawInputCombo();
        return error;
    }

    // Shows the completion list while the name field is active. It is at most eight rows high and
    // scrolls beyond that: 3 candidates give a height of 4 rows, 20 give 8.
    bool file_dialog::DrawInputCombo()
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        const float rows = std::min(8.0f, static_cast<float>(candidates.size() + 1));
        completion_height = rows * ImGui::GetFrameHeight() + style.WindowPadding.y * 2.0f;
        const ImGuiID input_id = ImGui::GetID("##FileNameInput");
        if (!show_completion || ImGui::GetActiveID() != input_id) return false;

        bool error = false;
        ImGui::SetNextWindowPos(input_position);
        ImGui::SetNextWindowSize(ImVec2(input_width, completion_height));
        // The list must not take the focus when it appears, as it is shown only while the name
        // field stays active.
        ImGui::Begin("##InputBarComboBox", nullptr,
                     ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoFocusOnAppearing |
                         ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoSavedSettings);
        if (ImGui::BeginListBox("##InputBarComboBoxList", ImVec2(-1.0f, -1.0f)))
        {
            for (std::size_t i = 0; i < candidates.size(); ++i)
            {
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::Selectable(candidates[i]->name.c_str()))
                {
                    if (candidates[i]->name.size() > max_candidate_name)
                    {
                        SetError("Error!", "Selected File Name is longer than 256 characters.");
                        error = true;
                    }
                    else
                    {
                        SetInputText(candidates[i]->name);
                        show_completion = false;
                    }
                }
                ImGui::PopID();
            }
            ImGui::EndListBox();
        }
        ImGui::End();
        return error;
    }

    // Each choice made here clears the flag of the other, so all_valid_files and all_files are not
    // both switched on; with neither set, selected_extension decides.
    void file_dialog::DrawTypeBox()
    {
        const std::string preview = all_valid_files ? "All valid files"
                                    : all_files     ? "All files (*.*)"
                                    : (static_cast<std::size_t>(selected_extension) < valid_extensions.size()
                                           ? valid_extensions[static_cast<std::size_t>(selected_extension)]
                                           : std::string{});
        ImGui::SetNextItemWidth(type_box_width);
        if (ImGui::BeginCombo("##FileTypes", preview.c_str()))
        {
            if (ImGui::Selectable("All valid files", all_valid_files))
            {
                all_valid_files = !all_valid_files;
                all_files = false;
                FilterFiles();
            }
            for (std::size_t i = 0; i < valid_extensions.size(); ++i)
            {
                const bool selected = static_cast<i32>(i) == selected_extension && !all_valid_files && !all_files;
                if (!ImGui::Selectable(valid_extensions[i].c_str(), selected)) continue;
                all_valid_files = false;
                all_files = false;
                selected_extension = static_cast<i32>(i);
                // When saving, a new type changes the typed name too: "level.png" becomes
                // "level.jpg", and a name without a dot gets the extension added.
                if (mode == save_mode)
                {
                    std::string typed = input_text.data();
                    const auto dot = typed.find_last_of('.');
                    typed = (dot == std::string::npos ? typed : typed.substr(0, dot)) + valid_extensions[i];
                    SetInputText(typed);
                }
                current_extension = valid_extensions[i];
                FilterFiles();
            }
            if (ImGui::Selectable("All files (*.*)", all_files))
            {
                all_files = !all_files;
                all_valid_files = false;
                FilterFiles();
            }
            ImGui::EndCombo();
        }
        // Keeps the filter's type in step with the index, which CloseDialog sets back to 0. The
        // range test covers an empty type list.
        if (static_cast<std::size_t>(selected_extension) < valid_extensions.size())
            current_extension = valid_extensions[static_cast<std::size_t>(selected_extension)];
    }

    bool file_dialog::DrawButtons()
    {
        const ImGuiStyle& style = ImGui::GetStyle();
        // Two buttons and the gap between them span the type box: a width of 170 with a gap of 8
        // gives 81 each. Picking a folder has a third button, so its row starts further left.
        const float button_width = (type_box_width - style.ItemSpacing.x) / 2.0f;
        const float buttons_x = ImGui::GetWindowWidth() - style.WindowPadding.x - (mode == select_mode ? 3.0f : 2.0f) * button_width -
                                (mode == select_mode ? 2.0f : 1.0f) * style.ItemSpacing.x;
        const char* label = "Show Hidden Files and Folders";
        // The label is written out only if it ends before the buttons start; otherwise it moves
        // into a tooltip.
        if (ImGui::GetCursorPosX() + ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize(label).x < buttons_x)
        {
            ImGui::Checkbox(label, &show_hidden);
        }
        else
        {
            ImGui::Checkbox("##showHiddenFiles", &show_hidden);
            ImGui::SameLine();
            HelpMarker(label);
        }

        ImGui::SameLine();
        ImGui::SetCursorPosX(buttons_x);
        bool error = false;
        const bool folder_selected = selection_is_directory && selected_index >= 0;
        const bool input_focused = ImGui::GetActiveID() == ImGui::GetID("##FileNameInput");
        const std::string typed = input_text.data();

        // When saving, a selected folder turns the button into "Open" so that it can be entered,
        // unless the name field is active, which means a file is being named.
        if (mode == save_mode && !(folder_selected && !input_focused))
        {
            if (ImGui::Button("Save", ImVec2(button_width, 0.0f)))
            {
                if (typed.empty())
                    error = RefuseEmptyName();
                else
                    RequestValidation(typed);
            }
        }
        else if (ImGui::Button("Open", ImVec2(button_width, 0.0f)))
        {
            // A selected folder is entered, not returned; taking one as the result is left to
            // "Select".
            if (folder_selected)
                error = !OnDirClick(static_cast<std::size_t>(selected_index));
            else if (!typed.empty() && mode != select_mode)
                RequestValidation(typed);
        }
        if (mode == select_mode)
        {
            ImGui::SameLine();
            if (ImGui::Button("Select", ImVec2(button_width, 0.0f)) && !typed.empty()) RequestValidation(typed);
        }
        ImGui::SameLine();
        // Also drops a request made earlier in the same frame, since the reset clears
        // validate_requested.
        if (ImGui::Button("Cancel", ImVec2(button_width, 0.0f))) CloseDialog();
        return error;
    }

    // Returns true in the frame "Yes" is pressed, with selected_path filled in. "No" forgets the
    // name and leaves the dialog open for another.
    bool file_dialog::ShowOverwritePopup()
    {
        ImGui::SetNextWindowSize(ImVec2(250.0f, 0.0f));
        if (!ImGui::BeginPopupModal(replace_popup.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar))
            return false;
        bool replaced = false;
        ImGui::TextWrapped("A file with the following filename already exists. Are you sure you want to replace the existing file?");
        ImGui::Separator();
        const float width = ButtonSize("Yes").x + ButtonSize("No").x + ImGui::GetStyle().ItemSpacing.x;
        ImGui::SetCursorPosX(ImGui::GetWindowWidth() / 2.0f - width / 2.0f);
        if (ImGui::Button("Yes", ButtonSize("Yes")))
        {
            selected_path = current_path + selected_file_name;
            ImGui::CloseCurrentPopup();
            replaced = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("No", ButtonSize("No")))
        {
            selected_file_name.clear();
            selected_path.clear();
            ImGui::CloseCurrentPopup();
        }
        ImGui::EndPopup();
        return replaced;
    }

    void file_dialog::ShowInvalidFilePopup()
    {
        ImGui::SetNextWindowSize(ImVec2(350.0f, 0.0f));
        if (!ImGui::BeginPopupModal(invalid_file_popup.c_str(), nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar))
            return;
        ImGui::TextWrapped("Selected file either doesn't exist or is not supported. Please select a file with the following extensions...");
        // Grows with the number of types up to four frame heights, after which the child window
        // scrolls.
        const float list_height = std::min(static_cast<float>(valid_extensions.size()) * ImGui::GetTextLineHeightWithSpacing(),
                                           ImGui::GetFrameHeight() * 4.0f) + ImGui::GetStyle().WindowPadding.y;
        ImGui::BeginChild("##SupportedExts", ImVec2(0.0f, list_height), true);
        for (const std::string& extension : valid_extensions) ImGui::BulletText("%s", extension.c_str());
        ImGui::EndChild();
        // 175 is half of the 350 set as the window's width above, so the two must change together.
        ImGui::SetCursorPosX(175.0f - ButtonSize("OK").x / 2.0f);
        if (ImGui::Button("OK", ButtonSize("OK"))) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
}
