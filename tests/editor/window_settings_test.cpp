/*
 * Saves an engine configuration to a temporary folder and checks the text written, the values read
 * back from it, and that a save that fails leaves the folder as it was.
 */
#include "editor/window_settings.h"

#include "components/engine_config.h"
#include "serialization/json_reader.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
    namespace editor = corvane::editor;
    using serial_test::ReadText;
    using serial_test::WriteText;

    TEST(WindowSettings, SavedConfigurationListsTitleWidthHeightInOrderAndLoadsBack)
    {
        serial_test::temp_folder folder;
        const std::string path = folder.File("config.json");
        engine config;
        config.Window = "Level Editor";
        config.Width = 1280;
        config.Height = 720;
        ASSERT_TRUE(editor::SaveEngineConfig(config, path));

        const std::string text = ReadText(path);
        // The order is checked on the raw text, since the object loaded below would look the same
        // for any order of keys.
        const auto window = text.find("\"Window\"");
        const auto width = text.find("\"Width\"");
        const auto height = text.find("\"Height\"");
        ASSERT_NE(window, std::string::npos);
        EXPECT_LT(window, width);
        EXPECT_LT(width, height);

        engine loaded;
        corvane::serial::json_reader reader(path);
        ASSERT_TRUE(reader.IsLoaded());
        corvane::serial::ReadObject(loaded, reader.document);
        EXPECT_EQ(loaded.Window, "Level Editor");
        EXPECT_EQ(loaded.Width, 1280);
        EXPECT_EQ(loaded.Height, 720);
    }

    TEST(WindowSettings, AFailedSaveKeepsTheOldFile)
    {
        serial_test::temp_folder folder;
        const std::string path = folder.File("config.json");
        WriteText(path, "{\"Window\": \"Old\"}");
        engine config;
        // The bytes FF and FE never occur in UTF-8, so this title cannot be written as valid JSON
        // text and the save has to fail.
        config.Window = std::string("\xFF\xFE not UTF-8");
        EXPECT_FALSE(editor::SaveEngineConfig(config, path));
        EXPECT_EQ(ReadText(path), "{\"Window\": \"Old\"}");
        // The whole folder is listed, so a temporary file left under another name would show.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"config.json"}) << "no half-written file is left behind";
    }
}
