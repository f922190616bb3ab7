// The controlled unit in the game's own window: each level opens on it, above the dialogue box
// that its first line grows, and scenery does not hide it (at every frame in which its camera
// has come to rest) while held keys walk it back into the wall behind its start and then
// sideways into the corner. Backed into the corner the unit fills the picture, so there only
// the eye's place and the line of sight are checked. The last frame of each level is saved as
// build/camera_view_<level>.png.
#include "game/played_level.h"
#include "tools/unit_in_view.h"

#include "components/rendering.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    using namespace game_test;

    constexpr f32 step = 1.0f / 30.0f;

    struct camera_view : played_level<::testing::TestWithParam<const char*>>
    {
        static bool PlayerCameraActive()
        {
            return !tools_test::ControlledUnits(*game->world).empty();
        }

        struct orbit
        {
            f32 theta, azimuth, radius;
            bool operator==(const orbit&) const = default;
        };

        static orbit Orbit()
        {
            const std::vector<tools_test::controlled_unit> units = tools_test::ControlledUnits(*game->world);
            if (units.empty()) return {};
            return {units.front().view->Theta, units.front().view->Azimuth, units.front().view->Radius};
        }

        static std::string WhyNotInView()
        {
            const std::vector<tools_test::controlled_unit> units = tools_test::ControlledUnits(*game->world);
            if (units.size() != 1) return "no single controlled unit";
            return tools_test::WhyNotInView(*game->world, units.front());
        }

        static std::string WhyHidden()
        {
            const std::vector<tools_test::controlled_unit> units = tools_test::ControlledUnits(*game->world);
            if (units.size() != 1) return "no single controlled unit";
            return tools_test::WhyHidden(*game->world, units.front(), 0.0f);
        }

        // Frames with the key held (none for 0); every settled frame is checked: the whole unit
        // in view, or only not hidden when `whole` is clear. The checks ask the camera, not the
        // picture, so the frames run undrawn.
        void Hold(KeySym key, int frames, const std::string& what, bool whole = true)
        {
            if (key) x11::Key(game->XDisplay(), game->XWindow(), key, true);
            int failures = 0;
            for (int i = 0; i < frames; ++i)
            {
                const orbit before = Orbit();
                game->FrameUndrawn();
                if (!PlayerCameraActive() || !(Orbit() == before)) continue;
                const std::string why = whole ? WhyNotInView() : WhyHidden();
                if (!why.empty() && ++failures <= 3) ADD_FAILURE() << what << ", frame " << i << ": " << why;
            }
            if (key) x11::Key(game->XDisplay(), game->XWindow(), key, false);
        }
    };

    TEST_P(camera_view, TheLevelOpensOnItsUnitAndKeepsItInViewAgainstTheWalls)
    {
        const std::string level = GetParam();
        ASSERT_TRUE(StartLevel(level, step));
        XSetInputFocus(game->XDisplay(), game->XWindow(), RevertToParent, CurrentTime);
        game->Frame();
        ASSERT_TRUE(PlayerCameraActive()) << "the level opens on its unit";
        EXPECT_EQ(WhyNotInView(), "") << "the first frame";

        // The units land and the first line's box grows; a line may fly a camera over the
        // level first, which then hands the view back.
        Hold(0, 30, "the level's first second");
        ASSERT_TRUE(UndrawnFramesUntil(PlayerCameraActive, 30 * 120)) << "the view never comes back to the unit";
        Hold(0, 30, "back on the unit");
        EXPECT_EQ(WhyNotInView(), "") << "back on the unit";

        Hold(XK_s, 90, "walking back into the wall behind the start", false);
        Hold(0, 45, "standing at the wall", false);
        Hold(XK_a, 120, "walking along the wall into the corner", false);
        Hold(0, 45, "standing in the corner", false);
        EXPECT_EQ(WhyHidden(), "") << "the last frame";
        game->Frame();
        EXPECT_GT(game->Screenshot("camera_view_" + level + ".png"), 40.0f);
    }

    INSTANTIATE_TEST_SUITE_P(Levels, camera_view, ::testing::Values("LevelOne", "LevelTwo", "LevelThree"),
                             [](const auto& info) { return std::string(info.param); });
}
