#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane::platform
{
    // A new folder in the system's temporary folder under a name no other process was given
    // (readable by this user only), removed with what it holds when dropped: files that only
    // this process writes, whatever happens to the shared files they stand beside.
    //
    // While it lives, the folder is held: a lock on a file inside, which the system lets go of
    // however the process ends. A process that ends without dropping it (killed, crashed) leaves
    // the folder behind, unheld, for a later one to remove.
    class private_folder
    {
    public:
        // A folder named `prefix` and six random letters or digits; none when it cannot be made.
        static std::optional<private_folder> Make(std::string_view prefix);

        // Removes, with what they hold, the folders Make gave `prefix` in the system's temporary
        // folder that no process holds any more; gives their paths. Only this user's own folders
        // go, never a link by such a name, nor a folder that is not held yet (being made, or made
        // by a program that held none).
        static std::vector<std::filesystem::path> RemoveAbandoned(std::string_view prefix);

        private_folder(private_folder&& other) noexcept;
        private_folder& operator=(private_folder&& other) noexcept;
        private_folder(const private_folder&) = delete;
        private_folder& operator=(const private_folder&) = delete;
        ~private_folder();

        const std::filesystem::path& Path() const noexcept { return m_path; }

    private:
        explicit private_folder(std::filesystem::path path) noexcept : m_path(std::move(path)) {}
        void Remove() noexcept;

        std::filesystem::path m_path;
        int m_hold = -1; // the locked file inside, or -1 when it could not be held
    };
}
