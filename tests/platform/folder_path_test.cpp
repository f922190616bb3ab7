/*
 * Checks which relative paths count as inside a folder, which paths count as under a named folder,
 * and how long a name or path may be. The path checks judge the spelling: a path that leaves and
 * comes back is refused even where it would resolve to a place inside.
 */
#include "platform/folder_path.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    using namespace corvane::platform;

    struct path_case
    {
        std::string path;
        bool inside;
    };

    TEST(FolderPath, PathsInsideTheFolder)
    {
        // "..a.ogg" passes because only a whole part equal to ".." climbs. The last path needs its
        // explicit length of 7, as a string built from the bare literal would end at the zero
        // byte.
        const path_case cases[] = {
            {"a.ogg", true}, {"sfx/a.ogg", true}, {"sfx/deeper/a.ogg", true}, {"..a.ogg", true},
            {"", false}, {"/a.ogg", false}, {"../a.ogg", false}, {"sfx/../a.ogg", false}, {"./a.ogg", false},
            {"sfx//a.ogg", false}, {"sfx/", false}, {"sfx\\a.ogg", false}, {"..", false}, {std::string("a\0/../b", 7), false},
        };
        for (const path_case& c : cases) EXPECT_EQ(IsPathInsideFolder(c.path), c.inside) << c.path;
    }

    // Texture lists name their files from the working folder, through the resources folder.
    TEST(FolderPath, PathsUnderTheResourcesFolder)
    {
        // The folder's own leading ".." parts are accepted as its prefix; any after it are
        // refused. "resourcesX" begins with the same text but is another folder, so the prefix
        // must end at a separator.
        const path_case cases[] = {
            {"../../resources/textures/Menu/Splash.dds", true},
            {"../../resources/a.dds", true},
            {"../../resources", false},
            {"../../resources/", false},
            {"../../resourcesX/a.dds", false},
            {"../../resources/../../../../opt/x/ok.dds", false},
            {"../../resources/textures/../../x.dds", false},
            {"../../../../../../../opt/x/ok.dds", false},
            {"/opt/x/ok.dds", false},
            {"/etc/passwd", false},
            {"textures/a.dds", false},
            {"./../../resources/a.dds", false},
            {"../../resources//a.dds", false},
            {std::string("../../resources/a\0.dds", 22), false},
        };
        for (const path_case& c : cases) EXPECT_EQ(IsPathUnderFolder(c.path, "../../resources"), c.inside) << c.path;
        EXPECT_TRUE(IsPathUnderFolder("/tmp/res/a.dds", "/tmp/res/")) << "a trailing separator on the folder";
        EXPECT_FALSE(IsPathUnderFolder("/a.dds", "")) << "no folder contains everything";
    }

    TEST(FolderPath, TheLongestPathFitsAndOneByteMoreIsRefusedInOneWording)
    {
        // PATH_MAX counts the terminating zero, so the longest text is one byte shorter.
        EXPECT_TRUE(FitsPathLimit(PATH_MAX - 1));
        EXPECT_FALSE(FitsPathLimit(PATH_MAX));
        EXPECT_EQ(PathLimitFault("its name", PATH_MAX - 1), "");
        EXPECT_EQ(PathLimitFault("its name", 70000), "its name is 70000 bytes long, more than the " + std::to_string(PATH_MAX - 1) + " a name or path may be");
    }
}
