/*
 * Draws the editor's toolbar, interface view and scene view inside the viewport rectangle of the
 * owner's layout, and lets the user move and select entities on the pictures. Draw places and
 * submits the windows, and DrawViewport runs once for each picture. Each run first stores its
 * picture's rectangle in view_min and view_max, then runs the gizmo, then picking, because both
 * later steps read that rectangle and picking also needs to know whether the gizmo was shown.
 * Gizmo changes are written straight into the selected entity's components and then handed to
 * ApplyPrefabEditRule.
 */
#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/path.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "editor/editor_widgets.h"
#include "editor/entity_edits.h"
#include "editor/entity_picking.h"
#include "editor/imgui_system.h"
#include "editor/model_matrix.h"
#include "editor/panels.h"
#include "editor/transform_gizmo.h"
#include "renderer/debug_system.h"
#include "renderer/free_camera.h"
#include "renderer/mouse_picking.h"
#include "renderer/render_system.h"
#include "renderer/renderer.h"
#include "scripting/host.h"

#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace
{
    namespace editor = corvane::editor;

    // The glyph is the whole button label, and ImGui derives the button's id from it, so two
    // entries must not share a glyph.
    struct operation_button
    {
        const char* glyph;
        i32 operation;
    };
    // The toolbar shows the buttons in this order, from left to right.
    constexpr operation_button operation_buttons[] = {
        {"\uF0B2", transform_gizmo::translate},
        {"\uF424", transform_gizmo::scale},
        {"\uF2F1", transform_gizmo::rotate},
        {"\uF51A", transform_gizmo::all_operations},
    };

    constexpr float camera_speed_width = 150.0f;
    // The interface view keeps the frame's 16:9 shape in a column beside the scene view.
    constexpr float interface_share = 0.25f;
    // Width over height: PlaceWindows divides a width by it to get the matching height.
    constexpr float frame_aspect = 16.0f / 9.0f;

    // The handle tests compare ranges, so the move, rotate and scale kinds must each stay
    // consecutive in transform_gizmo, with the named ends as first and last.
    bool IsMoveHandle(i32 kind) { return kind >= transform_gizmo::move_x && kind <= transform_gizmo::move_screen; }
    bool IsRotateHandle(i32 kind) { return kind >= transform_gizmo::rotate_about_x && kind <= transform_gizmo::rotate_about_screen; }
    bool IsScaleHandle(i32 kind) { return kind >= transform_gizmo::scale_along_x && kind <= transform_gizmo::scale_uniform; }

    // The components and the ray use Vector3f while the matrix work uses glm, so values pass
    // through this pair on the way in and out.
    glm::vec3 ToGlm(const corvane::Vector3f& v) { return {v.x, v.y, v.z}; }
    corvane::Vector3f FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }

    // The renderer's frame texture (scene composed with debug lines and the interface) or its
    // interface layer; 0 while no renderer draws.
    u32 FrameTexture(imgui_system& ed, bool interface_layer)
    {
        // Tested before the renderer instance is fetched, so a missing render system or window
        // ends here.
        if (!ed.coordinator.GetSystem<render_system>() || !ed.coordinator.GetSystem<render_system>()->window) return 0;
        const corvane::renderer& drawing = corvane::renderer::GetInstance();
        // An empty texture list also gives 0, so the caller has one value for "no picture".
        const auto& target = interface_layer ? drawing.ui_target : drawing.final_target;
        return target.textures.empty() ? 0 : target.textures[0];
    }

    // A place for each of the three windows inside the work area's viewport rectangle.
    struct viewport_places
    {
        ImVec2 toolbar_at, toolbar_size, scene_at, scene_size, interface_at, interface_size;
    };

    // Splits the area into a toolbar across the top, the scene on the left below it and the
    // interface column on the right. With an area of 1640 by 900, a toolbar of 60 and a frame
    // height of 20, the column is 410 wide, the scene is 1230 by 840, and the interface window is
    // 410 by 250 (230 for the picture, 20 for its title bar).
    viewport_places PlaceWindows(ImVec2 at, ImVec2 size, float toolbar_height)
    {
        viewport_places places;
        const float toolbar = std::min(toolbar_height, size.y);
        places.toolbar_at = at;
        places.toolbar_size = {size.x, toolbar};
        // ImGui takes a window size of 0 as a request to fit the content, so sizes below the
        // toolbar are held at 1 pixel or more even when the area is tiny.
        const float below = std::max(1.0f, size.y - toolbar);
        const float side = std::max(1.0f, std::floor(size.x * interface_share));
        places.scene_at = {at.x, at.y + toolbar};
        places.scene_size = {std::max(1.0f, size.x - side), below};
        places.interface_at = {at.x + size.x - side, at.y + toolbar};
        // The frame height makes room for the title bar, so that the picture under it keeps the
        // 16:9 shape. In a low area the cap at the remaining height wins and the shape is given
        // up.
        places.interface_size = {side, std::min(below, std::floor(side / frame_aspect) + ImGui::GetFrameHeight())};
        return places;
    }
}

