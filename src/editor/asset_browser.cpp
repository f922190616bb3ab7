#include "editor/asset_browser.h"

#include "editor/editor_logger.h"
#include "editor/file_kind_limits.h"
#include "platform/printable.h"
#include "platform/quit_request.h"
#include "platform/regular_file.h"
#include "serialization/safe_file.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace corvane::editor
{
    namespace fs = std::filesystem;

    namespace
    {
        struct icon_entry
        {
            const char* extension;
            const char* glyph;
        };
        constexpr icon_entry icons[] = {
            {".png", asset_glyph::picture}, {".jpg", asset_glyph::picture}, {".dds", asset_glyph::picture},
            {".json", asset_glyph::code},   {".texture", asset_glyph::code}, {".mesh", asset_glyph::code},
            {".nui", asset_glyph::model},   {".mp3", asset_glyph::sound},    {".wav", asset_glyph::sound},
            {".txt", asset_glyph::text},    {".ttf", asset_glyph::font},     {".prefab", asset_glyph::prefab},
        };
        constexpr const char* entity_info_suffix = "_EntityInfo";

        constexpr const char* asked_to_quit = "asked to quit";

        // Copies `source` over `target` as one save; the reason when it failed. The source is
        // opened the way loaders open their files: a pipe put in its place meanwhile is refused
        // rather than waited on. A file longer than the engine reads as its kind is refused before
        // anything is written, and no more than the size it had when opened is copied: a file
        // that keeps giving more (the kernel's, which say they are empty) would fill the disk. A
        // quit request ends the copy between chunks; the unfinished copy is removed.
        std::string CopyFile(const fs::path& source, const fs::path& target)
        {
            platform::regular_file input(source.string());
            if (!input.IsOpen()) return input.Error();
            if (std::string fault = platform::SizeFault(input.Size(), LargestReadable(source)); !fault.empty())
                return fault + (source.has_extension() ? " for a \"" + platform::Printable(source.extension().string()) + "\" file" : " for a file");
            serial::safe_file output(target.string());
            char chunk[65536];
            std::size_t copied = 0;
            for (;;)
            {
                if (platform::QuitRequested()) return asked_to_quit;
                // Whole chunks: some of the kernel's files refuse reads of a few bytes.
                const ssize_t got = ::read(input.Descriptor(), chunk, sizeof chunk);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return "it could not be read to the end";
                if (got == 0) break;
                copied += static_cast<std::size_t>(got);
                if (copied > input.Size()) return fmt::format("it gives more than the {} bytes it had when the copy began", input.Size());
                output.Write(std::string_view(chunk, static_cast<std::size_t>(got)));
            }
            if (!output.Commit()) return "the copy could not be written";
            return {};
        }
    }

    const char* FileIcon(const std::string& extension)
    {
        for (const icon_entry& icon : icons)
            if (extension == icon.extension) return icon.glyph;
        return asset_glyph::unknown;
    }

    void BuildTrail(const fs::path& path, const fs::path& root, std::deque<folder_record>& trail)
    {
        std::string text = path.generic_string();
        std::string top = root.generic_string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        while (top.size() > 1 && top.back() == '/') top.pop_back();
        while (true)
        {
            const std::size_t slash = text.rfind('/');
            if (slash == std::string::npos) return;
            trail.push_front({text.substr(slash + 1), fs::path(text)});
            if (text == top) return;
            text = text.substr(0, slash);
            if (text.empty() || text.find('/') == std::string::npos) return;
        }
    }

    bool IsSceneFile(const fs::path& file)
    {
        if (file.extension() != ".json" || file.filename() == "config.json") return false;
        const std::string base = file.stem().string();
        if (base.size() >= std::char_traits<char>::length(entity_info_suffix) && base.ends_with(entity_info_suffix)) return false;
        const std::string table = base + entity_info_suffix + ".json";
        std::error_code error;
        return fs::exists(file.parent_path() / table, error) || fs::exists(file.parent_path() / base / table, error);
    }

    std::optional<fs::path> NewFolderPath(const fs::path& parent, const std::string& name)
    {
        if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) return std::nullopt;
        return parent / name;
    }

    std::vector<texture_entry> CopyDroppedFiles(const std::vector<fs::path>& dropped, const fs::path& folder, const fs::path& textures_folder)
    {
        std::vector<texture_entry> textures;
        std::error_code error;
        const bool into_textures = fs::equivalent(folder, textures_folder, error);
        for (const fs::path& source : dropped)
        {
            const fs::file_status status = fs::status(source, error);
            if (fs::is_directory(status))
            {
                Log().warn("Folders cannot be dropped in: {} was skipped", platform::Printable(source.string()));
                continue;
            }
            // Judged by its name alone: opening a pipe waits for a writer, and a device may never end.
            if (fs::exists(status) && !fs::is_regular_file(status))
            {
                Log().error("{} was not copied to {}: it is not a regular file",
                            platform::Printable(source.string()), platform::Printable(folder.string()));
                continue;
            }
            const fs::path target = folder / source.filename();
            // A file dropped onto itself is already there.
            if (!fs::equivalent(source, target, error))
            {
                if (const std::string reason = CopyFile(source, target); reason == asked_to_quit)
                {
                    Log().info("{} was not copied to {}: asked to quit; the folder is unchanged", platform::Printable(source.string()),
                               platform::Printable(folder.string()));
                    break;
                }
                else if (!reason.empty())
                {
                    Log().error("{} could not be copied to {} ({}): the folder is unchanged", platform::Printable(source.string()),
                                platform::Printable(folder.string()), reason);
                    continue;
                }
            }
            if (into_textures && target.extension() == ".dds") textures.push_back({target.stem().string(), target.generic_string(), 1, 0});
        }
        return textures;
    }
}
