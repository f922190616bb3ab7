#pragma once
#include <string>
#include <string_view>

namespace corvane::serial
{
    // A file that holds the user's work but cannot be taken as it is, moved out of the way so
    // that a new file can take its name: where it went, or why it could not go.
    struct set_aside_result
    {
        // The name its bytes are kept under; empty when they could not be kept elsewhere.
        std::string kept_as;
        // That name held the same bytes already (an earlier run set the same file aside): the
        // file was removed rather than kept twice.
        bool kept_before = false;
        // Why it was not set aside, when it was not.
        std::string error;
    };

    // How many names "<path><suffix>", "<path><suffix>.2", … are tried before giving up.
    constexpr int max_set_aside_names = 100;

    // Moves the file `path` to the first of the names above that is free, in one step that never
    // replaces a file (where the file system cannot rename so, a new name is linked to it before
    // the old one goes). When an earlier name already holds exactly its bytes, that copy is the
    // one kept and the moved file is removed, so starting again and again with one unreadable
    // file leaves one copy of it. With every name taken, the file stays where it is.
    set_aside_result SetAside(const std::string& path, std::string_view suffix);
}
