/*
 * Plays mouse scripts through the whole editor and checks that clicks in the viewport pick boxes
 * and that gizmo drags reach the components behind them. Tests create entities, run some frames so
 * that the view rectangles and the gizmo's context are filled in, then project points to pixels
 * and queue input there. The queued steps run later, inside Play, so positions taken from the
 * gizmo have to be worked out before the drag changes it.
 */
#include "editor_window.h"

#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/path.h"
#include "components/spatial.h"
#include "editor/panels.h"
#include "editor/transform_gizmo.h"
#include "editor/transform_gizmo_context.h"
#include "serialization/scene_file.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using namespace editor_test;
    namespace details = transform_gizmo::details;

    // The scene view driven by mouse presses and drags through the editor's frame hook.
    struct viewport_window : editor_window
    {
        EditorViewport* viewport = nullptr;

        void SetUp() override
        {
            editor_window::SetUp();
            // An ASSERT that fails in the base SetUp returns from that function only, so this one
            // has to stop by itself before it uses ed.
            if (HasFatalFailure()) return;
            transform_gizmo::Reset();
            viewport = ed->FindPanel<EditorViewport>();
            ASSERT_NE(viewport, nullptr);
            free_camera& camera = *ed->editor_camera;
            // The camera looks at (0, 0, -4), where the tests put the box or path point they drag,
            // so that appears in the middle of the view.
            camera.eye = {4.0f, 3.0f, 8.0f};
            camera.view = glm::lookAtRH(camera.eye, glm::vec3(0.0f, 0.0f, -4.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        }

        u32 Box(glm::vec3 at)
        {
            const u32 made = w->Create(w->Archetype({transform::typedef_v.guid, rotation::typedef_v.guid, scale::typedef_v.guid, boundingbox::typedef_v.guid}, "Boxes"));
            w->Find<transform>(made)->Position = {at.x, at.y, at.z};
            w->Find<scale>(made)->Scale = {1.0f, 1.0f, 1.0f};
            w->Find<boundingbox>(made)->MinPoint = {-0.5f, -0.5f, -0.5f};
            w->Find<boundingbox>(made)->MaxPoint = {0.5f, 0.5f, 0.5f};
            return made;
        }

        // A world point as the scene view shows it, or the interface view.
        ImVec2 OnScreen(glm::vec3 point, bool interface_view = false) const
        {
            const free_camera& camera = *ed->editor_camera;
            const glm::vec4 clip = camera.projection * camera.view * glm::vec4(point, 1.0f);
            const ImVec2 min = interface_view ? viewport->interface_min : viewport->scene_min;
            const ImVec2 max = interface_view ? viewport->interface_max : viewport->scene_max;
            const ImVec2 size(max.x - min.x, max.y - min.y);
            // Dividing by w gives -1 to 1 across the view. Screen y grows downwards, so y is
            // turned over: x = -1 lands on min.x, y = 1 on min.y and (0, 0) on the centre. The
            // point must lie in front of the camera.
            return {min.x + size.x * (0.5f * clip.x / clip.w + 0.5f), min.y + size.y * (0.5f - 0.5f * clip.y / clip.w)};
        }

        void Drag(ImVec2 from, ImVec2 by, int steps)
        {
            // The steps are queued here and run in Play, after the loop has ended, so they capture
            // their values by copy. The fixture's `mouse` is set along with the io position to
            // keep the two in step.
            script.push_back([this, from](ImGuiIO& io) { io.MousePos = mouse = from; });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
            for (int i = 1; i <= steps; ++i)
                script.push_back([this, from, by, i, steps](ImGuiIO& io) {
                    const float part = static_cast<float>(i) / static_cast<float>(steps);
                    io.MousePos = mouse = {from.x + by.x * part, from.y + by.y * part};
                    io.MouseDown[0] = true;
                });
            script.push_back([](ImGuiIO& io) { io.MouseDown[0] = false; });
            Play();
        }
    };

    TEST_F(viewport_window, ClickSelectsTheNearestBoxAndDraggingTheXArrowMovesItAlongX)
    {
        // The far box is made last: picking by order alone would take it.
        const u32 near_box = Box({0.0f, 0.0f, -4.0f});
        const u32 far_box = Box({-4.0f, -3.0f, -12.0f});
        Frames(3);
        ASSERT_GT(viewport->scene_max.x, viewport->scene_min.x);

        ClickAt(OnScreen({0.0f, 0.0f, -4.0f}));
        ASSERT_TRUE(ed->IsSelected(near_box)) << "the far box " << far_box << " lies behind on the same ray";

        // The arrow's middle, where the gizmo draws it this frame.
        Frames(1);
        const details::context& g = details::Context();
        // The arrow's direction in world space, turned round where the gizmo draws the axis
        // mirrored. The points below are in world space too and so go through view_projection, not
        // mvp.
        const glm::vec3 along = glm::vec3(g.model[0]) * g.axis_factor[0];
        const glm::vec2 arrow = details::ScreenPos(glm::vec3(0.0f, 0.0f, -4.0f) + along * g.screen_factor * 0.6f, g.view_projection);
        const glm::vec2 tip = details::ScreenPos(glm::vec3(0.0f, 0.0f, -4.0f) + along * g.screen_factor, g.view_projection);
        // Just the direction comes from the arrow; the length is fixed at 80 pixels, 10 for each
        // of the 8 steps, whatever size the gizmo has on screen.
        const glm::vec2 step = glm::normalize(tip - arrow) * 80.0f;
        SaveScreenshot(Frame(), "viewport_selected.png");
        Drag({arrow.x, arrow.y}, {step.x, step.y}, 8);

        const transform& moved = *w->Find<transform>(near_box);
        EXPECT_GT(moved.Position.x * g.axis_factor[0], 0.2f);
        EXPECT_NEAR(moved.Position.y, 0.0f, 1e-4f);
        EXPECT_NEAR(moved.Position.z, -4.0f, 1e-4f);
        EXPECT_FALSE(transform_gizmo::IsDragging());
        EXPECT_TRUE(ed->IsSelected(near_box)) << "a drag on a handle selects nothing";
        SaveScreenshot(Frame(), "viewport_moved.png");

        ASSERT_TRUE(ed->SaveAs(w->Path("Moved.json"), "Moved.json"));
        serial_test::scene_world loaded;
        ASSERT_TRUE(corvane::serial::LoadScene(loaded.world, w->Path("Moved.json"), w->Path("Moved/Moved_EntityInfo.json")));
        // Equality is exact: a dragged position is seldom a round number, and the file has to keep
        // it without loss.
        EXPECT_EQ(loaded.Find<transform>(near_box)->Position.x, moved.Position.x);
        EXPECT_EQ(serial_test::WorldDifference(w->world, loaded.world), "");
    }

    TEST_F(viewport_window, DraggingTheZRingTurnsTheEntityAboutZAndLeavesItsPlace)
    {
        const u32 box = Box({0.0f, 0.0f, -4.0f});
        Frames(3);
        ClickAt(OnScreen({0.0f, 0.0f, -4.0f}));
        ASSERT_TRUE(ed->IsSelected(box));
        // With this one operation on, no arrow or other ring can take the press. The frames after
        // it let the gizmo's context catch up before the ring point is read from it.
        viewport->operation = transform_gizmo::rotate_z;
        Frames(2);

        // On the ring's half towards the camera, which sits up and to the right.
        const details::context& g = details::Context();
        // 0.64 + 0.36 is 1, so the point lies on a circle of radius 1 in gizmo units. It is in
        // model space, hence mvp.
        const glm::vec2 on_ring = details::ScreenPos(glm::vec3(0.8f, 0.6f, 0.0f) * g.screen_factor, g.mvp);
        Drag({on_ring.x, on_ring.y}, {-40.0f, 40.0f}, 8);

        EXPECT_EQ(transform_gizmo::LastDraggedHandle(), transform_gizmo::rotate_about_z);
        const rotation& turned = *w->Find<rotation>(box);
        // Either direction of turning passes; what counts is that the angle lands in z and not
        // partly in x or y.
        EXPECT_GT(std::fabs(turned.Rotation.z), 5.0f);
        EXPECT_NEAR(turned.Rotation.x, 0.0f, 1e-3f);
        EXPECT_NEAR(turned.Rotation.y, 0.0f, 1e-3f);
        const transform& place = *w->Find<transform>(box);
        // Compared without tolerance, since a turn must not leave even a rounding error in the
        // position.
        EXPECT_EQ(place.Position.x, 0.0f);
        EXPECT_EQ(place.Position.z, -4.0f);
        EXPECT_NEAR(w->Find<scale>(box)->Scale.x, 1.0f, 1e-6f);
    }

    TEST_F(viewport_window, APrefabKeepsItsPlaceWhileTheGizmoMovesItsSelectedPathPoint)
    {
        const u32 template_entity = w->Create(w->Archetype({prefab::typedef_v.guid, transform::typedef_v.guid, path::typedef_v.guid}, "Route"));
        w->Find<path>(template_entity)->Points = {{-2.0f, 0.0f, -4.0f}, {0.0f, 0.0f, -4.0f}};
        ed->SelectEntity(template_entity);
        ed->selected_point = 1;
        Frames(3);

        const details::context& g = details::Context();
        ASSERT_NEAR(g.model[3].x, 0.0f, 1e-6f) << "the gizmo sits on the selected point";
        const glm::vec3 along = glm::vec3(g.model[0]) * g.axis_factor[0];
        // (0, 0, -4) is point 1 of the route, so the press finds the arrow when the gizmo stands
        // at that point.
        const glm::vec2 arrow = details::ScreenPos(glm::vec3(0.0f, 0.0f, -4.0f) + along * g.screen_factor * 0.6f, g.view_projection);
        const glm::vec2 tip = details::ScreenPos(glm::vec3(0.0f, 0.0f, -4.0f) + along * g.screen_factor, g.view_projection);
        const glm::vec2 step = glm::normalize(tip - arrow) * 60.0f;
        Drag({arrow.x, arrow.y}, {step.x, step.y}, 6);

        const path& route = *w->Find<path>(template_entity);
        EXPECT_GT(route.Points[1].x * g.axis_factor[0], 0.2f);
        EXPECT_NEAR(route.Points[1].y, 0.0f, 1e-4f);
        EXPECT_NEAR(route.Points[1].z, -4.0f, 1e-4f);
        EXPECT_EQ(route.Points[0].x, -2.0f) << "other points stay";
        EXPECT_EQ(w->Find<transform>(template_entity)->Position.x, 0.0f) << "the template itself never moves";

        // A point index past the end shows no gizmo: a press there is an ordinary click.
        ed->selected_point = 2;
        transform_gizmo::Reset();
        Frames(2);
        EXPECT_EQ(transform_gizmo::LastOperation(), -1);
    }

    TEST_F(viewport_window, ClicksSelectNothingWhilePlayingOrOnEmptySpace)
    {
        const u32 box = Box({0.0f, 0.0f, -4.0f});
        const u32 other = Box({2.0f, 0.0f, -4.0f});
        Frames(3);
        ClickAt(OnScreen({0.0f, 0.0f, -4.0f}));
        ASSERT_TRUE(ed->IsSelected(box));

        // The ray climbs from the camera at y = 3 to y = 4 and so passes over the boxes, whose
        // tops are at 0.5.
        ClickAt(OnScreen({0.0f, 4.0f, -4.0f}));
        EXPECT_TRUE(ed->IsSelected(box)) << "empty space keeps the selection";

        // Both flags are cleared so that playing is already in effect at the click, with no change
        // of mode still pending.
        ed->edit_mode_requested = false;
        ed->edit_mode_applied = false;
        ClickAt(OnScreen({2.0f, 0.0f, -4.0f}));
        EXPECT_FALSE(ed->IsSelected(other));
    }

    // The interface view shows the same camera in a smaller rectangle: a click there picks
    // through that rectangle, and its gizmo drags there as the scene view's does.
    TEST_F(viewport_window, TheInterfaceViewPicksAndCarriesTheGizmoAsTheSceneViewDoes)
    {
        const u32 box = Box({0.0f, 0.0f, -4.0f});
        const u32 other = Box({2.0f, 0.0f, -4.0f});
        Frames(3);
        ASSERT_GT(viewport->interface_max.x, viewport->interface_min.x);
        ASSERT_GT(viewport->interface_min.x, viewport->scene_max.x - 1.0f) << "the interface view stands right of the scene view";

        // Picking the other box first makes both clicks change the selection, so neither passes on
        // an old one, and it leaves the middle box selected for the drag.
        ClickAt(OnScreen({2.0f, 0.0f, -4.0f}, true));
        ASSERT_TRUE(ed->IsSelected(other));
        ClickAt(OnScreen({0.0f, 0.0f, -4.0f}, true));
        ASSERT_TRUE(ed->IsSelected(box));

        // The square in the gizmo's middle moves the box in the screen's plane: it follows the
        // pointer across the interface view. Carried on through the scene view's larger
        // rectangle instead, the pointer would stand far right of that and throw the box away.
        Frames(1);
        const ImVec2 from = OnScreen({0.0f, 0.0f, -4.0f}, true);
        const ImVec2 by{24.0f, -12.0f};
        const transform& moved = *w->Find<transform>(box);
        const auto box_on_screen = [&] { return OnScreen({moved.Position.x, moved.Position.y, moved.Position.z}, true); };
        // Where the box stands after each frame of the drag, the button still held.
        std::vector<ImVec2> held;
        script.push_back([this, from](ImGuiIO& io) { io.MousePos = mouse = from; });
        script.push_back([](ImGuiIO& io) { io.MouseDown[0] = true; });
        for (int i = 1; i <= 6; ++i)
            script.push_back([&, i](ImGuiIO& io) {
                // A step runs before its frame is processed, so it sees the box as the previous
                // step left it. The first step has nothing to record, and the extra step after the
                // loop records the sixth place: 5 + 1 = 6.
                if (i > 1) held.push_back(box_on_screen());
                io.MousePos = mouse = {from.x + by.x * i / 6.0f, from.y + by.y * i / 6.0f};
                io.MouseDown[0] = true;
            });
        script.push_back([&](ImGuiIO& io) {
            held.push_back(box_on_screen());
            io.MouseDown[0] = true;
        });
        script.push_back([](ImGuiIO& io) { io.MouseDown[0] = false; });
        Play();

        EXPECT_EQ(transform_gizmo::LastDraggedHandle(), transform_gizmo::move_screen);
        ASSERT_EQ(held.size(), 6u);
        for (std::size_t i = 0; i < held.size(); ++i)
        {
            // held[i] belongs to step i + 1: held[2] is expected half way, 12 pixels right of the
            // start and 6 above it.
            const float part = std::min(1.0f, static_cast<float>(i + 1) / 6.0f);
            EXPECT_NEAR(held[i].x, from.x + by.x * part, 1.5f) << "frame " << i + 1 << " of the drag";
            EXPECT_NEAR(held[i].y, from.y + by.y * part, 1.5f) << "frame " << i + 1 << " of the drag";
        }
        EXPECT_NEAR(box_on_screen().x, from.x + by.x, 1.5f);
        EXPECT_NEAR(box_on_screen().y, from.y + by.y, 1.5f);
        EXPECT_TRUE(ed->IsSelected(box)) << "a drag on a handle selects nothing";
        EXPECT_EQ(w->Find<transform>(other)->Position.x, 2.0f);
    }
}
