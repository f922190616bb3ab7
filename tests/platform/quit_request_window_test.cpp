#include "subprocess.h"

#include "platform/quit_signals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
    using namespace std::chrono_literals;

    // A step of start-up, met by the file it opens: the program sends itself SIGTERM as it opens
    // that file, so the request arrives while the step is under way.
    struct start_up_step
    {
        const char* label;
        const char* file;
        // What the log must say, and what it must not: the work after the request not done.
        std::vector<std::string> said;
        std::vector<std::string> unsaid;
    };

    class QuitDuringStartUp : public ::testing::TestWithParam<start_up_step> {};

    // The game, started as a player starts it, ends through the shut-down path with the status a
    // quit signal gives, and what start-up had left to do is left undone.
    TEST_P(QuitDuringStartUp, EndsThroughTheShutDownPathWithoutTheStepsLeft)
    {
        const auto& c = GetParam();
        const auto folder = platform_test::ProgramFolder();
        platform_test::subprocess program(folder / "corvane", folder, {},
                                          {"LD_PRELOAD=" + (folder / "corvane_quit_on_open.so").string(), std::string("CORVANE_QUIT_ON_OPEN=") + c.file});

        EXPECT_EQ(program.Wait(60s), 0) << program.Output();
        const std::string output = program.Output();
        EXPECT_NE(output.find("Quit signal received: shutting down"), std::string::npos) << output;
        int shut_down_lines = 0;
        for (auto at = output.find("hutting down"); at != std::string::npos; at = output.find("hutting down", at + 1)) ++shut_down_lines;
        EXPECT_EQ(shut_down_lines, 1) << output;
        for (const std::string& line : c.said) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
        for (const std::string& line : c.unsaid) EXPECT_EQ(output.find(line), std::string::npos) << line << "\n" << output;
    }

    const std::string not_made = "Start-up stopped before the ";
    const std::string assets_left = "The renderer's assets are left unloaded: asked to quit";
    const std::string scene_left = "Scene \"Splash\" is not loaded: asked to quit";

    INSTANTIATE_TEST_SUITE_P(Table, QuitDuringStartUp, ::testing::Values(
        // Read while static objects are made, before main: the signal used to end the program
        // unannounced.
        start_up_step{"scene_list", "stateloading/StateList.json", {not_made + "debug_system was made", scene_left}, {"C# runtime started"}},
        // The window and the C# runtime are each made in library calls that cannot be cut short:
        // the request is answered right after them.
        start_up_step{"window", "assetloading/config.json", {not_made + "scripting_system was made", scene_left}, {"C# runtime started"}},
        start_up_step{"csharp_runtime", "Dependencies/Scriptlib.dll", {"C# runtime started", not_made + "collision_system was made", scene_left},
                      {"Sound bank"}},
        start_up_step{"sound_banks", "soundbank/Master.bank", {"Master.bank\" loaded", not_made + "UI System was made", scene_left},
                      {"Master.strings.bank\" loaded"}},
        start_up_step{"sky_box", "Skybox/right.dds", {assets_left, not_made + "animator_system was made", scene_left}, {"models the engine knows"}},
        start_up_step{"shaders", "shaders/GPass.frag", {assets_left, not_made + "animator_system was made", scene_left}, {"models the engine knows"}},
        start_up_step{"models", "models/nui/FloorTile.nui", {assets_left, not_made + "animator_system was made", scene_left},
                      {"models the engine knows"}},
        start_up_step{"fonts", "fonts/arial.json", {assets_left, not_made + "animator_system was made", scene_left}, {}},
        start_up_step{"dialogue", "dialogue/Level1-A.dialogue", {"Dialogue loading stopped after 2 of 13 files", not_made + "tree_system was made", scene_left},
                      {}},
        // Reading the scene takes a few milliseconds; its textures are where its load takes long.
        start_up_step{"scene", "scenes/Splash_EntityInfo.json", {"Splash.texture\": loading stopped after 0 of 2 textures"},
                      {not_made, scene_left, "was rebuilt from its rows"}},
        // The first frame starts the menu music, which decodes the whole file.
        start_up_step{"first_frame", "music/Menu.ogg", {}, {not_made, scene_left, "loading stopped"}}),
        [](const auto& info) { return std::string(info.param.label); });

    class QuitDuringAStuckCall : public ::testing::TestWithParam<start_up_step> {};

    // A step held in a call that never returns: the quit is not answered between steps, and the
    // program ends at the shipped deadline with the status that says so.
    TEST_P(QuitDuringAStuckCall, EndsAtTheDeadlineWithTheForcedStatus)
    {
        const auto& c = GetParam();
        const auto folder = platform_test::ProgramFolder();
        platform_test::subprocess program(folder / "corvane", folder, {},
                                          {"LD_PRELOAD=" + (folder / "corvane_quit_on_open.so").string(), std::string("CORVANE_QUIT_ON_OPEN=") + c.file,
                                           "CORVANE_HANG_ON_OPEN=1"});

        EXPECT_EQ(program.Wait(60s), corvane::platform::ForcedQuitStatus(SIGTERM)) << program.Output();
        const std::string output = program.Output();
        // The game arms the deadline it ships, which the watchdog keeps to (the probe's tests).
        const std::string last_words = "Quit signal not answered within " + std::to_string(corvane::platform::quit_deadline.count()) + " ms";
        EXPECT_NE(output.find(last_words), std::string::npos) << output;
        EXPECT_EQ(output.find("hutting down"), std::string::npos) << output;
        for (const std::string& line : c.said) EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    }

    INSTANTIATE_TEST_SUITE_P(Table, QuitDuringAStuckCall, ::testing::Values(
        // Before main: the watchdog is there as soon as the handlers are.
        start_up_step{"scene_list", "stateloading/StateList.json", {}, {}},
        start_up_step{"shaders", "shaders/GPass.frag", {"C# runtime started"}, {}},
        start_up_step{"first_frame", "music/Menu.ogg", {"models the engine knows"}, {}}),
        [](const auto& info) { return std::string(info.param.label); });

    // A copy of the game's tree whose scene list starts with an entry the game refuses, so its
    // first log line comes while the world is built, long before the C# runtime (which ignores
    // SIGPIPE itself) starts; everything else is the shipped game's.
    class refused_entry_tree
    {
    public:
        refused_entry_tree()
        {
            namespace fs = std::filesystem;
            std::string pattern = (fs::temp_directory_path() / "corvane_refused_entry_XXXXXX").string();
            if (::mkdtemp(pattern.data())) root = pattern;
            run = root / "build" / "bin";
            const fs::path program_folder = platform_test::ProgramFolder();
            const fs::path shipped = fs::canonical(program_folder / ".." / ".." / "resources");
            fs::create_directories(run);
            fs::create_directories(root / "resources" / "stateloading");
            for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
                if (entry.path().filename() != "stateloading") fs::create_directory_symlink(entry.path(), root / "resources" / entry.path().filename());
            fs::create_directory_symlink(program_folder / "Dependencies", run / "Dependencies");

            std::ifstream in(shipped / "stateloading" / "StateList.json");
            std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::size_t opening = list.find('{');
            list.insert(opening + 1, R"("Outside": "/nowhere/a.json", "Outside": "/nowhere/a_EntityInfo.json", "Outside": "/nowhere/a.texture",)");
            std::ofstream(root / "resources" / "stateloading" / "StateList.json") << list;
        }
        ~refused_entry_tree()
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
        refused_entry_tree(const refused_entry_tree&) = delete;
        refused_entry_tree& operator=(const refused_entry_tree&) = delete;

        std::filesystem::path root;
        std::filesystem::path run;
    };

    // With nobody reading its standard output the game still gets past its first log line,
    // reaches its first frame and quits as asked.
    TEST(ClosedStandardOutput, NeverEndsTheGame)
    {
        const auto folder = platform_test::ProgramFolder();
        const refused_entry_tree tree;
        platform_test::subprocess program(folder / "corvane", tree.run, {},
                                          {"LD_PRELOAD=" + (folder / "corvane_quit_on_open.so").string(), "CORVANE_QUIT_ON_OPEN=music/Menu.ogg"},
                                          platform_test::streams::output_unread);

        EXPECT_EQ(program.Wait(60s), 0) << "ended by a signal (-1) or failed; standard error:\n" << program.Output();
    }

    // Where a standard stream is, or "" while the program has none by that number.
    std::string StreamTarget(pid_t pid, int stream)
    {
        std::error_code none;
        return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(stream), none).string();
    }

    // Started with standard input, output and error not open at all, the game opens /dev/null in
    // their place, so neither the display connection nor the log takes their numbers; it reaches
    // its first frame and quits as asked.
    TEST(ClosedStandardStreams, AreOpenedOnDevNullAndTheGameRuns)
    {
        const auto folder = platform_test::ProgramFolder();
        platform_test::subprocess program(folder / "corvane", folder, {},
                                          {"LD_PRELOAD=" + (folder / "corvane_quit_on_open.so").string(), "CORVANE_QUIT_ON_OPEN=music/Menu.ogg"},
                                          platform_test::streams::none_open);

        // Once the game runs (not the test's fork before it) and has a third stream.
        const std::string proc = "/proc/" + std::to_string(program.Pid());
        const auto running_the_game = [&] {
            std::error_code none;
            return std::filesystem::read_symlink(proc + "/exe", none) == folder / "corvane" && !StreamTarget(program.Pid(), STDERR_FILENO).empty();
        };
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!running_the_game() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
        for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            EXPECT_EQ(StreamTarget(program.Pid(), stream), "/dev/null") << "descriptor " << stream;
        EXPECT_EQ(program.Wait(60s), 0) << "still running after 60 s (none), or ended by a signal (-1)";
    }
}
