#include "crafted_journal.h"
#include "kill_at_file_call.h"
#include "ecs/mapping_limit.h"
#include "log_capture.h"
#include "scene_world.h"
#include "temp_folder.h"

#include "components/core.h"
#include "components/rendering.h"
#include "platform/quit_request.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/file_ops.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using namespace serial_test;
    using corvane::test::WorldIsConsistent;

    // Three archetypes hold every registered component type between them; a fourth holds
    // plain props. Deleting a few entities leaves a free list out of index order.
    void Populate(scene_world& w)
    {
        auto& first = w.UidRange(1, 38, "First Half");
        auto& second = w.UidRange(39, 64, "Second Half");
        auto& third = w.UidRange(65, 76, "Third Part");
        auto& props = w.Archetype({archetype::transform_guid, archetype::name_guid, mesh::typedef_v.guid}, "Props");
        w.Archetype({archetype::name_guid}, "Never Filled");

        std::vector<u32> made;
        for (archetype::instance* archetype : {&first, &second, &third})
            for (int i = 0; i < 3; ++i) made.push_back(w.Create(*archetype));
        for (int i = 0; i < 40; ++i) made.push_back(w.Create(props));
        for (const u32 g : made) w.Fill(g);
        for (const u32 g : {made[1], made[20], made[12], made[44]})
        {
            const entity::info& record = w.world.archetype_manager.Entities()[g];
            record.archetype->DeleteEntity(g);
        }
    }

    class SceneFile : public ::testing::Test
    {
    protected:
        std::string Scene() const { return folder.File("scene.json"); }
        std::string Info() const { return folder.File("info.json"); }

        temp_folder folder;
    };

    TEST_F(SceneFile, RoundTripRestoresEveryValueRecordAndByte)
    {
        scene_world saved;
        Populate(saved);
        ASSERT_TRUE(WorldIsConsistent(saved.world));
        ASSERT_TRUE(saved.world.SaveScene(Scene(), Info()));

        scene_world loaded;
        log_capture log;
        ASSERT_TRUE(serial::LoadScene(loaded.world, Scene(), Info()));
        EXPECT_EQ(log.Text(), "") << "a saved scene must read back without complaint";
        EXPECT_TRUE(WorldIsConsistent(loaded.world));
        EXPECT_EQ(WorldDifference(saved.world, loaded.world), "");

        const std::string scene_bytes = ReadText(Scene());
        const std::string info_bytes = ReadText(Info());
        ASSERT_TRUE(loaded.world.SaveScene(Scene(), Info()));
        EXPECT_EQ(ReadText(Scene()), scene_bytes);
        EXPECT_EQ(ReadText(Info()), info_bytes);

        // Loading into the emptied world that saved it, as a scene change does.
        saved.Clear();
        ASSERT_TRUE(serial::LoadScene(saved.world, Scene(), Info()));
        EXPECT_TRUE(WorldIsConsistent(saved.world));
        EXPECT_EQ(WorldDifference(loaded.world, saved.world), "");
    }

    // Archetypes outlive scenes, so a world that met them in another order (another scene was
    // open before) still saves a scene in the order its file listed them: a scene saved
    // unchanged keeps its bytes. Archetypes made since come after the file's.
    TEST_F(SceneFile, ASceneSavesItsArchetypesInTheOrderItsFileListedThem)
    {
        const std::vector<u64> props_guids{archetype::transform_guid, archetype::name_guid, mesh::typedef_v.guid};
        const std::vector<u64> names_guids{archetype::name_guid};
        scene_world author;
        for (auto* made : {&author.Archetype(props_guids, "Props"), &author.Archetype(names_guids, "Names")}) author.Fill(author.Create(*made));
        ASSERT_TRUE(author.world.SaveScene(Scene(), Info()));
        const std::string scene_bytes = ReadText(Scene());
        const std::string info_bytes = ReadText(Info());

        scene_world editor;
        editor.Archetype(names_guids, "Names");
        editor.Archetype(props_guids, "Props");
        ASSERT_TRUE(serial::LoadScene(editor.world, Scene(), Info()));
        ASSERT_TRUE(editor.world.SaveScene(Scene(), Info()));
        EXPECT_EQ(ReadText(Scene()), scene_bytes);
        EXPECT_EQ(ReadText(Info()), info_bytes);

        editor.Fill(editor.Create(editor.Archetype({archetype::transform_guid}, "Later")));
        ASSERT_TRUE(editor.world.SaveScene(Scene(), Info()));
        rapidjson::Document scene;
        scene.Parse(ReadText(Scene()).c_str());
        std::vector<std::string> keys;
        for (const auto& element : scene["Entities"].GetArray()) keys.push_back(element.MemberBegin()->name.GetString());
        EXPECT_EQ(keys, (std::vector<std::string>{"Archetype Manager", "Props", "Names", "Later"}));
    }

    TEST_F(SceneFile, EmptyWorldKeepsTheManagerElementAndEveryRecord)
    {
        scene_world empty;
        ASSERT_TRUE(empty.world.SaveScene(Scene(), Info()));
        rapidjson::Document scene;
        scene.Parse(ReadText(Scene()).c_str());
        ASSERT_TRUE(scene["Entities"].IsArray());
        ASSERT_EQ(scene["Entities"].Size(), 1u);
        EXPECT_EQ(scene["Entities"][0]["Archetype Manager"]["EntityHead"].GetUint(), 0u);

        rapidjson::Document info;
        info.Parse(ReadText(Info()).c_str());
        EXPECT_EQ(info["All Entity Info"][0].MemberCount(), entity::max_entities);

        scene_world loaded;
        EXPECT_TRUE(serial::LoadScene(loaded.world, Scene(), Info()));
        EXPECT_TRUE(WorldIsConsistent(loaded.world));
        EXPECT_EQ(WorldDifference(empty.world, loaded.world), "");
    }

    // The entity table holds 5000 records: a table of 5000 loads, one of 5001 is refused by name.
    // The numbers are the file format's, written out so that a changed limit shows here.
    TEST_F(SceneFile, AnEntityTableOf5000RecordsLoadsAndOneOf5001IsRefused)
    {
        scene_world saved;
        ASSERT_TRUE(saved.world.SaveScene(Scene(), Info()));
        rapidjson::Document table;
        table.Parse(ReadText(Info()).c_str());
        rapidjson::Value& records = table["All Entity Info"][0];
        ASSERT_EQ(records.MemberCount(), 5000u) << "a saved table writes every record";

        const std::pair<rapidjson::SizeType, bool> cases[] = {{5000, true}, {5001, false}};
        for (const auto& [count, loads] : cases)
        {
            while (records.MemberCount() < count)
            {
                rapidjson::Value free_record(records.MemberBegin()->value, table.GetAllocator());
                records.AddMember("Entity Info", free_record, table.GetAllocator());
            }
            rapidjson::StringBuffer text;
            rapidjson::Writer<rapidjson::StringBuffer> writer(text);
            table.Accept(writer);
            WriteText(Info(), text.GetString());

            scene_world loaded;
            log_capture log;
            EXPECT_EQ(serial::LoadScene(loaded.world, Scene(), Info()), loads) << count << " records: " << log.Text();
            if (loads) continue;
            EXPECT_NE(log.Text().find("Cannot read \"" + Info() + "\": an array or object holds more than 5,000 elements"), std::string::npos)
                << log.Text();
        }
    }

    TEST_F(SceneFile, FailedSaveKeepsBothOldFiles)
    {
        scene_world w;
        Populate(w);
        WriteText(Scene(), "old scene");
        WriteText(Info(), "old info");
        // The entity-info file cannot be written, so the scene file must not be replaced either.
        EXPECT_FALSE(w.world.SaveScene(Scene(), folder.File("missing/info.json")));
        EXPECT_EQ(ReadText(Scene()), "old scene");
        EXPECT_FALSE(w.world.SaveScene(folder.File("missing/scene.json"), Info()));
        EXPECT_EQ(ReadText(Info()), "old info");
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"info.json", "scene.json"}));
    }

    TEST_F(SceneFile, EveryComponentIsWrittenUnderItsName)
    {
        scene_world w;
        Populate(w);
        ASSERT_TRUE(w.world.SaveScene(Scene(), Info()));
        const std::string text = ReadText(Scene());
        for (const char* name : {"\"UI\"", "\"Shield\"", "\"Transition\"", "\"Bounding Volume\"", "\"Collidable Layers\"", "\"Plane Point\""})
            EXPECT_NE(text.find(name), std::string::npos) << name;
        EXPECT_EQ(text.find("\"\": {"), std::string::npos) << "no component may be written without its name";
    }

    // Written raw, such a text would make a file that this engine, and every JSON tool, rejects.
    TEST_F(SceneFile, TextThatIsNotUtf8IsNotSaved)
    {
        scene_world w;
        const u32 e = w.Create(w.Archetype({archetype::name_guid}, "Named"));
        w.Find<::name>(e)->Name = "bad \xff byte";
        WriteText(Scene(), "old scene");
        WriteText(Info(), "old info");
        log_capture log;
        EXPECT_FALSE(w.world.SaveScene(Scene(), Info()));
        EXPECT_NE(log.Text().find("not valid UTF-8"), std::string::npos) << log.Text();
        EXPECT_EQ(ReadText(Scene()), "old scene");
        EXPECT_EQ(ReadText(Info()), "old info");
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"info.json", "scene.json"}));
    }

    // A save killed between its two renames leaves a new scene beside an old table; the next load
    // finishes the save from its journal and reads the new pair.
    TEST_F(SceneFile, TheNextLoadFinishesASaveKilledBetweenItsRenames)
    {
        scene_world old_world;
        old_world.Fill(old_world.Create(old_world.Archetype({archetype::name_guid}, "Old")));
        ASSERT_TRUE(old_world.world.SaveScene(Scene(), Info()));
        scene_world new_world;
        Populate(new_world);

        const pid_t child = ::fork();
        if (child == 0)
        {
            // Dies as the entity-info file is about to take its place.
            serial::FileOps().Rename = [](const char* from, const char* to) {
                if (std::string_view(to).ends_with("info.json") && std::string_view(from).ends_with(".tmp")) ::raise(SIGKILL);
                return std::rename(from, to);
            };
            new_world.world.SaveScene(Scene(), Info());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        scene_world loaded;
        ASSERT_TRUE(serial::LoadScene(loaded.world, Scene(), Info()));
        EXPECT_EQ(WorldDifference(new_world.world, loaded.world), "");
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"info.json", "scene.json"}));
    }

    // The editor saves a scene's texture list in the same save, in the scene's own folder: killed
    // as the list is about to take its place, the save is finished by the next load of the scene.
    TEST_F(SceneFile, ACompanionFileIsPartOfTheSave)
    {
        std::filesystem::create_directory(folder.path / "scene");
        const std::string list = folder.File("scene/scene.texture");
        const std::string info = folder.File("scene/scene_EntityInfo.json");
        scene_world old_world;
        old_world.Fill(old_world.Create(old_world.Archetype({archetype::name_guid}, "Old")));
        const corvane::scene::companion_file old_list{list, "{\"Old\": \"old.dds 1\"}"};
        ASSERT_TRUE(old_world.world.SaveScene(Scene(), info, {&old_list, 1}));
        EXPECT_EQ(ReadText(list), old_list.text);

        // A list that cannot be written keeps the scene and its table as they were.
        const std::string scene_bytes = ReadText(Scene());
        scene_world new_world;
        Populate(new_world);
        const corvane::scene::companion_file nowhere{folder.File("missing/scene.texture"), "{}"};
        EXPECT_FALSE(new_world.world.SaveScene(Scene(), info, {&nowhere, 1}));
        EXPECT_EQ(ReadText(Scene()), scene_bytes);

        const pid_t child = ::fork();
        if (child == 0)
        {
            serial::FileOps().Rename = [](const char* from, const char* to) {
                if (std::string_view(to).ends_with("scene.texture") && std::string_view(from).ends_with(".tmp")) ::raise(SIGKILL);
                return std::rename(from, to);
            };
            const corvane::scene::companion_file new_list{folder.File("scene/scene.texture"), "{\"New\": \"new.dds 1\"}"};
            new_world.world.SaveScene(Scene(), folder.File("scene/scene_EntityInfo.json"), {&new_list, 1});
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(ReadText(list), old_list.text) << "killed before the list was replaced";

        scene_world loaded;
        ASSERT_TRUE(serial::LoadScene(loaded.world, Scene(), info));
        EXPECT_EQ(WorldDifference(new_world.world, loaded.world), "");
        EXPECT_EQ(ReadText(list), "{\"New\": \"new.dds 1\"}");
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path)) files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"scene", "scene.json", "scene.texture", "scene_EntityInfo.json"}));
    }

    std::size_t LinesWith(const std::string& text, std::string_view words)
    {
        std::size_t lines = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines += line.find(words) != std::string::npos;
        return lines;
    }

    // A level's scene, entity table and texture list side by side, as the shipped levels keep
    // them, saved by a process killed at each file call of the save in turn. The next load
    // leaves the three files all as they were or all as saved, and nothing of the save beside any
    // of them, saying in one line what it did; a file another process is still writing stays.
    TEST_F(SceneFile, ALoadClearsWhatASaveKilledAtAnyStepLeftBesideEachOfItsFiles)
    {
        const std::string scene = folder.File("LevelTwo.json");
        const std::string info = folder.File("LevelTwo_EntityInfo.json");
        const std::string list = folder.File("LevelTwo.texture");
        const std::vector<std::string> three{scene, info, list};
        // A save in progress in a process that runs.
        const running_process other_writer;
        const std::string live_name = "LevelTwo.texture." + std::to_string(other_writer.Pid()) + ".3.tmp";
        const std::string live = folder.File(live_name);
        WriteText(live, "another writer's list");

        scene_world old_world;
        old_world.Fill(old_world.Create(old_world.Archetype({archetype::name_guid}, "Old")));
        const corvane::scene::companion_file old_list{list, "{\"Old\": \"old.dds 1\"}"};
        scene_world new_world;
        Populate(new_world);
        const corvane::scene::companion_file new_list{list, "{\"New\": \"new.dds 1\"}"};
        std::vector<std::string> old_bytes;
        std::vector<std::string> new_bytes;
        {
            const temp_folder elsewhere;
            const std::string paths[] = {elsewhere.File("LevelTwo.json"), elsewhere.File("LevelTwo_EntityInfo.json"), elsewhere.File("LevelTwo.texture")};
            const corvane::scene::companion_file elsewhere_list{paths[2], new_list.text};
            ASSERT_TRUE(new_world.world.SaveScene(paths[0], paths[1], {&elsewhere_list, 1}));
            for (const std::string& path : paths) new_bytes.push_back(ReadText(path));
        }
        const std::vector<std::string> kept{"LevelTwo.json", "LevelTwo.texture", live_name, "LevelTwo_EntityInfo.json"};

        bool finished = false;
        int step = 0;
        for (; !finished && step < 200; ++step)
        {
            ASSERT_TRUE(old_world.world.SaveScene(scene, info, {&old_list, 1}));
            if (old_bytes.empty())
                for (const std::string& path : three) old_bytes.push_back(ReadText(path));
            const pid_t child = ::fork();
            if (child == 0)
            {
                kill_at::calls_left = step;
                serial::FileOps() = kill_at::Counting();
                ::_exit(new_world.world.SaveScene(scene, info, {&new_list, 1}) ? 0 : 1);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            finished = WIFEXITED(status);
            const bool left_something = folder.Entries() != kept;

            log_capture log;
            scene_world loaded;
            ASSERT_TRUE(serial::LoadScene(loaded.world, scene, info, {}, list)) << "killed at file call " << step;
            std::vector<std::string> now;
            for (const std::string& path : three) now.push_back(ReadText(path));
            EXPECT_TRUE(now == old_bytes || now == new_bytes) << "old and new files mixed, killed at file call " << step;
            EXPECT_EQ(folder.Entries(), kept) << "killed at file call " << step;
            EXPECT_EQ(LinesWith(log.Text(), "interrupted save"), left_something ? 1u : 0u) << "killed at file call " << step << ":\n" << log.Text();
            EXPECT_EQ(LinesWith(log.Text(), "error"), 0u) << log.Text();
        }
        EXPECT_TRUE(finished) << "the save never ran to its end";
        EXPECT_EQ(ReadText(live), "another writer's list");
    }

    // The leftovers of a save killed as its journal was being written (its temporary files,
    // backups and markers, and the journal's draft): the load names each in its one line.
    TEST_F(SceneFile, ALoadSaysWhichLeftoversItRemoved)
    {
        const std::string scene = folder.File("LevelTwo.json");
        const std::string info = folder.File("LevelTwo_EntityInfo.json");
        const std::string list = folder.File("LevelTwo.texture");
        scene_world saved;
        Populate(saved);
        const corvane::scene::companion_file saved_list{list, "{\"Saved\": \"saved.dds 1\"}"};
        ASSERT_TRUE(saved.world.SaveScene(scene, info, {&saved_list, 1}));
        std::vector<std::string> before;
        for (const std::string& path : {scene, info, list}) before.push_back(ReadText(path));

        const std::string pid = std::to_string(DeadPid());
        std::vector<std::string> leftovers;
        for (const char* name : {"LevelTwo.json.{pid}.0.tmp", "LevelTwo_EntityInfo.json.{pid}.1.tmp", "LevelTwo.texture.{pid}.2.tmp",
                                 "LevelTwo.json.{pid}.3.old", "LevelTwo_EntityInfo.json.{pid}.4.old", "LevelTwo.texture.{pid}.5.old",
                                 "LevelTwo_EntityInfo.json.{pid}.7.commit", "LevelTwo.texture.{pid}.8.commit", "LevelTwo.json.{pid}.6.commit.tmp"})
        {
            leftovers.push_back(placeholders{pid, "", ""}(name));
            const bool marker = leftovers.back().ends_with(".commit");
            WriteText(folder.File(leftovers.back()), marker ? MarkerText("LevelTwo.json." + pid + ".6.commit") : "half a save");
        }

        log_capture log;
        scene_world loaded;
        ASSERT_TRUE(serial::LoadScene(loaded.world, scene, info, {}, list));
        EXPECT_EQ(WorldDifference(saved.world, loaded.world), "");
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"LevelTwo.json", "LevelTwo.texture", "LevelTwo_EntityInfo.json"}));
        std::vector<std::string> after;
        for (const std::string& path : {scene, info, list}) after.push_back(ReadText(path));
        EXPECT_EQ(after, before);
        const std::string text = log.Text();
        EXPECT_EQ(LinesWith(text, ""), 1u) << text;
        EXPECT_NE(text.find("warning: Removed the 9 files that an interrupted save of \"" + scene + "\" left: "), std::string::npos) << text;
        for (const std::string& name : leftovers) EXPECT_NE(text.find("\"" + name + "\""), std::string::npos) << name << " in " << text;
    }

    // A journal beside a scene that names a file beyond the scene's own is refused by the load,
    // which then reads the scene as it stands; the file it named is left alone.
    // A long parse asks whether to quit as it goes (here the window's close button, which a test
    // can take back, where a signal stays for good), and stops at the first yes: the program is
    // ending, so the world is left as it was rather than emptied.
    TEST_F(SceneFile, AQuitRequestedDuringTheParseEndsTheLoad)
    {
        // A million values (2 MB) in lists a world may hold.
        std::string zeros = "[0";
        for (int i = 1; i < 1000; ++i) zeros += ",0";
        zeros += "]";
        std::string text = R"({"Entities": [{"Archetype Manager": {"EntityHead": 0}}, {"Long": [)" + zeros;
        for (int list = 1; list < 1000; ++list) text += "," + zeros;
        text += "]}]}";
        WriteText(Scene(), text);
        scene_world w;
        Populate(w);
        ASSERT_TRUE(w.world.SaveScene(folder.File("kept.json"), folder.File("kept_info.json")));

        int checks = 0;
        corvane::platform::SetWindowCloseCheck([&checks] { return ++checks == 2; });
        log_capture log;
        bool cleared = false;
        const bool loaded = serial::LoadScene(w.world, Scene(), Info(), [&cleared] { cleared = true; });
        corvane::platform::SetWindowCloseCheck({});

        EXPECT_FALSE(loaded);
        EXPECT_FALSE(cleared);
        EXPECT_EQ(checks, 2) << "asked during the parse, and stopped at the first yes";
        EXPECT_NE(log.Text().find("scene.json\" stopped at byte"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("asked to quit"), std::string::npos) << log.Text();
        scene_world kept;
        kept.Clear();
        ASSERT_TRUE(serial::LoadScene(kept.world, folder.File("kept.json"), folder.File("kept_info.json")));
        EXPECT_EQ(WorldDifference(kept.world, w.world), "");
    }

    TEST_F(SceneFile, ALoadRefusesAJournalNamingAFileBeyondTheScene)
    {
        scene_world saved;
        Populate(saved);
        ASSERT_TRUE(saved.world.SaveScene(Scene(), Info()));
        const temp_folder elsewhere;
        const std::string victim = elsewhere.File("victim.txt");
        WriteText(victim, "keep me");
        // Carried back, this would remove the named file: its temporary file is gone and it had no backup.
        const std::string journal = Scene() + ".999999999.1.commit";
        const std::string named = std::filesystem::relative(victim, folder.path).string();
        WriteText(journal, serial_test::JournalText(false, {{"", named, ""}}, {}));

        log_capture log;
        scene_world loaded;
        ASSERT_TRUE(serial::LoadScene(loaded.world, Scene(), Info()));
        EXPECT_EQ(WorldDifference(saved.world, loaded.world), "");
        EXPECT_EQ(ReadText(victim), "keep me");
        EXPECT_TRUE(std::filesystem::exists(journal));
        EXPECT_NE(log.Text().find("error: Save journal \"" + journal + "\" refused: entry 1"), std::string::npos) << log.Text();
    }

    // A scene of many archetypes can run the process out of memory mappings part-way through the
    // load: what could not be given memory is refused, and nothing is written where there is none.
    TEST_F(SceneFile, ArchetypesThatRunOutOfMappingsAreRefused)
    {
        if (corvane::test::sanitizer_maps_memory) GTEST_SKIP() << "the sanitizer's own mappings run out first";
        {
            scene_world many;
            for (u32 first = 1; first + 8 <= 76; first += 2)
                many.Fill(many.Create(many.UidRange(first, first + 8, "Nine components from " + std::to_string(first))));
            ASSERT_TRUE(many.world.SaveScene(Scene(), Info()));
        }
        auto load_short_of_mappings = [this] {
            scene_world w;
            // Room for the parse (the sanitizers' allocator maps memory of its own), not for every
            // pool. Without its table, so nothing is parsed once the pools have taken the rest.
            corvane::test::UseUpMappings(300);
            serial::LoadScene(w.world, Scene(), folder.File("no_table.json"));
            std::_Exit(WorldIsConsistent(w.world) && w.LiveCount() > 0 && w.LiveCount() < 34 ? 0 : 1);
        };
        EXPECT_EXIT(load_short_of_mappings(), ::testing::ExitedWithCode(0), "");
    }

    // The loaders read the bookkeeping records by key; those keys must stay the registered names.
    TEST(SceneFileKeys, AreTheRegisteredNames)
    {
        auto properties = [](const char* type_name) {
            std::vector<std::string> names;
            for (const rttr::property& property : rttr::type::get_by_name(type_name).get_properties())
                names.emplace_back(property.get_name());
            return names;
        };
        namespace keys = serial::keys;
        EXPECT_TRUE(rttr::type::get_by_name(keys::guid).is_valid());
        EXPECT_EQ(properties(keys::archetype_manager), (std::vector<std::string>{keys::entity_head}));
        EXPECT_EQ(properties(keys::entity), (std::vector<std::string>{keys::global_index}));
        EXPECT_EQ(properties(keys::entity_info), (std::vector<std::string>{keys::archetype_guid, keys::pool_details, keys::validation}));
        EXPECT_EQ(properties("Pool Details"), (std::vector<std::string>{keys::pool_key, keys::pool_index}));
        EXPECT_EQ(properties("Valid"), (std::vector<std::string>{keys::validation_id}));
    }

    // How a pair of files is broken, and what loading it must leave.
    struct malformed_case
    {
        const char* name;
        void (*Break)(const std::string& scene, const std::string& info);
        bool loads;   // LoadScene's answer
        u32 live;     // entities afterwards
        const char* logged = nullptr; // a part of what the log must say
    };

    void Truncate(const std::string& path)
    {
        const std::string text = ReadText(path);
        WriteText(path, text.substr(0, text.size() / 2));
    }

    // The entity objects of the "Props" entry; the base world saves it as the last element.
    rapidjson::Value& Props(rapidjson::Document& scene)
    {
        rapidjson::Value& entities = scene["Entities"];
        return entities[entities.Size() - 1]["Props"];
    }

    rapidjson::Value& Record(rapidjson::Document& info, unsigned index)
    {
        auto member = info["All Entity Info"][0].MemberBegin() + index;
        return member->value;
    }

    constexpr u32 base_live = 3;

    const malformed_case malformed_cases[] = {
        {"SceneMissing", [](const std::string& scene, const std::string&) { std::remove(scene.c_str()); }, false, 0},
        {"SceneTruncated", [](const std::string& scene, const std::string&) { Truncate(scene); }, false, 0},
        {"SceneRootIsArray", [](const std::string& scene, const std::string&) { WriteText(scene, "[]"); }, false, 0},
        {"SceneWithoutEntities", [](const std::string& scene, const std::string&) { WriteText(scene, "{\"Other\": []}"); }, false, 0},
        {"EntitiesIsObject", [](const std::string& scene, const std::string&) { WriteText(scene, "{\"Entities\": {}}"); }, false, 0},
        {"GuidIsString", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[0]["Guid"].SetString("0"); });
        }, false, 0},
        {"GuidIsNegative", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[0]["Guid"][1].SetInt(-1); });
        }, false, 0},
        {"GlobalIndexIsFractional", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[1]["Entity"]["Global Index"].SetDouble(1.5); });
        }, false, 0},
        {"ComponentIsNotAnObject", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[1]["Name"].SetInt(5); });
        }, false, 0},
        {"EntityHeadIsString", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { d["Entities"][0]["Archetype Manager"]["EntityHead"].SetString("3"); });
        }, false, 0},
        {"GlobalIndexOutOfRange", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[1]["Entity"]["Global Index"].SetUint(entity::max_live_entities); });
        }, false, base_live - 1, "indices end at"},
        // The largest index is out of range, not missing.
        {"GlobalIndexIsTheLargestNumber", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[1]["Entity"]["Global Index"].SetUint(0xffffffffu); });
        }, false, base_live - 1, "entity 4294967295 is skipped: indices end at"},
        {"GlobalIndexTwice", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) {
                const u32 first = Props(d)[1]["Entity"]["Global Index"].GetUint();
                Props(d)[2]["Entity"]["Global Index"].SetUint(first);
            });
        }, false, base_live - 1},
        {"EntityWithoutIndex", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[3].RemoveMember("Entity"); });
        }, false, base_live - 1, "without \"Entity\" \"Global Index\""},
        // The archetype has no column for it, so it cannot be kept; it must not go unmentioned.
        {"ComponentTheGuidListLacks", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) {
                rapidjson::Value mesh(rapidjson::kObjectType);
                Props(d)[1].AddMember("Mesh", mesh, d.GetAllocator());
            });
        }, true, base_live, "member \"Mesh\" is skipped"},
        {"UnknownComponentGuid", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[0]["Guid"].PushBack(u64{0x1234}, d.GetAllocator()); });
        }, true, base_live, "names no registered type"},
        {"PropertyOfWrongType", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[1]["Name"]["Name"].SetInt(5); });
        }, true, base_live, "scene.json\", entity 0, component \"Name\": JSON member \"Name\" not read: a number does not fit"},
        {"TextLongerThanAPath", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { Props(d)[2]["Name"]["Name"].SetString(std::string(4096, 'a').c_str(), 4096, d.GetAllocator()); });
        }, true, base_live, "scene.json\", entity 1, component \"Name\": JSON member \"Name\" not read: its text is 4096 bytes long, more than the 4095 a name or path may be"},
        // Loaded as they are, but told once for the file: where the first is and how many.
        {"NonFiniteValues", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) {
                Props(d)[1]["Transform"]["Position"]["y"].SetString("NaN");
                Props(d)[2]["Transform"]["Offset"]["z"].SetString("Infinity");
                Props(d)[2]["Transform"]["Position"]["x"].SetString("-Infinity");
            });
        }, true, base_live, "3 values are NaN or infinite, the first in entity 0, component \"Transform\", field \"Position.y\""},
        {"InfoMissing", [](const std::string&, const std::string& info) { std::remove(info.c_str()); }, false, base_live},
        {"InfoTruncated", [](const std::string&, const std::string& info) { Truncate(info); }, false, base_live},
        {"InfoRootIsArray", [](const std::string&, const std::string& info) { WriteText(info, "[]"); }, false, base_live},
        {"InfoGuidIsString", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) { Record(d, 0)["Archetype Guid"].SetString("1"); });
        }, false, base_live},
        {"InfoPoolIndexNegative", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) { Record(d, 0)["PoolDetails"]["Pool Index"].SetInt(-2); });
        }, false, base_live},
        {"InfoRecordNamesWrongRow", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) { Record(d, 0)["PoolDetails"]["Pool Index"].SetUint(2); });
        }, false, base_live},
        {"InfoMarksFreeRecordLive", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) {
                Record(d, 100)["Archetype Guid"].SetUint64(Record(d, 0)["Archetype Guid"].GetUint64());
            });
        }, false, base_live},
        {"InfoFreeListLoops", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) { Record(d, 5)["PoolDetails"]["Pool Index"].SetUint(3); });
        }, false, base_live},
        {"InfoFreeListReachesLiveRecord", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) { Record(d, 3)["PoolDetails"]["Pool Index"].SetUint(0); });
        }, false, base_live},
        {"InfoZombieValidation", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) { Record(d, 1)["Validation"]["Validation ID"].SetUint(0x80000005u); });
        }, false, base_live},
        // Hand-written and older files list fewer records: the rest are free, in ascending order.
        {"InfoHasFewerRecords", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) {
                rapidjson::Value& records = d["All Entity Info"][0];
                records.EraseMember(records.MemberBegin() + 10, records.MemberEnd());
            });
        }, true, base_live},
        {"InfoListsOnlyTheLiveRecords", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) {
                rapidjson::Value& records = d["All Entity Info"][0];
                records.EraseMember(records.MemberBegin() + base_live, records.MemberEnd());
            });
        }, true, base_live},
        {"InfoWithFewerRecordsThatDisagree", [](const std::string&, const std::string& info) {
            EditJson(info, [](rapidjson::Document& d) {
                rapidjson::Value& records = d["All Entity Info"][0];
                records.EraseMember(records.MemberBegin() + base_live, records.MemberEnd());
                Record(d, 1)["PoolDetails"]["Pool Index"].SetUint(0);
            });
        }, false, base_live},
        {"EntityHeadOutOfRange", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { d["Entities"][0]["Archetype Manager"]["EntityHead"].SetUint(9999); });
        }, false, base_live},
        {"EntityHeadNamesLiveRecord", [](const std::string& scene, const std::string&) {
            EditJson(scene, [](rapidjson::Document& d) { d["Entities"][0]["Archetype Manager"]["EntityHead"].SetUint(0); });
        }, false, base_live},
    };

    class MalformedScene : public SceneFile, public ::testing::WithParamInterface<malformed_case> {};

    TEST_P(MalformedScene, LoadsOnlyWhatIsValidAndStaysConsistent)
    {
        const malformed_case& c = GetParam();
        {
            scene_world source;
            auto& props = source.Archetype({archetype::transform_guid, archetype::name_guid}, "Props");
            for (u32 i = 0; i < base_live; ++i) source.Fill(source.Create(props));
            ASSERT_TRUE(source.world.SaveScene(Scene(), Info()));
        }
        c.Break(Scene(), Info());

        scene_world w;
        log_capture log;
        w.Archetype({archetype::transform_guid}, "Already There");
        EXPECT_EQ(serial::LoadScene(w.world, Scene(), Info()), c.loads);
        EXPECT_EQ(w.LiveCount(), c.live);
        EXPECT_TRUE(WorldIsConsistent(w.world));
        if (!c.loads) EXPECT_NE(log.Text(), "") << "a refusal must be logged";
        if (c.loads && !c.logged) EXPECT_EQ(log.Text(), "");
        if (c.logged) EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();

        // The free list must not hand out an index that a loaded row holds.
        auto& props = w.Archetype({archetype::transform_guid, archetype::name_guid}, "Props");
        for (int i = 0; i < 5; ++i) w.Create(props);
        EXPECT_TRUE(WorldIsConsistent(w.world));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, MalformedScene, ::testing::ValuesIn(malformed_cases),
        [](const ::testing::TestParamInfo<malformed_case>& info) { return std::string(info.param.name); });
}
