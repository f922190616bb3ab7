/*
 * Draws the gizmo's rotation rings, translation arrows and scale handles into the shared context's
 * draw list, where later shapes cover earlier ones. Each of the three drawing routines returns at
 * once if its operation bits are absent or no draw list is set, then colours the handle named by
 * `kind` as selected. Handle shapes are built in model space, multiplied by `screen_factor` and
 * projected through `mvp`; drag feedback starts from world-space values and goes through
 * `view_projection`. While a drag lasts, the routine whose range holds `kind` also prints the
 * current change as text. The context must therefore already hold this frame's matrices and drag
 * values.
 */
#include "editor/transform_gizmo_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include <cstdio>
#include <vector>

namespace transform_gizmo::details
{
    namespace
    {
        // Packed as alpha, blue, green, red from the high byte down, ImGui's default order, so X
        // is red, Y green and Z blue. The plane colours repeat these with a lower alpha.
        constexpr ImU32 axis_colours[3] = {0xFF0000AA, 0xFF00AA00, 0xFFAA0000};
        constexpr ImU32 plane_colours[3] = {0x610000AA, 0x6100AA00, 0x61AA0000};
        constexpr ImU32 selection_colour = 0x8A1080FF;
        constexpr ImU32 centre_colour = 0xFFFFFFFF;
        constexpr ImU32 hatch_colour = 0x80000000;
        constexpr ImU32 translation_trail_colour = 0xAAAAAAAA;
        constexpr ImU32 unscaled_marker_colour = 0xFF404040;
        constexpr ImU32 rotation_fill_colour = 0x801080FF;
        constexpr ImU32 rotation_outline_colour = 0xFF1080FF;
        constexpr ImU32 text_shadow_colour = 0xFF000000;
        constexpr ImU32 text_colour = 0xFFFFFFFF;
        constexpr float handle_radius = 6.0f;
        constexpr int half_circle_segments = 64;
        // Corners as fractions of a plane's two directions, with the same limits as
        // `plane_square_min` and `plane_square_max`. They run round the square in order, which the
        // closed outline and the convex fill both need.
        constexpr float plane_quad[4][2] = {{0.5f, 0.5f}, {0.5f, 0.8f}, {0.8f, 0.8f}, {0.8f, 0.5f}};

        ImVec2 ToImVec(const glm::vec2& v) { return {v.x, v.y}; }

        // For model-space points only; world-space points need `view_projection`, or the model
        // matrix would be applied twice.
        glm::vec2 Project(const glm::vec3& model_point) { return ScreenPos(model_point, Context().mvp); }

        void ReadOut(const glm::vec2& anchor, const char* text)
        {
            ImDrawList* list = Context().draw_list;
            // The shadow goes first, one pixel further down and right, so that the text lands on
            // top of it.
            list->AddText(ImVec2(anchor.x + 15.0f, anchor.y + 15.0f), text_shadow_colour, text);
            list->AddText(ImVec2(anchor.x + 14.0f, anchor.y + 14.0f), text_colour, text);
        }

        // Entry 0 the centre, 1 + i axis i, 4 + i plane i (translation only).
        void ComputeColors(ImU32* colours, i32 kind, i32 group)
        {
            // This branch fills all seven entries; the one for rotation and scale fills only 0 to
            // 3, so callers in those groups must not read the plane entries.
            if (group == translate)
            {
                colours[0] = kind == move_screen ? selection_colour : centre_colour;
                for (int i = 0; i < 3; ++i)
                {
                    // Relies on the X, Y, Z order of `handle_kind`: for i = 2, `move_x + i` is 3,
                    // `move_z`. Reordering the enum would highlight the wrong handle.
                    colours[1 + i] = kind == move_x + i ? selection_colour : axis_colours[i];
                    // Dragging in the screen plane lights up the three plane squares along with
                    // the centre.
                    colours[4 + i] = kind == move_yz + i || kind == move_screen ? selection_colour : plane_colours[i];
                }
                return;
            }
            // In both groups the fourth handle follows the three axes: 8 + 3 is
            // `rotate_about_screen` and 12 + 3 is `scale_uniform`.
            const i32 first = group == rotate ? rotate_about_x : scale_along_x;
            colours[0] = kind == first + 3 ? selection_colour : centre_colour;
            for (int i = 0; i < 3; ++i) colours[1 + i] = kind == first + i ? selection_colour : axis_colours[i];
        }

