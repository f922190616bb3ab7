#pragma once
#include "ecs/types.h"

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

    // The entries of a list's text, in order. Text that does not parse or whose root is no
    // object lists nothing; a member whose value is no text is skipped. A value without a flag
    // is all path and linear. Messages name `file_name`.
    std::vector<texture_entry> ParseTextureList(std::string_view text, std::string_view file_name);

    // The text of a list of the entries, pretty-printed with four-blank indents.
    std::string WriteTextureList(const std::vector<texture_entry>& entries);
}
