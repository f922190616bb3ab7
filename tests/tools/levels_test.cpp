// The three levels as committed: what they name exists, the entities the game scripts look
// up are there, and their bodies come to rest where the level puts them.
#include "model_catalogue.h"
#include "texture_list_file.h"
#include "serialization/log_capture.h"

#include "assets/built_in_models.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "physics_world.h"
#include "scripting/menu_button_scripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    namespace fs = std::filesystem;

    // Checks three level scenes against the assets, names and scripts the game expects of them,
    // running every test once per row of a table of expectations. A test loads its scene through
    // the fixture, then walks all entities or looks them up by name, and compares what it finds
    // with the model catalogue, the files on disk and the row's values. Most checks read the scene
    // as loaded; the last test also runs the physics. Resource files are found relative to the
    // working directory, so the tests have to be started two levels below the folder that holds
    // them.
    const fs::path resources = "../../resources";

    // One row of expectations, handed to each test as its parameter. A change to a level's
    // scripts, win screen or next button needs the same change here.
    struct level
    {
        const char* scene;
        const char* win_screen;
        u64 next_level_script;
        const char* next_button_picture; // says where the button under the win screen leads
        const char* dialogue_prefix; // every dialogue the level starts is one of its own
        // Compared for equality with the scripts found in the scene, so one too many fails just
        // like one missing.
        std::set<std::string> scripts; // game scripts the level needs
    };

    const level levels[] = {
        {"LevelOne", "Level1WinScreen", script::nextlevel_level1_button_script::typedef_v.guid, "Button_NextLevel", "Level1-",
         {"Checkpoint", "DialogueTrigger", "FirstPersonView", "Gate", "LevelGoal", "MovingPlatform", "Switch"}},
        {"LevelTwo", "Level2WinScreen", script::nextlevel_level2_button_script::typedef_v.guid, "Button_NextLevel", "Level2-",
         {"AbilityCard", "Checkpoint", "CraneLift", "DialogueTrigger", "FirstPersonView", "FreezeTarget", "Gate", "HeldCard", "LevelGoal", "MovingPlatform", "SlidingPlatform", "Switch"}},
        {"LevelThree", "Level3WinScreen", script::nextlevel_level3_button_script::typedef_v.guid, "Button_Ending", "Level3-",
         {"AbilityCard", "Checkpoint", "DialogueTrigger", "FirstPersonView", "Gate", "GrowTarget", "HeldCard", "LevelGoal", "ShrinkTarget", "Switch"}},
    };

    class levels_test : public ::testing::TestWithParam<level>
    {
    protected:
        // Leaves the scene unloaded, so that a test can register systems before it calls Load.
        levels_test()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
        }

        // The log is captured before the scene changes, so messages written during the load are
        // seen. The search is for the lower-case words anywhere in the text, so "warning" counts
        // as well.
        void Load()
        {
            serial_test::log_capture log;
            ASSERT_TRUE(world->scene_manager.HasScene(GetParam().scene));
            world->scene_manager.ChangeScene(GetParam().scene);
            EXPECT_EQ(log.Text().find("error"), std::string::npos) << log.Text();
            EXPECT_EQ(log.Text().find("warn"), std::string::npos) << log.Text();
        }

        // Calls fn(global index, pool, row) for every entity of the scene.
        void ForEach(const std::function<void(u32, vm::instance&, u32)>& fn)
        {
            // Entities come grouped by archetype, not in the scene's order. The row count is read
            // again on each pass and fn gets references into live pools, so fn should not add or
            // remove entities.
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row) fn(pool.EntityAt(row).GlobalIndex, pool, row);
            }
        }

        // Returns the first entity with this name that also has a T: a namesake without one leaves
        // the result null and the search goes on. Null therefore means either no such name or no
        // such component, which the tests use to check that a component is absent.
        template <typename T>
        T* Find(const std::string& label)
        {
            T* found = nullptr;
            ForEach([&](u32, vm::instance& pool, u32 row) {
                const name* n = pool.FindComponent<name>(row);
                if (!found && n && n->Name == label) found = pool.FindComponent<T>(row);
            });
            return found;
        }

        // Entities without a name are skipped and namesakes collapse into one entry, so this
        // answers whether a name exists, not how often.
        std::set<std::string> Names()
        {
            std::set<std::string> names;
            ForEach([&](u32, vm::instance& pool, u32 row) {
                if (const name* n = pool.FindComponent<name>(row)) names.insert(n->Name);
            });
            return names;
        }

        // Entity name -> the game scripts it runs.
        std::multimap<std::string, std::string> Scripts()
        {
            // A multimap, because one entity can run several scripts and each needs its own entry
            // under the same name.
            std::multimap<std::string, std::string> scripts;
            ForEach([&](u32, vm::instance& pool, u32 row) {
                const entityscript* attached = pool.FindComponent<entityscript>(row);
                const name* n = pool.FindComponent<name>(row);
                // Scripts on an unnamed entity stay out of the result, since the checks find their
                // entities by name.
                if (!attached || !n) return;
                for (const entityscript::ScriptID& script : attached->ScriptIDs) scripts.emplace(n->Name, script.ID);
            });
            return scripts;
        }

        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
    };

    using tools_test::TextureList;

    TEST_P(levels_test, LoadsCleanlyAndNamesOnlyModelsAndTexturesThatAreMade)
    {
        Load();
        // The level's own texture list, such as scenes/LevelOne.texture, is what every picture
        // below is checked against.
        const auto textures = TextureList(resources / (std::string("scenes/") + GetParam().scene + ".texture"));
        ASSERT_FALSE(textures.empty());
        std::size_t models = 0;
        ForEach([&](u32, vm::instance& pool, u32 row) {
            const std::string label = pool.FindComponent<name>(row) ? pool.FindComponent<name>(row)->Name : "";
            if (const mesh* look = pool.FindComponent<mesh>(row))
            {
                // The built-in quad has no recipe in the catalogue and no model file to look for,
                // but its texture is still checked below.
                if (look->Model != assets::quad_model)
                {
                    const authoring::model_recipe* model = authoring::FindModel(look->Model);
                    // Inside a lambda a failed ASSERT returns from the lambda alone: the rest of
                    // this entity's checks are skipped and the walk goes on to the next. It also
                    // keeps the null recipe from being dereferenced.
                    ASSERT_NE(model, nullptr) << label << " shows " << look->Model;
                    EXPECT_TRUE(fs::exists(resources / authoring::ModelFile(*model))) << authoring::ModelFile(*model);
                    ++models;
                }
                if (!look->Texture.empty()) EXPECT_TRUE(textures.count(look->Texture)) << label << " shows " << look->Texture;
            }
            // A button swaps its picture while the game runs, so every texture it lists must
            // exist, not just the one its mesh starts with.
            if (const button* b = pool.FindComponent<button>(row))
                for (const button::ButtonTexture& t : b->ButtonTextures) EXPECT_TRUE(textures.count(t.ID)) << label << " shows " << t.ID;
        });
        // Counts entities that show a catalogue model, not different models. Without it a scene
        // that loaded empty would pass the loop above.
        EXPECT_GT(models, 10u);

        std::size_t boxed = 0;
        ForEach([&](u32, vm::instance& pool, u32 row) { boxed += pool.FindComponent<boundingbox>(row) != nullptr; });
        EXPECT_LE(boxed, 1000u) << "at most 1000 entities with boxes";
    }

    // A unit stands wherever its middle is over a solid block's box, so the block's model must
    // be there too: its top reaches every corner of the box's top to within a hand's breadth,
    // however far the level stretches the model. Blocks are symmetric and their tops convex, so
    // a top vertex beyond a point in both directions of its corner's quarter covers the point.
    TEST_P(levels_test, BlockModelsFillTheTopsOfTheirBoxes)
    {
        constexpr f32 reach = 0.25f;   // how far in from each corner the top must be
        constexpr f32 top_band = 0.05f; // how far below the box's top a vertex still counts as top
        Load();
        std::size_t checked = 0;
        ForEach([&](u32, vm::instance& pool, u32 row) {
            const mesh* look = pool.FindComponent<mesh>(row);
            const boundingbox* box = pool.FindComponent<boundingbox>(row);
            const rotation* turn = pool.FindComponent<rotation>(row);
            const scale* size = pool.FindComponent<scale>(row);
            // Solid scenery and crates have a box and a rigidforce but no bounding_volume; the
            // crate test below picks its solids by the same rule.
            if (!look || !box || !size || !pool.FindComponent<rigidforce>(row) || pool.FindComponent<bounding_volume>(row)) return;
            // The vertices are scaled below but not turned, so they can be compared with the box
            // only when the entity has no rotation.
            if (turn && (turn->Rotation.x != 0.0f || turn->Rotation.y != 0.0f || turn->Rotation.z != 0.0f)) return;
            const std::string& model = look->Model;
            // rfind with position 0 can match only at the start, so this asks whether the model's
            // name begins with one of the three prefixes.
            if (model.rfind("SquareBlock_", 0) != 0 && model.rfind("RectangleBlock_", 0) != 0 && model.rfind("FlatRectangleBlock_", 0) != 0) return;
            const authoring::model_recipe* recipe = authoring::FindModel(model);
            ASSERT_NE(recipe, nullptr) << model;
            const std::string& label = pool.GetComponent<name>(row).Name;
            const Vector3f& s = size->Scale;
            // Measured from the entity's middle, as are the scaled vertices, so the entity's
            // position plays no part here.
            const f32 top = box->MaxPoint.y;
            std::vector<std::pair<f32, f32>> top_points;
            // Gathers the x and z of vertices near the top, after scaling. With the box's top at
            // 0.75, a vertex scaled to 0.7 or higher counts.
            for (const auto& part : recipe->build().meshes)
                for (const auto& vertex : part.vertices)
                    if (vertex.position.y * s.y >= top - top_band) top_points.emplace_back(vertex.position.x * s.x, vertex.position.z * s.z);
            // The signs pick one corner's quarter at a time. Multiplying both sides by the sign
            // turns "at least as far out" into a plain >= in all four.
            for (const f32 sx : {-1.0f, 1.0f})
                for (const f32 sz : {-1.0f, 1.0f})
                {
                    // For a box reaching 1.5 from its middle the point lies at 1.25 or -1.25. On
                    // the negative side a vertex at -1.4 covers it, as 1.4 >= 1.25, while one at
                    // -1.0 does not. Using MaxPoint for both sides relies on the box being
                    // symmetric about its middle.
                    const f32 x = sx * (box->MaxPoint.x - reach), z = sz * (box->MaxPoint.z - reach);
                    const bool covered = std::any_of(top_points.begin(), top_points.end(),
                                                     [&](const auto& p) { return sx * p.first >= sx * x && sz * p.second >= sz * z; });
                    EXPECT_TRUE(covered) << label << " (" << model << ", " << s.x << " x " << s.y << " x " << s.z << "): no top at (" << x << ", " << z
                                         << ") from its middle";
                }
            ++checked;
        });
        // The filters above return silently, so a renamed model prefix could leave nothing to
        // check; this makes that fail.
        EXPECT_GT(checked, 3u);
    }

    TEST_P(levels_test, HasTheEntitiesTheGameLooksUp)
    {
        Load();
        const std::set<std::string> names = Names();
        // Names needed in all three levels. The win screen's name differs from level to level and
        // comes from the row.
        for (const char* expected : {"Jump Unit", "Push Unit", "Dialogue Text", "Goal", "Next Level", "Music", "ButtonClickSFX", "ButtonHoverSFX", "Start"})
            EXPECT_TRUE(names.count(expected)) << expected;
        EXPECT_TRUE(names.count(GetParam().win_screen));

        // Exactly one unit is controlled at the start, the blue one; only the red one pushes.
        ASSERT_NE(Find<camera>("Jump Unit"), nullptr);
        // Control is held in two places, the camera's Active and the controller's
        // PlayerActiveStatus, and both have to agree at the start.
        EXPECT_TRUE(Find<camera>("Jump Unit")->Active);
        EXPECT_TRUE(Find<player_controller>("Jump Unit")->PlayerActiveStatus);
        EXPECT_FALSE(Find<camera>("Push Unit")->Active);
        EXPECT_EQ(Find<player_interaction>("Jump Unit"), nullptr);
        EXPECT_NE(Find<player_interaction>("Push Unit"), nullptr);
        EXPECT_GT(Find<player_controller>("Jump Unit")->JumpForce, 0.0f);

        // The dialogue box is the text's parent; the win screen and its button wait below the screen.
        const child* box_link = Find<child>("Dialogue Text");
        ASSERT_NE(box_link, nullptr);
        EXPECT_NE(Find<dialogue_text>("Dialogue Text"), nullptr);
        EXPECT_NE(Find<mesh>("Dialogue Box"), nullptr);
        // A height below -1000 is what keeps the win screen out of sight until the level is won.
        EXPECT_LT(Find<transform>(GetParam().win_screen)->Position.y, -1000.0f);
        const button* next = Find<button>("Next Level");
        ASSERT_NE(next, nullptr);
        // The button carries its script by guid, so the level it leads to is checked by number
        // here and by picture below.
        EXPECT_EQ(next->ScriptGuid, GetParam().next_level_script);
        ASSERT_NE(Find<mesh>("Next Level"), nullptr);
        EXPECT_EQ(Find<mesh>("Next Level")->Texture, GetParam().next_button_picture);
        // An ASSERT, because the next lines index both entries: first the resting picture, then
        // the same name with "_Hover" added, as in Button_NextLevel and Button_NextLevel_Hover.
        ASSERT_EQ(next->ButtonTextures.size(), 2u);
        EXPECT_EQ(next->ButtonTextures[0].ID, GetParam().next_button_picture);
        EXPECT_EQ(next->ButtonTextures[1].ID, std::string(GetParam().next_button_picture) + "_Hover");
        EXPECT_LT(Find<transform>("Next Level")->Position.y, -1000.0f);
        EXPECT_LT(Find<transform>("Next Level")->Position.z, 3.0f) << "under the screen wipe";
    }

    // Follows the links that exist only as text: script names, dialogue files, and entity names
    // built from other entity names. Renaming an entity can break such a link without any error at
    // load, so the same naming rules are rebuilt here.
    TEST_P(levels_test, ScriptsFindWhatTheyWorkOn)
    {
        Load();
        const std::set<std::string> names = Names();
        const auto scripts = Scripts();
        std::set<std::string> used;
        for (const auto& [entity, script] : scripts) used.insert(script);
        // Set equality works both ways: a script in the scene but not in the row fails, and so
        // does one in the row that no named entity runs.
        EXPECT_EQ(used, GetParam().scripts);

        ForEach([&](u32, vm::instance& pool, u32 row) {
            if (const dialogue_collider* talk = pool.FindComponent<dialogue_collider>(row))
            {
                // Position 0 makes this a test for the prefix, so a dialogue copied from another
                // level fails even though its file exists.
                EXPECT_EQ(talk->DialogueName.rfind(GetParam().dialogue_prefix, 0), 0u) << talk->DialogueName;
                EXPECT_TRUE(fs::exists(resources / "dialogue" / (talk->DialogueName + ".dialogue"))) << talk->DialogueName;
            }
        });

        // One pass per pair of entity and script, so an entity with two scripts goes through the
        // checks of both.
        for (const auto& [entity, script] : scripts)
        {
            if (script == "Switch")
            {
                // "<Target> Switch" powers "<Target>", which sinks or rides when powered.
                const std::string target = entity.substr(0, entity.size() - std::string(" Switch").size());
                // The cut above removes seven characters whatever they are; putting the ending
                // back proves that it was there. "Bridge Switch" gives "Bridge" and passes. For a
                // name shorter than seven the length wraps round, substr returns the whole name,
                // and this fails.
                ASSERT_EQ(entity, target + " Switch");
                EXPECT_TRUE(names.count(target)) << entity;
                EXPECT_TRUE(names.count(target + " Wire 1")) << entity;
                bool driven = false;
                // Looks through every script of the target; a single Gate or CraneLift among them
                // is enough.
                for (auto [from, to] = scripts.equal_range(target); from != to; ++from) driven |= from->second == "Gate" || from->second == "CraneLift";
                EXPECT_TRUE(driven) << target << " does nothing when powered";
                // The starting state is read from the model's name, which must contain OFF in
                // capitals.
                EXPECT_NE(Find<mesh>(entity)->Model.find("OFF"), std::string::npos) << "starts switched off";
            }
            if (script == "FreezeTarget" || script == "GrowTarget" || script == "ShrinkTarget")
            {
                // Every look a card gives the target is a model the tools make.
                const std::string card = script.substr(0, script.size() - std::string("Target").size());
                // Composes the look's name from the target's model and the card, so a model M with
                // GrowTarget gives M_Grow, followed by M_Grow_Hovered and M_Grow_Unhovered in the
                // loop below.
                std::string base = Find<mesh>(entity)->Model + "_" + card;
                // For this one model the composed name differs from the catalogue's, which has no
                // "Block" in it, so it is replaced before the lookups.
                if (base == "InteractableBlock3x3_Shrink") base = "Interactable3x3_Shrink";
                for (const char* ending : {"", "_Hovered", "_Unhovered"}) EXPECT_NE(authoring::FindModel(base + ending), nullptr) << entity << ": " << base + ending;
                // Only freezing needs a component of its own on the target; growing and shrinking
                // are checked by their looks alone.
                if (card == "Freeze") EXPECT_NE(Find<freezable>(entity), nullptr) << entity;
            }
            if (script == "AbilityCard")
            {
                const ability_collectible* gives = Find<ability_collectible>(entity);
                ASSERT_NE(gives, nullptr) << entity;
                // A card must give at least one ability, and the list below lets one card give
                // several.
                EXPECT_TRUE(gives->EnableFreezeAbility || gives->EnableGrowAbility || gives->EnableShrinkAbility) << entity;
                // The interface shows every card a unit can pick up while the unit under control
                // holds it.
                const std::pair<bool, const char*> abilities[] = {
                    {gives->EnableFreezeAbility, "Freeze"}, {gives->EnableGrowAbility, "Grow"}, {gives->EnableShrinkAbility, "Shrink"}};
                for (const auto& [given, ability] : abilities)
                {
                    if (!given) continue;
                    // The name ties the card to its picture: Freeze needs an entity "Held Freeze
                    // Card" that shows the texture Card_Freeze.
                    const std::string held = std::string("Held ") + ability + " Card";
                    const mesh* picture = Find<mesh>(held);
                    ASSERT_NE(picture, nullptr) << entity << " gives a " << ability << " card that the interface never shows";
                    EXPECT_EQ(picture->Texture, std::string("Card_") + ability) << held;
                    bool shown_by_script = false;
                    // The picture alone is not enough: the entity must also run HeldCard, the
                    // script whose pictures are compared for overlap further down.
                    for (auto [from, to] = scripts.equal_range(held); from != to; ++from) shown_by_script |= from->second == "HeldCard";
                    EXPECT_TRUE(shown_by_script) << held;
                }
            }
        }

        // The held cards' pictures lie side by side: one never covers another.
        std::vector<std::pair<std::string, std::pair<Vector3f, Vector3f>>> pictures;
        for (const auto& [entity, script] : scripts)
        {
            if (script != "HeldCard") continue;
            const Vector3f at = Find<transform>(entity)->Position;
            const Vector3f size = Find<scale>(entity)->Scale;
            // Position is the picture's middle and Scale its full width and height, so half the
            // size goes to each side. Depth is set to 0 because only overlap across the screen
            // matters.
            pictures.push_back({entity, {{at.x - size.x / 2, at.y - size.y / 2, 0}, {at.x + size.x / 2, at.y + size.y / 2, 0}}});
        }
        // j starts after i, so each pair is compared once and no picture with itself. A level
        // without held cards has no pairs and passes.
        for (std::size_t i = 0; i < pictures.size(); ++i)
            for (std::size_t j = i + 1; j < pictures.size(); ++j)
            {
                const auto& [a_low, a_high] = pictures[i].second;
                const auto& [b_low, b_high] = pictures[j].second;
                // Two rectangles are apart as soon as one axis separates them. Touching edges
                // count as apart: pictures 100 wide at x 0 and 100 meet at 50 and pass.
                const bool apart = a_high.x <= b_low.x || b_high.x <= a_low.x || a_high.y <= b_low.y || b_high.y <= a_low.y;
                EXPECT_TRUE(apart) << pictures[i].first << " covers " << pictures[j].first;
            }
    }

    // Every crate stands on something when the level opens: its bottom lies on the top of a
    // solid box (scenery, or a crate under it) that reaches under its centre.
    TEST_P(levels_test, CratesRestOnASurfaceAtLoad)
    {
        Load();
        // A box in world coordinates. The index tells a crate apart from the other solids, as the
        // crate is in both lists.
        struct solid
        {
            u32 index;
            Vector3f min;
            Vector3f max;
        };
        std::vector<solid> solids;
        std::vector<std::pair<std::string, solid>> crates;
        ForEach([&](u32 index, vm::instance& pool, u32 row) {
            const boundingbox* box = pool.FindComponent<boundingbox>(row);
            if (!box || !pool.FindComponent<rigidforce>(row) || pool.FindComponent<bounding_volume>(row)) return;
            const transform& place = pool.GetComponent<transform>(row);
            // The offset is part of where the box stands, so it is added before the corners are
            // worked out.
            const Vector3f origin{place.Position.x + place.Offset.x, place.Position.y + place.Offset.y, place.Position.z + place.Offset.z};
            const solid made{index,
                             {origin.x + box->MinPoint.x, origin.y + box->MinPoint.y, origin.z + box->MinPoint.z},
                             {origin.x + box->MaxPoint.x, origin.y + box->MaxPoint.y, origin.z + box->MaxPoint.z}};
            // Crates go into the solids too, which is what lets one crate rest on another.
            solids.push_back(made);
            if (pool.FindComponent<pushable>(row)) crates.emplace_back(pool.GetComponent<name>(row).Name, made);
        });

        for (const auto& [label, crate] : crates)
        {
            const f32 centre_x = (crate.min.x + crate.max.x) / 2;
            const f32 centre_z = (crate.min.z + crate.max.z) / 2;
            bool resting = false;
            // The heights must meet within 0.0001, while sideways only the crate's centre has to
            // be over the surface, edges included. A crate 1.5 high centred at 2.25 has its bottom
            // at 1.5, the top of an equal crate centred at 0.75. No frame has run, so this judges
            // the placement in the scene, not the physics.
            for (const solid& under : solids)
                resting = resting || (under.index != crate.index && std::fabs(under.max.y - crate.min.y) < 1e-4f && under.min.x <= centre_x
                                      && centre_x <= under.max.x && under.min.z <= centre_z && centre_z <= under.max.z);
            EXPECT_TRUE(resting) << label << " hangs with its bottom at " << crate.min.y;
        }
    }

    // Bodies in the level stay on what is under them: nothing starts inside scenery or above a
    // hole, and nothing is thrown up or sideways when the physics starts.
    TEST_P(levels_test, UnitsAndCratesComeToRestWhereTheyStart)
    {
        // The systems are in place before the scene is loaded, the same order as in the first
        // level's own fixture.
        tools_test::RegisterPhysicsSystems(*world);
        auto& systems = world->system_manager;
        Load();

        std::map<std::string, Vector3f> start;
        ForEach([&](u32, vm::instance& pool, u32 row) {
            // A rigidbody marks what can move, units and crates alike. The map is keyed by name,
            // so two bodies sharing one would leave a single entry.
            if (pool.FindComponent<rigidbody>(row) && pool.FindComponent<name>(row))
                start[pool.FindComponent<name>(row)->Name] = pool.GetComponent<transform>(row).Position;
        });
        // Both units at least; with an empty map the checks below would pass without looking at
        // anything.
        ASSERT_GE(start.size(), 2u);

        // The first 300 frames let the bodies fall and settle. Their heights are copied then,
        // because the 60 frames that follow have to leave them unchanged.
        for (int frame = 0; frame < 300; ++frame) systems.OnUpdate.Fire();
        std::map<std::string, Vector3f> landed;
        for (const auto& [label, from] : start) landed[label] = Find<transform>(label)->Position;
        for (int frame = 0; frame < 60; ++frame) systems.OnUpdate.Fire();

        for (const auto& [label, from] : start)
        {
            const Vector3f at = Find<transform>(label)->Position;
            EXPECT_NEAR(at.x, from.x, 0.05f) << label;
            EXPECT_NEAR(at.z, from.z, 0.05f) << label;
            EXPECT_LT(at.y, from.y + 0.01f) << label << " stays down";
            // A body may start above its floor, so it may drop by up to 3 but hardly rise: one
            // placed at 1.5 has to end between -1.5 and 1.51. A longer drop means that nothing
            // held it.
            EXPECT_GT(at.y, from.y - 3.0f) << label << " fell through";
            EXPECT_NEAR(at.y, landed[label].y, 0.01f) << label << " is at rest";
        }
    }

    // The scene's name becomes the last part of each test's name, so scenes must be unique in the
    // table and made of characters that GoogleTest accepts in a name.
    INSTANTIATE_TEST_SUITE_P(Game, levels_test, ::testing::ValuesIn(levels), [](const auto& info) { return std::string(info.param.scene); });
}
