#pragma once
#include "ecs/types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace corvane::dialogue
{
    // One line of a dialogue.
    struct line
    {
        i32 speaker = 0;         // 1: the Jump Unit ("JT"), 0: the Push Unit
        std::string sound_tag;   // the voice to trigger; empty: none
        std::string text;        // the words shown
        std::string camera_name; // the dialogue camera to ride during the line; empty: none

        bool operator==(const line&) const = default;
    };

    // What reading one dialogue file gave.
    struct parse_result
    {
        std::vector<line> lines;
        // Why the file gave no lines or lost values; empty when it read cleanly.
        std::string problem;
    };

    // A dialogue file is one JSON object read by position, three members to a line: the sound
    // tag, the camera name, then the text under the speaker code ("JT" or "ST"). The first two
    // members' names mean nothing and names may repeat; a trailing group of fewer than three
    // members is left out. A value that is not a string counts as empty.
    parse_result ParseDialogue(std::string_view json);

    // The dialogue files' folder and the dialogues the game loads at start-up, in order.
    inline constexpr const char* dialogue_folder = "../../resources/dialogue";
    inline constexpr const char* dialogue_names[] = {"test",     "Level1-A", "Level1-B", "Level1-C", "Level1-D", "Level1-E", "Level2-A",
                                                     "Level2-B", "Level2-C", "Level2-D", "Level3-A", "Level3-B", "Level3-C"};

    // A dialogue file longer than this is refused unread, as one that cannot be opened: the
    // game's files hold well under a kilobyte each.
    inline constexpr std::size_t max_file_bytes = std::size_t{1} << 20;

    // The lines of every loaded dialogue, by dialogue name.
    class manager
    {
    public:
        // The program's one manager, built on first use.
        static manager& GetInstance();

        // Reads one file under the name, replacing a dialogue of that name. A file that cannot
        // be opened or is longer than max_file_bytes adds nothing; one that does not parse adds a dialogue without lines. Both
        // are logged with the reason.
        void LoadFile(const std::string& path, const std::string& dialogue_name);
        // Every dialogue of the game from `folder`.
        void LoadAll(const std::string& folder = dialogue_folder);

        // The dialogue's lines, or null when no dialogue of that name was loaded.
        const std::vector<line>* Find(const std::string& dialogue_name) const;
        void Add(const std::string& dialogue_name, std::vector<line> lines) { m_dialogues[dialogue_name] = std::move(lines); }

    private:
        std::unordered_map<std::string, std::vector<line>> m_dialogues;
    };
}
