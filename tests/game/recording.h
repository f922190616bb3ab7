#pragma once
// Only the key symbol constants: reading a recording needs no X server.
#include <X11/keysym.h>

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// A recorded play: which keys and mouse buttons go down and up, and how far the mouse moves,
// on which frame. One event a line, frames counted from 0 and never going back:
//
//     # comment, and blank lines, are skipped
//     <frame> press <key>          <frame> release <key>
//     <frame> press mouse_left     <frame> release mouse_right
//     <frame> move <dx> <dy>       (pixels; +x right, +y down)
//
// Key names are the lower-case names in `key_names` below. Replayed with a fixed frame time,
// the same file gives the same play on any machine.
namespace game_test::replay
{
    enum class event_kind
    {
        key_press,
        key_release,
        button_press,
        button_release,
        move,
    };

    struct event
    {
        int frame = 0;
        event_kind kind = event_kind::key_press;
        unsigned long key = 0;   // X key symbol, for key events
        unsigned int button = 0; // X button number (1 left, 3 right), for button events
        int dx = 0, dy = 0;      // for moves
    };

    struct recording
    {
        std::vector<event> events; // in frame order
        // "<file>:<line>: <what is wrong>", one for each line that could not be read.
        std::vector<std::string> errors;

        bool Ok() const { return errors.empty(); }
        int LastFrame() const { return events.empty() ? -1 : events.back().frame; }
    };

    struct key_name
    {
        std::string_view name;
        unsigned long key;
    };

    // The keys a play needs: the game's controls and the menus'.
    inline constexpr std::array<key_name, 15> key_names{{
        {"space", XK_space},
        {"escape", XK_Escape},
        {"enter", XK_Return},
        {"tab", XK_Tab},
        {"left_shift", XK_Shift_L},
        {"left_control", XK_Control_L},
        {"up", XK_Up},
        {"down", XK_Down},
        {"left", XK_Left},
        {"right", XK_Right},
        {"f1", XK_F1},
        {"f2", XK_F2},
        {"f3", XK_F3},
        {"f4", XK_F4},
        {"f11", XK_F11},
    }};

    // A single lower-case letter or digit is its own key; otherwise the table above.
    inline bool FindKey(std::string_view name, unsigned long& key)
    {
        if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        {
            // X's symbols for letters and digits are their ASCII codes.
            key = static_cast<unsigned long>(name[0]);
            return true;
        }
        const auto found = std::find_if(key_names.begin(), key_names.end(), [&](const key_name& entry) { return entry.name == name; });
        if (found == key_names.end()) return false;
        key = found->key;
        return true;
    }

    namespace details
    {
        inline bool ReadInt(const std::string& word, int& value)
        {
            if (word.empty()) return false;
            std::size_t used = 0;
            try
            {
                value = std::stoi(word, &used);
            }
            catch (const std::exception&)
            {
                return false;
            }
            return used == word.size();
        }

        // Reads one line that has words; returns what is wrong with it, or nothing.
        inline std::string ReadLine(const std::vector<std::string>& words, int previous_frame, event& read)
        {
            if (!ReadInt(words[0], read.frame) || read.frame < 0) return "\"" + words[0] + "\" is not a frame number";
            if (read.frame < previous_frame) return "frame " + words[0] + " comes after frame " + std::to_string(previous_frame);
            if (words.size() < 2) return "a frame number without an event";
            const std::string& verb = words[1];
            if (verb == "move")
            {
                read.kind = event_kind::move;
                if (words.size() != 4) return "a move needs two numbers, dx and dy";
                if (!ReadInt(words[2], read.dx) || !ReadInt(words[3], read.dy)) return "a move needs two whole numbers, dx and dy";
                return {};
            }
            if (verb != "press" && verb != "release") return "unknown event \"" + verb + "\" (press, release or move)";
            const bool press = verb == "press";
            if (words.size() != 3) return verb + " needs one key or button name";
            const std::string& what = words[2];
            if (what == "mouse_left" || what == "mouse_right")
            {
                read.kind = press ? event_kind::button_press : event_kind::button_release;
                read.button = what == "mouse_left" ? 1u : 3u;
                return {};
            }
            read.kind = press ? event_kind::key_press : event_kind::key_release;
            if (!FindKey(what, read.key)) return "unknown key \"" + what + "\"";
            return {};
        }
    }

    // Reads every line it can; each bad line is logged and listed with its line number.
    inline recording Parse(std::istream& input, const std::string& source)
    {
        recording read;
        std::string line;
        int line_number = 0;
        while (std::getline(input, line))
        {
            ++line_number;
            if (const auto comment = line.find('#'); comment != std::string::npos) line.erase(comment);
            std::istringstream split(line);
            std::vector<std::string> words;
            for (std::string word; split >> word;) words.push_back(word);
            if (words.empty()) continue;

            event next;
            const std::string problem = details::ReadLine(words, read.events.empty() ? 0 : read.events.back().frame, next);
            if (problem.empty())
            {
                read.events.push_back(next);
                continue;
            }
            read.errors.push_back(source + ":" + std::to_string(line_number) + ": " + problem);
            spdlog::error("Recording {}", read.errors.back());
        }
        return read;
    }

    inline recording Load(const std::string& path)
    {
        std::ifstream file(path);
        if (!file)
        {
            recording missing;
            missing.errors.push_back(path + ": the recording cannot be opened");
            spdlog::error("Recording {}", missing.errors.back());
            return missing;
        }
        return Parse(file, path);
    }
}
