#include "serialization/scene_list.h"

#include "log_capture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace corvane;

    std::string WriteList(const std::string& text)
    {
        static int counter = 0;
        auto path = std::filesystem::temp_directory_path() / ("corvane_scene_list_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".json");
        std::ofstream(path) << text;
        return path.string();
    }

    struct list_case
    {
        const char* label;
        const char* text;
        std::vector<std::string> names;
    };

    class SceneListReading : public ::testing::TestWithParam<list_case> {};

    TEST_P(SceneListReading, GivesTheCompleteScenesInFileOrder)
    {
        const auto path = WriteList(GetParam().text);
        std::vector<std::string> names;
        for (const auto& scene : scene::ReadSceneList(path)) names.push_back(scene.name);
        EXPECT_EQ(names, GetParam().names);
        std::filesystem::remove(path);
    }

    INSTANTIATE_TEST_SUITE_P(Files, SceneListReading, ::testing::Values(
        list_case{"two", R"({"A":"a.json","A":"a_info.json","A":"a.texture","B":"b.json","B":"b_info.json","B":"b.texture"})", {"A", "B"}},
        list_case{"trailing", R"({"A":"a.json","A":"a_info.json","A":"a.texture","B":"b.json"})", {"A"}},
        list_case{"blanks_in_paths", R"({"A":"my a.json","A":"a info.json","A":"a.texture","B":"b.json","B":"b_info.json","B":"b.texture"})", {"A", "B"}},
        list_case{"root_array", R"(["A","B"])", {}},
        list_case{"not_json", R"({"A": )", {}},
        list_case{"number_value", R"({"A":"a.json","A":3,"A":"a.texture"})", {}},
        list_case{"empty", "", {}},
        // The text after a NUL would be cut off silently: LevelOne.json would open instead.
        list_case{"nul_in_path", R"({"A":"a.json\u0000junk","A":"a_info.json","A":"a.texture","B":"b.json","B":"b_info.json","B":"b.texture"})", {"B"}},
        list_case{"nul_in_name", R"({"A":"a.json","A":"a_info.json","A\u0000B":"a.texture"})", {}}),
        [](const auto& info) { return std::string(info.param.label); });

    TEST(SceneList, MissingFileGivesNoScenes)
    {
        EXPECT_TRUE(scene::ReadSceneList("/nonexistent/StateList.json").empty());
    }


    TEST(SceneList, PathsKeepEveryCharacterAndAFifoIsRefusedAtOnce)
    {
        const auto path = WriteList(R"({"A":"a.json","A":"a_info.json","A":"a.texture"})");
        const auto scenes = scene::ReadSceneList(path);
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].scene_file, "a.json");
        std::filesystem::remove(path);

        // Opening a FIFO for reading waits for a writer that never comes.
        const auto fifo = std::filesystem::temp_directory_path() / ("corvane_scene_list_fifo_" + std::to_string(::getpid()));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        serial_test::log_capture log;
        EXPECT_TRUE(scene::ReadSceneList(fifo.string()).empty());
        EXPECT_NE(log.Text().find("not a regular file"), std::string::npos) << log.Text();
        std::filesystem::remove(fifo);
    }

    // The list holds 1024 scenes: a list of 1024 is read whole, one of 1025 is refused by name.
    TEST(SceneList, HoldsUpTo1024Scenes)
    {
        const std::pair<int, std::size_t> cases[] = {{1024, 1024}, {1025, 0}};
        for (const auto& [listed, read] : cases)
        {
            std::string text = "{";
            for (int i = 0; i < listed; ++i)
            {
                const std::string name = "S" + std::to_string(i);
                text += (i ? "," : "") + fmt::format(R"("{0}":"{0}.json","{0}":"{0}_info.json","{0}":"{0}.texture")", name);
            }
            const auto path = WriteList(text + "}");
            serial_test::log_capture log;
            const auto scenes = scene::ReadSceneList(path);
            EXPECT_EQ(scenes.size(), read) << listed << " scenes";
            if (read == 0)
                EXPECT_NE(log.Text().find("Cannot read \"" + path + "\": "), std::string::npos) << log.Text();
            else
                EXPECT_EQ(scenes.back().name, "S1023");
            std::filesystem::remove(path);
        }
    }
}
