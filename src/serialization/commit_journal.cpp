#include "platform/regular_file.h"
#include "serialization/file_ops.h"
#include "serialization/journal_proof.h"
#include "serialization/journal_scope.h"
#include "serialization/json_reader.h"
#include "serialization/logger.h"
#include "serialization/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// Several files that must be replaced together (a scene, its entity table and its texture list)
// are committed through a journal:
//   1. every new file is complete and synced under its temporary name, its size and checksum
//      known;
//   2. every target that exists gets a backup (a second link to its old contents);
//   3. a marker naming the journal is put beside every target but the first, then the journal
//      itself beside the first target: from the moment the journal exists the commit happens;
//   4. the temporary files are renamed over their targets;
//   5. markers, journal and backups are removed.
// A failure in step 4 undoes it from the backups. A process killed at any point leaves either
// no journal (the targets are untouched; its temporary files are stale) or a journal, from
// which the next load or save of a target renames what is left (or, should that fail, restores
// the backups). Folders are synced after each step, so the order survives a crash too.
// Recovery carries out only a journal whose every path is one the save itself would have
// written (see journal_scope.h) and whose every target it would replace or remove is the new
// file the journal records or lives on in its backup (see journal_proof.h); any other is
// refused whole. Every side file is created new, never through a name or link that exists.
namespace corvane::serial
{
    namespace
    {
        namespace fs = std::filesystem;

        constexpr std::string_view journal_header = "corvane commit journal 2";
        // Journals of that version record no new file's size and checksum, so no target they
        // name can be told from a file someone else put there.
        constexpr std::string_view unchecked_journal_header = "corvane commit journal 1";

        // A file no load reads is not saved, so no journal records a larger one; a recorded size
        // above it is refused before any file is read to check it.
        constexpr std::uint64_t max_recorded_file_bytes = json_reader::max_file_size;

        // A new name of that kind beside `target` that nothing holds yet.
        std::string FreshSidePath(const std::string& target, std::string_view suffix)
        {
            std::string path = side_file::PathFor(target, suffix);
            struct stat status{};
            for (int attempt = 0; attempt < 100 && ::lstat(path.c_str(), &status) == 0; ++attempt)
                path = side_file::PathFor(target, suffix);
            return path;
        }

        bool Exists(const std::string& path)
        {
            struct stat status{};
            return ::lstat(path.c_str(), &status) == 0;
        }

        std::string Relative(const std::string& path, const fs::path& folder)
        {
            return fs::absolute(path).lexically_normal().lexically_relative(folder).string();
        }

        fs::path FolderOf(const std::string& path)
        {
            const fs::path parent = fs::absolute(path).lexically_normal().parent_path();
            return parent;
        }

        // Paths are written with their length in front, so any byte may appear in them.
        void PutPath(std::ostringstream& out, const std::string& path)
        {
            out << path.size() << ':' << path << '\n';
        }

        bool GetPath(std::string_view& text, std::string& path)
        {
            const std::size_t colon = text.find(':');
            if (colon == std::string_view::npos) return false;
            std::size_t length = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + colon, length);
            if (error != std::errc{} || end != text.data() + colon || colon + 1 + length + 1 > text.size()) return false;
            path.assign(text.substr(colon + 1, length));
            if (text[colon + 1 + length] != '\n') return false;
            text.remove_prefix(colon + 1 + length + 1);
            return true;
        }

        bool GetLine(std::string_view& text, std::string_view& line)
        {
            const std::size_t end = text.find('\n');
            if (end == std::string_view::npos) return false;
            line = text.substr(0, end);
            text.remove_prefix(end + 1);
            return true;
        }

        // The journal's paths are relative to its folder, so a moved tree still recovers.
        std::string Encode(const journal& commit, const fs::path& folder)
        {
            std::ostringstream out;
            out << journal_header << '\n' << (commit.forward ? "forward" : "back") << '\n';
            out << commit.entries.size() << '\n';
            for (const journal_entry& entry : commit.entries)
            {
                PutPath(out, Relative(entry.temp, folder));
                PutPath(out, Relative(entry.target, folder));
                PutPath(out, entry.backup.empty() ? std::string{} : Relative(entry.backup, folder));
                char checksum[17];
                std::snprintf(checksum, sizeof checksum, "%016llx", static_cast<unsigned long long>(entry.written.checksum));
                out << entry.written.size << ' ' << checksum << '\n';
            }
            out << commit.markers.size() << '\n';
            for (const std::string& marker : commit.markers) PutPath(out, Relative(marker, folder));
            return out.str();
        }

