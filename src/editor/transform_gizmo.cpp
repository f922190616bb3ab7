/*
 * Provides the mouse handles that move, scale and rotate a 4x4 matrix in a view. One shared
 * context carries the camera, view rectangle, mouse ray and current drag between calls. BeginFrame
 * or SetDrawList chooses where to draw and SetViewRect sets the area; Manipulate then recomputes
 * the context, offers the matrix to translation, scale and rotation in that order, and draws the
 * handles. The first handler to claim the mouse sets kind, which makes the later ones step aside.
 * A press on a handle starts a drag that lasts until the button is up, and each frame's result is
 * written into the caller's matrix.
 */
#include "editor/transform_gizmo.h"

#include "editor/transform_gizmo_context.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace transform_gizmo::details
{
    // Created on first use and shared by every call, so there is one drag at a time.
    context& Context()
    {
        static context instance;
        return instance;
    }

    // Measures a model-space segment as it appears on screen. Dividing y by width / height gives
    // both axes the same unit: in a 1600 by 800 view the ratio is 2, so a y distance of 0.5 counts
    // as 0.25, and both are 200 pixels.
    float ClipSpaceLength(const glm::vec3& start, const glm::vec3& end)
    {
        const context& g = Context();
        glm::vec4 a = g.mvp * glm::vec4(start, 1.0f);
        glm::vec4 b = g.mvp * glm::vec4(end, 1.0f);
        // A point level with the camera has w near 0 and is left undivided, which avoids infinite
        // coordinates.
        if (std::fabs(a.w) > epsilon) a /= a.w;
        if (std::fabs(b.w) > epsilon) b /= b.w;
        glm::vec2 d(b.x - a.x, b.y - a.y);
        d.y /= g.display_ratio;
        return glm::length(d);
    }

    // Gives the on-screen area of the parallelogram as base times height: the length of side a
    // times the distance of b from it. Sides (0.2, 0) and (0.1, 0.3) give 0.2 * 0.3 = 0.06. A
    // plane seen edge-on comes out near 0.
    float ClipSpaceParallelogram(const glm::vec3& origin, const glm::vec3& a, const glm::vec3& b)
    {
        const context& g = Context();
        glm::vec4 points[3] = {g.mvp * glm::vec4(origin, 1.0f), g.mvp * glm::vec4(a, 1.0f), g.mvp * glm::vec4(b, 1.0f)};
        for (glm::vec4& p : points)
            if (std::fabs(p.w) > epsilon) p /= p.w;
        glm::vec2 side_a(points[1] - points[0]);
        glm::vec2 side_b(points[2] - points[0]);
        side_a.y /= g.display_ratio;
        side_b.y /= g.display_ratio;
        // A side of no length cannot be normalised; the zero normal makes the area 0.
        const glm::vec2 normal = glm::length(side_a) > 0.0f ? glm::normalize(glm::vec2(-side_a.y, side_a.x)) : glm::vec2(0.0f);
        return glm::length(side_a) * std::fabs(glm::dot(normal, side_b));
    }

    // Gives handle axis i and the two axes that span its plane, in model space; i = 0 gives x with
    // y and z. Each is flipped to the side that looks longer on screen.
    tripod TripodAxis(int i)
    {
        context& g = Context();
        const glm::vec3 units[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        const int x = (i + 1) % 3;
        const int y = (i + 2) % 3;
        // During a drag the stored flips and visibility are reused, so a handle cannot change
        // sides or vanish under the mouse.
        if (g.dragging)
            return {units[i] * g.axis_factor[i], units[x] * g.axis_factor[x], units[y] * g.axis_factor[y], g.axis_visible[i], g.plane_visible[i]};

        // Returns -1 when the opposite direction looks clearly longer. The epsilon keeps
        // near-equal lengths at +1, so rounding does not make the handle flicker.
        const auto factor = [](const glm::vec3& d) {
            const float along = ClipSpaceLength(glm::vec3(0.0f), d);
            const float against = ClipSpaceLength(glm::vec3(0.0f), -d);
            return along < against && std::fabs(along - against) > epsilon ? -1.0f : 1.0f;
        };
        g.axis_factor[i] = factor(units[i]);
        g.axis_factor[x] = factor(units[x]);
        g.axis_factor[y] = factor(units[y]);
        tripod result{units[i] * g.axis_factor[i], units[x] * g.axis_factor[x], units[y] * g.axis_factor[y], false, false};
        // Visibility is judged at gizmo size, hence the screen factor: an axis pointing at the
        // camera or a plane seen edge-on is too small to use.
        result.axis_visible = ClipSpaceLength(glm::vec3(0.0f), result.axis * g.screen_factor) > min_visible_axis;
        result.plane_visible = ClipSpaceParallelogram(glm::vec3(0.0f), result.plane_x * g.screen_factor, result.plane_y * g.screen_factor) > min_visible_plane;
        g.axis_visible[i] = result.axis_visible;
        g.plane_visible[i] = result.plane_visible;
        return result;
    }
}

namespace transform_gizmo
{
    using namespace details;

    namespace
    {
        // Reads 16 floats in glm's memory order, column after column. ToFloats writes them back in
        // the same order.
        glm::mat4 FromFloats(const float* values)
        {
            glm::mat4 m;
            std::memcpy(&m[0][0], values, sizeof(float) * 16);
            return m;
        }

        void ToFloats(const glm::mat4& m, float* values) { std::memcpy(values, &m[0][0], sizeof(float) * 16); }

        glm::vec2 Mouse() { return {ImGui::GetIO().MousePos.x, ImGui::GetIO().MousePos.y}; }

        bool MouseInSquare(const context& g)
        {
            return g.mouse.x >= g.square_min.x && g.mouse.x <= g.square_max.x && g.mouse.y >= g.square_min.y && g.mouse.y <= g.square_max.y;
        }

        // A drag starts only on the press itself, and never from a click meant for a widget.
        bool CanStartDrag()
        {
            // A widget hovered in this frame or the one before, or one being held, keeps the press
            // for itself.
            const ImGuiContext& imgui = *ImGui::GetCurrentContext();
            return ImGui::IsMouseClicked(0) && imgui.HoveredId == 0 && imgui.HoveredIdPreviousFrame == 0 && !ImGui::IsAnyItemActive();
        }

        // The plane through the model's origin that contains `axis` and faces the camera best,
        // so a drag along the axis follows the mouse from any view.
        glm::vec3 CameraFacingNormal(const context& g, const glm::vec3& axis)
        {
            const glm::vec3 to_model = Normalised(Position(g.model) - g.camera_eye);
            // For a unit axis the double cross product leaves the part of to_model at right angles
            // to it, reversed. Axis (1, 0, 0) and view direction (0.6, 0, -0.8) give (0, 0, 0.8),
            // normalised to (0, 0, 1).
            const glm::vec3 normal = glm::cross(axis, glm::cross(axis, to_model));
            // Looking straight along the axis leaves no such part, so the axis itself stands in.
            return glm::length(normal) > epsilon ? glm::normalize(normal) : axis;
        }

        // Turns the mouse position into a world-space ray by unprojecting it at two depths. Pixels
        // map to -1..1 across the view rectangle, so 600 in a view 800 wide starting at 0 gives
        // 0.5. y is flipped, because screen y grows downwards.
        void MouseRay(context& g)
        {
            const glm::mat4 inverse = glm::inverse(g.projection * g.view);
            const float mx = 2.0f * (g.mouse.x - g.x) / g.width - 1.0f;
            const float my = 2.0f * (1.0f - (g.mouse.y - g.y) / g.height) - 1.0f;
            // The reversed flag swaps the two depths, and with them the direction of the ray.
            const float z_near = g.reversed ? 1.0f - epsilon : 0.0f;
            const float z_far = g.reversed ? 0.0f : 1.0f - epsilon;
            glm::vec4 origin = inverse * glm::vec4(mx, my, z_near, 1.0f);
            origin /= origin.w;
            glm::vec4 end = inverse * glm::vec4(mx, my, z_far, 1.0f);
            end /= end.w;
            g.ray_origin = glm::vec3(origin);
            g.ray_vector = Normalised(glm::vec3(end - origin));
        }

        // Refreshes everything the hit tests and handlers read. The order counts: the screen
        // factor needs mvp, the model inverse and the camera axes, and the mouse ray needs the
        // reversed flag and the mouse position.
        void ComputeContext(const float* view, const float* projection, const float* matrix)
        {
            context& g = Context();
            g.view = FromFloats(view);
            g.projection = FromFloats(projection);
            g.model_source = FromFloats(matrix);
            g.model = g.model_source;
            for (int i = 0; i < 3; ++i)
            {
                // Takes the scale out of the model's axes and keeps it aside, so handles do not
                // stretch with the object. A column (0, 2, 0) becomes (0, 1, 0) with 2 remembered.
                // A zero column stays as it is, to avoid a division by zero.
                const float length = glm::length(Axis(g.model_source, i));
                g.model_scale_origin[i] = length;
                if (length > 0.0f) g.model[i] /= length;
            }
            g.model_inverse = glm::inverse(g.model);
            g.view_projection = g.projection * g.view;
            g.mvp = g.view_projection * g.model;

            // The inverse view maps camera space to world space, so its columns are the camera's
            // axes and position.
            const glm::mat4 view_inverse = glm::inverse(g.view);
            g.camera_right = glm::vec3(view_inverse[0]);
            g.camera_up = glm::vec3(view_inverse[1]);
            g.camera_dir = glm::vec3(view_inverse[2]);
            g.camera_eye = glm::vec3(view_inverse[3]);

            const glm::vec4 near_point = g.projection * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
            const glm::vec4 far_point = g.projection * glm::vec4(0.0f, 0.0f, 2.0f, 1.0f);
            // Set when projected depth falls between view-space z 1 and z 2.
            g.reversed = near_point.z / near_point.w > far_point.z / far_point.w;

            // Measures how long one world unit across the view looks at the model's origin. The
            // factor makes the gizmo cover gizmo_size_clip there, so it keeps its screen size at
            // any distance: if a unit looks half as long, the factor doubles.
            const float unit = ClipSpaceLength(glm::vec3(0.0f), TransformVector(g.camera_right, g.model_inverse));
            g.screen_factor = unit > 0.0f ? g.gizmo_size_clip / unit : 1.0f;

            // The centre square is kept in screen pixels, so the mouse can be compared with it
            // directly.
            g.square_centre = ScreenPos(glm::vec3(0.0f), g.mvp);
            g.square_min = g.square_centre - glm::vec2(square_half_size);
            g.square_max = g.square_centre + glm::vec2(square_half_size);

            g.mouse = Mouse();
            MouseRay(g);
        }

        // Stores the plane the drag runs in and the point where the press met it.
        void StartPlaneDrag(context& g, const glm::vec3& normal)
        {
            g.drag_plane = MakePlane(Position(g.model), normal);
            g.drag_plane_origin = g.ray_origin + g.ray_vector * RayPlane(g.ray_origin, g.ray_vector, g.drag_plane);
            g.matrix_origin = Position(g.model);
            // The grab offset is stored in gizmo units. Multiplying by the current screen factor
            // later keeps the grabbed spot under the mouse even if the camera distance changes
            // during the drag.
            g.relative_origin = (g.drag_plane_origin - Position(g.model)) / g.screen_factor;
        }

        // On entry kind must be no_handle, or an earlier handler has the mouse; on return it names
        // the handle hovered or dragged. The result tells whether the drag moved the matrix.
        bool HandleTranslation(float* matrix, i32 operation, i32& kind)
        {
            context& g = Context();
            if (!(operation & translate) || kind != no_handle) return false;
            const bool own_drag = g.dragging && g.current_kind >= move_x && g.current_kind <= move_screen;
            // Only the handle being dragged answers while a drag lasts.
            if (g.dragging && !own_drag) return false;

            if (!own_drag)
            {
                kind = GetMoveType(operation);
                // Hovering is enough to ask for the mouse, so an application that honours ImGui's
                // capture flag leaves the coming press alone.
                if (kind != no_handle) ImGui::CaptureMouseFromApp();
                if (kind != no_handle && CanStartDrag())
                {
                    g.dragging = true;
                    g.current_kind = kind;
                    // Follows the handle numbering, which starts at 1 with move_x: three axes,
                    // three planes, then the screen handle.
                    const glm::vec3 normals[7] = {Axis(g.model, 0), Axis(g.model, 1), Axis(g.model, 2), Axis(g.model, 0),
                                                  Axis(g.model, 1), Axis(g.model, 2), -g.camera_dir};
                    glm::vec3 normal = normals[kind - 1];
                    // An axis cannot be its own plane normal: in a plane at right angles to it,
                    // mouse movement would have no part along the axis.
                    if (kind <= move_z) normal = CameraFacingNormal(g, normal);
                    StartPlaneDrag(g, normal);
                    g.translation_last_delta = glm::vec3(0.0f);
                }
                // The press frame only records the start; movement begins with the next call.
                return false;
            }

            ImGui::CaptureMouseFromApp();
            const float length = std::fabs(RayPlane(g.ray_origin, g.ray_vector, g.drag_plane));
            const glm::vec3 new_position = g.ray_origin + g.ray_vector * length;
            // New origin minus current origin. With the model at x = 2, grabbed at 2.5 and the
            // mouse now at 3.5, the offset of 0.5 gives an origin of 3 and a delta of 1.
            glm::vec3 delta = new_position - g.relative_origin * g.screen_factor - Position(g.model);
            if (g.current_kind <= move_z)
            {
                const glm::vec3 row = Axis(g.model, g.current_kind - move_x);
                // Keeps the part along the axis: (3, 1, 0) on the x axis becomes (3, 0, 0).
                delta = row * glm::dot(row, delta);
            }
            const bool changed = std::memcmp(&delta, &g.translation_last_delta, sizeof(delta)) != 0;
            g.translation_last_delta = delta;
            // Applies the move in world space to the matrix as given, with its scale still in it.
            ToFloats(glm::translate(glm::mat4(1.0f), delta) * g.model_source, matrix);
            // Checked after the write, so the movement of the release frame is kept.
            if (!ImGui::IsMouseDown(0)) g.dragging = false;
            kind = g.current_kind;
            return changed;
        }

        bool HandleScale(float* matrix, i32 operation, i32& kind)
        {
            context& g = Context();
            if (!(operation & scale) || kind != no_handle) return false;
            // A press falls through to the code below in the same frame. The mouse is still at its
            // starting point, so the factor comes out as 1.
            if (!g.dragging)
            {
                kind = GetScaleType(operation);
                if (kind != no_handle) ImGui::CaptureMouseFromApp();
                if (kind != no_handle && CanStartDrag())
                {
                    g.dragging = true;
                    g.current_kind = kind;
                    // The uniform handle takes its factor from horizontal mouse travel, so its
                    // plane has no say in the scale.
                    const glm::vec3 normal = kind == scale_uniform ? Axis(g.model, 2) : CameraFacingNormal(g, Axis(g.model, kind - scale_along_x));
                    StartPlaneDrag(g, normal);
                    g.scale = g.scale_last = glm::vec3(1.0f);
                    // The scale at the press is kept because the model's scale is read again each
                    // frame from a matrix already scaled. Multiplying the total factor by that
                    // would compound it.
                    g.scale_value_origin = g.model_scale_origin;
                    g.save_mouse_x = g.mouse.x;
                }
                if (!g.dragging) return false;
            }
            if (g.current_kind < scale_along_x || g.current_kind > scale_uniform) return false;

            ImGui::CaptureMouseFromApp();
            const float length = RayPlane(g.ray_origin, g.ray_vector, g.drag_plane);
            const glm::vec3 new_position = g.ray_origin + g.ray_vector * length;
            glm::vec3 delta = new_position - g.relative_origin * g.screen_factor - Position(g.model);
            if (g.current_kind == scale_uniform)
            {
                // Each pixel to the right of the press adds uniform_scale_per_pixel to 1, and
                // min_scale is the lower limit.
                g.scale = glm::vec3(std::max(1.0f + (g.mouse.x - g.save_mouse_x) * uniform_scale_per_pixel, min_scale));
            }
            else
            {
                const int a = g.current_kind - scale_along_x;
                const glm::vec3 row = Axis(g.model, a);
                delta = row * glm::dot(row, delta);
                const glm::vec3 base = g.drag_plane_origin - Position(g.model);
                // Distance from the origin to the press along the axis. The factor is the present
                // distance over this one: pressed at 0.5 and dragged to 1.0 gives 2.
                const float start = glm::dot(row, base);
                // A press right on the origin has no length to compare with: keep the scale.
                if (std::fabs(start) > epsilon) g.scale[a] = std::max(glm::dot(row, base + delta) / start, min_scale);
            }
            g.scale = glm::max(g.scale, glm::vec3(min_scale));
            const bool changed = std::memcmp(&g.scale, &g.scale_last, sizeof(g.scale)) != 0;
            g.scale_last = g.scale;
            // The scale was stripped from g.model, so the whole of it goes back in: a factor of 2
            // on a starting scale of 3 writes 6.
            ToFloats(g.model * glm::scale(glm::mat4(1.0f), g.scale * g.scale_value_origin), matrix);
            kind = g.current_kind;
            if (!ImGui::IsMouseDown(0))
            {
                g.dragging = false;
                g.scale = glm::vec3(1.0f);
            }
            return changed;
        }

        // Signed angle in the drag plane from the press direction to the mouse, between -pi and
        // pi. acos gives the size and the perpendicular gives the side. With normal +z and a press
        // towards +x the perpendicular is -y, so a mouse at +y gives plus 90 degrees.
        float AngleOnPlane(const context& g)
        {
            const float length = RayPlane(g.ray_origin, g.ray_vector, g.drag_plane);
            const glm::vec3 on_plane = Normalised(g.ray_origin + g.ray_vector * length - Position(g.model));
            const glm::vec3 perpendicular = Normalised(glm::cross(g.rotation_vector_source, glm::vec3(g.drag_plane)));
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // returns NaN.
            const float angle = std::acos(glm::clamp(glm::dot(on_plane, g.rotation_vector_source), -1.0f, 1.0f));
            return glm::dot(on_plane, perpendicular) < 0.0f ? angle : -angle;
        }

        bool HandleRotation(float* matrix, i32 operation, i32& kind)
        {
            context& g = Context();
            if (!(operation & rotate) || kind != no_handle) return false;
            if (!g.dragging)
            {
                kind = GetRotateType(operation);
                if (kind != no_handle) ImGui::CaptureMouseFromApp();
                if (kind != no_handle && CanStartDrag())
                {
                    g.dragging = true;
                    g.current_kind = kind;
                    const glm::vec3 normals[4] = {Axis(g.model, 0), Axis(g.model, 1), Axis(g.model, 2), -g.camera_dir};
                    // The ring lies in this plane, so its normal doubles as the rotation axis.
                    g.drag_plane = MakePlane(Position(g.model), normals[kind - rotate_about_x]);
                    const float length = RayPlane(g.ray_origin, g.ray_vector, g.drag_plane);
                    g.rotation_vector_source = Normalised(g.ray_origin + g.ray_vector * length - Position(g.model));
                    // Comes after the plane and the source direction are set, because AngleOnPlane
                    // reads both.
                    g.rotation_angle_origin = AngleOnPlane(g);
                }
                if (!g.dragging) return false;
            }
            if (g.current_kind < rotate_about_x || g.current_kind > rotate_about_screen) return false;

            ImGui::CaptureMouseFromApp();
            g.rotation_angle = AngleOnPlane(g);
            // The turn is multiplied in on the model's side, so the world axis is brought into
            // model space first.
            const glm::vec3 axis = Normalised(TransformVector(glm::vec3(g.drag_plane), g.model_inverse));
            // The incoming matrix already holds the earlier turns, so only the step since the last
            // frame is applied: from 30 to 35 degrees turns by 5.
            const float turn = g.rotation_angle - g.rotation_angle_origin;
            // A zero axis has no direction to turn about, so the model keeps its orientation.
            const glm::mat4 delta = glm::dot(axis, axis) < epsilon ? glm::mat4(1.0f) : glm::rotate(glm::mat4(1.0f), turn, axis);
            // Must be compared before the next line overwrites the previous angle.
            const bool changed = g.rotation_angle != g.rotation_angle_origin;
            g.rotation_angle_origin = g.rotation_angle;
            // The scale goes innermost, along the model's own axes, so turning does not shear the
            // object.
            ToFloats(g.model * delta * glm::scale(glm::mat4(1.0f), g.model_scale_origin), matrix);
            kind = g.current_kind;
            if (!ImGui::IsMouseDown(0)) g.dragging = false;
            return changed;
        }
    }

    // Opens a transparent window over the whole viewport just to obtain its draw list. It takes no
    // input, so clicks pass through to what lies beneath.
    void BeginFrame()
    {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->Pos);
        ImGui::SetNextWindowSize(viewport->Size);
        ImGui::PushStyleColor(ImGuiCol_WindowBg, 0);
        ImGui::PushStyleColor(ImGuiCol_Border, 0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
        ImGui::Begin("gizmo", nullptr, flags);
        // The list belongs to ImGui and is good for the current frame, so it has to be fetched
        // anew each frame. Drawing into it after End is allowed.
        Context().draw_list = ImGui::GetWindowDrawList();
        ImGui::End();
        ImGui::PopStyleVar();
        ImGui::PopStyleColor(2);
    }

    void SetDrawList(ImDrawList* draw_list) { Context().draw_list = draw_list; }

    // The rectangle uses the same screen coordinates as ImGui's mouse position. A height of 0
    // gives ratio 1 and not a division by zero.
    void SetViewRect(float x, float y, float width, float height)
    {
        context& g = Context();
        g.x = x;
        g.y = y;
        g.width = width;
        g.height = height;
        g.display_ratio = height > 0.0f ? width / height : 1.0f;
    }

    bool IsDragging() { return Context().dragging; }
    // The handlers leave current_kind in place on release, so this still names the last handle
    // when no drag is on.
    i32 LastDraggedHandle() { return Context().current_kind; }
    i32 LastOperation() { return Context().last_operation; }

    // Ends any drag and also clears the view rectangle and draw list, so both have to be set again
    // before the next Manipulate.
    void Reset() { Context() = context{}; }

    // Tests the mouse against the context as Manipulate last computed it. The centre square comes
    // first and needs every translate bit, as it moves along all axes.
    i32 GetMoveType(i32 operation)
    {
        const context& g = Context();
        if (!(operation & translate)) return no_handle;
        if (MouseInSquare(g) && (operation & translate) == translate) return move_screen;

        const glm::vec3 position = Position(g.model);
        for (int i = 0; i < 3; ++i)
        {
            tripod layout = TripodAxis(i);
            layout.axis = TransformVector(layout.axis, g.model);
            layout.plane_x = TransformVector(layout.plane_x, g.model);
            layout.plane_y = TransformVector(layout.plane_y, g.model);

            i32 found = no_handle;
            // This plane passes through the origin at right angles to the axis, which is where the
            // square handle for the other two axes lies.
            const float length = RayPlane(g.ray_origin, g.ray_vector, MakePlane(position, layout.axis));
            const glm::vec3 on_plane = g.ray_origin + g.ray_vector * length;
            const glm::vec2 base = ScreenPos(position + layout.axis * g.screen_factor * axis_base, g.view_projection);
            const glm::vec2 tip = ScreenPos(position + layout.axis * g.screen_factor, g.view_projection);
            // The axis is picked in pixels. The segment starts at axis_base and not at the origin,
            // which leaves the middle to the square.
            if (glm::length(ClosestOnSegment(g.mouse, base, tip) - g.mouse) < axis_pick_pixels && (operation & (translate_x << i)))
                found = move_x + i;

            // Dividing by the screen factor gives gizmo units, so the square's limits hold at any
            // distance.
            const float dx = glm::dot(layout.plane_x, on_plane - position) / g.screen_factor;
            const float dy = glm::dot(layout.plane_y, on_plane - position) / g.screen_factor;
            const auto inside = [](float v) { return v >= plane_square_min && v <= plane_square_max; };
            // Runs after the axis test, so where both match for the same i the plane wins.
            if (layout.plane_visible && inside(dx) && inside(dy) && (operation & plane_masks[i]) == plane_masks[i]) found = move_yz + i;
            if (found != no_handle) return found;
        }
        return no_handle;
    }

    i32 GetRotateType(i32 operation)
    {
        const context& g = Context();
        const float from_centre = glm::length(g.mouse - g.square_centre);
        // The screen ring takes a band two pixels wide: a radius of 90 accepts distances from 89
        // up to, but not including, 91.
        if ((operation & rotate_screen) && from_centre >= g.ring_radius - 1.0f && from_centre < g.ring_radius + 1.0f) return rotate_about_screen;

        const glm::vec3 position = Position(g.model);
        const glm::vec4 position_in_view = g.view * glm::vec4(position, 1.0f);
        for (int i = 0; i < 3; ++i)
        {
            if (!(operation & (rotate_x << i))) continue;
            const glm::vec4 plane = MakePlane(position, Axis(g.model, i));
            const glm::vec3 hit = g.ray_origin + g.ray_vector * RayPlane(g.ray_origin, g.ray_vector, plane);
            const glm::vec4 hit_in_view = g.view * glm::vec4(hit, 1.0f);
            // Only the half of each ring nearer the camera takes the mouse.
            if (std::fabs(position_in_view.z) - std::fabs(hit_in_view.z) < -epsilon) continue;
            // Pulls the hit point onto the ring itself, whose radius is the screen factor, so the
            // next line measures the mouse's pixel distance to the nearest part of the ring.
            const glm::vec3 local = TransformVector(Normalised(hit - position), g.model_inverse) * g.screen_factor;
            if (glm::length(ScreenPos(local, g.mvp) - g.mouse) < ring_pick_pixels) return rotate_about_x + i;
        }
        return no_handle;
    }

    // Like GetMoveType, the centre square has priority and needs every scale bit.
    i32 GetScaleType(i32 operation)
    {
        const context& g = Context();
        if (MouseInSquare(g) && (operation & scale) == scale) return scale_uniform;

        const glm::vec3 position = Position(g.model);
        for (int i = 0; i < 3; ++i)
        {
            if (!(operation & (scale_x << i))) continue;
            const glm::vec3 axis = TransformVector(TripodAxis(i).axis, g.model);
            const glm::vec3 hit = g.ray_origin + g.ray_vector * RayPlane(g.ray_origin, g.ray_vector, MakePlane(position, axis));
            // When the move arrow for this axis is shown too, it fills the axis up to 1, so the
            // scale handle takes the stretch from 1 to scale_handle_after_arrow. Otherwise it runs
            // from axis_base to 1.
            const bool beyond_arrow = (operation & (translate_x << i)) != 0;
            const float start = beyond_arrow ? 1.0f : axis_base;
            const float end = beyond_arrow ? scale_handle_after_arrow : 1.0f;
            const glm::vec2 a = ScreenPos(position + axis * g.screen_factor * start, g.view_projection);
            const glm::vec2 b = ScreenPos(position + axis * g.screen_factor * end, g.view_projection);
            const glm::vec2 p = ScreenPos(hit, g.view_projection);
            if (glm::length(ClosestOnSegment(p, a, b) - p) < axis_pick_pixels) return scale_along_x + i;
        }
        return no_handle;
    }

    // Reads the matrix, overwrites it while a drag lasts and returns whether that drag changed it.
    // SetViewRect and a draw list must be in place beforehand.
    bool Manipulate(const float* view, const float* projection, i32 operation, float* matrix)
    {
        ComputeContext(view, projection, matrix);
        i32 kind = no_handle;
        bool changed = HandleTranslation(matrix, operation, kind);
        // The handler stands left of ||, so it still runs when an earlier one reported a change.
        changed = HandleScale(matrix, operation, kind) || changed;
        changed = HandleRotation(matrix, operation, kind) || changed;
        Context().last_operation = operation;

        // Drawing follows the handlers, so kind already names the handle in use this frame.
        DrawRotationGizmo(operation, kind);
        DrawTranslationGizmo(operation, kind);
        DrawScaleGizmo(operation, kind);
        return changed;
    }
}
