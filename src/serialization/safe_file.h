#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace corvane::serial
{
    // A file written beside its target under a temporary name and renamed over the target only
    // once every byte, the flush and the close succeeded: a failed save never destroys the file
    // that was there before. It is also a buffered output stream for RapidJSON's writers.
    class safe_file
    {
    public:
        using Ch = char;
        static constexpr std::size_t buffer_size = 65536;

        explicit safe_file(std::string target_path);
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

        // Replaces both targets only when both files were written completely. The renames
        // themselves are two steps: should the second one fail, the first target is already new.
        friend bool CommitTogether(safe_file& first, safe_file& second);

    private:
        void Drain();
        bool Finish();
        bool ReplaceTarget();
        void Discard();

        std::string target_path;
        std::string temp_path;
        std::FILE* file = nullptr;
        std::unique_ptr<char[]> buffer;
        std::size_t used = 0;
        bool failed = false;
        bool closed = false;
    };

    bool CommitTogether(safe_file& first, safe_file& second);
}