        // The paths stay as written, relative to the journal's folder: checking them resolves them.
        // "<size> <checksum>" of a new file.
        bool GetPrint(std::string_view& text, content_print& print)
        {
            std::string_view line;
            if (!GetLine(text, line)) return false;
            const char* const end = line.data() + line.size();
            const auto [after_size, size_error] = std::from_chars(line.data(), end, print.size);
            if (size_error != std::errc{} || after_size == end || *after_size != ' ') return false;
            const auto [after_checksum, checksum_error] = std::from_chars(after_size + 1, end, print.checksum, 16);
            return checksum_error == std::errc{} && after_checksum == end && end - (after_size + 1) == 16;
        }

        std::optional<journal> Decode(std::string_view text, std::string& fault)
        {
            journal commit;
            std::string_view line;
            fault = "it is not a commit journal";
            if (!GetLine(text, line)) return std::nullopt;
            if (line == unchecked_journal_header)
            {
                fault = "it is a journal of an older kind (\"" + std::string(line) + "\") that records no size or checksum of the files it replaces";
                return std::nullopt;
            }
            if (line != journal_header) return std::nullopt;
            if (!GetLine(text, line) || (line != "forward" && line != "back")) return std::nullopt;
            commit.forward = line == "forward";
            auto count = [&](std::size_t& value) {
                return GetLine(text, line) && std::from_chars(line.data(), line.data() + line.size(), value).ec == std::errc{};
            };
            std::size_t entries = 0;
            if (!count(entries)) return std::nullopt;
            if (entries > max_journal_entries)
            {
                fault = "it lists " + std::to_string(entries) + " files, more than the " + std::to_string(max_journal_entries) + " a save replaces";
                return std::nullopt;
            }
            for (std::size_t i = 0; i < entries; ++i)
            {
                journal_entry entry;
                if (!GetPath(text, entry.temp) || !GetPath(text, entry.target) || !GetPath(text, entry.backup) || !GetPrint(text, entry.written))
                    return std::nullopt;
                if (entry.written.size > max_recorded_file_bytes)
                {
                    fault = "entry " + std::to_string(i + 1) + " records a file of " + GroupedCount(entry.written.size) + " bytes, more than the " +
                            GroupedCount(max_recorded_file_bytes) + " a save writes";
                    return std::nullopt;
                }
                commit.entries.push_back(std::move(entry));
            }
            std::size_t markers = 0;
            if (!count(markers)) return std::nullopt;
            if (markers > max_journal_entries)
            {
                fault = "it lists " + std::to_string(markers) + " markers, more than the " + std::to_string(max_journal_entries) + " a save writes";
                return std::nullopt;
            }
            for (std::size_t i = 0; i < markers; ++i)
            {
                std::string marker;
                if (!GetPath(text, marker)) return std::nullopt;
                commit.markers.push_back(std::move(marker));
            }
            return commit;
        }

