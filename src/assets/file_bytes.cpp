/*
 * Loads a whole file into the caller's byte vector and sorts the outcome into three results, with
 * a text for the failures when the caller asks for one.
 */
#include "assets/file_bytes.h"

#include "platform/regular_file.h"

namespace corvane::assets
{
    file_read ReadFileBytes(const std::string& path, std::vector<u8>& bytes, std::string* reason)
    {
        // Cleared first, so the early returns below leave no bytes of an earlier read behind.
        bytes.clear();
        platform::regular_file file(path);
        if (reason) *reason = file.Error();
        if (!file.IsOpen()) return file_read::cannot_open;
        if (file.Size() == 0)
        {
            if (reason) *reason = "it is empty";
            return file_read::empty_or_failed;
        }

        bytes.resize(file.Size());
        // A file that shrank while being read is as unusable as one that failed.
        if (!file.ReadExactly(bytes.data(), bytes.size()))
        {
            if (reason) *reason = file.Error();
            bytes.clear();
            return file_read::empty_or_failed;
        }
        return file_read::done;
    }
}
