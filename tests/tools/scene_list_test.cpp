// Every scene of the committed scene list, loaded as the game loads it: it loads cleanly, names
// only models, textures, fonts, sounds, paths and scripts that exist, and has the entities the
// game's scene flow relies on.
#include "font_atlas.h"
#include "model_catalogue.h"
#include "texture_catalogue.h"

#include "assets/built_in_models.h"
#include "components/audio.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/interface.h"
#include "components/path.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "scripting/menu_button_scripts.h"
#include "scripting/mode_scripts.h"
#include "scripting/pause_menu_scripts.h"
#include "serialization/json_reader.h"
#include "systems/dialogue_manager.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    namespace fs = std::filesystem;

    // Tests run in build/bin, where the game finds its data.
    const fs::path resources = "../../resources";

    // One entity of a loaded scene, with copies of the components the checks read: the next
    // scene's load replaces the rows.
    struct seen
    {
        // An empty optional below means that the entity has no such component, so the tests ask
        // for presence before they read a field.
        u32 entity = 0;
        std::optional<::name> label;
        std::optional<::transform> place;
        std::optional<::scale> size;
        std::optional<::mesh> look;
        std::optional<::button> press;
        std::optional<::text> words;
        std::optional<::sound> voice;
        std::optional<::bulksound> sounds;
        std::optional<::transition> wipe;
        std::optional<::camera> view;
        std::optional<::path> route;
        std::optional<::path_follower> follower;
        std::optional<::cinematic> ride;
        std::optional<::entityscript> scripts;
        std::optional<::player_controller> control;
        std::optional<::player_interaction> grab;
        std::optional<::dialogue_text> dialogue;
        std::optional<::dialogue_collider> trigger;

        // An entity without a name component gives an empty string, the same as one whose name is
        // empty.
        std::string Name() const { return label ? label->Name : std::string{}; }
    };

    // What one scene left behind after loading: its listed name, the log text of the load, and
    // copies of its entities that outlive the scene itself.
    struct loaded_scene
    {
        std::string name;
        std::string log;
        std::vector<seen> entities;

        // Returns each exact match, so that callers can assert a count of one and catch duplicates
        // as well as gaps. The pointers lead into entities and hold only while that vector is left
        // unchanged.
        std::vector<const seen*> Named(const std::string& wanted) const
        {
            std::vector<const seen*> found;
            for (const seen& e : entities)
                if (e.Name() == wanted) found.push_back(&e);
            return found;
        }
    };

    // Goes through archetypes, then the pools of each, then the rows of each pool, and makes one
    // record per row. The result follows storage order, not the order of the scene file, so tests
    // search it by name or component.
    std::vector<seen> Walk(coordinator::instance& world)
    {
        std::vector<seen> all;
        for (const auto& archetype : world.archetype_manager.Archetypes())
        {
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                const vm::instance& pool = archetype->Pool(key);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    seen e;
                    e.entity = pool.EntityAt(row).GlobalIndex;
                    // FindComponent gives null where the row lacks the component, and the optional
                    // then stays empty. Where it is found, the value is copied at once, because
                    // the pointer refers to storage that the next scene reuses.
                    if (const auto* found = pool.FindComponent<::name>(row)) e.label = *found;
                    if (const auto* found = pool.FindComponent<::transform>(row)) e.place = *found;
                    if (const auto* found = pool.FindComponent<::scale>(row)) e.size = *found;
                    if (const auto* found = pool.FindComponent<::mesh>(row)) e.look = *found;
                    if (const auto* found = pool.FindComponent<::button>(row)) e.press = *found;
                    if (const auto* found = pool.FindComponent<::text>(row)) e.words = *found;
                    if (const auto* found = pool.FindComponent<::sound>(row)) e.voice = *found;
                    if (const auto* found = pool.FindComponent<::bulksound>(row)) e.sounds = *found;
                    if (const auto* found = pool.FindComponent<::transition>(row)) e.wipe = *found;
                    if (const auto* found = pool.FindComponent<::camera>(row)) e.view = *found;
                    if (const auto* found = pool.FindComponent<::path>(row)) e.route = *found;
                    if (const auto* found = pool.FindComponent<::path_follower>(row)) e.follower = *found;
                    if (const auto* found = pool.FindComponent<::cinematic>(row)) e.ride = *found;
                    if (const auto* found = pool.FindComponent<::entityscript>(row)) e.scripts = *found;
                    if (const auto* found = pool.FindComponent<::player_controller>(row)) e.control = *found;
                    if (const auto* found = pool.FindComponent<::player_interaction>(row)) e.grab = *found;
                    if (const auto* found = pool.FindComponent<::dialogue_text>(row)) e.dialogue = *found;
                    if (const auto* found = pool.FindComponent<::dialogue_collider>(row)) e.trigger = *found;
                    all.push_back(e);
                }
            }
        }
        return all;
    }

    // Cuts at commas and keeps blanks. "a,b" gives two items, "a,,b" three with an empty one in
    // the middle, "a,b," only two, and an empty string none.
    std::vector<std::string> Split(const std::string& list)
    {
        std::vector<std::string> items;
        std::stringstream in(list);
        for (std::string item; std::getline(in, item, ',');) items.push_back(item);
        return items;
    }

    // Collects the event paths named in the two bank files, which are read here as JSON. A file
    // that is not an object or has no "Events" adds nothing, so the caller has to check for an
    // empty result.
    std::set<std::string> BankEvents()
    {
        std::set<std::string> events;
        for (const char* bank : {"soundbank/Master.bank", "soundbank/Master.strings.bank"})
        {
            serial::json_reader reader((resources / bank).string());
            // The order matters: members can be looked up only once the document is known to be an
            // object.
            if (!reader.document.IsObject() || !reader.document.HasMember("Events")) continue;
            for (const auto& event : reader.document["Events"].GetArray()) events.insert(event["Path"].GetString());
        }
        return events;
    }

    // The C# classes the scripting system can bind: those with a static getInst.
    std::set<std::string> ScriptClasses()
    {
        std::set<std::string> classes;
        // Matches the word after "class" anywhere in the text, comments included; the search for
        // getInst below drops the chance hits.
        const std::regex declaration(R"(class\s+(\w+))");
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(CORVANE_SOURCE_DIR) / "csharp"))
        {
            if (entry.path().extension() != ".cs") continue;
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            // The regex iterators refer to this string, so it needs a name and must outlive the
            // loop.
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it)
            {
                const std::string found = (*it)[1];
                // The accessor must stand in the same file with exactly this spacing: for a class
                // Door the text looked for is "static Door getInst()".
                if (source.find("static " + found + " getInst()") != std::string::npos) classes.insert(found);
            }
        }
        return classes;
    }

    // The texture list: texture name to the file it loads.
    std::map<std::string, std::string> TextureList(const std::string& path)
    {
        std::map<std::string, std::string> list;
        serial::json_reader reader(path);
        // A list that cannot be read comes back empty, and each texture the scene shows is then
        // reported as not listed.
        if (!reader.document.IsObject()) return list;
        for (const auto& member : reader.document.GetObject()) list[member.name.GetString()] = member.value.GetString();
        return list;
    }

    // The whole list, loaded once for every test of this program.
    struct scene_list : ::testing::Test
    {
        // Static, so the tests of the suite share one world and one set of results. The tests only
        // read them, which keeps each independent of the order they run in.
        static inline std::unique_ptr<coordinator::instance> world;
        static inline std::vector<loaded_scene> scenes;

        // Runs once before the first test. Components and scripts are registered and the free list
        // is threaded before the first scene change, then the scenes are loaded one after another
        // in the same world.
        static void SetUpTestSuite()
        {
            world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world->script_manager.RegisterScripts();
            for (const scene::instance& listed : world->scene_manager.scenes)
            {
                loaded_scene loaded{listed.name, {}, {}};
                {
                    // The inner block limits the capture to this scene's load, so an error in the
                    // log can be blamed on the right scene.
                    serial_test::log_capture log;
                    world->scene_manager.ChangeScene(listed.name);
                    loaded.log = log.Text();
                }
                // The copy must be taken now, since the next turn's scene change replaces these
                // entities.
                loaded.entities = Walk(*world);
                scenes.push_back(std::move(loaded));
            }
        }

        // Drops the copies first, then empties the world while its managers still exist, and only
        // then destroys it. Without the reset the static pointer would hold the world until the
        // program exits.
        static void TearDownTestSuite()
        {
            scenes.clear();
            world->archetype_manager.DestroyAllEntities();
            world.reset();
        }

        static bool IsLevel(const std::string& scene) { return scene == "LevelOne" || scene == "LevelTwo" || scene == "LevelThree"; }
        // rfind with position 0 can match only at the start, so this is a prefix test:
        // "Cutscene_First" passes, "MyCutscene_First" does not.
        static bool IsCutscene(const std::string& scene) { return scene.rfind("Cutscene_", 0) == 0; }
        static bool IsLoading(const std::string& scene) { return scene.rfind("Loading", 0) == 0; }

        // Looks up the manager's own entry for data that loaded_scene does not copy, such as the
        // texture list's path. An unknown name throws, which fails the test with that name in the
        // message.
        const scene::instance& Listed(const std::string& scene_name) const
        {
            for (const scene::instance& listed : world->scene_manager.scenes)
                if (listed.name == scene_name) return listed;
            throw std::runtime_error("not listed: " + scene_name);
        }
    };

    TEST_F(scene_list, FollowsTheGameOrder)
    {
        std::vector<std::string> names;
        for (const loaded_scene& scene : scenes) names.push_back(scene.name);
        // Compares names, order and count at once. The extra parentheses keep the commas inside
        // the braces from being taken as macro arguments.
        EXPECT_EQ(names, (std::vector<std::string>{"Splash", "MainMenu", "LevelSelect", "Credits", "Cutscene_First", "LoadingOne", "LevelOne",
                                                   "LoadingTwo", "LevelTwo", "Cutscene_Second", "LoadingThree", "LevelThree", "Cutscene_Third",
                                                   "Cutscene_Last", "Editor"}));
    }

    TEST_F(scene_list, EverySceneLoadsWithoutAnErrorInTheLog)
    {
        for (const loaded_scene& scene : scenes)
        {
            // The search is for the level label with its colon, so a message that merely contains
            // the word "error" does not count.
            EXPECT_EQ(scene.log.find("error:"), std::string::npos) << scene.name << ":\n" << scene.log;
            EXPECT_EQ(scene.log.find("critical:"), std::string::npos) << scene.name << ":\n" << scene.log;
            // The editor's scene is allowed to be empty. The braces keep the macro's own if and
            // else apart from this if.
            if (scene.name != scene::editor_scene) { EXPECT_FALSE(scene.entities.empty()) << scene.name; }
        }
    }

    TEST_F(scene_list, ModelsTexturesAndFontsExistAndAreListed)
    {
        const std::set<std::string> built_in = {assets::quad_model, assets::plane_model, assets::screen_model};
        std::set<std::string> fonts;
        for (const auto& font : authoring::game_fonts) fonts.insert(font.key);

        for (const loaded_scene& scene : scenes)
        {
            // The list is the scene's own: a texture that only another scene lists still counts as
            // missing here.
            const std::map<std::string, std::string> listed = TextureList(Listed(scene.name).texture_list_file);
            for (const auto& [texture, file] : listed)
            {
                const authoring::texture_recipe* recipe = authoring::FindTexture(texture);
                ASSERT_NE(recipe, nullptr) << scene.name << " lists " << texture << ", which no tool paints";
                // The listed value may carry more after the path, set off by a blank, and only the
                // part before it is compared. Without a blank, find gives npos and the whole value
                // is used.
                EXPECT_EQ(file.substr(0, file.find(' ')), authoring::GameTexturePath(*recipe)) << scene.name;
            }
            // An empty texture name means there is nothing to look up, so it passes. The name of
            // the entity goes into the message.
            auto expect_listed = [&](const std::string& texture, const std::string& who) {
                if (texture.empty()) return;
                EXPECT_TRUE(listed.contains(texture)) << scene.name << ": " << who << " shows " << texture << ", which its texture list leaves out";
            };
            for (const seen& e : scene.entities)
            {
                if (e.look)
                {
                    // A model name is good if the engine builds it itself or the catalogue has a
                    // recipe for it.
                    EXPECT_TRUE(built_in.contains(e.look->Model) || authoring::FindModel(e.look->Model))
                        << scene.name << ": " << e.Name() << " names the model \"" << e.look->Model << "\"";
                    expect_listed(e.look->Texture, e.Name());
                }
                if (e.press)
                    for (const auto& picture : e.press->ButtonTextures) expect_listed(picture.ID, e.Name());
                if (e.words) { EXPECT_TRUE(fonts.contains(e.words->Font)) << scene.name << ": " << e.Name() << " uses the font " << e.words->Font; }
            }
        }
    }

    TEST_F(scene_list, SoundsPathsScriptsAndDialoguesExist)
    {
        const std::set<std::string> events = BankEvents();
        // An empty set would make each sound in each scene fail; stopping here reports the one
        // cause instead. The class set below is treated alike.
        ASSERT_FALSE(events.empty());
        const std::set<std::string> classes = ScriptClasses();
        ASSERT_FALSE(classes.empty());

        for (const loaded_scene& scene : scenes)
        {
            // Path ids are gathered in a pass of their own, because a follower may come before its
            // path in the walk.
            std::set<i32> paths;
            for (const seen& e : scene.entities)
                if (e.route) paths.insert(e.route->PathID);

            for (const seen& e : scene.entities)
            {
                const std::string who = scene.name + ": " + e.Name();
                if (e.voice && !e.voice->Path.empty()) { EXPECT_TRUE(events.contains(e.voice->Path)) << who << " plays " << e.voice->Path; }
                if (e.sounds)
                {
                    // Paths and Tags are comma lists paired by position. Two paths with one tag
                    // give 2 against 1 and fail.
                    const auto sound_paths = Split(e.sounds->Path);
                    EXPECT_EQ(sound_paths.size(), Split(e.sounds->Tags).size()) << who << ": one tag per sound";
                    for (const std::string& event : sound_paths) EXPECT_TRUE(events.contains(event)) << who << " plays " << event;
                }
                if (e.scripts)
                {
                    for (const auto& script : e.scripts->ScriptIDs) EXPECT_TRUE(classes.contains(script.ID)) << who << " names the C# class " << script.ID;
                }
                // A guid of 0 is passed over as naming no script; any other must be registered
                // with the script manager.
                if (e.press && e.press->ScriptGuid != 0)
                {
                    EXPECT_NE(world->script_manager.FindScript(e.press->ScriptGuid), nullptr) << who << " names script " << std::hex << e.press->ScriptGuid;
                }
                if (e.follower) { EXPECT_TRUE(paths.contains(e.follower->PathID)) << who << " follows path " << e.follower->PathID; }
                // Two components can name a dialogue, so both go through one check. A missing
                // component gives a null pointer, which the next line passes over.
                for (const std::string* dialogue : {e.dialogue ? &e.dialogue->DialogueName : nullptr, e.trigger ? &e.trigger->DialogueName : nullptr})
                    if (dialogue && !dialogue->empty())
                    {
                        // Only the file's existence is tested here; the contents of triggered
                        // dialogues are parsed in the next test.
                        EXPECT_TRUE(fs::exists(resources / "dialogue" / (*dialogue + ".dialogue"))) << who << " names the dialogue " << *dialogue;
                    }
            }
        }
    }

    // A line that names a camera rides it, so the camera must be one of the scene's, on a path.
    TEST_F(scene_list, EveryCameraATriggeredDialogueNamesRidesInItsScene)
    {
        for (const loaded_scene& scene : scenes)
        {
            // Only an entity with both a camera and a path follower counts as a rider. The names
            // are gathered before any dialogue is read, so the order of entities does not matter.
            std::set<std::string> riders;
            for (const auto& e : scene.entities)
                if (e.view && e.follower) riders.insert(e.Name());
            for (const auto& e : scene.entities)
            {
                if (!e.trigger || e.trigger->DialogueName.empty()) continue;
                std::ifstream file(resources / "dialogue" / (e.trigger->DialogueName + ".dialogue"));
                std::stringstream bytes;
                bytes << file.rdbuf();
                const auto read = corvane::dialogue::ParseDialogue(bytes.str());
                // Not fatal, so the cameras of the lines that were read are still checked after a
                // problem.
                EXPECT_TRUE(read.problem.empty()) << e.trigger->DialogueName << ": " << read.problem;
                for (const auto& line : read.lines)
                    if (!line.camera_name.empty())
                        EXPECT_TRUE(riders.contains(line.camera_name)) << scene.name << ": " << e.trigger->DialogueName << " names the camera " << line.camera_name;
            }
        }
    }

    // What every scene but the editor's has: the wipe, the two interface sounds and the
    // mode button running the scene's mode script.
    TEST_F(scene_list, EveryPlayedSceneHasItsWipeSoundsAndModeButton)
    {
        for (const loaded_scene& scene : scenes)
        {
            if (scene.name == scene::editor_scene) continue;
            SCOPED_TRACE(scene.name);

            int wipes = 0;
            // Presence is tested first, so no empty optional is read. The depth must be exactly 3,
            // and a width of exactly 1920 does not count as wider.
            for (const seen& e : scene.entities)
                if (e.wipe && e.look && e.place && e.size && e.look->Model == assets::quad_model && e.place->Position.z == 3.0f && e.size->Scale.x > 1920.0f)
                    ++wipes;
            EXPECT_GE(wipes, 1) << "a transition Quad at z = 3, wider than the screen";

            const auto hover = scene.Named("ButtonHoverSFX");
            ASSERT_EQ(hover.size(), 1u);
            // The hover sound is a single sound component, while the click sound below is a bulk
            // one, so they are checked through different fields.
            EXPECT_TRUE(hover[0]->voice && hover[0]->voice->Triggerable);
            const auto click = scene.Named("ButtonClickSFX");
            ASSERT_EQ(click.size(), 1u);
            ASSERT_TRUE(click[0]->sounds);
            // The whole tag string is compared, so a second tag after a comma would fail.
            EXPECT_EQ(click[0]->sounds->Tags, "ButtonClickSFX");

            // Splash and the three levels have mode scripts of their own; the remaining scenes,
            // cut-scenes and loading scenes included, fall through to the main menu's.
            const u64 expected_mode = scene.name == "Splash" ? script::splashscreen_mode_script::typedef_v.guid
                                    : IsLevel(scene.name)    ? script::game_mode_script::typedef_v.guid
                                                             : script::mainmenu_mode_script::typedef_v.guid;
            std::vector<const seen*> modes;
            for (const seen& e : scene.entities)
                if (e.press && e.press->ScriptGuid == expected_mode) modes.push_back(&e);
            ASSERT_EQ(modes.size(), 1u) << "one mode button";
            const seen& mode = *modes[0];
            // Layer 0 sets the mode button apart from the menu buttons, which the menu test looks
            // for on layer 1.
            EXPECT_EQ(mode.press->LayerGrouping, 0);
            EXPECT_EQ(mode.press->ButtonIndex, 0);
            EXPECT_TRUE(mode.press->ActiveStatus);
            ASSERT_TRUE(mode.look && mode.place);
            // The button is active while its mesh is not: it works as a button without being
            // drawn.
            EXPECT_FALSE(mode.look->Active);
            // Either axis is enough. Half the screen is 960 by 540, so the limits of 1000 and 600
            // lie just beyond its edges: a button at (1200, 0) passes, one at (900, 500) does not.
            EXPECT_TRUE(std::abs(mode.place->Position.x) > 1000.0f || std::abs(mode.place->Position.y) > 600.0f) << "off-screen";
        }
    }

    TEST_F(scene_list, LevelsHaveBothUnitsWithOneInControl)
    {
        for (const loaded_scene& scene : scenes)
        {
            if (!IsLevel(scene.name)) continue;
            SCOPED_TRACE(scene.name);
            const auto jumper = scene.Named("Jump Unit");
            const auto pusher = scene.Named("Push Unit");
            ASSERT_EQ(jumper.size(), 1u);
            ASSERT_EQ(pusher.size(), 1u);
            // The grab component is what tells the units apart here, so its absence on one matters
            // as much as its presence on the other.
            EXPECT_FALSE(jumper[0]->grab.has_value()) << "only the Push Unit grabs";
            EXPECT_TRUE(pusher[0]->grab.has_value());
            int controlled = 0;
            for (const seen* unit : {jumper[0], pusher[0]})
            {
                ASSERT_TRUE(unit->control && unit->view);
                // The unit not in control is skipped before the camera check, so nothing is asked
                // of its camera.
                if (!unit->control->PlayerActiveStatus) continue;
                ++controlled;
                EXPECT_TRUE(unit->view->Active) << unit->Name() << " is controlled, so its camera is the one seen";
            }
            // Rules out both a level where no unit answers and one where both do.
            EXPECT_EQ(controlled, 1);
        }
    }

    TEST_F(scene_list, CutscenesRideAPathThenOfferTheirNextScene)
    {
        // Pairs each cut-scene with the script its Continue button must run. A cut-scene added to
        // the list without an entry here stops the test at the lookup further down.
        const std::map<std::string, u64> continue_scripts = {
            {"Cutscene_First", script::startlevel1_button_script::typedef_v.guid},
            {"Cutscene_Second", script::startlevel3_button_script::typedef_v.guid},
            {"Cutscene_Third", script::startcutscene_last_button_script::typedef_v.guid},
            {"Cutscene_Last", script::credits_button_mainmenu_script::typedef_v.guid},
        };
        // Counts the scenes that pass the name filter, since a loop that matched none would
        // otherwise succeed without checking anything.
        int checked = 0;
        for (const loaded_scene& scene : scenes)
        {
            if (!IsCutscene(scene.name)) continue;
            SCOPED_TRACE(scene.name);
            ++checked;

            std::vector<const seen*> riders;
            for (const seen& e : scene.entities)
                if (e.view && e.follower && e.ride) riders.push_back(&e);
            ASSERT_EQ(riders.size(), 1u) << "one cut-scene camera";
            const seen& rider = *riders[0];
            // The loaded state must already be the ride: the camera is active and its follower is
            // not paused.
            EXPECT_TRUE(rider.view->Active);
            EXPECT_FALSE(rider.follower->PauseTravel);
            const ::path* route = nullptr;
            // The follower refers to its path by id, not by entity, so the scene is searched for
            // the path with that id.
            for (const seen& e : scene.entities)
                if (e.route && e.route->PathID == rider.follower->PathID) route = &*e.route;
            ASSERT_NE(route, nullptr);
            EXPECT_GE(route->Points.size(), 4u);
            // Segments number three fewer than points, and the opening stop adds one entry. Four
            // points make one segment and so two entries; six make three segments and four
            // entries.
            EXPECT_EQ(rider.ride->CinematicInfos.size(), route->Points.size() - 2) << "a stop on the first point and one leg per segment";

            ASSERT_TRUE(continue_scripts.contains(scene.name));
            const auto next = scene.Named("Continue");
            ASSERT_EQ(next.size(), 1u);
            ASSERT_TRUE(next[0]->press);
            EXPECT_EQ(next[0]->press->ScriptGuid, continue_scripts.at(scene.name));
            // The bottom edge is at -540 and the button must lie a full height beyond it: one 100
            // high has to be below y = -640.
            EXPECT_LT(next[0]->place->Position.y, -540.0f - next[0]->size->Scale.y) << "out of view until the ride is over";

            const auto story = scene.Named("Story");
            EXPECT_GE(story.size(), 2u);
            EXPECT_LE(story.size(), 3u);
            // Each line of the story must carry text of its own, so a blank placeholder does not
            // count towards the two or three.
            for (const seen* line : story) EXPECT_FALSE(line->words->Text.empty());
        }
        EXPECT_EQ(checked, 4);
    }

    // The last cut-scene says the toys are snug in the toy box: they stand inside it, on its
    // floor, their heads above its rim.
    TEST_F(scene_list, TheLastCutSceneShowsTheToysInTheToyBox)
    {
        const auto found = std::find_if(scenes.begin(), scenes.end(), [](const loaded_scene& scene) { return scene.name == "Cutscene_Last"; });
        ASSERT_NE(found, scenes.end());
        const auto box = found->Named("Toy Box");
        ASSERT_EQ(box.size(), 1u);
        ASSERT_TRUE(box[0]->place && box[0]->size);
        // Position is taken as the middle of a thing and Scale as its full extent, so half a scale
        // reaches from the middle to a side.
        const Vector3f at = box[0]->place->Position, size = box[0]->size->Scale;
        for (const char* toy : {"Jump Toy", "Push Toy"})
        {
            const auto actor = found->Named(toy);
            ASSERT_EQ(actor.size(), 1u) << toy;
            ASSERT_TRUE(actor[0]->place && actor[0]->size) << toy;
            const Vector3f middle = actor[0]->place->Position, extent = actor[0]->size->Scale;
            // The distance between middles plus half the toy must fit in half the box. In a box 10
            // wide, a toy 2 wide may stand 3.5 off the middle, reaching 4.5, but not 4.5 off,
            // reaching 5.5. Taking the absolute value covers both sides at once.
            EXPECT_LE(std::fabs(middle.x - at.x) + extent.x / 2, size.x / 2) << toy << " stands outside the box's sides";
            EXPECT_LE(std::fabs(middle.z - at.z) + extent.z / 2, size.z / 2) << toy << " stands outside the box's front or back";
            // A toy standing exactly on the floor may come out slightly lower through rounding, so
            // 0.01 is allowed.
            EXPECT_GE(middle.y - extent.y / 2, at.y - size.y / 2 - 0.01f) << toy << " sinks through the box's floor";
            // Strictly greater: a toy whose top is level with the rim would not show above it.
            EXPECT_GT(middle.y + extent.y / 2, at.y + size.y / 2) << toy << " is hidden below the box's rim";
        }
    }

    TEST_F(scene_list, MenuScenesOfferTheButtonsOfTheirScripts)
    {
        // For each menu scene, the full set of scripts its buttons must run, compared as a whole
        // so that a missing button and an extra one both fail.
        const std::map<std::string, std::set<u64>> offered = {
            {"LevelSelect",
             {script::startlevel1_button_script::typedef_v.guid, script::startlevel2_button_script::typedef_v.guid,
              script::startlevel3_button_script::typedef_v.guid, script::mainmenu_button_script::typedef_v.guid}},
            {"Credits", {script::mainmenu_button_script::typedef_v.guid}},
        };
        for (const auto& [scene_name, wanted] : offered)
        {
            SCOPED_TRACE(scene_name);
            const loaded_scene* scene = nullptr;
            for (const loaded_scene& s : scenes)
                if (s.name == scene_name) scene = &s;
            ASSERT_NE(scene, nullptr);
            std::set<u64> found;
            // A set folds repeated indices together, which is how a clash shows: four buttons
            // numbered 1, 2, 2 and 3 leave three indices where four are wanted.
            std::set<i32> indices;
            for (const seen& e : scene->entities)
            {
                // Layer 1 holds the buttons offered to the player; this keeps the hidden mode
                // button on layer 0 out of the comparison.
                if (!e.press || e.press->LayerGrouping != 1) continue;
                found.insert(e.press->ScriptGuid);
                // A button must be both usable and drawn, since the two are switched separately.
                EXPECT_TRUE(e.press->ActiveStatus && e.look->Active);
                indices.insert(e.press->ButtonIndex);
            }
            EXPECT_EQ(found, wanted);
            EXPECT_EQ(indices.size(), wanted.size()) << "the gamepad reaches each button by its own index";
        }
    }

    TEST_F(scene_list, LoadingScenesShowAPictureAndRunATimer)
    {
        // Counted for the same reason as in the cut-scene test: renamed scenes must not let the
        // loop pass with nothing checked.
        int checked = 0;
        for (const loaded_scene& scene : scenes)
        {
            if (!IsLoading(scene.name)) continue;
            SCOPED_TRACE(scene.name);
            ++checked;
            const auto picture = scene.Named("Backdrop");
            ASSERT_EQ(picture.size(), 1u);
            // The picture has to span the 1920 width exactly, unlike the wipe, which must be
            // wider.
            EXPECT_EQ(picture[0]->size->Scale.x, 1920.0f);
            const auto timer = scene.Named("Loading Timer");
            ASSERT_EQ(timer.size(), 1u);
            // Fatal, because the next line reads the script list through the optional.
            ASSERT_TRUE(timer[0]->scripts);
            EXPECT_EQ(timer[0]->scripts->ScriptIDs.size(), 1u);
        }
        EXPECT_EQ(checked, 3);
    }
}