        // A journal or marker into `text`; why it cannot be, or empty. Its size is checked before
        // anything is read or allocated: a huge file named like a journal costs nothing.
        std::string ReadJournalFile(const std::string& path, std::string& text)
        {
            text.clear();
            // A save writes its journals and markers as files; a link in their place points at
            // something no save wrote, which is not even read.
            if (struct stat status{}; ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return "it is a symbolic link";
            platform::regular_file file(path);
            if (!file.IsOpen()) return "it cannot be read (" + file.Error() + ")";
            if (file.Size() > max_journal_bytes)
                return "it is " + GroupedCount(file.Size()) + " bytes, more than the " + GroupedCount(max_journal_bytes) +
                       " a save journal holds; it was not read";
            text.resize(file.Size());
            if (!file.ReadExactly(text.data(), text.size())) return "it cannot be read (" + file.Error() + ")";
            return {};
        }

        // Written under a temporary name and renamed into place, so a journal is never seen
        // half written. The temporary name is created new: a link planted there is removed, never
        // written through.
        bool WriteSynced(const std::string& path, const std::string& text)
        {
            const std::string temp = path + ".tmp";
            const int fd = CreateFresh(temp);
            if (fd < 0) return false;
            bool written = true;
            for (std::size_t done = 0; written && done < text.size();)
            {
                const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
                if (n < 0 && errno == EINTR) continue;
                written = n > 0;
                if (written) done += static_cast<std::size_t>(n);
            }
            written = written && FileOps().Fsync(fd) == 0;
            written = ::close(fd) == 0 && written;
            if (!written || FileOps().Rename(temp.c_str(), path.c_str()) != 0)
            {
                FileOps().Unlink(temp.c_str());
                return false;
            }
            return SyncFolderOf(path);
        }

        // A second link to the target's contents; a copy where the file system has no links.
        bool MakeBackup(const std::string& target, const std::string& backup)
        {
            if (FileOps().Link(target.c_str(), backup.c_str()) == 0) return true;
            if (errno != EPERM && errno != EXDEV && errno != EOPNOTSUPP && errno != EMLINK && errno != ENOSYS) return false;
            struct stat status{};
            if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
            std::string contents;
            if (!platform::ReadWholeFile(target, contents, max_recorded_file_bytes).empty()) return false;
            const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) return false;
            const bool written = ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()) && FileOps().Fsync(fd) == 0;
            ::close(fd);
            if (!written) FileOps().Unlink(backup.c_str());
            return written;
        }

        void SyncFolders(const journal& commit)
        {
            std::set<fs::path> folders;
            for (const journal_entry& entry : commit.entries) folders.insert(FolderOf(entry.target));
            for (const fs::path& folder : folders) SyncFolderOf((folder / "x").string());
        }

        // Renames what is still waiting; false when a rename fails.
        bool RollForward(const journal& commit)
        {
            for (const journal_entry& entry : commit.entries)
            {
                if (!Exists(entry.temp)) continue; // renamed before
                if (FileOps().Rename(entry.temp.c_str(), entry.target.c_str()) != 0)
                {
                    const int error = errno;
                    Logger().error("Cannot finish saving \"{}\": rename failed: {}", Printable(entry.target), std::strerror(error));
                    return false;
                }
            }
            SyncFolders(commit);
            return true;
        }

        // Puts every target back as it was. A temporary file still there means its target was
        // never replaced; one gone means it was, and its backup (or, for a new target, its
        // absence) is restored. Safe to repeat after a crash part-way.
        bool RollBack(const journal& commit)
        {
            bool restored = true;
            for (const journal_entry& entry : commit.entries)
            {
                if (Exists(entry.temp))
                {
                    FileOps().Unlink(entry.temp.c_str());
                    continue;
                }
                if (entry.backup.empty())
                {
                    if (FileOps().Unlink(entry.target.c_str()) != 0 && errno != ENOENT) restored = false;
                }
                else if (Exists(entry.backup) && FileOps().Rename(entry.backup.c_str(), entry.target.c_str()) != 0)
                {
                    const int error = errno;
                    Logger().critical("Cannot restore \"{}\" from \"{}\": {}", Printable(entry.target), Printable(entry.backup), std::strerror(error));
                    restored = false;
                }
            }
            SyncFolders(commit);
            return restored;
        }

        // What one recovery did, said in one line once it is over.
        struct recovery_report
        {
            std::vector<std::string> finished; // the first target of each save carried forward
            std::vector<std::string> undone;   // and of each one carried back
            std::vector<std::string> removed;  // every file it removed
            std::set<long> processes;          // whose files it removed

            void Removed(const std::string& path, long pid)
            {
                removed.push_back(path);
                processes.insert(pid);
            }
        };

        // Removes `path`, noting it in `report` when there is one.
        void RemoveNoted(const std::string& path, long pid, recovery_report* report)
        {
            if (FileOps().Unlink(path.c_str()) == 0 && report) report->Removed(path, pid);
        }

        // The last step of a commit, finished or undone: markers, then the journal, then the
        // backups, which nothing needs once the journal is gone.
        void Retire(const journal& commit, const std::string& journal_path, long pid = 0, recovery_report* report = nullptr)
        {
            for (const std::string& marker : commit.markers) RemoveNoted(marker, pid, report);
            RemoveNoted(journal_path, pid, report);
            SyncFolderOf(journal_path);
            for (const journal_entry& entry : commit.entries)
                if (!entry.backup.empty()) RemoveNoted(entry.backup, pid, report);
        }

        // The most names of removed files the report's line quotes; the rest are counted.
        constexpr std::size_t max_named_files = 12;

        // "Finished an interrupted save of "…", and removed the 6 files left: "…", …", or empty
        // when nothing was done. Removed files are named from the folder of `own`, in order.
        std::string ReportLine(const recovery_report& report, const std::string& own)
        {
            std::string line;
            for (const auto& [verb, targets] : {std::pair{"Finished", &report.finished}, std::pair{"Undid", &report.undone}})
                for (const std::string& target : *targets)
                    line += (line.empty() ? "" : "; ") + std::string(verb) + " an interrupted save of \"" + Printable(target) + "\"";
            if (report.removed.empty()) return line;

            std::vector<std::string> removed;
            for (const std::string& path : report.removed) removed.push_back(Relative(path, FolderOf(own)));
            std::sort(removed.begin(), removed.end());
            const std::size_t count = removed.size();
            const std::string files = count == 1 ? std::string("file") : std::to_string(count) + " files";
            std::string names;
            for (std::size_t i = 0; i < count && i < max_named_files; ++i) names += (i == 0 ? "\"" : ", \"") + Printable(removed[i]) + "\"";
            if (count > max_named_files) names += " and " + std::to_string(count - max_named_files) + " more";
            if (!line.empty()) return line + ", and removed the " + files + " left: " + names;
            const std::size_t saves = report.processes.size();
            const std::string whose = saves == 1 ? std::string("an interrupted save") : std::to_string(saves) + " interrupted saves";
            return "Removed the " + files + " that " + whose + " of \"" + Printable(own) + "\" left: " + names;
        }

        // Every load of the scene meets the journal again: it is said once a run, unless the file
        // by that name changes.
        void Refuse(const std::string& journal_path, const std::string& fault)
        {
            static std::mutex guard;
            static std::set<std::string> said;
            // The same name with other contents is another journal, and is said again.
            std::string seen = journal_path;
            if (struct stat status{}; ::lstat(journal_path.c_str(), &status) == 0)
                seen += '\0' + std::to_string(status.st_dev) + ':' + std::to_string(status.st_ino) + ':' + std::to_string(status.st_size) + ':' +
                        std::to_string(status.st_mtim.tv_sec) + '.' + std::to_string(status.st_mtim.tv_nsec);
            {
                const std::lock_guard lock(guard);
                if (!said.insert(seen).second) return;
            }
            Logger().error("Save journal \"{}\" refused: {}; no file was touched and the journal is left where it is (said once a run)",
                           Printable(journal_path), Printable(fault));
        }

        // Carries a journal left behind to its end: forward when it can, otherwise back. The
        // journal (resolved) of process `pid` lies beside `own_target`; found through a marker,
        // it must list that marker. A journal that names anything but its save's files is
        // refused whole.
        void Resume(const std::string& journal_path, const std::string& own_target, long pid, const save_set& files, recovery_report& report,
                    const std::string& through_marker = {})
        {
            std::string text;
            std::string fault = ReadJournalFile(journal_path, text);
            std::optional<journal> found;
            if (fault.empty()) found = Decode(text, fault);
            if (found) fault = JournalFault(*found, journal_path, own_target, pid, files);
            if (fault.empty() && !through_marker.empty() &&
                std::find(found->markers.begin(), found->markers.end(), through_marker) == found->markers.end())
                fault = "it does not list the marker \"" + through_marker + "\" that names it";
            if (fault.empty()) fault = ContentFault(*found);
            if (!fault.empty())
            {
                Refuse(journal_path, fault);
                return;
            }
            journal commit = *found;
            if (commit.forward && RollForward(commit))
            {
                report.finished.push_back(commit.entries.front().target);
                Retire(commit, journal_path, pid, &report);
                return;
            }
            if (commit.forward)
            {
                commit.forward = false;
                if (const std::string cannot_undo = ContentFault(commit); !cannot_undo.empty())
                {
                    Logger().error("Cannot finish or undo the interrupted save of \"{}\": {}; its files are left as they are",
                                   Printable(commit.entries.front().target), Printable(cannot_undo));
                    return;
                }
                if (!WriteSynced(journal_path, Encode(commit, FolderOf(journal_path))))
                {
                    const int error = errno;
                    Logger().error("Cannot undo the interrupted save of \"{}\": its journal \"{}\" cannot be rewritten: {}",
                                   Printable(commit.entries.front().target), Printable(journal_path), std::strerror(error));
                    return;
                }
            }
            if (RollBack(commit))
            {
                report.undone.push_back(commit.entries.front().target);
                Retire(commit, journal_path, pid, &report);
            }
        }

        bool IsRunning(long pid)
        {
            if (pid <= 0) return false;
            return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
        }
    }

    // Saves run on the main thread, so a journal of this very process is never one in progress:
    // it is left from a save whose undoing failed, and is carried on like a dead process's.
    void RecoverInterruptedSaves(const std::string& target, std::span<const std::string> saved_with)
    {
        const std::string own = ResolvedPath(target);
        // Every file of the save is looked at, whichever one a load or save begins with: a
        // killed save leaves its files beside each of them.
        std::vector<std::string> set_files{own};
        for (const std::string& file : saved_with)
            if (const std::string resolved = ResolvedPath(file); std::find(set_files.begin(), set_files.end(), resolved) == set_files.end())
                set_files.push_back(resolved);

        struct side_file_found
        {
            std::string path;
            std::string owner; // the file of the set it lies beside
            side_name side;
        };
        const long self = static_cast<long>(::getpid());
        std::vector<side_file_found> found;
        for (const std::string& owner : set_files)
        {
            const fs::path folder = fs::path(owner).parent_path();
            const std::string owner_name = fs::path(owner).filename().string();
            std::error_code error;
            fs::directory_iterator listing(folder, error);
            if (error) continue;
            for (const fs::directory_entry& entry : listing)
            {
                const std::string name = entry.path().filename().string();
                if (const std::optional<side_name> side = ParseSideName(name, owner_name))
                    if (side->pid == self || !IsRunning(side->pid)) found.push_back({(folder / name).string(), owner, *side});
            }
        }
        if (found.empty()) return;

        const save_set files(target, saved_with);
        recovery_report report;
        for (const auto& [file, owner, side] : found)
        {
            // Gone with a journal carried on before.
            if (side.suffix != side_file::journal || !Exists(file)) continue;
            // A marker beside a later target names the journal beside the first one.
            std::string text;
            if (const std::string unreadable = ReadJournalFile(file, text); !unreadable.empty())
            {
                Refuse(file, unreadable);
                continue;
            }
            std::string_view rest = text;
            std::string_view line;
            std::string primary;
            if (GetLine(rest, line) && line == "marker" && GetPath(rest, primary))
            {
                const std::string journal_path = ResolvedPath(fs::path(owner).parent_path() / primary);
                const auto journal_owner = files.OwnerOf(journal_path);
                if (!journal_owner || journal_owner->first == owner || journal_owner->second.suffix != side_file::journal ||
                    journal_owner->second.pid != side.pid)
                {
                    Refuse(file, "it names \"" + primary + "\", which is not the journal of a file saved with \"" + owner + "\"");
                    continue;
                }
                if (Exists(journal_path)) Resume(journal_path, journal_owner->first, side.pid, files, report, file);
                // Kept while its journal is, so the files it guards are not swept.
                if (!Exists(journal_path)) RemoveNoted(file, side.pid, &report);
                continue;
            }
            Resume(file, owner, side.pid, files, report);
        }

        // What is left of dead processes is stale: temporary files of saves that never reached
        // their journal, and backups and journal drafts of finished ones. A process whose journal
        // could not be carried to its end (or was refused) keeps everything beside every file.
        std::set<long> unfinished;
        for (const auto& [file, owner, side] : found)
            if (side.suffix == side_file::journal && Exists(file)) unfinished.insert(side.pid);
        for (const auto& [file, owner, side] : found)
        {
            if (side.pid == self || unfinished.contains(side.pid) || !Exists(file)) continue;
            RemoveNoted(file, side.pid, &report);
        }
        if (const std::string said = ReportLine(report, own); !said.empty()) Logger().warn("{}", said);
    }

    // One commit of several complete temporary files over their targets.
    class group_commit
    {
    public:
        explicit group_commit(std::vector<safe_file*> files)
            : m_files(std::move(files))
        {
        }

        bool Run()
        {
            for (safe_file* file : m_files)
            {
                journal_entry entry{file->temp_path, file->target_path, {}, file->written};
                if (Exists(file->target_path))
                {
                    bool kept = false;
                    for (int attempt = 0; !kept && attempt < 100; ++attempt)
                    {
                        entry.backup = FreshSidePath(file->target_path, side_file::backup);
                        kept = MakeBackup(file->target_path, entry.backup);
                        if (!kept && errno != EEXIST) break;
                    }
                    if (!kept)
                    {
                        const int error = errno;
                        Logger().error("Cannot save \"{}\": cannot keep its old contents while the files are replaced: {}", Printable(file->target_path),
                                       std::strerror(error));
                        return Abandon();
                    }
                }
                m_commit.entries.push_back(std::move(entry));
            }

            const std::string& first = m_files.front()->target_path;
            m_journal_path = FreshSidePath(first, side_file::journal);
            for (std::size_t i = 1; i < m_files.size(); ++i)
            {
                const std::string marker = FreshSidePath(m_files[i]->target_path, side_file::journal);
                std::ostringstream text;
                text << "marker\n";
                PutPath(text, Relative(m_journal_path, FolderOf(marker)));
                m_commit.markers.push_back(marker);
                if (!WriteSynced(marker, text.str())) return Abandon();
            }
            if (!WriteSynced(m_journal_path, Encode(m_commit, FolderOf(m_journal_path)))) return Abandon();
            SyncFolders(m_commit);

            // Committed: from here the journal finishes the job even if this process dies.
            for (std::size_t i = 0; i < m_files.size(); ++i)
            {
                if (FileOps().Rename(m_files[i]->temp_path.c_str(), m_files[i]->target_path.c_str()) == 0)
                {
                    m_files[i]->temp_path.clear();
                    continue;
                }
                const int error = errno;
                Logger().error("Cannot save \"{}\": rename failed: {}; the files saved with it are put back as they were",
                               Printable(m_files[i]->target_path), std::strerror(error));
                m_commit.forward = false;
                if (!ContentFault(m_commit).empty() || !WriteSynced(m_journal_path, Encode(m_commit, FolderOf(m_journal_path))) || !RollBack(m_commit))
                {
                    Logger().critical("Cannot put \"{}\" back as it was; the next load or save finishes the job", Printable(first));
                    Forget();
                    return false;
                }
                Retire(m_commit, m_journal_path);
                Forget();
                return false;
            }
            SyncFolders(m_commit);
            Retire(m_commit, m_journal_path);
            return true;
        }

    private:
        // Nothing was committed: the targets are untouched, and every file this commit made goes.
        bool Abandon()
        {
            for (const std::string& marker : m_commit.markers) FileOps().Unlink(marker.c_str());
            for (const journal_entry& entry : m_commit.entries)
                if (!entry.backup.empty()) FileOps().Unlink(entry.backup.c_str());
            for (safe_file* file : m_files) file->Discard();
            return false;
        }

        // The journal owns what is left; the files must not remove their temporaries.
        void Forget()
        {
            for (safe_file* file : m_files) file->temp_path.clear();
        }

        std::vector<safe_file*> m_files;
        journal m_commit;
        std::string m_journal_path;
    };

    bool CommitTogether(std::span<safe_file* const> files)
    {
        if (files.empty()) return true;
        // Recovery refuses a journal of more files than this.
        if (files.size() > max_journal_entries)
        {
            Logger().error("Cannot save \"{}\": {} files cannot be replaced together, at most {}", Printable(files.front()->target_path), files.size(),
                           max_journal_entries);
            for (safe_file* file : files) file->Discard();
            return false;
        }
        bool written = true;
        for (safe_file* file : files) written = file->Finish() && written;
        for (safe_file* file : files)
            if (written && file->written.size > max_recorded_file_bytes)
            {
                Logger().error("Cannot save \"{}\": {} bytes, more than the {} a load reads; no file was replaced", Printable(file->target_path),
                               GroupedCount(file->written.size), GroupedCount(max_recorded_file_bytes));
                written = false;
            }
        if (!written)
        {
            for (safe_file* file : files) file->Discard();
            return false;
        }
        return group_commit({files.begin(), files.end()}).Run();
    }

    bool CommitTogether(safe_file& first, safe_file& second)
    {
        safe_file* const files[] = {&first, &second};
        return CommitTogether(files);
    }
}
