#include "ecs/mapping_limit.h"
#include "log_capture.h"
#include "platform/child_process.h"
#include "scene_world.h"

#include "ecs/pool.h"
#include "serialization/json_reader.h"
#include "serialization/scene_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

// Scenes a world cannot or did not hold whole: refused before anything changes when their
// archetypes would run the process short of memory mappings or a list of theirs is longer than any
// a world holds, and never saved over once a load left entities out.
namespace
{
    using namespace serial_test;

    std::size_t Count(const std::string& text, const std::string& part)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    // Components that are plain values: no links, no prefab bookkeeping, no scripts.
    std::vector<u64> PlainComponentGuids(const coordinator::instance& world)
    {
        std::vector<u64> guids;
        for (u32 uid = 1;; ++uid)
        {
            const u64 guid = world.component_manager.GuidOfUid(uid);
            if (guid == 0) break;
            const component::info* type = world.component_manager.FindInfo(guid);
            if (type->link == component::link_kind::none && guid != corvane::archetype::prefab_guid && guid != corvane::vm::entityscript_guid)
                guids.push_back(guid);
        }
        return guids;
    }

    // `archetypes` archetypes of the entity component and seven others each, every one a
    // different set, the first `entities` of them holding one entity each.
    std::string ManyArchetypeScene(const coordinator::instance& world, u32 archetypes, u32 entities)
    {
        const std::vector<u64> plain = PlainComponentGuids(world);
        std::vector<bool> chosen(plain.size(), false);
        std::fill(chosen.begin(), chosen.begin() + 7, true);
        std::string text = R"({"Entities": [{"Archetype Manager": {"EntityHead": 4294967295}})";
        for (u32 a = 0; a < archetypes; ++a)
        {
            text += ",{\"Archetype " + std::to_string(a) + "\": [{\"Guid\": [0";
            for (std::size_t i = 0; i < plain.size(); ++i)
                if (chosen[i]) text += "," + std::to_string(plain[i]);
            text += "]}";
            if (a < entities) text += ",{\"Entity\": {\"Global Index\": " + std::to_string(a) + "}}";
            text += "]}";
            std::prev_permutation(chosen.begin(), chosen.end());
        }
        return text + "]}";
    }

    struct SceneBudget : ::testing::Test
    {
        temp_folder folder;
        scene_world small;

        void SetUp() override
        {
            for (u32 i = 0; i < 3; ++i) small.Fill(small.Create(small.UidRange(1 + i, 4 + i, "Small " + std::to_string(i))));
            ASSERT_TRUE(small.world.SaveScene(folder.File("small.json"), folder.File("small_info.json")));
        }
    };

    // The 10,000-archetype scene (4,999 entities, about 2.2 MB) used to lose 1,371 entities to
    // failed commits, log 2,746 lines, and leave too few mappings for the GL driver.
    TEST_F(SceneBudget, SceneOfMoreArchetypesThanThePoolsMayMapIsRefusedWholeAndTheCurrentSceneKept)
    {
        scene_world world;
        std::ofstream(folder.File("huge.json")) << ManyArchetypeScene(world.world, 10000, 4999);
        world.world.scene_manager.scenes = {
            {"Small", folder.File("small.json"), folder.File("small_info.json"), folder.File("small.texture")},
            {"Huge", folder.File("huge.json"), folder.File("huge_info.json"), folder.File("huge.texture")},
        };
        world.world.scene_manager.ChangeScene("Small");
        ASSERT_EQ(WorldDifference(small.world, world.world), "");
        const std::size_t archetypes = world.world.archetype_manager.Archetypes().size();

        log_capture log;
        const std::size_t mappings_before = corvane::test::MappingsInUse();
        world.world.scene_manager.ChangeScene("Huge");
        // Reading the file maps some memory of the allocator's; the pools take nothing.
        EXPECT_LT(corvane::test::MappingsInUse(), mappings_before + 200) << "the refusal left the process its mappings";

        EXPECT_EQ(world.world.scene_manager.CurrentName(), "Small");
        EXPECT_EQ(WorldDifference(small.world, world.world), "");
        EXPECT_TRUE(corvane::test::WorldIsConsistent(world.world));
        EXPECT_EQ(world.world.archetype_manager.Archetypes().size(), archetypes) << "a refused scene makes no archetype";
        EXPECT_NE(log.Text().find("memory mappings"), std::string::npos) << log.Text();
        EXPECT_LE(Count(log.Text(), "\n"), 4u) << log.Text();

        // The editor's way in: the scene keeps its files, the world what it held.
        EXPECT_EQ(world.world.scene_manager.LoadSceneFiles(folder.File("huge.json"), folder.File("huge_info.json")),
                  corvane::scene::load_outcome::refused);
        EXPECT_EQ(world.world.scene_manager.Current()->scene_file, folder.File("small.json"));
        EXPECT_EQ(WorldDifference(small.world, world.world), "");
        EXPECT_EQ(world.world.archetype_manager.Archetypes().size(), archetypes);
    }

    TEST_F(SceneBudget, SceneWithinTheBudgetLoads)
    {
        scene_world world;
        std::ofstream(folder.File("many.json")) << ManyArchetypeScene(world.world, 300, 300);
        world.Clear();
        EXPECT_FALSE(serial::LoadScene(world.world, folder.File("many.json"), folder.File("many_info.json")))
            << "no entity-info file, so the table is rebuilt";
        EXPECT_EQ(world.LiveCount(), 300u);
        const u64 budget = corvane::vm::PoolMappingBudget();
        EXPECT_GE(budget, 16000u) << "a quarter of the kernel's default limit";
        EXPECT_LE(world.world.archetype_manager.MappingsAfterLoad({}, false), budget);
    }

