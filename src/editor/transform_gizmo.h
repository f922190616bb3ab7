#pragma once
#include "ecs/types.h"

struct ImDrawList;

// The editor's immediate-mode 3-D manipulator. Each frame the caller hands it a camera and a
// model matrix (column-major, as the engine keeps them); it finds the handle under the mouse,
// starts a drag when the left button goes down on one and, while the drag lasts, rewrites the
// matrix by moving, scaling or rotating it along the model's own axes. There is one gizmo: the
// viewports point it at their own window before each use.
namespace transform_gizmo
{
    // Operations, a bit set.
    enum operation : i32
    {
        translate_x = 1,
        translate_y = 2,
        translate_z = 4,
        rotate_x = 8,
        rotate_y = 16,
        rotate_z = 32,
        rotate_screen = 64,
        scale_x = 128,
        scale_y = 256,
        scale_z = 512,
        translate = 7,
        rotate = 120,
        scale = 896,
        all_operations = -1,
    };

    // The handle a hit test found or a drag holds.
    enum handle_kind : i32
    {
        no_handle = 0,
        move_x = 1,
        move_y = 2,
        move_z = 3,
        move_yz = 4,
        move_zx = 5,
        move_xy = 6,
        move_screen = 7,
        rotate_about_x = 8,
        rotate_about_y = 9,
        rotate_about_z = 10,
        rotate_about_screen = 11,
        scale_along_x = 12,
        scale_along_y = 13,
        scale_along_z = 14,
        scale_uniform = 15,
    };

    // A full-screen, input-less window whose draw list the gizmo draws into until a caller sets
    // another. Once per frame, after ImGui's new frame.
    void BeginFrame();
    void SetDrawList(ImDrawList* draw_list);
    // The screen rectangle the camera's picture fills, in pixels.
    void SetViewRect(float x, float y, float width, float height);

    // The frame's work on `matrix` (16 floats, read and written in place); true when the matrix
    // changed this frame.
    bool Manipulate(const float* view, const float* projection, i32 operation, float* matrix);

    bool IsDragging();
    // The handle of the current drag, or of the last one once it ended.
    i32 LastDraggedHandle();
    i32 LastOperation();

    // Hit tests on the state the last Manipulate left.
    i32 GetMoveType(i32 operation);
    i32 GetRotateType(i32 operation);
    i32 GetScaleType(i32 operation);

    // Forgets any drag and every stored layout: a fresh gizmo, as at start-up.
    void Reset();
}