// Runs one pass over the three windows; owner must be set before it is called.
void EditorViewport::Draw()
{
    const editor::panel_rect& area = owner->layout.viewport;
    // Room for the two rows DrawToolbar fills, plus the window padding above and below them.
    const float toolbar_height = ImGui::GetFrameHeightWithSpacing() * 2.0f + ImGui::GetStyle().WindowPadding.y * 2.0f;
    const viewport_places places = PlaceWindows(area.position, area.size, toolbar_height);
    // Placed again whenever the work area changes; in between the user may move them.
    const bool moved = area.position.x != placed_at.x || area.position.y != placed_at.y || area.size.x != placed_size.x || area.size.y != placed_size.y;
    // FirstUseEver leaves a window alone once ImGui has settings for it, while Always overrides
    // them. As the area is remembered just below, the override lasts only for the pass in which
    // the area changed.
    const ImGuiCond when = moved ? ImGuiCond_Always : ImGuiCond_FirstUseEver;
    placed_at = area.position;
    placed_size = area.size;

    // ImGui applies these two calls to the next Begin only, so each pair has to stay directly
    // before the window it is meant for.
    ImGui::SetNextWindowPos(places.toolbar_at, when);
    ImGui::SetNextWindowSize(places.toolbar_size, when);
    DrawToolbar();
    ImGui::SetNextWindowPos(places.interface_at, when);
    ImGui::SetNextWindowSize(places.interface_size, when);
    DrawViewport(interface_title, FrameTexture(*owner, true), interface_min, interface_max);
    ImGui::SetNextWindowPos(places.scene_at, when);
    ImGui::SetNextWindowSize(places.scene_size, when);
    DrawViewport(scene_title, FrameTexture(*owner, false), scene_min, scene_max);
    // Comes after all three windows, when this pass no longer uses any component pointer it looked
    // up.
    owner->RunDeferredChanges();
}

void EditorViewport::DrawToolbar()
{
    imgui_system& ed = *owner;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse;
    // ImGui requires End for every Begin, even when Begin reports that nothing will be visible.
    if (!ImGui::Begin(toolbar_title, nullptr, flags))
    {
        ImGui::End();
        return;
    }
    for (const operation_button& button : operation_buttons)
    {
        // Changing the operation under a drag would hand the drag to handles it never had.
        if (ImGui::Button(button.glyph) && !transform_gizmo::IsDragging()) operation = button.operation;
        // Also keeps the row open after the last button, so whichever optional items follow join
        // the same line.
        ImGui::SameLine();
    }
    // The checkbox edits the system's own flag in place, and is left out while that system does
    // not exist.
    if (debug_system* debug = ed.coordinator.GetSystem<debug_system>())
    {
        ImGui::Checkbox("\uF0AD", &debug->draw_colliders);
        editor::HelpTooltip("Toggle Debug Lines", false);
        ImGui::SameLine();
    }
    if (render_system* renderer = ed.coordinator.GetSystem<render_system>())
    {
        ImGui::Checkbox("\uF0EB", &renderer->gamma);
        editor::HelpTooltip("Toggle Gamma", false);
        ImGui::SameLine();
    }
    // This acts at once, in the middle of the pass, whereas the play and stop button below only
    // records an action in ed.pending.
    if (ImGui::Button("\uF079")) corvane::mono::host::GetInstance().HotReload();
    editor::HelpTooltip("Toggle Hot Reloading", false);
    ImGui::SameLine();
    ImGui::TextUnformatted(" | ");
    ImGui::SameLine();
    // One flag chooses both the label and the action, so the button shows what a click will
    // request.
    if (ImGui::Button(ed.edit_mode_requested ? "\uF04B" : "\uF04D"))
        ed.pending = ed.edit_mode_requested ? editor::play_action : editor::stop_action;
    editor::HelpTooltip("Play/Stop Current Scene", false);

    // No SameLine precedes this text, which is what starts the toolbar's second row.
    ImGui::TextUnformatted("Adjust Camera Speed: ");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(camera_speed_width);
    // A typed value (Ctrl + click) may lie outside the slider or not be a number at all.
    if (ImGui::SliderFloat("##CameraSpeed", ed.camera_speed, imgui_system::min_camera_speed, imgui_system::max_camera_speed, "%.3f"))
        *ed.camera_speed = imgui_system::ClampCameraSpeed(*ed.camera_speed);
    editor::HelpTooltip("Modify Camera Speed | Ctrl + Click to type", false);
    ImGui::End();
}

