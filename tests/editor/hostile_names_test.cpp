// Names that files and folders bring (a level downloaded with its scene list, texture lists,
// models, sound banks, files dropped on the editor) end up in log messages. Whatever a name
// holds, each message stays one line of readable text of a bounded length.
#include "assets/model_file.h"
#include "assets/texture_list.h"
#include "components/rendering.h"
#include "editor/asset_browser.h"
#include "editor/editor_logger.h"
#include "platform/folder_path.h"
#include "platform/audio/bank_manifest.h"
#include "platform/audio/sound_file.h"
#include "serialization/json_reader.h"
#include "serialization/log_capture.h"
#include "serialization/scene_list.h"
#include "serialization/scene_world.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace
{
    using namespace corvane;
    namespace fs = std::filesystem;

    struct hostile_name
    {
        const char* label;
        std::string name;
    };

    const hostile_name hostile_names[] = {
        {"LineBreak", "level\nerror: forged"},
        {"TerminalControls", "level\x1b[2J\x07\x7f"},
        {"C1Control", "level\xc2\x9b" "2J"},
        {"NotUtf8", "level\xff\xfe(\xc3"},
        {"SixtyFourKilobytes", std::string(65536, 'n')},
    };

    // The name as the text of a JSON string: quotes, backslashes and control characters escaped,
    // every other byte as it is (so bytes that are not UTF-8 make the file itself malformed).
    std::string Json(std::string_view name)
    {
        std::string text = "\"";
        for (const char c : name)
        {
            if (c == '"' || c == '\\') text += {'\\', c};
            else if (static_cast<unsigned char>(c) < 0x20) text += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else text += c;
        }
        return text + "\"";
    }

    using reader = std::function<void(const std::string& name, const serial_test::temp_folder& folder)>;

    struct name_reader
    {
        const char* what;
        reader read;
    };

    const name_reader name_readers[] = {
        {"data file", [](const std::string& name, const auto& folder) { serial::json_reader file(folder.File(name)); }},
        {"scene list entry",
         [](const std::string& name, const auto& folder) {
             const std::string path = Json("../../resources/scenes/" + name);
             serial_test::WriteText(folder.File("StateList.json"), "{\"S\":" + path + ",\"S\":" + path + ",\"S\":" + path + "}");
             serial_test::scene_world world;
             world.world.scene_manager.scenes = scene::ReadSceneList(folder.File("StateList.json"));
             world.world.scene_manager.ChangeScene("S");
         }},
        {"scene name",
         [](const std::string& name, const auto& folder) {
             const std::string path = "\"../../resources/scenes/none.json\"";
             serial_test::WriteText(folder.File("StateList.json"), "{" + Json(name) + ":" + path + "," + Json(name) + ":" + path + "," + Json(name) + ":" + path + "}");
             serial_test::scene_world world;
             world.world.scene_manager.scenes = scene::ReadSceneList(folder.File("StateList.json"));
             world.world.scene_manager.ChangeScene(name);
         }},
        {"texture list",
         [](const std::string& name, const auto& folder) {
             assets::ParseTextureList("{" + Json(name) + ":" + Json("../../resources/textures/" + name) + "}", folder.File(name));
         }},
        {"mesh texture",
         [](const std::string& name, const auto&) {
             rapidjson::Document document;
             document.Parse(("{\"Texture\":" + Json(name) + "}").c_str());
             mesh read;
             if (document.IsObject()) serial::ReadObject(read, document);
             EXPECT_LE(read.Texture.size(), platform::max_path_bytes);
         }},
        {"model file", [](const std::string& name, const auto& folder) { assets::ParseModelFile(folder.File(name)); }},
        {"sound bank entry",
         [](const std::string& name, const auto&) {
             const std::string event = "{\"Path\":" + Json("event:/" + name) + ",\"File\":" + Json(name) + "}";
             const std::string outside = "{\"Path\":" + Json("event:/other") + ",\"File\":" + Json("../" + name) + "}";
             audio::ReadBankManifest("{\"Events\":[" + event + "," + event + "," + outside + "]}", "Master.bank");
         }},
        {"sound bank file", [](const std::string& name, const auto& folder) { audio::ReadBankManifestFile(folder.File(name)); }},
        {"sound file", [](const std::string& name, const auto& folder) { audio::DecodeSoundFile(folder.File(name)); }},
        {"dropped file",
         [](const std::string& name, const auto& folder) {
             fs::create_directories(folder.path / "drop");
             editor::CopyDroppedFiles({folder.path / name}, folder.path / "drop", folder.path / "textures");
         }},
    };

    // A line of readable text: no control character and only whole UTF-8 sequences.
    bool IsReadableLine(std::string_view line)
    {
        for (std::size_t at = 0; at < line.size();)
        {
            const auto lead = static_cast<unsigned char>(line[at]);
            if (lead < 0x20 || lead == 0x7f) return false;
            const std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
            if (length == 0 || at + length > line.size()) return false;
            for (std::size_t i = 1; i < length; ++i)
                if ((static_cast<unsigned char>(line[at + i]) & 0xc0) != 0x80) return false;
            if (lead == 0xc2 && static_cast<unsigned char>(line[at + 1]) < 0xa0) return false; // C1 controls
            at += length;
        }
        return true;
    }

    class HostileName : public ::testing::TestWithParam<hostile_name> {};

    INSTANTIATE_TEST_SUITE_P(Names, HostileName, ::testing::ValuesIn(hostile_names), [](const auto& info) { return std::string(info.param.label); });

    TEST_P(HostileName, EveryReaderLogsItEscapedOnOneShortLine)
    {
        // A message quotes at most a few names, each cut to a few hundred bytes.
        constexpr std::size_t longest_line = 2048;
        const std::string& name = GetParam().name;
        for (const name_reader& reader : name_readers)
        {
            SCOPED_TRACE(reader.what);
            serial_test::temp_folder folder;
            // The editor's messages go to spdlog's default logger while no editor's loggers exist.
            const std::shared_ptr<spdlog::logger> editor_log = spdlog::get(editor::editor_logger_name);
            spdlog::drop(editor::editor_logger_name);
            std::string text;
            {
                serial_test::log_capture log;
                reader.read(name, folder);
                text = log.Text();
            }
            if (editor_log) spdlog::register_logger(editor_log);

            if (name.size() > platform::max_path_bytes) EXPECT_FALSE(text.empty()) << "a name longer than a path is refused by name";
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
            {
                EXPECT_TRUE(line.starts_with("info: ") || line.starts_with("warning: ") || line.starts_with("error: ")) << line;
                EXPECT_FALSE(line.starts_with("error: forged")) << "a line forged by the name";
                EXPECT_TRUE(IsReadableLine(line)) << line;
                EXPECT_LE(line.size(), longest_line) << line.substr(0, 300);
            }
        }
    }
}
