/*
 * Reads the shipped scene list, checks that its last entry is the editor's and its first is not,
 * then loads the editor's scene into a fresh world. The list's paths are relative to the program's
 * folder, so each is rebased onto the checkout before use.
 */
#include "ecs/coordinator.h"
#include "ecs/scene_manager.h"
#include "serialization/scene_file.h"
#include "serialization/scene_list.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    // The program reaches the editor through its scene list: "Editor" is listed last, with
    // three files that exist and load.
    TEST(EditorScene, IsListedLastWithFilesThatLoad)
    {
        const std::string list = CORVANE_SOURCE_DIR "/resources/stateloading/StateList.json";
        const auto scenes = corvane::scene::ReadSceneList(list);
        ASSERT_FALSE(scenes.empty());
        const auto& editor = scenes.back();
        EXPECT_EQ(editor.name, "Editor");
        EXPECT_NE(scenes.front().name, "Editor") << "the game, not the editor, starts first";
        for (const std::string& path : {editor.scene_file, editor.entity_info_file, editor.texture_list_file})
        {
            // "../../" is six characters long, so substr(6) turns "../../resources/a.json" into
            // "resources/a.json", which is then looked up under the checkout. The prefix is
            // asserted first because the cut is only right for paths that begin this way.
            ASSERT_TRUE(path.starts_with("../../resources/")) << path;
            EXPECT_TRUE(std::filesystem::exists(CORVANE_SOURCE_DIR "/" + path.substr(6))) << path;
        }
        auto world = std::make_unique<corvane::coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        EXPECT_TRUE(corvane::serial::LoadScene(*world, CORVANE_SOURCE_DIR "/" + editor.scene_file.substr(6),
                                               CORVANE_SOURCE_DIR "/" + editor.entity_info_file.substr(6)));
    }
}
