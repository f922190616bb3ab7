#pragma once
#include "ecs/types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A texture list is a JSON object with one member per texture, in list order: the texture's
// name, and a text holding its DDS path, a blank and the sRGB flag (0 or 1). The flag is the
// text after the last blank, so paths may hold blanks.
namespace corvane::assets
{
    struct texture_entry
    {
        std::string name;
        std::string path;
        u8 srgb = 0;
        // Set by the editor's per-scene list writer while it writes, so each texture goes once.
        u8 written = 0;
    };

    // A list's text as read: its entries, and what kept any of it out.
    struct texture_list_text
    {
        std::vector<texture_entry> entries;
        // Why the text lists nothing ("it does not parse (…)", "it is no JSON object"), or empty.
        std::string fault;
        // Members left out, each named in the log: values that are no text, names and paths
        // longer than a path.
        std::size_t left_out = 0;
    };

    // The entries of a list's text, in order. Text that does not parse or whose root is no
    // object lists nothing; a member whose value is no text is left out. A value without a flag
    // is all path and linear. Messages name `file_name`; the fault is left to the caller to say.
    texture_list_text ReadTextureListText(std::string_view text, std::string_view file_name);

    // The same entries, with the fault logged.
    std::vector<texture_entry> ParseTextureList(std::string_view text, std::string_view file_name);

    // A list file as read.
    struct texture_list_file
    {
        // False when it could not be opened or read to its end.
        bool opened = false;
        // Why it could not be read, or why it is refused whole (too long, naming too many
        // textures, not parsing, no object); empty when it is taken.
        std::string fault;
        std::string text;
        texture_list_text read;
    };

    // Reads the list file `path` when it is a regular file of at most `max_bytes` naming at most
    // `max_entries` textures.
    texture_list_file ReadTextureListFile(const std::string& path, std::size_t max_bytes, std::size_t max_entries);

    // The text of a list of the entries, pretty-printed with four-blank indents.
    std::string WriteTextureList(const std::vector<texture_entry>& entries);
}
