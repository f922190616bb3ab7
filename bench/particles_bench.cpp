/*
 * Times particle frames on a small hand-built world and on a bare array, so the cost of the entity
 * storage can be read from the difference. Each run over the world builds its own, and the
 * constructor performs the single emission before timing starts, so the loops measure a steady
 * population. The benchmarks call the systems directly in frame order: ageing, then physics, then
 * gathering. All of them share the fixed time step and the periodic size reset, which keeps their
 * figures comparable.
 */
#include "components/particles.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "renderer/frame_gather.h"
#include "renderer/free_camera.h"
#include "systems/particle_system.h"
#include "systems/physics_system.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <vector>

// One frame of 1000 live particles: the particle system ages, shrinks and faces them, the
// physics system moves them, and the renderer gathers their instances (the upload and the one
// instanced draw per texture are left out: they need a display). The floor is the same work on
// a plain vector: move, age, shrink and write one instance per particle.
namespace
{
    using namespace corvane;

    constexpr int particle_count = 1000;
    // The clock is set to this once and the loops here never advance it, so each iteration
    // simulates the same step.
    constexpr f32 frame_time = 1.0f / 60.0f;
    // 0.99 to the 4096th power is about 1e-18: far from the denormals.
    constexpr int size_reset_frames = 4096;

    struct particle_world
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        particle_system* particles = nullptr;
        physics_system* physics = nullptr;
        render::gather_queries queries;
        free_camera editor_camera;

        // Components are registered first because the systems and the gather queries are both
        // built from the component manager. The scene-load hooks run before the one update that
        // emits.
        particle_world()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            world->tree.Reset();
            auto& systems = world->system_manager;
            systems.RegisterSystem<debug_system>(*world, world->component_manager);
            physics = systems.RegisterSystem<physics_system>(*world, world->component_manager);
            particles = systems.RegisterSystem<particle_system>(*world, world->component_manager);
            particles->OnSceneLoadBegin();
            particles->OnSceneLoadEnd();
            queries = render::BuildGatherQueries(world->component_manager);
            world->frame_clock.dt = frame_time;

