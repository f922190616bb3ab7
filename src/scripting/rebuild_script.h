#pragma once
#include <string>

namespace corvane::mono
{
    // Runs the program that rebuilds the reload assembly and logs what it printed. The path
    // is run as it stands (never looked up on PATH, never handed to a shell), so nothing a
    // scene or a script names can change which program runs or how. True only when the
    // program ran and exited with status 0.
    bool RunRebuildScript(const std::string& path);
}