    // Files no world could hold, within the size limit: their parse stops where that is plain, in
    // a small part of the memory the whole document would take.
    struct unholdable_case
    {
        const char* name;
        std::string (*Text)();
        const char* said;
    };

    void PrintTo(const unholdable_case& c, std::ostream* out) { *out << c.name; }

    const unholdable_case unholdable_cases[] = {
        // 33 million zeros: a document of them takes over a gigabyte.
        {"OneHugeArray",
         [] {
             const std::string head = R"({"Entities":[[0)", tail = "]]}";
             // Made in place: a second text of 64 MiB would cost the case as much as its load.
             std::string text = head;
             text.reserve(serial::json_reader::max_file_size);
             text.resize(head.size() + (serial::json_reader::max_file_size - head.size() - tail.size()) / 2 * 2, ',');
             for (std::size_t at = head.size() + 1; at < text.size(); at += 2) text[at] = '0';
             text += tail;
             return text;
         },
         "an array or object holds more than"},
        {"NestedAMillionDeep", [] { return R"({"Entities":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']') + "}"; },
         "values nest deeper than 128 levels"},
    };

    struct UnholdableScene : SceneBudget, ::testing::WithParamInterface<unholdable_case> {};

    TEST_P(UnholdableScene, IsRefusedByNameInLittleMemory)
    {
        const std::string scene = folder.File("unholdable.json");
        std::ofstream(scene, std::ios::binary) << GetParam().Text();
        scene_world world;
        world.Clear();

        // Measured in a process of its own, whose peak is the load's.
        const platform_test::child_outcome outcome = platform_test::RunInChild([&] {
            log_capture log;
            const bool loaded = serial::LoadScene(world.world, scene, folder.File("none.json"));
            const bool said = log.Text().find(GetParam().said) != std::string::npos && log.Text().find("unholdable.json") != std::string::npos;
            return loaded ? 1 : !said ? 2 : !corvane::test::WorldIsConsistent(world.world) ? 3 : 0;
        }, platform_test::no_time_limit);
        EXPECT_EQ(outcome.exit_code, 0) << "1: loaded, 2: the log does not say why, 3: the world is not consistent";
        EXPECT_LT(outcome.peak_kib, 1L << 20) << "kilobytes at the peak of the load";
    }

    INSTANTIATE_TEST_SUITE_P(Cases, UnholdableScene, ::testing::ValuesIn(unholdable_cases), [](const auto& info) { return std::string(info.param.name); });

    // The longest lists a world holds: one archetype of every entity the table can give out.
    TEST_F(SceneBudget, AWorldFullOfOneArchetypeLoads)
    {
        scene_world full;
        archetype::instance& props = full.Archetype({archetype::name_guid}, "Props");
        for (u32 i = 0; i < entity::max_live_entities; ++i) full.Create(props);
        ASSERT_TRUE(full.world.SaveScene(folder.File("full.json"), folder.File("full_info.json")));
        scene_world loaded;
        loaded.Clear();
        EXPECT_TRUE(serial::LoadScene(loaded.world, folder.File("full.json"), folder.File("full_info.json")));
        EXPECT_EQ(WorldDifference(full.world, loaded.world), "");
    }

    // Entities a scene names twice: only the first of each index loads.
    std::string SceneWithRepeatedIndices(u32 repeats)
    {
        std::string text = R"({"Entities": [{"Archetype Manager": {"EntityHead": 1}}, {"Twice": [{"Guid": [0]})";
        for (u32 i = 0; i <= repeats; ++i) text += R"(, {"Entity": {"Global Index": 0}})";
        return text + "]}]}";
    }

    TEST_F(SceneBudget, ErrorLinesOfOneLoadAreCapped)
    {
        std::ofstream(folder.File("repeats.json")) << SceneWithRepeatedIndices(500);
        scene_world world;
        log_capture log;
        world.Clear();
        serial::LoadScene(world.world, folder.File("repeats.json"), folder.File("none.json"));
        EXPECT_EQ(world.LiveCount(), 1u);
        EXPECT_LE(Count(log.Text(), "\n"), 20u) << log.Text();
        EXPECT_NE(log.Text().find("490 more errors"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("500 of its 501 entities were not loaded"), std::string::npos) << log.Text();
    }

    TEST_F(SceneBudget, WorldThatLostEntitiesIsNotSavedOverItsSourceUnasked)
    {
        const std::string scene = folder.File("repeats.json");
        std::ofstream(scene) << SceneWithRepeatedIndices(2);
        const std::string original = ReadText(scene);
        scene_world world;
        world.Clear();
        serial::LoadScene(world.world, scene, folder.File("none.json"));
        ASSERT_EQ(world.world.scene_manager.lost_on_load.lost_entities, 2u);

        {
            log_capture log;
            EXPECT_FALSE(world.world.SaveScene(scene, folder.File("info.json")));
            EXPECT_NE(log.Text().find("did not load"), std::string::npos) << log.Text();
        }
        EXPECT_EQ(ReadText(scene), original);
        EXPECT_TRUE(world.world.SaveScene(folder.File("elsewhere.json"), folder.File("elsewhere_info.json")));
        EXPECT_TRUE(world.world.SaveScene(scene, folder.File("info.json"), {}, true)) << "the user said so";

        // A clean load clears the mark.
        world.Clear();
        EXPECT_TRUE(serial::LoadScene(world.world, folder.File("small.json"), folder.File("small_info.json")));
        EXPECT_EQ(world.world.scene_manager.lost_on_load.lost_entities, 0u);
    }
}
