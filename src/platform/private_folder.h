#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace corvane::platform
{
    // A new folder in the system's temporary folder under a name no other process was given
    // (readable by this user only), removed with what it holds when dropped: files that only
    // this process writes, whatever happens to the shared files they stand beside.
    class private_folder
    {
    public:
        // A folder named `prefix` and a random ending; none when it cannot be made.
        static std::optional<private_folder> Make(std::string_view prefix);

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
    };
}
