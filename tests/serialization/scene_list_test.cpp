/*
 * Checks how ReadSceneList turns a JSON list into scenes, by writing lists to temporary files,
 * reading them back and comparing the names, the paths and the log. A scene is spelled as three
 * entries in a row under one repeated name: its scene file, its info file and its texture. The
 * later tests hand the result to a scene manager and call ChangeScene, so they also cover what
 * happens to scenes that were left out. Log checks need the capture object to exist before the
 * list is read.
 */
#include "serialization/scene_list.h"

#include "log_capture.h"
#include "platform/child_process.h"
#include "scene_world.h"
#include "temp_folder.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <climits>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace corvane;

    // Returns the path of a new file holding the text; the caller removes it. The process id keeps
    // test processes running at the same time apart, and the counter keeps calls within one
    // process apart.
    std::string WriteList(const std::string& text)
    {
        static int counter = 0;
        auto path = std::filesystem::temp_directory_path() / ("corvane_scene_list_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".json");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a reader can open the path.
        std::ofstream(path) << text;
        return path.string();
    }

    struct list_case
    {
        // Becomes the last part of the test's name, so it must be unique in the suite and hold
        // only letters, digits and underscores.
        const char* label;
        std::string text;
        // The expected scenes in file order; empty when the list should give none.
        std::vector<std::string> names;
    };

    // The list names B rightly after A, so each case shows A alone is left out.
    std::string ListWithA(const std::string& a_scene_file)
    {
        // The argument is pasted between JSON quotes without escaping, so it must not hold a quote
        // or a backslash. Only A's scene file varies; its other two paths stay valid, so a refusal
        // can come only from that one.
        return R"({"A":")" + a_scene_file + R"(","A":"../../resources/a_info.json","A":"../../resources/a.texture",)"
               R"("B":"../../resources/b.json","B":"../../resources/b_info.json","B":"../../resources/b.texture"})";
    }

    class SceneListReading : public ::testing::TestWithParam<list_case> {};

    TEST_P(SceneListReading, GivesTheCompleteScenesInFileOrder)
    {
        // The expectation below does not end the test on failure, so the file is removed even when
        // the names differ.
        const auto path = WriteList(GetParam().text);
        std::vector<std::string> names;
        for (const auto& scene : scene::ReadSceneList(path)) names.push_back(scene.name);
        EXPECT_EQ(names, GetParam().names);
        std::filesystem::remove(path);
    }

    // A scene counts only with its three entries: in "trailing" B has one, so A alone is given,
    // and in "nul_in_name" the third key differs from "A", so nothing is complete. A text that is
    // not a JSON object, or a value that is not a string, gives an empty list. The two long cases
    // sit on either side of the limit: the prefix "../../resources/" is 16 characters, so PATH_MAX
    // - 1 - 16 letters make a path of PATH_MAX - 1, which leaves one byte for the closing NUL.
    INSTANTIATE_TEST_SUITE_P(Files, SceneListReading, ::testing::Values(
        list_case{"two", R"({"A":"../../resources/a.json","A":"../../resources/a_info.json","A":"../../resources/a.texture","B":"../../resources/b.json","B":"../../resources/b_info.json","B":"../../resources/b.texture"})", {"A", "B"}},
        list_case{"trailing", R"({"A":"../../resources/a.json","A":"../../resources/a_info.json","A":"../../resources/a.texture","B":"../../resources/b.json"})", {"A"}},
        list_case{"blanks_in_paths", R"({"A":"../../resources/my a.json","A":"../../resources/a info.json","A":"../../resources/a.texture","B":"../../resources/b.json","B":"../../resources/b_info.json","B":"../../resources/b.texture"})", {"A", "B"}},
        list_case{"root_array", R"(["A","B"])", {}},
        list_case{"not_json", R"({"A": )", {}},
        list_case{"number_value", R"({"A":"../../resources/a.json","A":3,"A":"../../resources/a.texture"})", {}},
        list_case{"empty", "", {}},
        // The text after a NUL would be cut off silently: LevelOne.json would open instead.
        list_case{"nul_in_path", R"({"A":"../../resources/a.json\u0000junk","A":"../../resources/a_info.json","A":"../../resources/a.texture","B":"../../resources/b.json","B":"../../resources/b_info.json","B":"../../resources/b.texture"})", {"B"}},
        list_case{"nul_in_name", R"({"A":"../../resources/a.json","A":"../../resources/a_info.json","A\u0000B":"../../resources/a.texture"})", {}},
        // Loading a scene opens the files beside it and sweeps its folder of a dead save's
        // leftovers: only the game's own folder may be named.
        list_case{"absolute_path", ListWithA("/tmp/a.json"), {"B"}},
        list_case{"climbs_out", ListWithA("../../resources/../outside/a.json"), {"B"}},
        list_case{"folder_beside", ListWithA("../../resources2/a.json"), {"B"}},
        list_case{"the_folder_itself", ListWithA("../../resources/"), {"B"}},
        list_case{"longer_than_a_path", ListWithA("../../resources/" + std::string(PATH_MAX, 'a') + ".json"), {"B"}},
        list_case{"longest_path_kept", ListWithA("../../resources/" + std::string(PATH_MAX - 1 - 16, 'a')), {"A", "B"}},
        list_case{"empty_paths_name_no_file", R"({"A":"","A":"","A":""})", {"A"}}),
        [](const auto& info) { return std::string(info.param.label); });

    // A missing file must give an empty result, not an exception, which would fail the test.
    TEST(SceneList, MissingFileGivesNoScenes)
    {
        EXPECT_TRUE(scene::ReadSceneList("/nonexistent/StateList.json").empty());
    }


    TEST(SceneList, PathsKeepEveryCharacterAndAFifoIsRefusedAtOnce)
    {
        const auto path = WriteList(R"({"A":"../../resources/a.json","A":"../../resources/a_info.json","A":"../../resources/a.texture"})");
        const auto scenes = scene::ReadSceneList(path);
        // Stops here on a wrong count, since the next line indexes the first scene.
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].scene_file, "../../resources/a.json");
        std::filesystem::remove(path);

        // Opening a FIFO for reading waits for a writer that never comes.
        const auto fifo = std::filesystem::temp_directory_path() / ("corvane_scene_list_fifo_" + std::to_string(::getpid()));
        // The FIFO has no writer, so a reader that opened it in blocking mode would hang the test
        // instead of failing it.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        serial_test::log_capture log;
        EXPECT_TRUE(scene::ReadSceneList(fifo.string()).empty());
        // An empty result alone could come from another failure; the message shows that the file's
        // type was the reason.
        EXPECT_NE(log.Text().find("not a regular file"), std::string::npos) << log.Text();
        std::filesystem::remove(fifo);
    }

    // The list holds 1024 scenes: a list of 1024 is read whole, one of 1025 is refused by name.
    TEST(SceneList, HoldsUpTo1024Scenes)
    {
        // The number of scenes listed, then the number expected back. One scene too many gives 0,
        // not the first 1024.
        const std::pair<int, std::size_t> cases[] = {{1024, 1024}, {1025, 0}};
        for (const auto& [listed, read] : cases)
        {
            std::string text = "{";
            for (int i = 0; i < listed; ++i)
            {
                const std::string name = "S" + std::to_string(i);
                // The comma goes before every scene but the first, so the object has no trailing
                // comma, which JSON forbids.
                text += (i ? "," : "") + fmt::format(R"("{0}":"../../resources/{0}.json","{0}":"../../resources/{0}_info.json","{0}":"../../resources/{0}.texture")", name);
            }
            const auto path = WriteList(text + "}");
            serial_test::log_capture log;
            const auto scenes = scene::ReadSceneList(path);
            EXPECT_EQ(scenes.size(), read) << listed << " scenes";
            // The refusal must quote the list's path. In the accepted case the last name is
            // checked as well: numbering starts at 0, so scene 1024 is "S1023".
            if (read == 0)
                EXPECT_NE(log.Text().find("Cannot read \"" + path + "\": "), std::string::npos) << log.Text();
            else
                EXPECT_EQ(scenes.back().name, "S1023");
            std::filesystem::remove(path);
        }
    }

    // A list a level brings names a file of the player's by an absolute path and by climbing out
    // of the resources, with what a dead save leaves beside its files: nothing there is opened,
    // listed or removed, and the log names the scenes left out.
    TEST(SceneList, ScenesOutsideTheResourcesAreNeitherOpenedNorSwept)
    {
        namespace fs = std::filesystem;
        serial_test::temp_folder folder;
        const fs::path resources = folder.path / "resources";
        const fs::path outside = folder.path / "outside";
        fs::create_directories(resources);
        fs::create_directories(outside);
        const std::vector<std::string> files = {"notes.txt", "notes.txt.4999999.0.tmp", "notes.txt.4999999.3.old", "notes_EntityInfo.json",
                                                "notes.texture", "notes_EntityInfo.json.4999999.1.old"};
        // The files are written before the watch is added, so this set-up leaves no events behind.
        for (const std::string& name : files) serial_test::WriteText((outside / name).string(), "{}");
        const std::string absolute = outside.string() + "/";
        // This text starts with the resources folder and still leads out of it, so comparing
        // prefixes alone would let it through.
        const std::string climbing = resources.string() + "/../outside/";
        const std::string list = WriteList(R"({"Notes":")" + absolute + R"(notes.txt","Notes":")" + absolute + R"(notes_EntityInfo.json",)"
                                           R"("Notes":")" + absolute + R"(notes.texture","Climb":")" + climbing + R"(notes.txt",)"
                                           R"("Climb":")" + climbing + R"(notes_EntityInfo.json","Climb":")" + climbing + R"(notes.texture"})");

        // Non-blocking, so that reading an empty queue returns -1 at once instead of waiting for
        // an event.
        const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(events, 0);
        // A watch on a folder reports what is done to the folder itself and to the files directly
        // in it, opening and listing included.
        ASSERT_GE(::inotify_add_watch(events, outside.c_str(), IN_ALL_EVENTS), 0);
        serial_test::scene_world world;
        serial_test::log_capture log;
        // The second argument names the folder that scene files must lie in, here the temporary
        // one.
        world.world.scene_manager.scenes = scene::ReadSceneList(list, resources.string());
        // Both names are asked for although they should be missing from the list, because changing
        // to a scene is the step that would open its files and sweep its folder.
        for (const char* name : {"Notes", "Climb"}) world.world.scene_manager.ChangeScene(name);

        // The kernel fills the buffer with inotify_event records, hence the alignment.
        alignas(inotify_event) char seen[4096];
        // Read before the existence checks below, so that only the list reading and the scene
        // changes can have caused events.
        const ssize_t got = ::read(events, seen, sizeof seen);
        EXPECT_EQ(got, -1) << "the outside folder was opened, listed or changed: " << got << " bytes of events";
        ::close(events);
        for (const std::string& name : files) EXPECT_TRUE(fs::exists(outside / name)) << name;
        for (const char* name : {"(\"Notes\") is left out", "(\"Climb\") is left out"})
            EXPECT_NE(log.Text().find(name), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("is not a path inside \"" + resources.string() + "\""), std::string::npos) << log.Text();
        fs::remove(list);
    }

    // A list of the largest size read whose one scene file is a path of that size: refused where
    // it is read, in memory in proportion to the file, with a log of a few lines.
    TEST(SceneList, PathOfTensOfMegabytesIsRefusedInProportionAndQuotedBriefly)
    {
        serial_test::temp_folder folder;
        const std::string list = folder.File("StateList.json");
        {
            // The inner block closes the stream, so the whole list is on disk before it is read.
            std::ofstream out(list, std::ios::binary);
            out << R"({"Huge":"../../resources/)";
            const std::string block(1 << 20, 'a');
            // 63 blocks of 1048576 letters are 66060288 bytes; with the 16 of "../../resources/"
            // the path is 66060304 bytes long, the number the log must show.
            for (int i = 0; i < 63; ++i) out << block;
            out << R"(","Huge":"../../resources/h_info.json","Huge":"../../resources/h.texture"})";
        }
        // Built before the child starts, so that its construction is not part of the work done
        // there.
        serial_test::scene_world world;
        // The child reports its verdict through the exit code, since a failed expectation inside
        // it would not reach this process's test result.
        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            serial_test::log_capture log;
            world.world.scene_manager.scenes = scene::ReadSceneList(list);
            world.world.scene_manager.ChangeScene("Huge");
            if (!world.world.scene_manager.scenes.empty()) return 1;
            if (log.Text().find("(\"Huge\") is left out: its scene file is 66060304 bytes long") == std::string::npos) return 2;
            // The log must stay under 4096 bytes, which a message quoting the path in full would
            // far exceed.
            return log.Text().size() < 4096 ? 0 : 3;
        }, platform_test::no_time_limit);
        EXPECT_EQ(outcome.exit_code, 0) << "1: listed, 2: not refused by name, 3: the log quotes the path at length";
        // The bound is checked only where peaks can be measured. 200L << 10 is 204800 KiB, or 200
        // MiB, against a list of slightly over 63 MiB, whose triple is about 189 MiB.
        if (platform_test::peaks_are_measured)
            EXPECT_LT(outcome.growth_kib, 200L << 10) << "kilobytes the list took at its peak, three times its size";
    }
}
