#pragma once
#include "serialization/content_print.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace corvane::serial
{
    // A file written beside its target under a temporary name and renamed over the target only
    // once every byte, the flush and the close succeeded: a failed save never destroys the file
    // that was there before. It is also a buffered output stream for RapidJSON's writers.
    //
    // Before it writes, it finishes or undoes any save of the same target (and of the files
    // saved with it) that a killed process left half done, and removes the files such saves left
    // behind (see RecoverInterruptedSaves). A target the user
    // may not write (a write-protected file) is refused: renaming over it would replace it all
    // the same. The new file keeps the old one's permissions. A file saved together with others
    // is given their paths: a journal beside it may only name those files.
    class safe_file
    {
    public:
        using Ch = char;
        static constexpr std::size_t buffer_size = 65536;

        explicit safe_file(std::string target_path, std::span<const std::string> saved_with = {});
        ~safe_file();

        safe_file(const safe_file&) = delete;
        safe_file& operator=(const safe_file&) = delete;

        const std::string& TargetPath() const noexcept { return target_path; }
        // False once anything went wrong; the file will then not replace its target.
        bool IsGood() const noexcept { return file != nullptr && !failed; }
        // A writer that finds its content unusable marks the file so the target stays as it was.
        void Fail() noexcept { failed = true; }

        void Put(char c)
        {
            if (used == buffer_size) Drain();
            buffer[used++] = c;
        }
        void Write(std::string_view bytes);
        void Flush();

        // Flushes, syncs and closes the file and renames it over the target; on any failure the
        // temporary file is removed and the target is left as it was.
        bool Commit();

        // Replaces every target only when every file was written completely, and then all or
        // none: a failure part-way undoes what was done, and a process killed part-way leaves a
        // journal from which the next load or save of any of the targets finishes the commit.
        friend bool CommitTogether(std::span<safe_file* const> files);

    private:
        friend class group_commit;

        void Drain();
        bool Finish();
        bool ReplaceTarget();
        void Discard();

        std::string target_path;
        std::string temp_path;
        std::FILE* file = nullptr;
        std::unique_ptr<char[]> buffer;
        std::size_t used = 0;
        content_print written; // of every byte handed to the file so far
        bool failed = false;
        bool closed = false;
    };

    bool CommitTogether(std::span<safe_file* const> files);
    bool CommitTogether(safe_file& first, safe_file& second);

    // Names of the files a save puts beside its target: "<target>.<pid>.<n><suffix>".
    namespace side_file
    {
        constexpr std::string_view temp = ".tmp";
        constexpr std::string_view backup = ".old";
        constexpr std::string_view journal = ".commit";
        constexpr std::string_view journal_temp = ".commit.tmp";

        // A new name of that kind for `target`, unique within this process.
        std::string PathFor(const std::string& target, std::string_view suffix);
    }

    // Finishes (or, where it cannot, undoes) every save of `target` and the files saved with it
    // (`saved_with`) that a killed process left half done, then removes the files that such
    // saves left beside any of them, and says in one line what it finished, undid and removed.
    // Files of processes still running are left alone. Loads and saves call it before they touch
    // the target.
    //
    // A save's journal may name only `target` and the files saved with it (`saved_with`), and
    // only the side files this engine writes for them, in their own folders, and may replace or
    // remove only a target that is the new file it records or lives on in its backup: any other
    // (and one too large to be a journal) is refused whole, logged once a run, and left where it
    // is, and no file is touched.
    void RecoverInterruptedSaves(const std::string& target, std::span<const std::string> saved_with = {});
}
