/*
 * Judges from the files on disk, changing none, whether a journal may be carried out. ContentFault
 * picks the check for the journal's direction and applies it entry by entry up to the first
 * refusal. The checks infer how far the save got from which of the temporary file, target and
 * backup still exist.
 */
#include "serialization/journal_proof.h"

#include <cerrno>

#include <sys/stat.h>

namespace corvane::serial
{
    namespace
    {
        enum class presence
        {
            absent,
            present,
            unknown, // it cannot be looked at: nothing may be done to it
        };

        presence PresenceOf(const std::string& path)
        {
            struct stat status{};
            // lstat looks at the name itself, so a link counts as present even when what it points
            // to is gone.
            if (::lstat(path.c_str(), &status) == 0) return presence::present;
            // Only ENOENT proves absence; a folder that may not be searched, for example, gives
            // EACCES and so unknown.
            return errno == ENOENT ? presence::absent : presence::unknown;
        }

        std::string ForwardFault(const journal_entry& entry)
        {
            const presence temp = PresenceOf(entry.temp);
            if (temp == presence::absent) return {}; // renamed before: nothing left to replace
            if (temp == presence::unknown || !HoldsPrint(entry.temp, entry.written))
                return "its temporary file is not the " + std::to_string(entry.written.size) + "-byte file it records";
            const presence target = PresenceOf(entry.target);
            if (target == presence::absent) return {};
            if (target == presence::unknown) return "the file cannot be looked at";
            // An entry without a backup records that there was no target, so a file found there
            // now has no copy to fall back on.
            if (entry.backup.empty()) return "the file exists, and the journal keeps no backup of it";
            if (!SameContents(entry.target, entry.backup)) return "the file is not the one its backup holds";
            return {};
        }

        std::string BackFault(const journal_entry& entry)
        {
            if (PresenceOf(entry.temp) != presence::absent) return {}; // never replaced: only the temporary file goes
            const presence target = PresenceOf(entry.target);
            if (target == presence::absent) return {};
            // The target needs proof when it would be removed (no backup recorded) or replaced
            // (the backup is not known to be gone). A recorded backup that is gone leaves nothing
            // to put back, so no print is asked for.
            if (entry.backup.empty() || PresenceOf(entry.backup) != presence::absent)
                if (target == presence::unknown || !HoldsPrint(entry.target, entry.written))
                    return "the file is not the " + std::to_string(entry.written.size) + "-byte file the save wrote";
            return {};
        }
    }

    std::string ContentFault(const journal& commit)
    {
        for (std::size_t i = 0; i < commit.entries.size(); ++i)
        {
            const journal_entry& entry = commit.entries[i];
            const std::string fault = commit.forward ? ForwardFault(entry) : BackFault(entry);
            if (!fault.empty()) return "entry " + std::to_string(i + 1) + " (\"" + entry.target + "\"): " + fault;
        }
        return {};
    }
}
