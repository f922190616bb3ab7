/*
 * Decides which paths a journal may name, by comparing names and folders. ResolvedPath gives every
 * path one spelling, so that the later checks can be plain string comparisons; save_set holds the
 * permitted targets, and ParseSideName recognises the names derived from them. JournalFault brings
 * these together, rewriting the journal's paths as it checks them. Resolving consults the file
 * system but changes nothing in it.
 */
#include "serialization/journal_scope.h"

#include "serialization/safe_file.h"

#include <algorithm>
#include <charconv>

namespace corvane::serial
{
    namespace
    {
        namespace fs = std::filesystem;

        std::string ParentOf(const std::string& resolved)
        {
            return fs::path(resolved).parent_path().string();
        }

        std::string NameOf(const std::string& resolved)
        {
            return fs::path(resolved).filename().string();
        }

        // Whether `resolved` is a side file of `target` with `suffix` written by process `pid`.
        bool IsSideFileOf(const std::string& resolved, const std::string& target, std::string_view suffix, long pid)
        {
            // Both paths must be resolved already, as the folders are compared as text.
            // ParseSideName sees only last names, so the folder has to be checked here.
            if (ParentOf(resolved) != ParentOf(target)) return false;
            const std::optional<side_name> side = ParseSideName(NameOf(resolved), NameOf(target));
            return side && side->suffix == suffix && side->pid == pid;
        }
    }

    std::optional<side_name> ParseSideName(std::string_view name, std::string_view target_name)
    {
        // Asks for the target's name, a dot and at least one more character: for "a.json" that is
        // 8 characters or more. The length test comes first because it keeps the index of the dot
        // in range.
        if (name.size() <= target_name.size() + 1 || name.substr(0, target_name.size()) != target_name || name[target_name.size()] != '.')
            return std::nullopt;
        // For target "a.json" and name "a.json.12.3" plus a suffix, `rest` starts at "12.3"; 12 is
        // taken as the pid, then 3 as the counter, and what remains must be the suffix.
        std::string_view rest = name.substr(target_name.size() + 1);
        long pid = 0;
        auto [after_pid, pid_error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // The end is tested before the dereference, since a string_view has no terminator to stop
        // at. A number too large for a long sets the error and is refused too.
        if (pid_error != std::errc{} || after_pid == rest.data() || after_pid == rest.data() + rest.size() || *after_pid != '.') return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(after_pid - rest.data()) + 1);
        unsigned long counter = 0;
        auto [after_counter, counter_error] = std::from_chars(rest.data(), rest.data() + rest.size(), counter);
        // The counter has to be there and fit, but its value is not kept.
        if (counter_error != std::errc{} || after_counter == rest.data()) return std::nullopt;
        rest.remove_prefix(static_cast<std::size_t>(after_counter - rest.data()));
        // The whole remainder must equal a suffix, so extra text after one is refused. The suffix
        // returned refers to the side_file constant, not into `name`, and so may outlive it.
        for (const std::string_view suffix : {side_file::temp, side_file::backup, side_file::journal, side_file::journal_temp})
            if (rest == suffix) return side_name{pid, suffix};
        return std::nullopt;
    }

    std::string ResolvedPath(const fs::path& path)
    {
        const fs::path whole = fs::absolute(path);
        // "x/.." or "x/." names a folder, never a file a save writes; left as it is, it matches none.
        const fs::path name = whole.filename();
        if (name.empty() || name == "." || name == "..") return whole.string();
        std::error_code error;
        // The weak form also works where the last folders of the path do not exist; those are only
        // normalised as text.
        const fs::path folder = fs::weakly_canonical(whole.parent_path(), error);
        if (error) return whole.string();
        return (folder / name).string();
    }

    save_set::save_set(const std::string& target, std::span<const std::string> saved_with)
    {
        m_files.push_back(ResolvedPath(target));
        for (const std::string& file : saved_with) m_files.push_back(ResolvedPath(file));
    }

    bool save_set::Contains(const std::string& resolved) const
    {
        return std::find(m_files.begin(), m_files.end(), resolved) != m_files.end();
    }

    std::optional<std::pair<std::string, side_name>> save_set::OwnerOf(const std::string& resolved) const
    {
        for (const std::string& file : m_files)
        {
            // A file that does not match only moves the search on, since several files of the set
            // may share a folder.
            if (ParentOf(resolved) != ParentOf(file)) continue;
            if (const std::optional<side_name> side = ParseSideName(NameOf(resolved), NameOf(file))) return std::pair{file, *side};
        }
        return std::nullopt;
    }

    // The paths are resolved while the checks run, so after a refusal `commit` may hold some
    // resolved paths and some as written.
    std::string JournalFault(journal& commit, const std::string& journal_path, const std::string& own_target, long pid, const save_set& files)
    {
        // Must precede the marker count, where size() - 1 would wrap for an empty list.
        if (commit.entries.empty()) return "it lists no file";
        // The first file has the journal itself beside it and the others a marker each, so 3 files
        // need 2 markers.
        if (commit.markers.size() != commit.entries.size() - 1)
            return "it lists " + std::to_string(commit.markers.size()) + " markers for " + std::to_string(commit.entries.size()) + " files";

        const fs::path folder = fs::path(journal_path).parent_path();
        auto resolve = [&folder](std::string& path) {
            // An empty backup means there was none and must stay empty; joined to the folder it
            // would turn into a path. An absolute path replaces the folder in the join, and is
            // then judged like the rest.
            if (!path.empty()) path = ResolvedPath(folder / path);
        };
        std::vector<std::string> seen;
        for (std::size_t i = 0; i < commit.entries.size(); ++i)
        {
            journal_entry& entry = commit.entries[i];
            // Kept so that the messages quote the paths as the journal spells them.
            const journal_entry written = entry;
            resolve(entry.target);
            resolve(entry.temp);
            resolve(entry.backup);
            const std::string which = "entry " + std::to_string(i + 1) + " (\"" + written.target + "\")";
            if (!files.Contains(entry.target)) return which + " names a file that is not saved with \"" + own_target + "\"";
            if (i == 0 && entry.target != own_target) return which + " is not the file the journal lies beside";
            // Compared after resolving, so two spellings of one file count as the same.
            if (std::find(seen.begin(), seen.end(), entry.target) != seen.end()) return which + " names a file twice";
            seen.push_back(entry.target);
            if (!IsSideFileOf(entry.temp, entry.target, side_file::temp, pid))
                return which + " has \"" + written.temp + "\" as its temporary file, which is not a name a save gives it";
            if (!entry.backup.empty() && !IsSideFileOf(entry.backup, entry.target, side_file::backup, pid))
                return which + " has \"" + written.backup + "\" as its backup, which is not a name a save gives it";
        }
        for (std::size_t i = 0; i < commit.markers.size(); ++i)
        {
            const std::string written = commit.markers[i];
            resolve(commit.markers[i]);
            // Marker i belongs to entry i + 1, as the first entry has none; the count checked
            // above keeps that index in range. In the message, which counts from 1, marker 1 goes
            // with entry 2.
            if (!IsSideFileOf(commit.markers[i], commit.entries[i + 1].target, side_file::journal, pid))
                return "marker " + std::to_string(i + 1) + " (\"" + written + "\") is not the marker a save puts beside entry " +
                       std::to_string(i + 2);
        }
        return {};
    }
}
