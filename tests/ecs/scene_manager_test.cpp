/*
 * Drives a coordinator from scene request to load and checks the hook order, the pending name and
 * the current index. RequestSceneChange only stores a name. CarryOutPendingSceneChange acts on it
 * once the countdown is negative, so the tests set the countdown by hand, while ChangeScene loads
 * at once. The watching systems write to file-level vectors that outlive their worlds, so a test
 * must start by clearing them. The last test writes real scene files to a temporary folder and
 * counts entities around a load.
 */
#include "ecs/coordinator.h"
#include "platform/quit_request.h"
#include "serialization/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    // Shared by the tests of this file and not tied to a world, so SetUp empties it. Comparing the
    // whole vector checks the order and the number of calls together.
    std::vector<std::string> hook_log;

    struct scene_watcher : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x3001, .name = "scene_watcher"};
        using system::instance::instance;

        // The name is read while the hook runs, so an entry such as "begin:LevelOne" also proves
        // that the current index has already moved to the new scene.
        void OnSceneLoadBegin() { hook_log.push_back("begin:" + coordinator.scene_manager.CurrentName()); }
        void OnSceneLoadEnd() { hook_log.push_back("end"); }
        void OnSceneChangeRequest() { hook_log.push_back("request"); }
    };

    struct scene_fixture : ::testing::Test
    {
        void SetUp() override
        {
            hook_log.clear();
            world = std::make_unique<coordinator::instance>();
            // The order matters: a fresh world stands at index 0, MainMenu, and the tests use
            // index 1 for LevelOne.
            world->scene_manager.scenes = {
                {"MainMenu", "menu.json", "menu_info.json", "menu.texture"},
                {"LevelOne", "one.json", "one_info.json", "one.texture"},
                {"Editor", "editor.json", "editor_info.json", "editor.texture"},
            };
            world->system_manager.RegisterSystem<scene_watcher>(*world, world->component_manager);
            // Puts a recorder in place of the real loader, so the texture files need not exist and
            // a test can see which list was asked for.
            world->scene_manager.texture_list_loader = [this](const std::string& path) { texture_lists.push_back(path); };
        }

        std::unique_ptr<coordinator::instance> world;
        std::vector<std::string> texture_lists;
    };

    TEST_F(scene_fixture, SecondRequestWhilePendingIsDropped)
    {
        world->RequestSceneChange("LevelOne");
        // A valid name, so only the request already pending can be the reason it is dropped. It
        // fires no hook either, hence the single "request" below.
        world->RequestSceneChange("MainMenu");
        EXPECT_EQ(world->pending_scene, "LevelOne");
        EXPECT_EQ(hook_log, (std::vector<std::string>{"request"}));
    }

    TEST_F(scene_fixture, UnlistedSceneIsRefusedAtRequestTime)
    {
        // The name is looked up when the request is made, so a bad one leaves nothing pending and
        // no system hears of it.
        world->RequestSceneChange("Nowhere");
        EXPECT_TRUE(world->pending_scene.empty());
        EXPECT_TRUE(hook_log.empty());
    }

    TEST_F(scene_fixture, ChangeHappensOnlyOnceTheCountdownIsBelowZero)
    {
        world->RequestSceneChange("LevelOne");
        // Exactly zero is the boundary: the call below must leave the scene alone and keep the
        // request pending for the later one.
        world->scene_change_countdown = 0.0f;
        world->CarryOutPendingSceneChange();
        EXPECT_EQ(world->scene_manager.current, 0u) << "zero is not below zero";

        world->scene_change_countdown = -0.01f;
        world->CarryOutPendingSceneChange();
        EXPECT_EQ(world->scene_manager.current, 1u);
        EXPECT_TRUE(world->pending_scene.empty());
        // One begin and one end in the log show that the call made at zero did not load anything.
        EXPECT_EQ(hook_log, (std::vector<std::string>{"request", "begin:LevelOne", "end"}));
        EXPECT_EQ(texture_lists, (std::vector<std::string>{"one.texture"}));
    }

    TEST_F(scene_fixture, ReloadKeepsTheCurrentScene)
    {
        // Set directly, without a load, so the log holds only what the request below causes.
        world->scene_manager.current = 1;
        // "Reload" is not in the scene list, yet it is accepted: it stands for whichever scene is
        // current, here index 1.
        world->RequestSceneChange("Reload");
        world->scene_change_countdown = -1.0f;
        world->CarryOutPendingSceneChange();
        EXPECT_EQ(world->scene_manager.current, 1u);
        EXPECT_EQ(hook_log, (std::vector<std::string>{"request", "begin:LevelOne", "end"}));
    }

    TEST_F(scene_fixture, EditorSceneKeepsItsTextureListToItself)
    {
        world->scene_manager.ChangeScene("Editor");
        EXPECT_EQ(world->scene_manager.CurrentName(), "Editor");
        // The scene does become current, but its "editor.texture" path is never handed to the
        // loader.
        EXPECT_TRUE(texture_lists.empty());
    }

    TEST_F(scene_fixture, SceneWithAnEmptyPathLoadsNothing)
    {
        // Clearing one path of the entry is enough: the load stops before the begin hook, though
        // the scene file is still named.
        world->scene_manager.scenes[1].entity_info_file.clear();
        world->scene_manager.ChangeScene("LevelOne");
        EXPECT_TRUE(hook_log.empty());
    }

    TEST_F(scene_fixture, LoadSceneFilesRepointsTheCurrentScene)
    {
        // Works on the current scene, MainMenu. An empty entity info path, like a texture list
        // left out, keeps what the entry already has.
        world->scene_manager.LoadSceneFiles("temp/TempScene.json", "");
        // This pointer is read again after the second load, which works because LoadSceneFiles
        // changes the entry in place.
        const auto* scene = world->scene_manager.Current();
        EXPECT_EQ(scene->scene_file, "temp/TempScene.json");
        EXPECT_EQ(scene->entity_info_file, "menu_info.json");
        EXPECT_EQ(scene->texture_list_file, "menu.texture") << "none given: the scene keeps its own";
        EXPECT_EQ(hook_log, (std::vector<std::string>{"begin:MainMenu", "end"}));

        world->scene_manager.LoadSceneFiles("levels/Own.json", "levels/Own/Own_EntityInfo.json", "levels/Own.texture");
        EXPECT_EQ(scene->texture_list_file, "levels/Own.texture");
        // Looks only at the newest path, since the first load may have passed one to the loader as
        // well.
        EXPECT_EQ(texture_lists.back(), "levels/Own.texture");
    }

    // Asked to quit (here through the window's check, as its close button would) before a scene
    // change is carried out: nothing of the new scene is read and the current one does not start
    // over, whether the change comes at start-up or in the middle of a game.
    TEST_F(scene_fixture, AQuitRequestLeavesTheWorldAndTheCurrentSceneAsTheyWere)
    {
        // Index 1 rather than the default 0, so a reset of the current scene would show.
        world->scene_manager.current = 1;
        platform::SetWindowCloseCheck([] { return true; });
        serial_test::log_capture log;
        // The empty name asks for the current scene again, which is why the second message names
        // LevelOne.
        for (const std::string& name : {std::string("MainMenu"), std::string()}) world->scene_manager.ChangeScene(name);
        // The check is set through a free function, not on this world, so it is taken off before
        // the next test could meet it.
        platform::SetWindowCloseCheck({});

        EXPECT_EQ(world->scene_manager.current, 1u);
        EXPECT_TRUE(hook_log.empty());
        EXPECT_TRUE(texture_lists.empty());
        EXPECT_NE(log.Text().find("Scene \"MainMenu\" is not loaded: asked to quit"), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find("Scene \"LevelOne\" is not loaded: asked to quit"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("starts again"), std::string::npos) << log.Text();
    }

    TEST(SceneManager, EmptySceneListDoesNotCrashStartUp)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->scene_manager.scenes.clear();
        // With no entries, index 0 names nothing. Both calls must return without touching an
        // entry, and Current() gives null.
        world->scene_manager.ChangeScene({});
        world->scene_manager.LoadSceneFiles("a.json", "b.json");
        EXPECT_EQ(world->scene_manager.Current(), nullptr);
    }
}

