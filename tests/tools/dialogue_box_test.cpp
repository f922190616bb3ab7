// Every level's dialogue box as committed, run through every dialogue the level plays at a
// fast and at slow frame rates: what the renderer is handed of the text stays inside what it
// is handed of the box at every frame, from the box's growth through every typed line to the
// last frame of its shrinking away, and every line is on screen whole at least once.
#include "assets/glyph_table.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/path.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/frame_gather.h"
#include "renderer/free_camera.h"
#include "renderer/text_layout.h"
#include "systems/dialogue_system.h"
#include "systems/parentchild_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;

    // A rectangle of the 1920 x 1080 interface frame, in its pixels.
    struct screen_box
    {
        // The limits start inside out, so the first point sets both, and a box that got no point
        // counts as empty. It has to be lowest(), since min() is the smallest positive float.
        glm::vec2 min{std::numeric_limits<f32>::max()};
        glm::vec2 max{std::numeric_limits<f32>::lowest()};

        // The w of 1 lets the transform's translation act on the point; depth is dropped because
        // only the place on screen matters.
        void Add(const glm::mat4& transform, f32 x, f32 y)
        {
            const glm::vec4 at = transform * glm::vec4(x, y, 0.0f, 1.0f);
            min = glm::min(min, glm::vec2(at));
            max = glm::max(max, glm::vec2(at));
        }
        // Written as a negation so that a NaN limit counts as empty too.
        bool Empty() const { return !(max.x > min.x && max.y > min.y); }
        bool Inside(const screen_box& outer) const
        {
            // Slack in pixels for float error: against an edge at 100, text that starts at 99.995
            // passes and text at 99.98 does not.
            constexpr f32 rounding = 0.01f;
            return min.x >= outer.min.x - rounding && min.y >= outer.min.y - rounding && max.x <= outer.max.x + rounding &&
                   max.y <= outer.max.y + rounding;
        }
        std::string Text() const
        {
            std::ostringstream text;
            text << "(" << min.x << ", " << min.y << ") to (" << max.x << ", " << max.y << ")";
            return text.str();
        }
    };

    // The interface quad is the unit square about its origin.
    screen_box QuadBox(const glm::mat4& model)
    {
        // All four corners are added, so the bounds also hold for a turned quad.
        screen_box box;
        for (const f32 x : {-0.5f, 0.5f})
            for (const f32 y : {-0.5f, 0.5f}) box.Add(model, x, y);
        return box;
    }

    // Every glyph that draws something, as the text pass lays it out.
    screen_box TextBox(assets::font& font, const render::text_instance& text)
    {
        screen_box box;
        for (const render::glyph_quad& quad : render::LayOutText(font, text.text))
        {
            // A glyph without area draws nothing, yet its position would still stretch the box.
            if (quad.x1 <= quad.x0 || quad.y1 <= quad.y0) continue;
            // Two opposite corners are enough as long as the transform only moves and scales the
            // text.
            box.Add(text.transform, quad.x0, quad.y0);
            box.Add(text.transform, quad.x1, quad.y1);
        }
        return box;
    }

    // Fills only the glyph table, which the layout here works from. The path is relative to the
    // working directory, and a file that cannot be opened is read as empty text, so the test
    // checks for glyphs before it lays anything out.
    assets::font ReadFont(const std::string& font_name)
    {
        const std::string path = "../../resources/fonts/" + font_name + ".json";
        std::ifstream file(path, std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        assets::font font;
        font.glyphs = assets::ParseGlyphTable(contents.str(), path);
        return font;
    }

    struct level_dialogue : ::testing::TestWithParam<const char*>
    {
        // Component types are registered first, because the systems, the scene and the gather
        // queries are all built on them. The level named by the test parameter is loaded once both
        // systems are there.
        level_dialogue()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            parents = world->system_manager.RegisterSystem<parentchild_system>(*world, world->component_manager);
            dialogues = world->system_manager.RegisterSystem<dialogue_system>(*world, world->component_manager);
            world->scene_manager.ChangeScene(GetParam());
            queries = render::BuildGatherQueries(world->component_manager);
        }

        // Searches every archetype for the first row with this label. It returns null when no row
        // has it and also when that row has no T, without looking for a second match. The result
        // points into the pool, so writes change the world itself, and it holds only while the
        // rows stay in place.
        template <typename T>
        T* Of(const std::string& label)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const ::name* found = pool.FindComponent<::name>(row);
                    if (found && found->Name == label) return pool.FindComponent<T>(row);
                }
            }
            return nullptr;
        }

        // The dialogues the level's trigger volumes start.
        std::set<std::string> TriggeredDialogues()
        {
            // A set, so a dialogue that several volumes start is played once per frame rate.
            std::set<std::string> names;
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                const vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    if (const auto* zone = pool.FindComponent<dialogue_collider>(row)) names.insert(zone->DialogueName);
            }
            return names;
        }

        // Dialogue cameras are moved by the path system, which is not here: each arrives at once.
        void CamerasArrive()
        {
            // Marks every path follower in the level, not just the cameras. The test calls it
            // right before the dialogue update, so that update already sees the arrival.
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    if (auto* follower = pool.FindComponent<path_follower>(row)) follower->Arrived = true;
            }
        }

        // Owns everything the fixture uses; the two system pointers below are borrowed from it and
        // must not be deleted.
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        parentchild_system* parents = nullptr;
        dialogue_system* dialogues = nullptr;
        render::gather_queries queries;
        free_camera camera;
    };

    TEST_P(level_dialogue, TheTextStaysInsideItsBoxAndEveryLineShows)
    {
        // These pointers are kept for the whole test, so each frame reads what the systems last
        // wrote. The state and the words belong to one entity, the place and the picture of the
        // box to another.
        dialogue_text* dialogue = Of<dialogue_text>("Dialogue Text");
        const text* words = Of<text>("Dialogue Text");
        const transform* box_place = Of<transform>("Dialogue Box");
        const mesh* box_look = Of<mesh>("Dialogue Box");
        ASSERT_TRUE(dialogue && words && box_place && box_look);
        assets::font font = ReadFont(words->Font);
        ASSERT_FALSE(font.glyphs.empty()) << words->Font;
        // With nothing to play the loops below would pass without checking a single frame.
        const std::set<std::string> played = TriggeredDialogues();
        ASSERT_FALSE(played.empty());

        // A smooth frame rate, a slow one and the few frames a second of a software renderer.
        for (const f32 frame_time : {1.0f / 60.0f, 0.2f, 0.7f})
        {
            // Time advances only by this step, so the result does not depend on how fast the
            // machine runs.
            world->frame_clock.dt = frame_time;
            for (const std::string& dialogue_name : played)
            {
                const std::string where = dialogue_name + " at " + std::to_string(frame_time) + " s a frame";
                // The same component serves every run and the last one left it hidden, so all its
                // progress is reset. Setting the state to growing stands in for walking into the
                // trigger.
                dialogue->DialogueName = dialogue_name;
                dialogue->CurrentIndex = 0;
                dialogue->ElapsedTime = 0.0f;
                dialogue->OnHold = false;
                dialogue->State = dialogue_system::growing;
                std::set<i32> states_seen;
                std::set<std::string> drawn_whole;
                // The limit ends a dialogue that never hides; the state check after the loop then
                // reports it. At 60 frames a second it allows about 1,667 seconds of dialogue.
                for (int frame = 0; frame < 100000 && dialogue->State != dialogue_system::hidden; ++frame)
                {
                    // The frame's order: children follow their parents, the frame is drawn, then
                    // the dialogue moves on.
                    parents->OnUpdate();
                    render::frame_lists drawn;
                    render::GatherFrame(*world, queries, camera, nullptr, drawn);
                    // Noted before the dialogue moves on, so the set holds only states that were
                    // drawn, and hidden can never be among them.
                    states_seen.insert(dialogue->State);

                    // Quads are grouped by depth: the box's depth finds its layer and its texture
                    // finds it there. The texture is read again every frame, so a box that changes
                    // its picture is still found.
                    const auto layer = drawn.quads.find(box_place->Position.z);
                    ASSERT_NE(layer, drawn.quads.end()) << where;
                    const auto box = std::find_if(layer->second.begin(), layer->second.end(),
                                                  [&](const render::ui_quad& quad) { return quad.texture == box_look->Texture; });
                    ASSERT_NE(box, layer->second.end()) << where;
                    const screen_box box_on_screen = QuadBox(box->model);

                    for (const render::text_instance& shown : drawn.texts[words->Font])
                    {
                        // Other texts may share the font; only the one that shows the dialogue's
                        // current words belongs in the box.
                        if (shown.text.empty() || shown.text != words->Text) continue;
                        const screen_box text_on_screen = TextBox(font, shown);
                        // This check must come before the next: an untouched box has its limits
                        // inside out and would pass as inside anything.
                        ASSERT_FALSE(text_on_screen.Empty()) << where << ": \"" << shown.text << "\" is drawn at no size";
                        ASSERT_TRUE(text_on_screen.Inside(box_on_screen))
                            << where << ", state " << dialogue->State << ": \"" << shown.text << "\" at " << text_on_screen.Text()
                            << " leaves the box at " << box_on_screen.Text();
                        // Collects every stage of the typing, each once it has passed the checks
                        // above. A line counts as whole only if its full text is found here later.
                        drawn_whole.insert(shown.text);
                    }

                    CamerasArrive();
                    dialogues->OnUpdate();
                }
                EXPECT_EQ(dialogue->State, dialogue_system::hidden) << where;
                // No stage may be skipped, even when one frame lasts 0.7 seconds.
                EXPECT_EQ(states_seen, (std::set<i32>{dialogue_system::growing, dialogue_system::showing, dialogue_system::shrinking}))
                    << where;
                const std::vector<dialogue::line>* lines = dialogue::manager::GetInstance().Find(dialogue_name);
                ASSERT_NE(lines, nullptr) << where;
                // On long steps a line could finish and give way to the next between two drawn
                // frames; it would then be missing here.
                for (const dialogue::line& line : *lines)
                    EXPECT_TRUE(drawn_whole.contains(line.text)) << where << ": \"" << line.text << "\" is never on screen whole";
            }
        }
    }

    // Each level is a test of its own with a fresh fixture, so a failed ASSERT in one does not
    // stop the others.
    INSTANTIATE_TEST_SUITE_P(Levels, level_dialogue, ::testing::Values("LevelOne", "LevelTwo", "LevelThree"));
}
