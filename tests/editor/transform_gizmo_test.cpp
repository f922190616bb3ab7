/*
 * Plays mouse input into the gizmo frame by frame and checks which handle is found under the
 * pointer and what a drag does to the model matrix. Tests turn a point on the gizmo into a screen
 * position with Handle, feed it to Frame or Drag, then read the matrix and the gizmo's own
 * queries. The gizmo keeps its state outside the fixture, so it is reset before each test, and
 * frames must follow a real gesture: hover, press, move, release.
 */
#include "editor/transform_gizmo.h"
#include "editor/transform_gizmo_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

namespace
{
    namespace details = transform_gizmo::details;
    using namespace transform_gizmo;

    constexpr float view_width = 1280.0f;
    constexpr float view_height = 720.0f;

    // The gizmo in a window-less ImGui frame loop, seen by a camera above and to the side of
    // the model at the origin, so every axis, plane and ring shows.
    struct gizmo : ::testing::Test
    {
        ImGuiContext* imgui = nullptr;
        glm::mat4 view = glm::lookAtRH(glm::vec3(6.0f, 5.0f, 10.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        glm::mat4 projection = glm::perspectiveRH_NO(glm::radians(59.0f), view_width / view_height, 0.1f, 1000.0f);
        glm::mat4 model{1.0f};

        void SetUp() override
        {
            imgui = ImGui::CreateContext();
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize = ImVec2(view_width, view_height);
            io.IniFilename = nullptr;
            unsigned char* pixels = nullptr;
            int w = 0, h = 0;
            // No renderer runs here to build the font atlas, and NewFrame needs a built one.
            // Asking for the pixels builds it; the pixels themselves go unused.
            io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
            transform_gizmo::Reset();
        }

        void TearDown() override { ImGui::DestroyContext(imgui); }

        // One frame with the mouse at `at`; the Manipulate result.
        bool Frame(glm::vec2 at, bool down, i32 operation)
        {
            ImGuiIO& io = ImGui::GetIO();
            io.DeltaTime = 1.0f / 60.0f;
            io.MousePos = ImVec2(at.x, at.y);
            io.MouseDown[0] = down;
            ImGui::NewFrame();
            // Fetched after NewFrame, since ImGui starts this list afresh for each frame; it needs
            // no open window.
            SetDrawList(ImGui::GetForegroundDrawList());
            SetViewRect(0.0f, 0.0f, view_width, view_height);
            const bool changed = Manipulate(glm::value_ptr(view), glm::value_ptr(projection), operation, glm::value_ptr(model));
            ImGui::EndFrame();
            return changed;
        }

        // A model-space point (in units of the gizmo's size) on screen, after a settling frame.
        glm::vec2 Handle(glm::vec3 in_gizmo_units, i32 operation)
        {
            // The pointer is parked outside the view with the button up, so it rests on no handle
            // and starts no drag. These frames bring axis_factor, screen_factor and mvp up to date
            // with the current model and operation before they are read below.
            Frame({-100.0f, -100.0f}, false, operation);
            Frame({-100.0f, -100.0f}, false, operation);
            const details::context& g = details::Context();
            // The gizmo may draw an axis mirrored, and axis_factor carries that: with a factor of
            // -1, x = 0.6 becomes -0.6, so the point still lands on the drawn arrow. screen_factor
            // then turns gizmo units into model units.
            const glm::vec3 flipped = in_gizmo_units * glm::vec3(g.axis_factor[0], g.axis_factor[1], g.axis_factor[2]);
            return details::ScreenPos(flipped * g.screen_factor, g.mvp);
        }

        // Press at `from`, move by `by` in steps, release; the mouse is up on the last frame.
        void Drag(glm::vec2 from, glm::vec2 by, i32 operation, int steps = 10)
        {
            // The pointer rests on the handle for a frame, so the press is a change of the button
            // alone. The release frame repeats the last position, from + by, and adds no movement
            // of its own.
            Frame(from, false, operation);
            Frame(from, true, operation);
            for (int i = 1; i <= steps; ++i) Frame(from + by * (static_cast<float>(i) / steps), true, operation);
            Frame(from + by, false, operation);
        }

        float AxisLength(int i) const { return glm::length(glm::vec3(model[i])); }
    };

    struct hit_case
    {
        const char* what;
        i32 operation;
        glm::vec3 point; // in gizmo units, model space
        i32 expected;
    };

    TEST_F(gizmo, HitTestsFindTheHandleDrawnAtTheProjectedPoint)
    {
        // The square of 0.7071 taken twice adds up to 1, so the ring points lie on a circle of
        // radius 1, halfway between two axes.
        const float ring = 0.7071f;
        const hit_case cases[] = {
            {"X arrow", translate, {0.6f, 0.0f, 0.0f}, move_x},
            {"Y arrow", translate, {0.0f, 0.6f, 0.0f}, move_y},
            {"Z arrow", translate, {0.0f, 0.0f, 0.6f}, move_z},
            {"centre square", translate, {0.0f, 0.0f, 0.0f}, move_screen},
            {"centre without all three bits is the X arrow's foot", translate_x | translate_y, {0.0f, 0.0f, 0.0f}, move_x},
            {"YZ plane square", translate, {0.0f, 0.65f, 0.65f}, move_yz},
            {"XY plane square", translate, {0.65f, 0.65f, 0.0f}, move_xy},
            {"plane square needs both its bits", translate_y, {0.0f, 0.65f, 0.65f}, no_handle},
            {"X arrow absent without its bit", translate_y | translate_z, {0.6f, 0.0f, 0.0f}, no_handle},
            {"scale handle on X", scale, {0.6f, 0.0f, 0.0f}, scale_along_x},
            {"scale handle beyond the arrow", all_operations, {1.35f, 0.0f, 0.0f}, scale_along_x},
            {"uniform scale square", scale, {0.0f, 0.0f, 0.0f}, scale_uniform},
            {"near half of the Y ring", rotate, {ring, 0.0f, ring}, rotate_about_y},
            {"near half of the Z ring", rotate, {ring, ring, 0.0f}, rotate_about_z},
            {"near half of the X ring", rotate, {0.0f, ring, ring}, rotate_about_x},
            {"empty space", all_operations, {3.0f, 3.0f, 3.0f}, no_handle},
        };
        for (const hit_case& c : cases)
        {
            const glm::vec2 at = Handle(c.point, c.operation);
            // Handle leaves the pointer outside the view, so a frame with the pointer on the point
            // is needed before the hit tests are asked.
            Frame(at, false, c.operation);
            i32 found = no_handle;
            // Moving is asked first, then scaling, then turning, each only if its bits are set and
            // nothing was found before. The scale handle at 1.35 with all operations on is
            // therefore reached only if no move handle claims that point.
            if (c.operation & translate) found = GetMoveType(c.operation);
            if (found == no_handle && (c.operation & scale)) found = GetScaleType(c.operation);
            if (found == no_handle && (c.operation & rotate)) found = GetRotateType(c.operation);
            EXPECT_EQ(found, c.expected) << c.what;
        }
    }

    TEST_F(gizmo, RingsTakeTheMouseOnlyOnTheirNearHalf)
    {
        // The camera sits at +X, +Y, +Z: the Y ring's point towards it is near, the opposite far.
        const float ring = 0.7071f;
        const glm::vec2 near_point = Handle({ring, 0.0f, ring}, rotate_y);
        Frame(near_point, false, rotate_y);
        EXPECT_EQ(GetRotateType(rotate_y), rotate_about_y);
        const glm::vec2 far_point = Handle({-ring, 0.0f, -ring}, rotate_y);
        Frame(far_point, false, rotate_y);
        EXPECT_EQ(GetRotateType(rotate_y), no_handle);
    }

    TEST_F(gizmo, DraggingAnArrowMovesAlongItsAxisOnlyAndEndsOnRelease)
    {
        const glm::vec2 arrow = Handle({0.6f, 0.0f, 0.0f}, translate);
        const glm::vec2 tip = Handle({1.0f, 0.0f, 0.0f}, translate);
        Frame(arrow, false, translate);
        EXPECT_FALSE(Frame(arrow, true, translate)) << "the press itself moves nothing";
        EXPECT_TRUE(IsDragging());
        // Each step is the screen distance between 0.6 and 1.0 on the axis, so the pointer keeps
        // to the arrow's line. The release goes one step beyond the loop, so that movement made in
        // that very frame can be told apart.
        for (int i = 1; i <= 5; ++i) Frame(arrow + (tip - arrow) * static_cast<float>(i), true, translate);
        const float before_release = model[3].x;
        EXPECT_TRUE(Frame(arrow + (tip - arrow) * 6.0f, false, translate)) << "the release frame still moves";
        EXPECT_FALSE(IsDragging());
        // The factor makes growth count in the direction the arrow is drawn: with -1, going from
        // -2 to -2.4 compares as 2.4 against 2.
        EXPECT_GT(model[3].x * details::Context().axis_factor[0], before_release * details::Context().axis_factor[0]);
        EXPECT_NEAR(model[3].y, 0.0f, 1e-5f);
        EXPECT_NEAR(model[3].z, 0.0f, 1e-5f);
        EXPECT_EQ(LastDraggedHandle(), move_x);
        EXPECT_NEAR(AxisLength(0), 1.0f, 1e-6f);
    }

    TEST_F(gizmo, DraggingAPlaneSquareKeepsTheThirdCoordinate)
    {
        const glm::vec2 square = Handle({0.0f, 0.65f, 0.65f}, translate);
        Drag(square, {40.0f, -30.0f}, translate);
        EXPECT_EQ(LastDraggedHandle(), move_yz);
        EXPECT_NEAR(model[3].x, 0.0f, 1e-5f);
        EXPECT_GT(glm::length(glm::vec2(model[3].y, model[3].z)), 0.05f);
    }

    TEST_F(gizmo, UniformScaleFollowsHorizontalMovementAndStopsAtTheMinimum)
    {
        struct scale_case
        {
            float dx;
            float expected;
        };
        // A pixel to the right adds 0.01 to the scale: 100 gives 1 + 1 = 2 and -50 gives 0.5. At
        // -1000 the sum would be -9, so the lower limit of 0.001 holds. The vertical 37 passed to
        // Drag must have no effect.
        const scale_case cases[] = {{100.0f, 2.0f}, {50.0f, 1.5f}, {-50.0f, 0.5f}, {-1000.0f, 0.001f}};
        for (const scale_case& c : cases)
        {
            model = glm::mat4(1.0f);
            transform_gizmo::Reset();
            const glm::vec2 centre = Handle({0.0f, 0.0f, 0.0f}, scale);
            Drag(centre, {c.dx, 37.0f}, scale);
            EXPECT_EQ(LastDraggedHandle(), scale_uniform);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(AxisLength(i), c.expected, 1e-4f) << c.dx << " axis " << i;
        }
    }

    TEST_F(gizmo, AxisScaleChangesThatAxisOnly)
    {
        const glm::vec2 handle = Handle({0.6f, 0.0f, 0.0f}, scale);
        // The pointer ends twice as far from the centre as it began, 1.2 against 0.6, which is why
        // a scale of about 2 is expected.
        const glm::vec2 further = Handle({1.2f, 0.0f, 0.0f}, scale);
        Drag(handle, further - handle, scale);
        EXPECT_EQ(LastDraggedHandle(), scale_along_x);
        EXPECT_NEAR(AxisLength(0), 2.0f, 0.1f);
        EXPECT_NEAR(AxisLength(1), 1.0f, 1e-5f);
        EXPECT_NEAR(AxisLength(2), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::length(glm::vec3(model[3])), 0.0f, 1e-5f);
    }

    TEST_F(gizmo, RingDragTurnsAboutThatAxisAndKeepsScaleAndPosition)
    {
        // Scaling sits to the right of the translation, so it does not stretch the offset: x stays
        // 0.5. Starting away from scale 1 and the origin lets a drag that drops either be noticed.
        model = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.0f, 0.0f)), glm::vec3(2.0f));
        const float ring = 0.7071f;
        const glm::vec2 on_ring = Handle({ring, ring, 0.0f}, rotate_z);
        Frame(on_ring, false, rotate_z);
        ASSERT_EQ(GetRotateType(rotate_z), rotate_about_z);
        Drag(on_ring, {-60.0f, 40.0f}, rotate_z);
        EXPECT_EQ(LastDraggedHandle(), rotate_about_z);
        const glm::vec3 z_axis = glm::normalize(glm::vec3(model[2]));
        EXPECT_NEAR(z_axis.z, 1.0f, 1e-4f) << "a turn about Z keeps the Z axis";
        EXPECT_LT(glm::normalize(glm::vec3(model[0])).x, 0.999f) << "and turns X";
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(AxisLength(i), 2.0f, 1e-4f);
        EXPECT_NEAR(model[3].x, 0.5f, 1e-5f);
    }

    TEST_F(gizmo, APressWhileAWidgetIsActiveStartsNoDrag)
    {
        const glm::vec2 arrow = Handle({0.6f, 0.0f, 0.0f}, translate);
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(arrow.x, arrow.y);
        io.MouseDown[0] = true;
        // Frame cannot be used, because the widget has to become active after NewFrame and before
        // Manipulate. The pointer is on the arrow with the button freshly down, so the active
        // widget is what holds the drag back.
        ImGui::NewFrame();
        ImGui::Begin("widgets");
        ImGui::SetActiveID(ImGui::GetID("some widget"), ImGui::GetCurrentWindow());
        ImGui::End();
        SetDrawList(ImGui::GetForegroundDrawList());
        SetViewRect(0.0f, 0.0f, view_width, view_height);
        Manipulate(glm::value_ptr(view), glm::value_ptr(projection), translate, glm::value_ptr(model));
        ImGui::EndFrame();
        EXPECT_FALSE(IsDragging());
    }
}
