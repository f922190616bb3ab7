#pragma once
#include "serialization/content_print.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a commit journal holds, and which of the paths written in it recovery may act on. A
// journal is only a file beside a scene: whoever hands over a level folder wrote it, so its
// paths are checked against the files the save could have written before any is touched.
namespace corvane::serial
{
    struct journal_entry
    {
        std::string temp;
        std::string target;
        std::string backup; // empty when the target did not exist
        content_print written; // of the new file (the temporary one until it is renamed)
    };

    struct journal
    {
        bool forward = true;
        std::vector<journal_entry> entries;
        std::vector<std::string> markers;
    };

    // A save replaces a scene, its entity table and its companions (the texture list): a journal
    // listing more names files no save writes together.
    constexpr std::size_t max_journal_entries = 8;

    // A journal of that many entries with paths of the longest a system allows stays far below
    // this; a larger file is no journal a save wrote, and is refused before it is read.
    constexpr std::size_t max_journal_bytes = std::size_t{256} << 10;

    struct side_name
    {
        long pid;
        std::string_view suffix;
    };

    // "<target name>.<pid>.<n><suffix>" split up; nothing for any other name.
    std::optional<side_name> ParseSideName(std::string_view name, std::string_view target_name);

    // The path the system acts on: its folder with every `..` step and symbolic link resolved,
    // its last name as it is (a rename or removal acts on that name, not on what it links to).
    std::string ResolvedPath(const std::filesystem::path& path);

    // The files one save replaces together, resolved: the only targets its journal may name.
    class save_set
    {
    public:
        save_set(const std::string& target, std::span<const std::string> saved_with);

        bool Contains(const std::string& resolved) const;
        // The file of the set that `resolved` is a side file of (same folder, its name followed
        // by ".<pid>.<n><suffix>"), with that name split up.
        std::optional<std::pair<std::string, side_name>> OwnerOf(const std::string& resolved) const;

    private:
        std::vector<std::string> m_files;
    };

    // Resolves the journal's paths (written relative to `journal_path`'s folder) in place, and
    // says why the first one that is not a file of that save is refused; empty when none is. A
    // journal of process `pid` beside `own_target` names that target first, then other files of
    // the set, each with its temporary file, backup and marker under the names that process
    // gives them, in the target's own folder.
    std::string JournalFault(journal& commit, const std::string& journal_path, const std::string& own_target, long pid, const save_set& files);
}
