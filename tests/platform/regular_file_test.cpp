#include "platform/regular_file.h"
#include "platform/child_process.h"

#include "assets/asset_manager.h"
#include "assets/dds_reader.h"
#include "assets/model_file.h"
#include "assets/shader_program.h"
#include "assets/texture_manager.h"
#include "editor/file_dialog.h"
#include "platform/audio/bank_manifest.h"
#include "platform/audio/sound_file.h"
#include "scripting/host.h"
#include "serialization/json_reader.h"
#include "serialization/log_capture.h"
#include "serialization/safe_file.h"
#include "serialization/temp_folder.h"
#include "systems/dialogue_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace corvane;

    TEST(RegularFile, OpensRegularFilesOnlyAndSaysWhyNot)
    {
        serial_test::temp_folder folder;
        serial_test::WriteText(folder.File("plain.txt"), "four");
        ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);

        const struct
        {
            std::string path;
            const char* error; // empty: opens
        } cases[] = {
            {folder.File("plain.txt"), ""},
            {folder.File("pipe"), "it is not a regular file"},
            {folder.path.string(), "it is not a regular file"},
            {"/dev/zero", "it is not a regular file"},
            {folder.File("missing"), "No such file or directory"},
            {std::string("bad\0name", 8), "the path holds a NUL character"},
        };
        for (const auto& c : cases)
        {
            const platform::regular_file file(c.path);
            EXPECT_EQ(file.IsOpen(), std::string(c.error).empty()) << c.path;
            EXPECT_EQ(file.Error(), c.error) << c.path;
        }

        std::string text = "stale";
        EXPECT_EQ(platform::ReadWholeFile(folder.File("plain.txt"), text, 4), "");
        EXPECT_EQ(text, "four");
        EXPECT_EQ(platform::ReadWholeFile(folder.File("pipe"), text, 100), "it is not a regular file");
        EXPECT_EQ(text, "");
    }

    TEST(RegularFile, ReadToEndReadsFilesThatSayTheyAreEmptyUpToALimit)
    {
        serial_test::temp_folder folder;
        serial_test::WriteText(folder.File("plain.txt"), "four");
        ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);

        std::string text;
        EXPECT_EQ(platform::ReadToEnd(folder.File("plain.txt"), text, 4), "");
        EXPECT_EQ(text, "four");
        EXPECT_EQ(platform::ReadToEnd(folder.File("plain.txt"), text, 3), "it is longer than 3 bytes");
        EXPECT_EQ(text, "");
        EXPECT_EQ(platform::ReadToEnd(folder.File("pipe"), text, 100), "it is not a regular file");

        // The kernel's files give their size as 0 and their text only when read.
        EXPECT_EQ(platform::ReadWholeFile("/proc/self/mounts", text, std::size_t{1} << 20), "");
        EXPECT_EQ(text, "");
        EXPECT_EQ(platform::ReadToEnd("/proc/self/mounts", text, std::size_t{1} << 20), "");
        EXPECT_NE(text.find(" / "), std::string::npos) << text;
    }

    // What a hostile tree puts in a data file's place: here a named pipe or a huge file.
    using placer = std::function<void(const std::string& path)>;

    void PlacePipe(const std::string& path) { ::mkfifo(path.c_str(), 0600); }

    // A 1 TB file: a hole, so it costs nothing on disk, but a reader that takes its size on trust
    // tries to hold it whole.
    void PlaceHugeFile(const std::string& path)
    {
        serial_test::WriteText(path, "");
        std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
    }

    struct loader_case
    {
        const char* kind;
        const char* file_name;
        // Loads what sits at `path` (placed there by `place`, which the load uses for companion
        // files of its own) and returns what the loader said about it.
        std::function<std::string(const std::string& path, const placer& place)> load;
    };

    std::string Logged(const std::function<void()>& load)
    {
        serial_test::log_capture log;
        load();
        return log.Text();
    }

    // Starts the C# runtime with an assembly whose side file of this suffix is the hostile one.
    std::function<std::string(const std::string&, const placer&)> StartScriptsBeside(std::string suffix)
    {
        return [suffix](const std::string& path, const placer&) {
            const std::string assembly = path.substr(0, path.size() - suffix.size());
            serial_test::WriteText(assembly, "an assembly");
            return Logged([&] {
                mono::host::Configure({.startup_assembly = assembly});
                mono::host::GetInstance();
            });
        };
    }

    // Starts the C# runtime in the hostile file's folder, where it looks for its root domain's files.
    std::string StartScriptsInTheFolderOf(const std::string& path, const placer&)
    {
        const std::string folder = path.substr(0, path.rfind('/'));
        serial_test::WriteText(folder + "/Scriptlib.dll", "an assembly");
        if (::chdir(folder.c_str()) != 0) return "no folder";
        return Logged([&] {
            mono::host::Configure({.startup_assembly = "Scriptlib.dll"});
            mono::host::GetInstance();
        });
    }

    // The program names its assembly through a link from another folder; the runtime resolves
    // the link and reads the configuration beside where the assembly really lies.
    std::string StartScriptsThroughALinkToTheFolderOf(const std::string& path, const placer&)
    {
        const std::string folder = path.substr(0, path.rfind('/'));
        serial_test::WriteText(folder + "/Scriptlib.dll", "an assembly");
        std::filesystem::create_directory(folder + "/Dependencies");
        std::filesystem::create_symlink(folder + "/Scriptlib.dll", folder + "/Dependencies/Scriptlib.dll");
        return Logged([&] {
            mono::host::Configure({.startup_assembly = folder + "/Dependencies/Scriptlib.dll"});
            mono::host::GetInstance();
        });
    }

    std::vector<loader_case> LoaderCases()
    {
        return {
            {"model", "crate.nui", [](const std::string& path, const placer&) { return Logged([&] { assets::ParseModelFile(path); }); }},
            {"DDS texture", "wall.dds",
             [](const std::string& path, const placer&) {
                 return Logged([&] {
                     asset_manager assets;
                     assets.LoadTexture("Wall", path, {});
                 });
             }},
            {"font atlas and glyph table", "font",
             [](const std::string& path, const placer& place) {
                 place(path + ".dds");
                 place(path + ".json");
                 return Logged([&] {
                     asset_manager assets;
                     assets.LoadFont("Menu", path);
                 });
             }},
            {"dialogue", "talk.dialogue",
             [](const std::string& path, const placer&) {
                 return Logged([&] {
                     dialogue::manager dialogues;
                     dialogues.LoadFile(path, "talk");
                 });
             }},
            {"sound bank", "level.bank",
             [](const std::string& path, const placer&) { return Logged([&] { audio::ReadBankManifestFile(path); }); }},
            {"sound file", "voice.wav", [](const std::string& path, const placer&) { return Logged([&] { audio::DecodeSoundFile(path); }); }},
            {"texture list", "scene.texture",
             [](const std::string& path, const placer&) {
                 return Logged([&] {
                     asset_manager assets;
                     texture_manager textures(assets);
                     textures.LoadTextureList(path, false);
                 });
             }},
            {"shader", "plain.vert",
             [](const std::string& path, const placer&) {
                 try
                 {
                     CompileShaderStage(0, shader_stage::vertex, path);
                 }
                 catch (const std::runtime_error& error)
                 {
                     return std::string(error.what());
                 }
                 return std::string("no failure");
             }},
            {"scene", "scene.json", [](const std::string& path, const placer&) { return Logged([&] { serial::json_reader scene(path); }); }},
            // Named like the journal of a save that process 4999999 (beyond any pid) left behind.
            {"save journal beside a scene", "level.json.4999999.1.commit",
             [](const std::string& path, const placer&) {
                 return Logged([&] { serial::RecoverInterruptedSaves(path.substr(0, path.find(".4999999"))); });
             }},
            {"C# script assembly", "Scriptlib.dll",
             [](const std::string& path, const placer&) {
                 return Logged([&] {
                     mono::host::Configure({.startup_assembly = path});
                     mono::host::GetInstance();
                 });
             }},
            // The runtime opens these itself beside its assembly, or in the working folder.
            {"C# assembly's configuration", "Scriptlib.dll.config", StartScriptsBeside(".config")},
            {"C# assembly's compiled code", "Scriptlib.dll.so", StartScriptsBeside(".so")},
            {"C# assembly's configuration beside the assembly a link leads to", "Scriptlib.dll.config",
             StartScriptsThroughALinkToTheFolderOf},
            {"C# root domain's configuration", "Mono.config", StartScriptsInTheFolderOf},
            {"C# root domain's file", "Mono", StartScriptsInTheFolderOf},
            {"file dialog's mount list", "mounts",
             [](const std::string& path, const placer&) {
                 return Logged([&] {
                     editor::file_dialog dialog;
                     dialog.mounts_file = path;
                     dialog.ParsePathTokens("/");
                     dialog.OnNavigate(0);
                 });
             }},
        };
    }

    // Each load runs in a child that an alarm ends should it wait or read for long; the child's
    // exit code tells whether the refusal named the file. Returns the child's peak resident
    // memory in KiB.
    long LoadInAChild(const loader_case& c, const placer& place)
    {
        constexpr unsigned seconds_allowed = 10;
        serial_test::temp_folder folder;
        const std::string path = folder.File(c.file_name);
        place(path);
        const platform_test::child_outcome outcome = platform_test::RunInChild(
            [&] { return c.load(path, place).find(c.file_name) != std::string::npos ? 0 : 3; }, seconds_allowed);
        EXPECT_EQ(outcome.signal, 0) << c.kind << ": ended by signal " << outcome.signal << " (14: still at it after "
                                     << seconds_allowed << " s)";
        EXPECT_EQ(outcome.exit_code, 0) << c.kind << ": the refusal does not name the file";
        return outcome.peak_kib;
    }

    // A named pipe in a data file's place held the program for good at start-up, waiting for a
    // writer, and SIGINT did not end it.
    TEST(RegularFile, EveryLoaderRefusesANamedPipeAtOnceNamingIt)
    {
        for (const loader_case& c : LoaderCases()) LoadInAChild(c, PlacePipe);
    }

    // A huge file in a data file's place ended the program on a failed allocation, naming no file.
    TEST(RegularFile, EveryLoaderRefusesAHugeFileUnreadNamingIt)
    {
        constexpr long peak_allowed_kib = 1L << 20;
        for (const loader_case& c : LoaderCases())
            EXPECT_LT(LoadInAChild(c, PlaceHugeFile), peak_allowed_kib) << c.kind;
    }

    TEST(RegularFile, ReadWholeFileRefusesAFileLongerThanItsLimitUnread)
    {
        serial_test::temp_folder folder;
        serial_test::WriteText(folder.File("plain.txt"), "four");
        PlaceHugeFile(folder.File("huge.txt"));

        const struct
        {
            std::string file;
            std::size_t limit;
            const char* error;
            const char* text;
        } cases[] = {
            {"plain.txt", 4, "", "four"},
            {"plain.txt", 3, "it is 4 bytes long, more than the 3 allowed", ""},
            {"huge.txt", std::size_t{1} << 30, "it is 1099511627776 bytes long, more than the 1073741824 allowed", ""},
        };
        for (const auto& c : cases)
        {
            std::string text = "stale";
            EXPECT_EQ(platform::ReadWholeFile(folder.File(c.file), text, c.limit), c.error) << c.file << " " << c.limit;
            EXPECT_EQ(text, c.text);
        }
    }
}