namespace
{
    // Adds the row counts of pools 0 and 1 of each archetype. It counts rows, not entity records.
    u32 LiveEntities(const coordinator::instance& world)
    {
        u32 live = 0;
        for (const auto& archetype : world.archetype_manager.Archetypes())
            live += archetype->Pool(0).RowCount() + archetype->Pool(1).RowCount();
        return live;
    }

    // Gets one number per load, so {0, 0} below means two loads that both began with an empty
    // world.
    std::vector<u32> live_at_load_begin;

    struct load_begin_counter : system::instance
    {
        static constexpr auto typedef_v = system::type::update{.guid = 0x3002, .name = "load_begin_counter"};
        using system::instance::instance;

        void OnSceneLoadBegin() { live_at_load_begin.push_back(LiveEntities(coordinator)); }
    };

    TEST(SceneChange, LoadHooksSeeAnEmptyWorldAndTheSceneArrivesBetweenThem)
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        const auto folder = std::filesystem::temp_directory_path() / ("corvane_scene_change_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const std::string scene_path = (folder / "scene.json").string();
        const std::string info_path = (folder / "info.json").string();
        {
            // This world ends with the block, so the entities counted later can only have come
            // from the saved files.
            auto author = std::make_unique<coordinator::instance>();
            author->component_manager.RegisterComponents();
            author->archetype_manager.ThreadFreeList();
            const component::info* infos[] = {&component::info_v<component::entity>};
            auto* archetype = author->archetype_manager.GetOrCreateArchetype(infos);
            for (int i = 0; i < 3; ++i) ASSERT_TRUE(archetype->CreateEntity());
            ASSERT_TRUE(author->SaveScene(scene_path, info_path));
        }

        live_at_load_begin.clear();
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        world->system_manager.RegisterSystem<load_begin_counter>(*world, world->component_manager);
        // Both scenes read the same files, so entities left over from A would give 6 after the
        // change to B instead of 3.
        world->scene_manager.scenes = {{"A", scene_path, info_path, "a.texture"}, {"B", scene_path, info_path, "b.texture"}};

        // An empty name loads the current scene, which is A at index 0.
        world->scene_manager.ChangeScene({});
        EXPECT_EQ(LiveEntities(*world), 3u);
        world->RequestSceneChange("B");
        world->scene_change_countdown = -0.1f;
        world->CarryOutPendingSceneChange();

        EXPECT_EQ(world->scene_manager.CurrentName(), "B");
        EXPECT_EQ(LiveEntities(*world), 3u);
        EXPECT_EQ(live_at_load_begin, (std::vector<u32>{0, 0}));
        std::filesystem::remove_all(folder);
    }
}
