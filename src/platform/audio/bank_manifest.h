#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A bank file is a JSON manifest of sound events:
//   { "Events": [ { "Path": "event:/SFX/BlueJump", "File": "sfx/BlueJump.ogg", "Loop": false,
//                   "3D": false, "Gain": 1.0, "Min Distance": 1.0, "Max Distance": 20.0,
//                   "Fade Out": 0.1 }, ... ] }
// Only "Path" and "File" are required; "File" is relative to the bank's folder.
namespace corvane::audio
{
    constexpr std::string_view event_path_prefix = "event:/";
    // Entries past this many are not read, valid or not. A bank longer than max_bank_bytes is
    // refused unread: the game's banks are a few kilobytes.
    constexpr std::size_t max_bank_events = 4096;
    constexpr std::size_t max_bank_bytes = std::size_t{4} << 20;
    // Events of one bank left out are named one by one up to this many; the rest are counted.
    constexpr std::size_t named_refusals_per_bank = 5;
    constexpr std::size_t max_event_path_length = 256;
    constexpr float max_event_gain = 4.0f;
    constexpr float max_event_distance = 10000.0f;
    constexpr float max_fade_out_seconds = 10.0f;

    struct bank_event
    {
        std::string path;
        std::string file;
        bool loop = false;
        bool is_3d = false;
        float gain = 1.0f;
        float min_distance = 1.0f;
        float max_distance = 20.0f;
        float fade_out = 0.1f; // seconds a stop with fade-out takes
    };

    struct bank_manifest
    {
        std::vector<bank_event> events;
    };

    // The events one bank file leaves out, logged so that a hostile bank cannot flood the log:
    // the first few each on a line of their own, then one line with the count of all.
    class bank_refusals
    {
    public:
        explicit bank_refusals(std::string_view origin) : m_origin(origin) {}
        bank_refusals(const bank_refusals&) = delete;
        bank_refusals& operator=(const bank_refusals&) = delete;
        ~bank_refusals();

        // `event` names the entry ("event 3", "event \"event:/X\""), `reason` why it is left out.
        void Refuse(std::string_view event, std::string_view reason);
        std::size_t Count() const noexcept { return m_count; }

    private:
        std::string m_origin;
        std::size_t m_count = 0;
    };

    // Reads a manifest in one pass. Nothing (logged, naming `origin`) when the text is not a
    // manifest at all; an event that breaks a rule is left out with a message and the rest
    // are kept. Every event returned has a path with the event prefix, unique in the bank, a
    // file inside the bank's folder and settings within the limits above.
    std::optional<bank_manifest> ReadBankManifest(std::string_view text, std::string_view origin);

    // The same, from a file; nothing (logged) when it cannot be read or is longer than
    // max_bank_bytes.
    std::optional<bank_manifest> ReadBankManifestFile(const std::string& path);
}
