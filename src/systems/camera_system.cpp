/*
 * Turns each camera's stored angles and radius into an eye, three axes and a view matrix, and
 * separately turns a shared free camera by mouse drags. Setup must run first: it builds the entity
 * query, picks the shared camera and subscribes one handler to four input events. Each update
 * walks the matching pools and feeds entity position plus camera offset through the orbit maths,
 * which overwrites the derived fields of the component. The drag path never touches those
 * components; it only rotates the shared camera.
 */
#include "systems/camera_system.h"

#include "components/hierarchy.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/free_camera.h"
#include "systems/component_query.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace
{
    glm::vec3 ToGlm(const corvane::Vector3f& v) noexcept { return {v.x, v.y, v.z}; }
    corvane::Vector3f FromGlm(const glm::vec3& v) noexcept { return {v.x, v.y, v.z}; }

    // Below this length a direction is taken as none at all.
    constexpr f32 tiny = 1e-6f;

    // The remainder keeps the sign of its input, so -450 becomes -90 and not 270; both name the
    // same direction.
    f32 OrbitAngle(f32 degrees, f32 otherwise) noexcept { return std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : otherwise; }

    // Spherical to Cartesian with y up, of unit length by construction: theta 90 and azimuth 0
    // give (0, 0, 1), theta 0 gives (0, 1, 0).
    glm::vec3 DirectionOf(const camera_system::orbit& read) noexcept
    {
        const f32 th = read.theta * camera_system::degrees_to_radians;
        const f32 az = read.azimuth * camera_system::degrees_to_radians;
        return {std::sin(az) * std::sin(th), std::cos(th), std::cos(az) * std::sin(th)};
    }
}

void camera_system::OnSystemCreated()
{
    using corvane::type_list;
    // Prefabs are left out, so their camera fields are not updated here. If a listed type is
    // unregistered the query stays empty and OnUpdate returns at once.
    m_query = corvane::systems::BuildQuery<type_list<transform, camera>, type_list<>, type_list<prefab>>(coordinator.component_manager);
    shared_camera = &free_camera::GetInstance();

    using input = corvane::input::manager;
    auto& events = coordinator.event_manager;
    events.Subscribe<input::KeyPressed, camera_system, &camera_system::OnInput>(*this);
    events.Subscribe<input::KeyClicked, camera_system, &camera_system::OnInput>(*this);
    events.Subscribe<input::MousePressed, camera_system, &camera_system::OnInput>(*this);
    events.Subscribe<input::MouseClicked, camera_system, &camera_system::OnInput>(*this);
}

void camera_system::OnUpdate()
{
    if (!m_query) return;
    for (corvane::archetype::instance* archetype : coordinator.Search(*m_query))
    {
        archetype->Lock();
        for (u32 key = 0; key < corvane::archetype::pool_count; ++key)
        {
            corvane::vm::instance& pool = archetype->Pool(key);
            auto* places = pool.Column<transform>();
            auto* views = pool.Column<camera>();
            if (!places || !views) continue;
            for (u32 row = 0; row < pool.RowCount(); ++row) OrbitEntity(views[row], places[row].Position);
        }
        archetype->Unlock();
    }
}

void camera_system::OrbitEntity(camera& view, const corvane::Vector3f& position) noexcept
{
    // The offset is added along the world axes; the entity's rotation and scale play no part.
    const corvane::Vector3f& o = view.CameraOffset;
    OrbitView(view, {position.x + o.x, position.y + o.y, position.z + o.z});
}

camera_system::orbit camera_system::OrbitOf(const camera& view) noexcept
{
    // A default-built camera supplies the fallbacks, so they follow the component's own defaults.
    static const camera fresh;
    return {OrbitAngle(view.Theta, fresh.Theta), OrbitAngle(view.Azimuth, fresh.Azimuth), std::isfinite(view.Radius) ? view.Radius : fresh.Radius};
}

corvane::Vector3f camera_system::OrbitDirection(const camera& view) noexcept
{
    return FromGlm(DirectionOf(OrbitOf(view)));
}

void camera_system::OrbitView(camera& view, const corvane::Vector3f& target) noexcept
{
    const orbit read = OrbitOf(view);
    const f32 az = read.azimuth * degrees_to_radians;
    const glm::vec3 around = DirectionOf(read);
    const glm::vec3 centre = ToGlm(target);
    const glm::vec3 eye = centre + read.radius * around;

    // On the target there is no line of sight: look the way the orbit would look from any
    // positive radius.
    const glm::vec3 sight = centre - eye;
    // Measured from the rounded eye, so a small radius far from the origin also counts as zero:
    // near 1000000 floats step by 0.0625, and a radius of 0.01 vanishes.
    const f32 sight_length = glm::length(sight);
    const glm::vec3 front = sight_length > tiny ? sight / sight_length : -around;

    // Straight above or below, front is parallel to the world's up: take right from the
    // azimuth, which is where it tends to as Theta approaches the pole.
    glm::vec3 right = glm::cross(front, glm::vec3(0.0f, 1.0f, 0.0f));
    const f32 right_length = glm::length(right);
    // With theta 90, azimuth 0 and a positive radius, front is (0, 0, -1) and the cross product
    // gives (1, 0, 0), the same as the fallback for azimuth 0.
    right = right_length > tiny ? right / right_length : glm::vec3(std::cos(az), 0.0f, -std::sin(az));
    const glm::vec3 up = glm::normalize(glm::cross(right, front));

    view.Target = target;
    view.Eye = FromGlm(eye);
    view.Front = FromGlm(front);
    view.Right = FromGlm(right);
    view.Up = FromGlm(up);
    // Looking along front rather than at the target: the same view, and defined when the
    // eye is on the target.
    view.View = glm::lookAtRH(eye, eye + front, up);
}

void camera_system::OnInput(const u64& code, const bool& released)
{
    // Of the four events only a held mouse button carries (button, false); the keyboard
    // has no key 1.
    if (code != right_mouse_button || released) return;
    const corvane::input::device::Mouse_Controls* mouse = coordinator.input_manager.mouse;
    if (!mouse || !shared_camera) return;
    const glm::vec2 drag = mouse->current_cursor - mouse->previous_cursor;
    TurnByDrag(*shared_camera, drag.x, drag.y);
}

void camera_system::TurnByDrag(free_camera& shared, f32 dx, f32 dy)
{
    const f32 length = std::sqrt(dx * dx + dy * dy);
    // The negated test also rejects NaN, and a zero length must not reach the divisions below.
    if (!(length > 0.0f) || !std::isfinite(length)) return;
    // Capping the length instead of each component keeps the drag's direction: (60, 80) has length
    // 100, counts as 50 and turns by 0.3 and 0.4 degrees.
    const f32 pixels = std::min(length, max_drag_pixels);
    const f32 h = dx / length * pixels * degrees_per_pixel;
    const f32 v = dy / length * pixels * degrees_per_pixel;

    // The rotate calls get positive amounts, the sign choosing the call; an axis without movement
    // makes none.
    if (h < 0.0f) shared.RotateLeft(-h);
    else if (h > 0.0f) shared.RotateRight(h);
    if (v > 0.0f) shared.RotateDown(v);
    else if (v < 0.0f) shared.RotateUp(-v);
}