        // Dashes over a handle that points along the model's negative axis.
        void DrawHatchedAxis(const glm::vec3& axis)
        {
            const context& g = Context();
            // Nine dashes with equal gaps: k = 2 covers 0.10 to 0.15 of the axis, and k = 18 ends
            // at 0.95, short of the tip.
            for (int k = 2; k < 20; k += 2)
            {
                const glm::vec2 from = Project(axis * 0.05f * static_cast<float>(k) * g.screen_factor);
                const glm::vec2 to = Project(axis * 0.05f * static_cast<float>(k + 1) * g.screen_factor);
                g.draw_list->AddLine(ToImVec(from), ToImVec(to), hatch_colour, 6.0f);
            }
        }
    }

    void DrawRotationGizmo(i32 operation, i32 kind)
    {
        context& g = Context();
        if (!(operation & rotate) || !g.draw_list) return;
        ImU32 colours[7];
        ComputeColors(colours, kind, rotate);

        const glm::vec3 camera = Normalised(TransformVector(g.camera_dir, g.model_inverse));
        // The smallest screen ring, 6% of the view height; the axis rings below may enlarge it.
        // The value stays in the context after drawing.
        g.ring_radius = 0.06f * g.height;
        const int multiplier = (operation & rotate_screen) ? 1 : 2;
        // The extra point closes off the arc: with the screen ring present there are 65 points,
        // and j = 64 lands exactly pi after `start`.
        const int count = half_circle_segments * multiplier + 1;
        const glm::vec2 centre = Project(glm::vec3(0.0f));
        std::vector<ImVec2> points(static_cast<std::size_t>(count));
        const float c[3] = {camera.x, camera.y, camera.z};
        for (int a = 0; a < 3; ++a)
        {
            // The loop runs Z, Y, X: shifting `rotate_z` (32) by a gives 32, 16, 8, and `colours[3
            // - a]` follows the same order.
            if (!(operation & (rotate_z >> a))) continue;
            const float start = std::atan2(c[(4 - a) % 3], c[(3 - a) % 3]) + pi / 2.0f;
            for (int j = 0; j < count; ++j)
            {
                const float angle = start + static_cast<float>(multiplier) * pi * static_cast<float>(j) / half_circle_segments;
                const float p[3] = {std::cos(angle), std::sin(angle), 0.0f};
                // Rotating the indices puts the zero component on the ring's own axis: a = 0 gives
                // (cos, sin, 0), a = 1 gives (sin, 0, cos) and a = 2 gives (0, cos, sin). The
                // `atan2` arguments above are permuted to match, so change them together.
                const glm::vec3 on_ring = glm::vec3(p[a], p[(a + 1) % 3], p[(a + 2) % 3]) * g.screen_factor;
                points[static_cast<std::size_t>(j)] = ToImVec(Project(on_ring));
            }
            g.draw_list->AddPolyline(points.data(), count, colours[3 - a], 0, 2.0f);
            const float reach = glm::length(glm::vec2(points[0].x, points[0].y) - centre);
            if (reach > g.ring_radius) g.ring_radius = reach;
        }
        // Must follow the axis rings, because they settle the radius.
        if (operation & rotate_screen) g.draw_list->AddCircle(ToImVec(centre), g.ring_radius, colours[0], half_circle_segments, 3.0f);

        if (g.dragging && kind >= rotate_about_x && kind <= rotate_about_screen)
        {
            std::vector<ImVec2> fan(half_circle_segments);
            fan[0] = ToImVec(centre);
            for (int j = 1; j < half_circle_segments; ++j)
            {
                // Starts at zero for j = 1, so `fan[1]` marks the direction in which the drag
                // began; the text is anchored there.
                const float angle = g.rotation_angle * static_cast<float>(j - 1) / static_cast<float>(half_circle_segments - 1);
                // The drag plane's xyz is its normal and serves as the turning axis; its w, the
                // plane's offset, is dropped.
                const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), angle, glm::vec3(g.drag_plane));
                const glm::vec3 offset = TransformVector(g.rotation_vector_source, turn) * g.screen_factor;
                fan[static_cast<std::size_t>(j)] = ToImVec(ScreenPos(offset + Position(g.model), g.view_projection));
            }
            g.draw_list->AddConvexPolyFilled(fan.data(), half_circle_segments, rotation_fill_colour);
            g.draw_list->AddPolyline(fan.data(), half_circle_segments, rotation_outline_colour, ImDrawFlags_Closed, 2.0f);

