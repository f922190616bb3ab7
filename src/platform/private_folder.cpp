#include "platform/private_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>
#include <utility>

namespace corvane::platform
{
    namespace
    {
        // The file whose lock holds the folder. It takes this name only once it is locked, so a
        // folder being made is never taken for an abandoned one.
        constexpr const char* holder_name = ".holder";
        constexpr const char* holder_draft_name = ".holder.new";

        // mkdtemp's ending: six letters or digits.
        constexpr std::size_t random_ending = 6;

        // The locked holder of `folder`, or -1 when it cannot be held.
        int Hold(const std::filesystem::path& folder)
        {
            const std::filesystem::path draft = folder / holder_draft_name;
            const int fd = ::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd < 0) return -1;
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::rename(draft.c_str(), (folder / holder_name).c_str()) == 0) return fd;
            ::close(fd);
            ::unlink(draft.c_str());
            return -1;
        }

        bool IsMadeName(std::string_view name, std::string_view prefix)
        {
            return name.size() == prefix.size() + random_ending && name.starts_with(prefix) &&
                   std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                               [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
        }

        // The holder of `folder`, locked by this process, when `folder` is a real folder of this
        // user's that no other process holds; -1 otherwise.
        int TakeAbandoned(const std::filesystem::path& folder)
        {
            const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (folder_fd < 0) return -1;
            struct stat status{};
            int holder = -1;
            // Never waits on the open: a holder that is a FIFO would hold it until a writer came.
            if (::fstat(folder_fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid())
                holder = ::openat(folder_fd, holder_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            ::close(folder_fd);
            if (holder < 0) return -1;
            if (::fstat(holder, &status) == 0 && S_ISREG(status.st_mode) && ::flock(holder, LOCK_EX | LOCK_NB) == 0) return holder;
            ::close(holder);
            return -1;
        }

        // Removes `folder` with what it holds, its holder last: a removal cut short (the process
        // killed) leaves the folder held by nobody, for the next process to finish. True once the
        // folder is gone.
        bool RemoveHolderLast(const std::filesystem::path& folder)
        {
            std::error_code failure;
            std::filesystem::directory_iterator listing(folder, failure);
            if (failure) return !std::filesystem::exists(std::filesystem::symlink_status(folder, failure));
            bool all_removed = true;
            for (const std::filesystem::directory_entry& entry : listing)
            {
                if (entry.path().filename() == holder_name) continue;
                std::error_code not_removed;
                std::filesystem::remove_all(entry.path(), not_removed);
                all_removed = all_removed && !not_removed;
            }
            // A folder still holding something keeps its holder, so it is tried again later.
            if (!all_removed) return false;
            std::filesystem::remove(folder / holder_name, failure);
            return std::filesystem::remove(folder, failure) && !failure;
        }
    }

    std::optional<private_folder> private_folder::Make(std::string_view prefix)
    {
        std::error_code failure;
        const std::filesystem::path system_temp = std::filesystem::temp_directory_path(failure);
        if (failure) return std::nullopt;
        std::string pattern = (system_temp / (std::string(prefix) + std::string(random_ending, 'X'))).string();
        if (!::mkdtemp(pattern.data())) return std::nullopt;
        private_folder folder(pattern);
        // One that cannot be held still serves; no other process will take it for abandoned.
        folder.m_hold = Hold(folder.m_path);
        return folder;
    }

    std::vector<std::filesystem::path> private_folder::RemoveAbandoned(std::string_view prefix)
    {
        std::vector<std::filesystem::path> removed;
        std::error_code failure;
        const std::filesystem::path system_temp = std::filesystem::temp_directory_path(failure);
        if (failure) return removed;
        std::filesystem::directory_iterator listing(system_temp, failure);
        if (failure) return removed;
        for (const std::filesystem::directory_entry& entry : listing)
        {
            if (!IsMadeName(entry.path().filename().string(), prefix)) continue;
            const int holder = TakeAbandoned(entry.path());
            if (holder < 0) continue;
            // Held while it goes, so no other process takes it meanwhile.
            if (RemoveHolderLast(entry.path())) removed.push_back(entry.path());
            ::close(holder);
        }
        return removed;
    }

    private_folder::private_folder(private_folder&& other) noexcept
        : m_path(std::exchange(other.m_path, {}))
        , m_hold(std::exchange(other.m_hold, -1))
    {
    }

    private_folder& private_folder::operator=(private_folder&& other) noexcept
    {
        if (this != &other)
        {
            Remove();
            m_path = std::exchange(other.m_path, {});
            m_hold = std::exchange(other.m_hold, -1);
        }
        return *this;
    }

    private_folder::~private_folder() { Remove(); }

    void private_folder::Remove() noexcept
    {
        if (!m_path.empty())
        {
            RemoveHolderLast(m_path);
            m_path.clear();
        }
        // Let go of only once the folder is gone, so no other process removes it meanwhile.
        if (m_hold >= 0) ::close(std::exchange(m_hold, -1));
    }
}