            Spawn<player_controller, camera>();
            fountain = Spawn<transform, particle_emitter>();
            particle_emitter& emitter = Get<particle_emitter>(fountain);
            emitter.EmitterLifetime = 1e9f;
            emitter.EmissionInterval = 1e9f; // one emission of all of them, then none
            emitter.EmissionRate = particle_count;
            emitter.EmissionCap = particle_count;
            // Equal bounds leave no spread in the lifetimes, and 1e9 is far beyond what a run
            // simulates at 1/60 per frame, so the population holds at its starting count.
            emitter.GenerateLifetime = {1e9f, 1e9f};
            emitter.GenerateVelocity = {{-1.0f, 1.0f, -1.0f}, {1.0f, 2.0f, 1.0f}};
            emitter.ParticleTextureName = "Dust";
            particles->OnUpdate();
            // Item rates are computed from the constant particle_count, not from a live count, so
            // a short emission would report a false speed.
            if (emitter.Particles.size() != particle_count) throw std::runtime_error("the particles were not all emitted");
        }

        // Particles shrink every frame: sizes are put back now and then, before they reach
        // denormal floats, which would measure the processor's slow path instead.
        void RestoreSizes()
        {
            for (const u32 id : Get<particle_emitter>(fountain).Particles) Get<scale>(id).Scale = {1.0f, 1.0f, 1.0f};
        }

        // This initializer runs before the constructor's body, so it does not overwrite the index
        // stored there.
        u32 fountain = 0;

        // Puts the entity component ahead of the listed ones, so Spawn<transform,
        // particle_emitter> asks for an archetype of three. It returns the global index, which Get
        // takes.
        template <typename... T>
        u32 Spawn()
        {
            const std::vector<const component::info*> infos{&component::info_v<component::entity>, &component::info_v<T>...};
            return world->archetype_manager.GetOrCreateArchetype(infos)->CreateEntity()->GlobalIndex;
        }

        // Looks the entity's place up again on every call. The index must belong to a live entity
        // whose archetype holds T.
        template <typename T>
        T& Get(u32 index)
        {
            const entity::info& record = world->archetype_manager.Entities()[index];
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }
    };

    void BM_ParticleFrame(benchmark::State& state)
    {
        particle_world scene;
        render::frame_lists frame;
        int frames = 0;
        for (auto _ : state)
        {
            // The count is raised before the test, so the first reset comes in iteration 4096,
            // ahead of that frame's work.
            if (++frames % size_reset_frames == 0)
            {
                state.PauseTiming();
                scene.RestoreSizes();
                state.ResumeTiming();
            }
            scene.particles->OnUpdate();
            scene.physics->OnUpdate();
            frame.particles.clear();
            render::GatherFrame(*scene.world, scene.queries, scene.editor_camera, nullptr, frame);
            benchmark::DoNotOptimize(frame.particles);
        }
        state.SetItemsProcessed(state.iterations() * particle_count);
    }
    BENCHMARK(BM_ParticleFrame);

    // The frame's three parts apart, to see where its time goes.
    enum class part { ageing_and_facing, physics, gathering };

    void BM_ParticleFramePart(benchmark::State& state)
    {
        // The argument is the enumerator's value: 0 ageing, 1 physics, 2 gathering. The other two
        // parts never run in that world, so gathering reads unchanged particles in each iteration.
        const auto measured = static_cast<part>(state.range(0));
        particle_world scene;
        render::frame_lists frame;
        int frames = 0;
        for (auto _ : state)
        {
            if (++frames % size_reset_frames == 0)
            {
                state.PauseTiming();
                scene.RestoreSizes();
                state.ResumeTiming();
            }
            switch (measured)
            {
            case part::ageing_and_facing: scene.particles->OnUpdate(); break;
            case part::physics: scene.physics->OnUpdate(); break;
            case part::gathering:
                frame.particles.clear();
                render::GatherFrame(*scene.world, scene.queries, scene.editor_camera, nullptr, frame);
                benchmark::DoNotOptimize(frame.particles);
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * particle_count);
    }
    // The range must match the enumerators of part; a fourth would need 3 as the upper bound and
    // its own case in the switch.
    BENCHMARK(BM_ParticleFramePart)->ArgName("part")->DenseRange(0, 2);

    struct plain_particle
    {
        Vector3f position;
        Vector3f velocity;
        Vector3f rotation;
        Vector3f size{1.0f, 1.0f, 1.0f};
        f32 lifetime = 1e9f;
        f32 opacity = 1.0f;
    };

    void BM_PlainVectorFloor(benchmark::State& state)
    {
        std::vector<plain_particle> plain(particle_count);
        // Gives each particle its own direction: number 500 gets {0.5, 1, -0.5}.
        for (int i = 0; i < particle_count; ++i) plain[static_cast<std::size_t>(i)].velocity = {0.001f * i, 1.0f, -0.001f * i};
        std::vector<render::particle_instance> instances;
        int frames = 0;
        for (auto _ : state)
        {
            if (++frames % size_reset_frames == 0)
            {
                state.PauseTiming();
                for (plain_particle& p : plain) p.size = {1.0f, 1.0f, 1.0f};
                state.ResumeTiming();
            }
            // Clearing keeps the vector's capacity, so only the early iterations pay for growth.
            instances.clear();
            for (plain_particle& p : plain)
            {
                // Floats near 1e9 are 64 apart, so taking off 1/60 rounds back to 1e9: the
                // subtraction is done but the value stays.
                p.lifetime -= frame_time;
                p.size = {p.size.x * 0.99f, p.size.y * 0.99f, p.size.z * 0.99f};
                p.position = {p.position.x + p.velocity.x * frame_time, p.position.y + p.velocity.y * frame_time,
                              p.position.z + p.velocity.z * frame_time};
                // Rotation is never written in this loop, so the floor includes building the
                // matrix but not turning the particle to face anything.
                instances.push_back({render::ModelMatrix(p.position, p.rotation, p.size), p.opacity});
            }
            // Passing the pointer out keeps the compiler from discarding the instances as unused.
            benchmark::DoNotOptimize(instances.data());
        }
        state.SetItemsProcessed(state.iterations() * particle_count);
    }
    BENCHMARK(BM_PlainVectorFloor);
}
