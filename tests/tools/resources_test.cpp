/*
 * Checks the game's data as committed, both as files and as what the engine makes of them. One
 * test has the builder write a fresh tree and compares it byte for byte with the committed one.
 * Two more set up a world, change scene and gather the names of the loaded entities from the
 * archetypes' pools, and the last reads the window settings from JSON. The committed folder is a
 * relative path, so the working directory matters.
 */
#include "resources.h"

#include "components/core.h"
#include "components/engine_config.h"
#include "ecs/coordinator.h"
#include "serialization/json_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace
{
    using namespace corvane;
    namespace fs = std::filesystem;

    // Tests run in build/bin, where the game finds its data.
    const fs::path committed = "../../resources";

    // Reads in binary so that line endings count in the comparison. A file that can't be opened
    // gives an empty string, so a missing committed file shows up as a difference.
    std::string ReadAll(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The walk follows the fresh tree, so it covers what the builder writes; a committed file that
    // the builder doesn't write is not compared.
    TEST(Resources, CommittedDataIsExactlyWhatTheBuilderWrites)
    {
        const fs::path fresh = fs::temp_directory_path() / ("corvane_resources_" + std::to_string(::getpid()));
        // Clears what an earlier run with the same process id may have left, which the walk would
        // otherwise take for the builder's output.
        fs::remove_all(fresh);
        ASSERT_TRUE(authoring::WriteResources(fresh));

        std::size_t compared = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fresh))
        {
            if (!entry.is_regular_file()) continue;
            const fs::path relative = fs::relative(entry.path(), fresh);
            EXPECT_EQ(ReadAll(entry.path()), ReadAll(committed / relative))
                << relative << " differs: run build/bin/corvane_resource_builder ../../resources";
            ++compared;
        }
        // Without this, a builder that reported success but wrote nothing would pass with no
        // comparison made.
        EXPECT_GT(compared, 0u);
        fs::remove_all(fresh);
    }

    // The game opens on the splash screen, which leads to the main menu.
    TEST(Resources, GameOpensOnTheSplashScreen)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        // Stops the test before the two indexed reads below if the list is too short for them.
        ASSERT_GE(world->scene_manager.scenes.size(), 2u);
        EXPECT_EQ(world->scene_manager.scenes[0].name, "Splash");
        EXPECT_EQ(world->scene_manager.scenes[1].name, "MainMenu");

        world->scene_manager.ChangeScene({});
        std::set<std::string> names;
        for (const auto& archetype : world->archetype_manager.Archetypes())
        {
            // Only the first pool of each archetype is read. Entities without a name component
            // give null from FindComponent and are passed over.
            auto& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
                if (auto* label = pool.FindComponent<name>(row)) names.insert(label->Name);
        }
        for (const char* expected : {"Backdrop", "Mode", "Screen Wipe", "ButtonHoverSFX", "ButtonClickSFX"})
            EXPECT_TRUE(names.count(expected)) << expected;
    }

    TEST(Resources, FirstLevelLoadsIntoAConsistentWorld)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        // Makes an unknown scene name fail here, rather than as a long list of missing entities.
        ASSERT_TRUE(world->scene_manager.HasScene("LevelOne"));

        world->scene_manager.ChangeScene("LevelOne");

        // A set keeps each name once, so the total at the end counts distinct names: 52 + 18 + 1 +
        // 1 + 4 = 76. Adding a named entity to the level changes that total, but a second entity
        // under an existing name does not.
        std::set<std::string> names;
        for (const auto& archetype : world->archetype_manager.Archetypes())
        {
            auto& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
                if (auto* label = pool.FindComponent<name>(row)) names.insert(label->Name);
        }
        // The C# scripts look the units up by these names.
        EXPECT_TRUE(names.count("Jump Unit"));
        EXPECT_TRUE(names.count("Push Unit"));
        EXPECT_TRUE(names.count("Ground"));
        EXPECT_TRUE(names.count("ButtonHoverSFX"));
        EXPECT_TRUE(names.count("ButtonClickSFX"));
        EXPECT_TRUE(names.count("Level Title"));
        EXPECT_TRUE(names.count("Ledge Lamp"));
        EXPECT_TRUE(names.count("Moving Platform"));
        EXPECT_TRUE(names.count("Checkpoint 1"));
        EXPECT_TRUE(names.count("Crosshair"));
        // The dialogue system looks the box up by name.
        EXPECT_TRUE(names.count("Dialogue Text"));
        EXPECT_TRUE(names.count("Screen Wipe"));
        // 52 of the level's own, 18 of its pause menu, the screen wipe, the crosshair, and the
        // two dialogue cameras with their paths.
        EXPECT_EQ(names.size(), 76u);
    }

    TEST(Resources, ConfigurationNamesTheWindow)
    {
        serial::json_reader reader((committed / "assetloading/config.json").string(), engine::file_limits);
        // ReadObject needs an object to fill the configuration from, so anything else at the top
        // of the document ends the test here.
        ASSERT_TRUE(reader.document.IsObject());
        engine config;
        serial::ReadObject(config, reader.document);
        EXPECT_EQ(config.Window, "Corvane");
        EXPECT_EQ(config.Width, 1920);
        EXPECT_EQ(config.Height, 1080);
    }
}
