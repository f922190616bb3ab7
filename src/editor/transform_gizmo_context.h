#pragma once
#include "editor/transform_gizmo.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cmath>

struct ImDrawList;

// The gizmo's shared state and geometry, for its own two files (hit tests and drags, drawing).
// Matrices are the engine's column-major ones: a model's column i is its axis i, column 3 its
// position, and a point p goes through M as M * p.
namespace transform_gizmo::details
{
    inline constexpr float epsilon = 1.1920929e-7f;
    inline constexpr float pi = 3.14159265358979f;
    // Handles within this many pixels of the mouse are under it.
    inline constexpr float axis_pick_pixels = 12.0f;
    inline constexpr float ring_pick_pixels = 8.0f;
    inline constexpr float square_half_size = 10.0f;
    inline constexpr float min_scale = 0.001f;
    // Uniform scale doubles for every 100 pixels the mouse moves right.
    inline constexpr float uniform_scale_per_pixel = 0.01f;
    inline constexpr float plane_square_min = 0.5f;
    inline constexpr float plane_square_max = 0.8f;
    inline constexpr float axis_base = 0.1f;
    // With translation on the same axis the scale handle sits beyond the arrow.
    inline constexpr float scale_handle_after_arrow = 1.4f;
    inline constexpr float min_visible_axis = 0.02f;
    inline constexpr float min_visible_plane = 0.0025f;
    // Planes by index (YZ, ZX, XY): the translate bits both of their axes need.
    inline constexpr i32 plane_masks[3] = {translate_y | translate_z, translate_x | translate_z, translate_x | translate_y};

    struct context
    {
        ImDrawList* draw_list = nullptr;
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        float display_ratio = 1.0f;

        glm::mat4 view{1.0f}, projection{1.0f};
        glm::mat4 model{1.0f}, model_inverse{1.0f}, model_source{1.0f};
        glm::mat4 view_projection{1.0f}, mvp{1.0f};
        glm::vec3 model_scale_origin{1.0f};
        glm::vec3 camera_eye{0.0f}, camera_right{1.0f, 0.0f, 0.0f}, camera_dir{0.0f, 0.0f, 1.0f}, camera_up{0.0f, 1.0f, 0.0f};
        bool reversed = false;

        glm::vec3 ray_origin{0.0f}, ray_vector{0.0f, 0.0f, -1.0f};
        glm::vec2 mouse{0.0f};

        float screen_factor = 1.0f;
        glm::vec2 square_centre{0.0f}, square_min{0.0f}, square_max{0.0f};
        float ring_radius = 0.0f;

        bool dragging = false;
        i32 current_kind = no_handle;
        i32 last_operation = -1;

        glm::vec4 drag_plane{0.0f};
        glm::vec3 drag_plane_origin{0.0f}, matrix_origin{0.0f}, relative_origin{0.0f};

        glm::vec3 translation_last_delta{0.0f};
        glm::vec3 rotation_vector_source{0.0f};
        float rotation_angle = 0.0f, rotation_angle_origin = 0.0f;
        glm::vec3 scale{1.0f}, scale_value_origin{1.0f}, scale_last{1.0f};
        float save_mouse_x = 0.0f;

        float axis_factor[3] = {1.0f, 1.0f, 1.0f};
        bool axis_visible[3] = {true, true, true};
        bool plane_visible[3] = {true, true, true};

        float gizmo_size_clip = 0.1f;
    };

    context& Context();

    inline glm::vec3 Position(const glm::mat4& m) { return glm::vec3(m[3]); }
    inline glm::vec3 Axis(const glm::mat4& m, int i) { return glm::vec3(m[i]); }
    inline glm::vec3 TransformPoint(const glm::vec3& p, const glm::mat4& m) { return glm::vec3(m * glm::vec4(p, 1.0f)); }
    inline glm::vec3 TransformVector(const glm::vec3& v, const glm::mat4& m) { return glm::vec3(m * glm::vec4(v, 0.0f)); }
    inline glm::vec3 Normalised(const glm::vec3& v)
    {
        const float length = glm::length(v);
        return length > 0.0f ? v / length : v;
    }

    // A point through `m` to pixels of the view rectangle.
    inline glm::vec2 ScreenPos(const glm::vec3& p, const glm::mat4& m)
    {
        const context& g = Context();
        const glm::vec4 q = m * glm::vec4(p, 1.0f);
        return {g.x + g.width * (0.5f * q.x / q.w + 0.5f), g.y + g.height * (1.0f - (0.5f * q.y / q.w + 0.5f))};
    }

    inline glm::vec4 MakePlane(const glm::vec3& point, const glm::vec3& normal)
    {
        const glm::vec3 n = Normalised(normal);
        return {n, glm::dot(n, point)};
    }

    // The distance along the ray to the plane; -1 for a ray parallel to it.
    inline float RayPlane(const glm::vec3& origin, const glm::vec3& vector, const glm::vec4& plane)
    {
        const float facing = glm::dot(glm::vec3(plane), vector);
        if (std::fabs(facing) < epsilon) return -1.0f;
        return -(glm::dot(glm::vec3(plane), origin) - plane.w) / facing;
    }

    inline glm::vec2 ClosestOnSegment(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b)
    {
        const glm::vec2 along = b - a;
        const float length = glm::length(along);
        if (!(length > 0.0f)) return a;
        const glm::vec2 unit = along / length;
        const float t = glm::clamp(glm::dot(p - a, unit), 0.0f, length);
        return a + unit * t;
    }

    // Model-space segment length in clip space, y corrected by the display ratio.
    float ClipSpaceLength(const glm::vec3& start, const glm::vec3& end);
    // Area-like measure of a model-space parallelogram in clip space.
    float ClipSpaceParallelogram(const glm::vec3& origin, const glm::vec3& a, const glm::vec3& b);

    struct tripod
    {
        glm::vec3 axis, plane_x, plane_y;
        bool axis_visible, plane_visible;
    };
    // Axis i with its plane's two directions, each flipped to the side that projects longer;
    // fixed while a drag lasts so nothing flips under the mouse.
    tripod TripodAxis(int i);

    void DrawRotationGizmo(i32 operation, i32 kind);
    void DrawTranslationGizmo(i32 operation, i32 kind);
    void DrawScaleGizmo(i32 operation, i32 kind);
}
