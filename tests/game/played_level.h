#pragma once
// What the recorded plays of the levels share: the one running game in a small window, the
// level loaded anew from its first frame, waits run undrawn, and the questions every play asks
// of the level's state.
#include "game/running_game.h"

#include "components/collision.h"
#include "components/dialogue.h"
#include "components/rendering.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <sstream>
#include <string>

namespace game_test
{
    // The frame on which each line of each dialogue first showed, noted frame by frame during
    // a play.
    struct dialogue_log
    {
        std::map<std::pair<std::string, u32>, int> shown;

        void Note(const dialogue_text* box, int frame)
        {
            if (box && box->State == 2) shown.try_emplace({box->DialogueName, box->CurrentIndex}, frame);
        }

        // The frame, or a frame after every other when the line never showed.
        int FirstShown(const std::string& dialogue, u32 line = 0) const
        {
            const auto found = shown.find({dialogue, line});
            return found != shown.end() ? found->second : 1 << 30;
        }

        std::string Text() const
        {
            std::string text;
            for (const auto& [line, frame] : shown) text += line.first + " line " + std::to_string(line.second + 1) + " at frame " + std::to_string(frame) + "\n";
            return text;
        }
    };

    template <typename gtest_base = ::testing::Test>
    struct played_level : gtest_base
    {
        // A software renderer draws a small window several times faster than the full screen.
        static constexpr int window_width = 480;
        static constexpr int window_height = 270;
        // Frames in which a pointer moved by the test reaches the game.
        static constexpr int pointer_settle_frames = 5;

        static inline running_game* game = nullptr;

        static void SetUpTestSuite() { game = &shared_game::Get(); }

        // Loads `scene` anew in the small window. With `step`, every frame lasts that long from
        // the level's first on, so moving platforms and the opening fly-over line up with a
        // recording. A pointer that moves turns the camera, and with it the way the keys walk:
        // `rest_pointer` brings it to rest first, wherever the last test left it.
        static ::testing::AssertionResult StartLevel(const std::string& scene, std::optional<f32> step, bool rest_pointer = true)
        {
            game->SmallWindow(window_width, window_height);
            game->world->frame_clock.fixed_step = step;
            if (!game->Restart(scene)) return ::testing::AssertionFailure() << "still in " << game->world->scene_manager.CurrentName();
            if (!rest_pointer) return ::testing::AssertionSuccess();
            // The pointer is brought to rest inside the level, with the cursor hidden as the level
            // keeps it: a pointer moved under another scene's cursor mode (a win screen shows the
            // cursor) can reach the game only frames after the level has hidden it again, and
            // there it turns the camera. The level is then loaded once more, to start from its
            // first frame.
            game->CentrePointer();
            for (int frame = 0; frame < pointer_settle_frames; ++frame) game->FrameUndrawn();
            if (game->Restart(scene)) return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "still in " << game->world->scene_manager.CurrentName() << " after the pointer came to rest";
        }

        void TearDown() override
        {
            game->world->frame_clock.fixed_step.reset();
            game->world->SetPaused(false);
            game->FullScreen();
        }

        // Frames whose game logic runs undrawn, until `done` or `most` frames have passed.
        static bool UndrawnFramesUntil(const std::function<bool()>& done, int most)
        {
            for (int frame = 0; frame < most && !done(); ++frame) game->FrameUndrawn();
            return done();
        }

        static bool Controlled(const char* unit)
        {
            const camera* view = game->ComponentOf<camera>(unit);
            return view && view->Active;
        }

        // A win screen waits far below the interface frame until the goal brings it up.
        static bool WinScreenShown(const char* screen)
        {
            const transform* place = game->PlaceOf(screen);
            return place && place->Position.y > -1000.0f;
        }

        static const dialogue_text* DialogueBox() { return game->ComponentOf<dialogue_text>("Dialogue Text"); }

        // Whether the unit's box touches or overlaps the entity's box, where both stand now: the
        // unit has reached what a dialogue line is about.
        static bool Reaches(const char* unit, const char* entity)
        {
            constexpr f32 reach = 0.05f;
            const transform* at = game->PlaceOf(entity);
            const boundingbox* box = game->ComponentOf<boundingbox>(entity);
            const transform* place = game->PlaceOf(unit);
            const boundingbox* own = game->ComponentOf<boundingbox>(unit);
            if (!at || !box || !place || !own) return false;
            const Vector3f& p = place->Position;
            const Vector3f& q = at->Position;
            return p.x + own->MinPoint.x <= q.x + box->MaxPoint.x + reach && q.x + box->MinPoint.x <= p.x + own->MaxPoint.x + reach &&
                   p.y + own->MinPoint.y <= q.y + box->MaxPoint.y + reach && q.y + box->MinPoint.y <= p.y + own->MaxPoint.y + reach &&
                   p.z + own->MinPoint.z <= q.z + box->MaxPoint.z + reach && q.z + box->MinPoint.z <= p.z + own->MaxPoint.z + reach;
        }

        static bool AUnitReaches(const char* entity) { return Reaches("Jump Unit", entity) || Reaches("Push Unit", entity); }

        static std::string Where(const char* entity)
        {
            const transform* place = game->PlaceOf(entity);
            if (!place) return std::string(entity) + " missing";
            std::ostringstream text;
            text.precision(3);
            text << entity << " at (" << place->Position.x << ", " << place->Position.y << ", " << place->Position.z << ")";
            if (Controlled(entity)) text << " controlled";
            return text.str();
        }
    };
}