void EditorViewport::DrawViewport(const char* title, u32 texture, ImVec2& picture_min, ImVec2& picture_max)
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
    const bool shown = ImGui::Begin(title, &open);
    // ImGui reads the padding in Begin, so it can be popped right after. Left on the stack, it
    // would also affect windows opened later.
    ImGui::PopStyleVar();
    if (shown)
    {
        // Position and free space are read before the image is submitted, because the image moves
        // the cursor.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const ImVec2 size = ImGui::GetContentRegionAvail();
        if (size.x > 0.0f && size.y > 0.0f)
        {
            // GL images start at the bottom row: flipped so the picture stands upright.
            ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)), size, ImVec2(0.0f, 1.0f), ImVec2(1.0f, 0.0f));
            // The picture's own pair keeps its rectangle after the pass; view_min and view_max are
            // shared and hold the viewport being handled now. A hidden or empty window leaves all
            // of them unchanged.
            picture_min = view_min = at;
            picture_max = view_max = ImVec2(at.x + size.x, at.y + size.y);
            // Both viewports show the same camera in rectangles of their own: a drag read
            // through the other one's rectangle would throw the entity elsewhere, so only the
            // viewport it started in carries it on.
            const bool dragging_elsewhere = transform_gizmo::IsDragging() && drag_title != title;
            // Cleared here as well as in DrawSelectionGizmo, since that call may be skipped and
            // PickEntity would then read the other viewport's answer.
            gizmo_shown = false;
            if (!dragging_elsewhere)
            {
                // Comparing the state before and after the gizmo call finds the pass in which a
                // drag begins, and so the viewport that owns it.
                const bool was_dragging = transform_gizmo::IsDragging();
                DrawSelectionGizmo();
                if (!was_dragging && transform_gizmo::IsDragging()) drag_title = title;
            }
            // Must follow the gizmo, which gets the first claim on a click.
            PickEntity();
        }
    }
    ImGui::End();
}

// Shows the gizmo for the selected entity, or for the selected path point if the entity is a
// prefab. gizmo_shown becomes true only on the ways that reach Manipulate.
void EditorViewport::DrawSelectionGizmo()
{
    imgui_system& ed = *owner;
    gizmo_shown = false;
    // The selection is brought up to date before its archetype is tested and its components are
    // looked up.
    ed.SyncSelection();
    if (!ed.selected_archetype) return;
    transform_gizmo::SetDrawList(ImGui::GetWindowDrawList());
    // The gizmo takes a corner and a size, not two corners. This must be the rectangle the picture
    // was drawn in, or the handles would not lie over the entity.
    transform_gizmo::SetViewRect(view_min.x, view_min.y, view_max.x - view_min.x, view_max.y - view_min.y);

    corvane::coordinator::instance& world = ed.coordinator;
    if (!editor::FindOf<::prefab>(world, ed.selected_entity))
    {
        ManipulateEntityTransform();
        return;
    }

    // A prefab template stays where it is; its path points can still be placed.
    ::path* route = editor::FindOf<::path>(world, ed.selected_entity);
    // The signed index is tested for being negative before the cast, which would turn -1 into a
    // huge number. It is also held against the current point count.
    if (!route || ed.selected_point < 0 || static_cast<std::size_t>(ed.selected_point) >= route->Points.size()) return;
    corvane::Vector3f& point = route->Points[static_cast<std::size_t>(ed.selected_point)];
    glm::mat4 matrix = glm::translate(glm::mat4(1.0f), ToGlm(point));
    // This turns only the gizmo's axes. The point takes back the translation alone, so the
    // rotation never reaches it.
    matrix = glm::rotate(matrix, -90.0f * editor::degrees_to_radians, glm::vec3(1.0f, 0.0f, 0.0f));
    const free_camera& camera = *ed.editor_camera;
    gizmo_shown = true;
    if (!transform_gizmo::Manipulate(&camera.view[0][0], &camera.projection[0][0], operation, &matrix[0][0])) return;
    glm::vec3 translation, scale, angles;
    if (!editor::DecomposeMatrix(matrix, translation, scale, angles)) return;
    point = FromGlm(translation);
    editor::ApplyPrefabEditRule(world, ed.selected_entity, ::path::typedef_v.guid);
}

