// Every test program starts in its own folder, as the game does: the engine finds its data at
// "../../resources", so the tests see the same files whichever folder launched them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

// Last: Xlib defines macros (None, Bool) that the headers above use as names.
#include <X11/Xlib.h>

int main(int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);
    // Xvfb resets itself whenever its last client leaves and refuses connections meanwhile: a
    // program whose tests open windows one after another holds one connection for its whole run.
    Display* held = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (held) XCloseDisplay(held);
    return result;
}