            static constexpr const char* formats[4] = {"X : %5.2f deg %5.2f rad", "Y : %5.2f deg %5.2f rad", "Z : %5.2f deg %5.2f rad",
                                                       "Screen : %5.2f deg %5.2f rad"};
            char text[512];
            // The stored angle is in radians: pi / 2 prints as 90.00 deg and 1.57 rad.
            std::snprintf(text, sizeof(text), formats[kind - rotate_about_x], g.rotation_angle / pi * 180.0f, g.rotation_angle);
            ReadOut({fan[1].x, fan[1].y}, text);
        }
    }

    void DrawTranslationGizmo(i32 operation, i32 kind)
    {
        const context& g = Context();
        if (!(operation & translate) || !g.draw_list) return;
        ImU32 colours[7];
        ComputeColors(colours, kind, translate);
        const glm::vec2 origin = ScreenPos(Position(g.model), g.view_projection);

        for (int i = 0; i < 3; ++i)
        {
            const tripod layout = TripodAxis(i);
            if (layout.axis_visible && (operation & (translate_x << i)))
            {
                const glm::vec2 base = Project(layout.axis * g.screen_factor * axis_base);
                const glm::vec2 tip = Project(layout.axis * g.screen_factor);
                g.draw_list->AddLine(ToImVec(base), ToImVec(tip), colours[1 + i], 3.0f);
                // Six pixels from the tip back towards the origin. `Normalised` returns a zero
                // vector unchanged, so an axis seen end-on collapses the arrowhead instead of
                // dividing by zero.
                const glm::vec2 d = glm::vec2(Normalised(glm::vec3(origin - tip, 0.0f))) * 6.0f;
                const glm::vec2 o(d.y, -d.x);
                // With the origin at (100, 100) and the tip at (200, 100), d is (-6, 0) and o is
                // (0, 6), giving an apex at (206, 100) and corners at (194, 106) and (194, 94).
                g.draw_list->AddTriangleFilled(ToImVec(tip - d), ToImVec(tip + d + o), ToImVec(tip + d - o), colours[1 + i]);
                if (g.axis_factor[i] < 0.0f) DrawHatchedAxis(layout.axis);
            }
            // Both axes of the plane must be enabled: `translate_x | translate_y` shows the XY
            // square alone.
            if (layout.plane_visible && (operation & plane_masks[i]) == plane_masks[i])
            {
                ImVec2 quad[4];
                for (int k = 0; k < 4; ++k)
                    quad[k] = ToImVec(Project((layout.plane_x * plane_quad[k][0] + layout.plane_y * plane_quad[k][1]) * g.screen_factor));
                g.draw_list->AddPolyline(quad, 4, axis_colours[i], ImDrawFlags_Closed, 1.0f);
                g.draw_list->AddConvexPolyFilled(quad, 4, colours[4 + i]);
            }
        }
        g.draw_list->AddCircleFilled(ToImVec(g.square_centre), handle_radius, colours[0], 32);

        if (g.dragging && kind >= move_x && kind <= move_screen)
        {
            const glm::vec2 source = ScreenPos(g.matrix_origin, g.view_projection);
            const glm::vec2 destination = ScreenPos(Position(g.model), g.view_projection);
            g.draw_list->AddCircle(ToImVec(source), handle_radius, translation_trail_colour);
            g.draw_list->AddCircle(ToImVec(destination), handle_radius, translation_trail_colour);
            // Trims five pixels off each end so the line stops just inside the circles; with no
            // movement yet it is zero.
            const glm::vec2 d = glm::vec2(Normalised(glm::vec3(destination - source, 0.0f))) * 5.0f;
            g.draw_list->AddLine(ToImVec(source + d), ToImVec(destination - d), translation_trail_colour, 2.0f);

            static constexpr const char* formats[7] = {"X : %5.3f", "Y : %5.3f", "Z : %5.3f", "Y : %5.3f Z : %5.3f",
                                                       "X : %5.3f Z : %5.3f", "X : %5.3f Y : %5.3f", "X : %5.3f Y : %5.3f Z : %5.3f"};
            // Row for row with `formats`. For `move_yz` and a move of (1, 2, 3), row 3 picks 2 and
            // 3; the trailing zeros only fill the row, as `snprintf` ignores arguments the format
            // does not use.
            static constexpr int components[7][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {0, 1, 2}};
            const glm::vec3 moved = Position(g.model) - g.matrix_origin;
            const int* pick = components[kind - move_x];
            char text[512];
            std::snprintf(text, sizeof(text), formats[kind - move_x], moved[pick[0]], moved[pick[1]], moved[pick[2]]);
            ReadOut(destination, text);
        }
    }

    void DrawScaleGizmo(i32 operation, i32 kind)
    {
        const context& g = Context();
        if (!(operation & scale) || !g.draw_list) return;
        ImU32 colours[7];
        ComputeColors(colours, kind, scale);
        // Outside a drag the handles sit at factor 1, whatever `g.scale` still holds.
        const glm::vec3 shown = g.dragging ? g.scale : glm::vec3(1.0f);

        for (int i = 0; i < 3; ++i)
        {
            const tripod layout = TripodAxis(i);
            if (!(operation & (scale_x << i)) || !layout.axis_visible) continue;
            const bool with_arrow = (operation & (translate_x << i)) != 0;
            const float marker = with_arrow ? scale_handle_after_arrow : 1.0f;
            const glm::vec2 base = Project(layout.axis * g.screen_factor * axis_base);
            const glm::vec2 unscaled_tip = Project(layout.axis * marker * g.screen_factor);
            // The drag's factor stretches the handle: at factor 2 beyond an arrow, the tip lies at
            // 1.4 * 2 = 2.8 times `screen_factor`.
            const glm::vec2 tip = Project(layout.axis * marker * shown[i] * g.screen_factor);
            if (g.dragging)
            {
                // Grey marks for the unscaled length, drawn first so the coloured handle covers
                // them where they overlap.
                g.draw_list->AddLine(ToImVec(base), ToImVec(unscaled_tip), unscaled_marker_colour, 3.0f);
                g.draw_list->AddCircleFilled(ToImVec(unscaled_tip), handle_radius, unscaled_marker_colour);
            }
            // When the axis also has a translation arrow, the shaft is left out until a drag needs
            // it to show the stretch.
            if (!with_arrow || g.dragging) g.draw_list->AddLine(ToImVec(base), ToImVec(tip), colours[1 + i], 3.0f);
            g.draw_list->AddCircleFilled(ToImVec(tip), handle_radius, colours[1 + i]);
            if (g.axis_factor[i] < 0.0f) DrawHatchedAxis(layout.axis * shown[i]);
        }
        g.draw_list->AddCircleFilled(ToImVec(g.square_centre), handle_radius, colours[0], 32);

        if (g.dragging && kind >= scale_along_x && kind <= scale_uniform)
        {
            static constexpr const char* formats[4] = {"X : %5.2f", "Y : %5.2f", "Z : %5.2f", "XYZ : %5.2f"};
            // Uniform scale prints one number, taken from the Y factor.
            static constexpr int components[4] = {0, 1, 2, 1};
            char text[512];
            std::snprintf(text, sizeof(text), formats[kind - scale_along_x], shown[components[kind - scale_along_x]]);
            ReadOut(ScreenPos(Position(g.model), g.view_projection), text);
        }
    }
}
