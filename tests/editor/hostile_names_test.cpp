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
#include "platform/log_lines.h"
#include "serialization/crafted_journal.h"
#include "serialization/file_ops.h"
#include "serialization/json_reader.h"
#include "serialization/log_capture.h"
#include "serialization/safe_file.h"
#include "serialization/scene_file.h"
#include "serialization/scene_list.h"
#include "serialization/scene_world.h"
#include "serialization/temp_folder.h"
#include "systems/dialogue_system.h"

#include <gtest/gtest.h>
#include <fmt/format.h>
#include <rapidjson/document.h>

#include <climits>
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
        bool utf8 = true; // a JSON file can hold it
    };

    const hostile_name hostile_names[] = {
        {"LineBreak", "level\n[2026-01-01 00:00:00.000] [critical] forged"},
        {"TerminalControls", "level\x1b[2J\x07\x7f"},
        {"C1Control", "level\xc2\x9b" "2J"},
        {"LineSeparators", "level\u2028[critical] forged\u2029"},
        {"NotUtf8", "level\xff\xfe(\xc3", false},
        {"SeventyKilobytes", std::string(70000, 'n')},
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

    // A save of the scene file `name` that a killed process left behind, carried on by the next
    // load: forward, or back when `forward` is false, with the renames from files whose names end
    // in `refused` failing. The name is cut to what a file name may hold beside its side names,
    // and so are the names of the folders it lies in.
    void RecoverSaveOf(const std::string& name, const serial_test::temp_folder& folder, bool forward, const char* refused)
    {
        static std::string refused_ending;
        refused_ending = refused;
        struct restore_ops
        {
            ~restore_ops() { serial::FileOps() = serial::SystemFileOps(); }
        } restore;
        serial::FileOps().Rename = [](const char* from, const char* to) {
            if (!refused_ending.empty() && std::string_view(from).ends_with(refused_ending))
            {
                errno = EACCES;
                return -1;
            }
            return std::rename(from, to);
        };

        const std::string file = name.substr(0, NAME_MAX - 40);
        // Deep enough that its whole path would make a longer line than a message may.
        fs::path level = folder.path / (forward ? std::string("forward") + refused : std::string("back") + refused);
        for (int depth = 0; depth < 10; ++depth) level /= file;
        fs::create_directories(level);
        const std::string target = (level / file).string();
        const std::string pid = std::to_string(serial_test::DeadPid());
        const std::string temp = file + "." + pid + ".1.tmp";
        const std::string backup = file + "." + pid + ".4.old";
        serial_test::WriteText((level / backup).string(), "old");
        if (forward)
        {
            serial_test::WriteText(target, "old");
            serial_test::WriteText((level / temp).string(), "new");
        }
        else
            serial_test::WriteText(target, "new");
        serial_test::WriteText(target + "." + pid + ".7.commit", serial_test::JournalText(forward, {{temp, file, backup, "new"}}, {}));
        serial::RecoverInterruptedSaves(target, std::vector<std::string>{target});
    }

    struct name_reader
    {
        const char* what;
        reader read;
        std::vector<const char*> says = {}; // in its messages about a name a JSON file can hold
        bool path_limited = false;          // refuses a name longer than a path may be, in the one wording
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
         },
         {},
         true},
        {"scene name",
         [](const std::string& name, const auto& folder) {
             const std::string path = "\"../../resources/scenes/none.json\"";
             serial_test::WriteText(folder.File("StateList.json"), "{" + Json(name) + ":" + path + "," + Json(name) + ":" + path + "," + Json(name) + ":" + path + "}");
             serial_test::scene_world world;
             world.world.scene_manager.scenes = scene::ReadSceneList(folder.File("StateList.json"));
             world.world.scene_manager.ChangeScene(name);
         },
         {},
         true},
        {"texture list",
         [](const std::string& name, const auto& folder) {
             assets::ParseTextureList("{" + Json(name) + ":" + Json("../../resources/textures/" + name) + "}", folder.File(name));
         },
         {},
         true},
        {"mesh texture",
         [](const std::string& name, const auto&) {
             rapidjson::Document document;
             document.Parse(("{\"Texture\":" + Json(name) + "}").c_str());
             mesh read;
             if (document.IsObject()) serial::ReadObject(read, document);
             EXPECT_LE(read.Texture.size(), platform::max_path_bytes);
         },
         {},
         true},
        {"model file", [](const std::string& name, const auto& folder) { assets::ParseModelFile(folder.File(name)); }},
        {"sound bank entry",
         [](const std::string& name, const auto&) {
             const std::string event = "{\"Path\":" + Json("event:/" + name) + ",\"File\":" + Json(name) + "}";
             const std::string outside = "{\"Path\":" + Json("event:/other") + ",\"File\":" + Json("../" + name) + "}";
             audio::ReadBankManifest("{\"Events\":[" + event + "," + event + "," + outside + "]}", "Master.bank");
         },
         {},
         true},
        {"sound bank file", [](const std::string& name, const auto& folder) { audio::ReadBankManifestFile(folder.File(name)); }},
        {"sound file", [](const std::string& name, const auto& folder) { audio::DecodeSoundFile(folder.File(name)); }},
        {"archetype and member keys",
         [](const std::string& name, const auto& folder) {
             const std::string key = Json(name);
             const std::string guids = fmt::format("{{\"Guid\":[{},{}]}}", component::entity::typedef_v.guid, 0x1234);
             const std::string entity = "{\"Entity\":{\"Global Index\":0}," + key + ":{}}";
             serial_test::WriteText(folder.File("scene.json"), "{\"Entities\":[{" + key + ":[{}," + guids + "," + entity + "]},{" + key + ":[{}]}]}");
             serial_test::scene_world world;
             serial::LoadScene(world.world, folder.File("scene.json"), folder.File("none.json"));
         },
         {"elements before its", "no element names its components", "component guid 0x1234 names no registered type", "names no component type"}},
        {"dialogue camera",
         [](const std::string& name, const auto&) {
             serial_test::scene_world world;
             world.world.system_manager.RegisterSystem<dialogue_system>(world.world, world.world.component_manager)->StartCamera(name);
         },
         {"Dialogue camera \""}},
        {"interrupted save",
         [](const std::string& name, const auto& folder) {
             RecoverSaveOf(name, folder, true, "");           // finished
             RecoverSaveOf(name, folder, true, ".1.tmp");     // cannot be finished, so undone
             RecoverSaveOf(name, folder, false, ".4.old");    // cannot be restored
         },
         {"Finished an interrupted save of", "Cannot finish saving", "Undid an interrupted save of", "Cannot restore"}},
        {"dropped file",
         [](const std::string& name, const auto& folder) {
             fs::create_directories(folder.path / "drop");
             editor::CopyDroppedFiles({folder.path / name}, folder.path / "drop", folder.path / "textures");
         }},
    };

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
            if (reader.path_limited && name.size() > platform::max_path_bytes)
                EXPECT_NE(text.find(" bytes long, more than the " + std::to_string(platform::max_path_bytes) + " a name or path may be"), std::string::npos)
                    << text.substr(0, 3000);
            if (GetParam().utf8)
                for (const char* said : reader.says) EXPECT_NE(text.find(said), std::string::npos) << said << " in\n" << text.substr(0, 3000);
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);)
            {
                EXPECT_TRUE(line.starts_with("info: ") || line.starts_with("warning: ") || line.starts_with("error: ") || line.starts_with("critical: "))
                    << "a line forged by the name: " << line.substr(0, 300);
                EXPECT_TRUE(platform_test::IsReadableLine(line)) << line.substr(0, 300);
                EXPECT_LE(line.size(), longest_line) << line.substr(0, 300);
            }
        }
    }
}
