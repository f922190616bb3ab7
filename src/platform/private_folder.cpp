#include "platform/private_folder.h"

#include <stdlib.h>

#include <string>
#include <system_error>
#include <utility>

namespace corvane::platform
{
    std::optional<private_folder> private_folder::Make(std::string_view prefix)
    {
        std::error_code failure;
        const std::filesystem::path system_temp = std::filesystem::temp_directory_path(failure);
        if (failure) return std::nullopt;
        std::string pattern = (system_temp / (std::string(prefix) + "XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) return std::nullopt;
        return private_folder(pattern);
    }

    private_folder::private_folder(private_folder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

    private_folder& private_folder::operator=(private_folder&& other) noexcept
    {
        if (this != &other)
        {
            Remove();
            m_path = std::exchange(other.m_path, {});
        }
        return *this;
    }

    private_folder::~private_folder() { Remove(); }

    void private_folder::Remove() noexcept
    {
        if (m_path.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        m_path.clear();
    }
}
