// Every test program starts in its own folder, as the game does: the engine finds its data at
// "../../resources", so the tests see the same files whichever folder launched them.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
