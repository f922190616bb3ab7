#pragma once
#include "ecs/system.h"
#include "components/vector.h"

#include <optional>

struct boundingbox;
struct debug_system;
struct mass;
struct particle_emitter;
struct rigidforce;
struct rotation;
struct scale;
struct transform;
namespace corvane::vm { class instance; }
namespace corvane::coordinator { class instance; }
struct particle;

// Ages particles (they shrink and expire), makes every working emitter emit at its interval,
// and turns the emitters' particles toward the controlled unit's camera. The physics system
// moves the particles; the render system draws them through their emitters.
struct particle_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x71d3c201dd0a0963, .name = "Particle System"};

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnUpdate();
    void OnSceneLoadBegin();
    void OnSceneLoadEnd();
    void OnPause(const bool& pause) { paused = pause; }

    // One emitter's frame: counts down, emits when its timer runs out, faces its particles.
    void Emit(u32 emitter_index, particle_emitter& emitter);

private:
    std::optional<corvane::query::instance> m_cameras;
    std::optional<corvane::query::instance> m_emitters;
    std::optional<corvane::query::instance> m_particles;
    const debug_system* m_debug = nullptr;
    // The controlled camera's backward direction, found this frame.
    std::optional<corvane::Vector3f> m_facing;
};

namespace corvane::particle
{
    // Particles shrink by this factor every frame.
    constexpr f32 shrink_per_frame = 0.99f;
    // The physics ignores momentum below 0.5 on an axis: slower starts are raised to this.
    constexpr f32 min_start_speed = 0.52f;
    constexpr f32 particle_mass = 3.0f;
    constexpr f32 particle_friction = 0.001f;

    enum spawn_location : i32 { anywhere_in_box = 0, top_face = 1, bottom_face = 2 };

    // A float in [a, a + 0.99608 (b - a)] from four draws of the C library's rand(), each
    // reduced modulo 255: the sequence is the same every run.
    f32 RandomFloat(f32 a, f32 b) noexcept;

    // Raises a start speed below the physics' dead zone on each axis; 0 stays 0.
    Vector3f SnapVelocity(Vector3f v) noexcept;

    // A random point of the emitter's box: inside it, on its top face or on its bottom face.
    // Any other location counts as inside.
    Vector3f RandomSpawnPoint(const transform& place, const boundingbox& box, i32 location) noexcept;

    // The components a new particle starts with.
    struct particle_parts
    {
        ::particle& bit;
        transform& place;
        rigidforce& force;
        scale& size;
        mass& weight;
        rotation& turn;
    };

    // Gives a new particle its random start values from the emitter's settings. The order of
    // the draws is fixed, so a run's particles are the same every time.
    void GenerateParticle(const particle_emitter& emitter, const transform& emitter_place, const boundingbox* box, const particle_parts& parts) noexcept;
}
