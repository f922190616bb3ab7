#pragma once
#include "platform/audio/backend.h"
#include "platform/audio/bank_manifest.h"
#include "platform/audio/event_instance.h"

#include <optional>
#include <string>

namespace corvane::audio
{
    // One sound event of a loaded bank: its settings and, once an instance has been made, its
    // decoded sound on the output. Owned by the studio system until it unloads its banks.
    class event_description
    {
    public:
        const bank_event& Settings() const noexcept { return m_settings; }
        const std::string& Path() const noexcept { return m_settings.path; }
        const std::string& FilePath() const noexcept { return m_file_path; }

        // A new stopped instance at volume 1. The sound file is decoded on first use; when it
        // cannot be, this and every later call give an invalid instance (logged once).
        event_instance CreateInstance();

        event_description(studio_system& owner, bank_event settings, std::string file_path)
            : m_owner(owner), m_settings(std::move(settings)), m_file_path(std::move(file_path)) {}
        event_description(const event_description&) = delete;
        event_description& operator=(const event_description&) = delete;

    private:
        friend class studio_system;
        // The buffer on the output, decoding the file the first time.
        std::optional<buffer_id> Buffer(backend& output);

        studio_system& m_owner;
        bank_event m_settings;
        std::string m_file_path;
        std::optional<buffer_id> m_buffer;
        bool m_load_failed = false;
    };
}
