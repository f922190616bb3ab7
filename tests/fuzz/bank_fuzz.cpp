/*
 * Reads one input as a sound bank manifest and checks the limits on the events that were kept. A
 * refused input passes at once; otherwise the event count is tested first, then the events in turn
 * until one fails.
 */
#include "fuzz/bank_fuzz.h"

#include "platform/audio/bank_manifest.h"
#include "platform/folder_path.h"

#include <cmath>
#include <set>
#include <string>
#include <string_view>

namespace corvane::fuzz
{
    namespace
    {
        // Both ends count as in range, which is why min_distance gets its own test against zero
        // below.
        bool InRange(float value, float low, float high) { return std::isfinite(value) && value >= low && value <= high; }
    }

    bool FuzzBankManifest(const std::uint8_t* data, std::size_t size)
    {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        const auto manifest = audio::ReadBankManifest(text, "fuzz input");
        if (!manifest) return true;
        if (manifest->events.size() > audio::max_bank_events) return false;

        std::set<std::string> paths;
        for (const audio::bank_event& event : manifest->events)
        {
            // The chain stops at the first failed test. Inserting into paths reports false for a
            // path already seen, so a second event with the same path fails here.
            const bool sound = event.path.starts_with(audio::event_path_prefix)
                && event.path.size() > audio::event_path_prefix.size()
                && event.path.size() <= audio::max_event_path_length
                && event.path.find('\0') == std::string::npos
                && paths.insert(event.path).second
                && platform::IsPathInsideFolder(event.file)
                && InRange(event.gain, 0.0f, audio::max_event_gain)
                && InRange(event.min_distance, 0.0f, audio::max_event_distance) && event.min_distance > 0.0f
                && InRange(event.max_distance, event.min_distance, audio::max_event_distance)
                && InRange(event.fade_out, 0.0f, audio::max_fade_out_seconds);
            if (!sound) return false;
        }
        return true;
    }
}
