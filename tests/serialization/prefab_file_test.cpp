/*
 * Builds small worlds by hand, saves their prefabs, loads the file into another world and compares
 * names, links and live counts. prefab_world sets up one fixed scene through scene_world, and
 * ByName finds the loaded copies afterwards, since a load hands out indices the test does not
 * choose. PrefabFile holds the folder each test writes into, and BrokenPrefabFile reuses it to
 * feed bad text to LoadPrefabs. A load that fails must return false, log something and leave the
 * live count as it was.
 */
#include "log_capture.h"
#include "scene_world.h"
#include "temp_folder.h"

#include "components/core.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "components/spawners.h"
#include "serialization/prefab_file.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    using namespace serial_test;
    using corvane::test::WorldIsConsistent;

    constexpr u64 prefab_guid = archetype::prefab_guid;
    constexpr u64 parent_guid = ::parent::typedef_v.guid;
    constexpr u64 child_guid = ::child::typedef_v.guid;

    // A prefab "Tower" that is itself the child of a plain entity, with two child prefabs, one
    // of which has a child of its own and a spawner naming the tower; beside it an unrelated
    // prefab "Crate" and a plain entity.
    struct prefab_world : scene_world
    {
        // Source and target worlds are both built by this constructor, so the same name has the
        // same index in each. A loaded link that kept its old number would therefore point at the
        // target's own entity and fail the comparison.
        u32 holder, tower, left, right, bolt, crate, plain;

        prefab_world()
        {
            // The order of these calls is the order in which the save-all test expects the
            // archetypes in the file. "Plain" lacks the prefab component, so its entities must
            // stay out. Only the first archetype has both link components, which lets tower and
            // left be parent and child at once.
            auto& roots = Archetype({prefab_guid, parent_guid, child_guid, archetype::name_guid, archetype::transform_guid}, "Prefab Parents");
            auto& leaves = Archetype({prefab_guid, child_guid, archetype::name_guid, spawner_details::typedef_v.guid}, "Prefab Leaves");
            auto& crates = Archetype({prefab_guid, archetype::name_guid}, "Crates");
            auto& plain_things = Archetype({parent_guid, archetype::name_guid}, "Plain");

            holder = Named(plain_things, "holder");
            tower = Named(roots, "tower");
            left = Named(roots, "left");
            right = Named(leaves, "right");
            bolt = Named(leaves, "bolt");
            crate = Named(crates, "crate");
            plain = Named(plain_things, "plain");

            // The holder is not a prefab, so this link leaves the set that a save of the tower
            // carries; the other three stay inside it.
            Link(holder, tower);
            Link(tower, left);
            Link(tower, right);
            Link(left, bolt);
            // One spawner names an entity inside the saved set, the other one outside it: the
            // first must follow the tower to its new index, the second must come back as
            // invalid_index.
            Find<spawner_details>(bolt)->PrefabGID = tower;
            Find<spawner_details>(right)->PrefabGID = plain;
            // One entry, so that a list written empty can be told from one that was empty before
            // the save.
            Find<::prefab>(tower)->PrefabInstancesGID = {plain};
        }

        u32 Named(archetype::instance& archetype, const std::string& text)
        {
            const u32 g = Create(archetype);
            Find<::name>(g)->Name = text;
            return g;
        }

        // Sets both ends, because the links are stored twice. The parent needs the parent
        // component and the child the child component: the results of Find are used without a
        // check.
        void Link(u32 parent_index, u32 child_index)
        {
            Find<::parent>(parent_index)->ChildrenGID.insert(child_index);
            Find<::child>(child_index)->ParentGID = parent_index;
        }
    };

    // Global index of every live entity by its name.
    std::map<std::string, std::vector<u32>> ByName(scene_world& w)
    {
        std::map<std::string, std::vector<u32>> found;
        // Scans upwards, so each list is in rising index order and, where a world already held a
        // name, the older entity comes first. Free slots have no archetype and are skipped, as are
        // entities without a name.
        for (u32 g = 0; g < entity::max_entities; ++g)
            if (w.world.archetype_manager.Entities()[g].archetype)
                if (const ::name* n = w.Find<::name>(g)) found[n->Name].push_back(g);
        return found;
    }

    class PrefabFile : public ::testing::Test
    {
    protected:
        std::string Path() const { return folder.File("things.prefab"); }
        temp_folder folder;
    };

    TEST_F(PrefabFile, SaveAllWritesEveryPrefabWithChildrenAndNoInstances)
    {
        prefab_world w;
        ASSERT_TRUE(w.world.SavePrefabs(Path()));
        rapidjson::Document file;
        file.Parse(ReadText(Path()).c_str());
        ASSERT_TRUE(file["Prefabs"].IsArray());
        std::vector<std::string> entries;
        // Each array element is an object keyed by archetype name. Tower and left share an
        // archetype, so five prefabs are expected to give three entries.
        for (const auto& element : file["Prefabs"].GetArray())
            for (const auto& member : element.GetObject()) entries.push_back(member.name.GetString());
        EXPECT_EQ(entries, (std::vector<std::string>{"Prefab Parents", "Prefab Leaves", "Crates"}));
        // Relies on the layout in which an array with elements breaks the line after its bracket;
        // an empty one does not, so no match means no list has elements.
        EXPECT_EQ(ReadText(Path()).find("\"Prefab Instances GID\": [\n"), std::string::npos) << "instance lists are written empty";
        EXPECT_EQ(w.Find<::prefab>(w.tower)->PrefabInstancesGID, (std::unordered_set<u32>{w.plain})) << "saving changes nothing";
    }

    TEST_F(PrefabFile, SaveAllWithoutPrefabsWritesAnEmptyList)
    {
        scene_world w;
        // A live entity that is no prefab: the file must still hold the "Prefabs" key, with an
        // array of size zero.
        w.Create(w.Archetype({archetype::name_guid}, "Plain"));
        ASSERT_TRUE(w.world.SavePrefabs(Path()));
        rapidjson::Document file;
        file.Parse(ReadText(Path()).c_str());
        ASSERT_TRUE(file["Prefabs"].IsArray());
        EXPECT_EQ(file["Prefabs"].Size(), 0u);
    }

    TEST_F(PrefabFile, SaveOneTakesItsChildrenAndLoadRemapsTheirLinks)
    {
        prefab_world source;
        const entity::info& record = source.world.archetype_manager.Entities()[source.tower];
        // SavePrefab takes the archetype and the position in its pool rather than the global
        // index, so the entity's record supplies both.
        ASSERT_TRUE(source.world.SavePrefab(Path(), *record.archetype, record.PoolDetails.PoolIndex));

        prefab_world target; // indices 0 to 6 are taken, so every loaded entity gets a new one
        ASSERT_TRUE(target.world.LoadPrefabs(Path()));
        EXPECT_TRUE(WorldIsConsistent(target.world));
        auto names = ByName(target);
        for (const char* n : {"tower", "left", "right", "bolt"}) ASSERT_EQ(names[n].size(), 2u) << n;
        EXPECT_EQ(names["crate"].size(), 1u) << "only the saved prefab and its children are in the file";
        EXPECT_EQ(names["holder"].size(), 1u);

        // Position 0 is the target's own entity and position 1 the loaded one, as the indices
        // already taken are the lower ones.
        const u32 tower = names["tower"][1], left = names["left"][1], right = names["right"][1], bolt = names["bolt"][1];
        EXPECT_EQ(target.Find<::parent>(tower)->ChildrenGID, (std::unordered_set<u32>{left, right}));
        EXPECT_EQ(target.Find<::child>(left)->ParentGID, tower);
        EXPECT_EQ(target.Find<::child>(right)->ParentGID, tower);
        EXPECT_EQ(target.Find<::parent>(left)->ChildrenGID, (std::unordered_set<u32>{bolt}));
        EXPECT_EQ(target.Find<::child>(bolt)->ParentGID, left);
        EXPECT_EQ(target.Find<spawner_details>(bolt)->PrefabGID, tower);
        // Links to entities the file does not carry name no entity.
        EXPECT_EQ(target.Find<::child>(tower)->ParentGID, entity::invalid_index);
        // In the source this spawner named plain, index 6. The target has a live entity at 6 too,
        // so an index copied as it stands would quietly name the wrong one.
        EXPECT_EQ(target.Find<spawner_details>(right)->PrefabGID, entity::invalid_index);
        EXPECT_TRUE(target.Find<::prefab>(tower)->PrefabInstancesGID.empty());
        // The prefabs already there are untouched.
        EXPECT_EQ(target.Find<::parent>(target.tower)->ChildrenGID, (std::unordered_set<u32>{target.left, target.right}));
        EXPECT_EQ(target.Find<::prefab>(target.tower)->PrefabInstancesGID, (std::unordered_set<u32>{target.plain}));
    }

    TEST_F(PrefabFile, LoadingTwiceAddsTwoCopies)
    {
        prefab_world source;
        ASSERT_TRUE(source.world.SavePrefabs(Path()));
        scene_world target;
        ASSERT_TRUE(target.world.LoadPrefabs(Path()));
        ASSERT_TRUE(target.world.LoadPrefabs(Path()));
        EXPECT_TRUE(WorldIsConsistent(target.world));
        auto names = ByName(target);
        ASSERT_EQ(names["tower"].size(), 2u);
        ASSERT_EQ(names["left"].size(), 2u);
        // Pairs the copies by index order: the first left must hang under the first tower and the
        // second under the second. A link that crossed between the two loads would fail here.
        for (int copy = 0; copy < 2; ++copy)
            EXPECT_EQ(target.Find<::child>(names["left"][copy])->ParentGID, names["tower"][copy]);
        // The target began without archetypes, so this name can only have come from the file. The
        // lookup goes by component bits, which checks that the archetype is registered under them
        // as well.
        EXPECT_EQ(target.world.archetype_manager.FindArchetype(target.world.archetype_manager.Entities()[names["tower"][0]].archetype->Bits())->Name(), "Prefab Parents");
    }

    TEST_F(PrefabFile, FullTableLoadsNothing)
    {
        prefab_world source;
        ASSERT_TRUE(source.world.SavePrefabs(Path()));

        scene_world target;
        // Filled until three live places remain, while the file holds five prefabs: some would
        // fit, but not all. The count below must then not rise even by those three.
        auto& filler = target.Archetype({archetype::name_guid}, "Filler");
        while (target.LiveCount() < entity::max_live_entities - 3) target.Create(filler);
        const u32 live = target.LiveCount();

        log_capture log;
        EXPECT_FALSE(target.world.LoadPrefabs(Path()));
        EXPECT_NE(log.Text(), "");
        EXPECT_EQ(target.LiveCount(), live);
        EXPECT_TRUE(WorldIsConsistent(target.world));
    }

    struct broken_prefab_case
    {
        // Becomes the last part of the test's name, so it has to be unique and made of letters,
        // digits or underscores.
        const char* name;
        const char* text; // null: no file at all
    };

    // Ordered from the outside in: no file, text that does not parse, a wrong root, a wrong list,
    // and then entries whose outer shape is right but which hold one bad value.
    const broken_prefab_case broken_prefab_cases[] = {
        {"Missing", nullptr},
        {"NotJson", "{\"Prefabs\": [ {\"Crates\": [ {\"Guid\": [0, "},
        {"RootIsArray", "[]"},
        {"NoPrefabs", "{\"Entities\": []}"},
        {"PrefabsIsObject", "{\"Prefabs\": {}}"},
        {"GuidIsString", "{\"Prefabs\": [ {\"Crates\": [ {\"Guid\": \"0\"}, {\"Name\": {\"Name\": \"x\"}} ]} ]}"},
        {"GuidIsFractional", "{\"Prefabs\": [ {\"Crates\": [ {\"Guid\": [0.5]}, {\"Name\": {\"Name\": \"x\"}} ]} ]}"},
        {"EntityIsArray", "{\"Prefabs\": [ {\"Crates\": [ {\"Guid\": [0]}, [] ]} ]}"},
        {"GlobalIndexNegative", "{\"Prefabs\": [ {\"Crates\": [ {\"Guid\": [0]}, {\"Entity\": {\"Global Index\": -1}} ]} ]}"},
    };

    class BrokenPrefabFile : public PrefabFile, public ::testing::WithParamInterface<broken_prefab_case> {};

    TEST_P(BrokenPrefabFile, AddsNothing)
    {
        if (GetParam().text) WriteText(Path(), GetParam().text);
        // A populated world rather than an empty one, so that damage to entities already there
        // would show in the count or the consistency check.
        prefab_world w;
        const u32 live = w.LiveCount();
        log_capture log;
        EXPECT_FALSE(w.world.LoadPrefabs(Path()));
        EXPECT_NE(log.Text(), "");
        EXPECT_EQ(w.LiveCount(), live);
        EXPECT_TRUE(WorldIsConsistent(w.world));
    }

    INSTANTIATE_TEST_SUITE_P(Cases, BrokenPrefabFile, ::testing::ValuesIn(broken_prefab_cases),
        [](const ::testing::TestParamInfo<broken_prefab_case>& info) { return std::string(info.param.name); });
}