// Builds a matrix from whichever of the three components exist, lets the gizmo change it and
// writes back the part that belongs to the dragged handle. A missing component takes a neutral
// place in the matrix and is not added.
void EditorViewport::ManipulateEntityTransform()
{
    imgui_system& ed = *owner;
    corvane::coordinator::instance& world = ed.coordinator;
    const u32 entity = ed.selected_entity;
    ::transform* place = editor::FindOf<::transform>(world, entity);
    ::rotation* turn = editor::FindOf<::rotation>(world, entity);
    ::scale* size = editor::FindOf<::scale>(world, entity);

    // Position is stored relative to Offset. With Offset (0, 1, 0) and Position (2, 0, 0) the
    // gizmo stands at (2, 1, 0); dragged to (5, 1, 0), it writes Position (5, 0, 0).
    const glm::vec3 offset = place ? ToGlm(place->Offset) : glm::vec3(0.0f);
    const glm::vec3 origin = place ? offset + ToGlm(place->Position) : glm::vec3(0.0f);
    glm::mat4 matrix = editor::ComposeModelMatrix(origin, turn ? std::optional(ToGlm(turn->Rotation)) : std::nullopt,
                                                  size ? std::optional(ToGlm(size->Scale)) : std::nullopt);
    const free_camera& camera = *ed.editor_camera;
    gizmo_shown = true;
    // Written back whenever the matrix changed, the release frame's last movement included.
    if (!transform_gizmo::Manipulate(&camera.view[0][0], &camera.projection[0][0], operation, &matrix[0][0])) return;
    glm::vec3 translation, scale, angles;
    if (!editor::DecomposeMatrix(matrix, translation, scale, angles)) return;

    // Only what the handle changes is written: the rest would drift by rounding.
    const i32 kind = transform_gizmo::LastDraggedHandle();
    // The offset is taken off again before the test, so the value checked for being finite is the
    // one that gets stored.
    if (place && IsMoveHandle(kind) && editor::IsFinite(translation - offset))
    {
        place->Position = FromGlm(translation - offset);
        editor::ApplyPrefabEditRule(world, entity, ::transform::typedef_v.guid);
    }
    if (size && IsScaleHandle(kind))
    {
        size->Scale = FromGlm(scale);
        editor::ApplyPrefabEditRule(world, entity, ::scale::typedef_v.guid);
    }
    if (turn && IsRotateHandle(kind))
    {
        // The decomposed angles are in radians and the component holds degrees: 1.5708 becomes
        // about 90.
        turn->Rotation = FromGlm(angles / editor::degrees_to_radians);
        editor::ApplyPrefabEditRule(world, entity, ::rotation::typedef_v.guid);
    }
}

// Selects the nearest entity under a left click. Both viewports call this, and the hover test lets
// only the window under the mouse go on.
void EditorViewport::PickEntity()
{
    imgui_system& ed = *owner;
    if (!ImGui::IsMouseClicked(0) || !ImGui::IsWindowHovered()) return;
    // The gizmo may have begun a drag with this very click.
    if (transform_gizmo::IsDragging()) return;
    // A click on a handle belongs to the gizmo, even when the gizmo did not take it.
    const i32 last = transform_gizmo::LastOperation();
    // gizmo_shown limits these tests to a gizmo drawn in this viewport in this pass. Each handle
    // query is made only if the last operation included that kind.
    if (gizmo_shown && (last & transform_gizmo::translate) && transform_gizmo::GetMoveType(last) != transform_gizmo::no_handle) return;
    if (gizmo_shown && (last & transform_gizmo::rotate) && transform_gizmo::GetRotateType(last) != transform_gizmo::no_handle) return;
    if (gizmo_shown && (last & transform_gizmo::scale) && transform_gizmo::GetScaleType(last) != transform_gizmo::no_handle) return;
    // Clicks select nothing unless edit mode is requested.
    if (!ed.edit_mode_requested) return;

    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const free_camera& camera = *ed.editor_camera;
    const corvane::Vector3f through = corvane::input::CursorRay({mouse.x, mouse.y}, {view_min.x, view_min.y}, {view_max.x, view_max.y}, camera);
    const glm::vec3 direction = ToGlm(through);
    // A zero vector has no direction, and normalizing it would divide by zero. If the ray hits
    // nothing, the present selection stays.
    if (direction == glm::vec3(0.0f)) return;
    if (const std::optional<u32> hit = editor::PickNearestEntity(ed.coordinator, camera.eye, glm::normalize(direction)))
        ed.SelectEntity(*hit);
}
