/*
 * Copies what one frame needs out of the component pools into draw lists grouped by model, font,
 * texture or depth. The queries come from BuildGatherQueries, and GatherFrame runs each through
 * Visit, which locks an archetype while its rows are read. Particles are reached through the index
 * lists of their emitters instead of a query of their own. Groups and lights are only appended to,
 * so the caller has to pass lists already emptied of the previous frame, while the camera is
 * overwritten.
 */
#include "renderer/frame_gather.h"

#include "components/animation.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"
#include "renderer/free_camera.h"
#include "systems/component_query.h"

#include <glm/gtc/matrix_transform.hpp>

namespace corvane::render
{
    namespace
    {
        constexpr f32 degrees_to_radians = 0.017453292f;
        constexpr const char* interface_quad_model = "Quad";

        glm::vec3 Vec(const Vector3f& v) { return {v.x, v.y, v.z}; }

        template <typename T>
        T* RowOf(T* column, u32 row) { return column ? column + row : nullptr; }

        // Calls visit(pool, row) for every row of every archetype the query finds, each
        // archetype locked while it is walked.
        template <typename F>
        void Visit(coordinator::instance& world, const std::optional<query::instance>& query, F&& visit)
        {
            if (!query) return;
            for (archetype::instance* archetype : world.Search(*query))
            {
                // Held for all pools of the archetype. A return inside visit ends that row only,
                // so a visitor that has found what it needs is still called for the remaining rows
                // and must ignore them itself.
                archetype->Lock();
                for (u32 key = 0; key < archetype::pool_count; ++key)
                {
                    vm::instance& pool = archetype->Pool(key);
                    for (u32 row = 0; row < pool.RowCount(); ++row) visit(pool, row);
                }
                archetype->Unlock();
            }
        }

        // The columns a particle is drawn from, found once per pool: an emitter's particles
        // nearly all live in the one particle archetype.
        struct particle_columns
        {
            // Serves as the cache key; null equals no pool, so the first live particle always
            // fills the columns.
            const vm::instance* pool = nullptr;
            const transform* places = nullptr;
            const scale* sizes = nullptr;
            const rotation* turns = nullptr;
            const ::particle* bits = nullptr;
            bool drawable = false;
        };

        // Resolves each listed index through the entity table to an archetype, pool and row.
        // Columns are looked up again only when the pool changes, and locks change hands only when
        // the archetype does. This runs inside Visit, so the emitter's own archetype is locked as
        // well.
        void GatherParticles(coordinator::instance& world, const particle_emitter& emitter, particle_groups& groups)
        {
            if (emitter.Particles.empty()) return;
            entity::table& entities = world.archetype_manager.Entities();
            std::vector<particle_instance>* group = nullptr;
            particle_columns columns;
            archetype::instance* locked = nullptr;
            for (const u32 index : emitter.Particles)
            {
                // Checked before the index is used as a subscript into the entity table.
                if (index >= entity::max_entities) continue;
                const entity::info& record = entities[index];
                archetype::instance* archetype = record.archetype;
                if (!archetype) continue; // deleted while its emitter still lists it
                const vm::instance& pool = archetype->Pool(record.PoolDetails.PoolKey);
                if (&pool != columns.pool)
                {
                    // A new pool of the same archetype keeps the lock. Otherwise the old lock is
                    // released before the next is taken, so this function holds one at a time.
                    if (archetype != locked)
                    {
                        if (locked) locked->Unlock();
                        archetype->Lock();
                        locked = archetype;
                    }
                    columns = {&pool, pool.Column<transform>(), pool.Column<scale>(), pool.Column<rotation>(), pool.Column<::particle>()};
                    // The verdict is kept with the pool: if a column is missing or the pool holds
                    // prefabs, its other particles are skipped without another lookup.
                    columns.drawable = columns.places && columns.sizes && columns.turns && columns.bits && !systems::Has<::prefab>(pool);
                }
                const u32 row = record.PoolDetails.PoolIndex;
                // The row has to lie within the filled part of the pool before the raw column
                // pointers are indexed with it.
                if (!columns.drawable || row >= pool.RowCount()) continue;
                // Looked up at the first drawable particle, so an emitter without any leaves no
                // empty group behind. Emitters with the same texture share a group, and the
                // pointer stays valid because unordered_map does not move its elements.
                if (!group)
                {
                    group = &groups[emitter.ParticleTextureName];
                    // An upper limit, as some particles may be skipped: a group of 100 and an
                    // emitter listing 50 reserve 150.
                    group->reserve(group->size() + emitter.Particles.size());
                }
                group->push_back({ModelMatrix(columns.places[row].Position, columns.turns[row].Rotation, columns.sizes[row].Scale),
                                  columns.bits[row].ParticleOpacity});
            }
            // The loop unlocks only on a change of archetype, so the last one is still locked
            // here.
            if (locked) locked->Unlock();
        }
    }

    gather_queries BuildGatherQueries(const component::manager& components)
    {
        using corvane::type_list;
        gather_queries made;
        // Mesh is required and also listed among the alternatives, so the second list holds for
        // every match. Animator and socketed thereby stay optional and are looked up per row.
        made.meshes = systems::BuildQuery<type_list<transform, mesh, scale, rotation>, type_list<animator, socketed, mesh>,
                                          type_list<::prefab, ::particle>>(components);
        made.lights = systems::BuildQuery<type_list<transform, light>, type_list<>, type_list<::prefab>>(components);
        made.texts = systems::BuildQuery<type_list<transform, text, scale, rotation>, type_list<>, type_list<::prefab>>(components);
        made.cameras = systems::BuildQuery<type_list<transform, camera>, type_list<>, type_list<::prefab>>(components);
        made.emitters = systems::BuildQuery<type_list<transform, particle_emitter>, type_list<>, type_list<::prefab>>(components);
        return made;
    }

    glm::mat4 ModelMatrix(const Vector3f& position, const Vector3f& rotation_degrees, const Vector3f& size)
    {
        // Each call multiplies on the right, so a vertex meets the steps in reverse: scaled,
        // turned about z, y and x, then moved. With position (5, 0, 0), size 2 and no rotation,
        // (1, 0, 0) becomes (2, 0, 0) and then (7, 0, 0).
        glm::mat4 model = glm::translate(glm::mat4(1.0f), Vec(position));
        model = glm::rotate(model, rotation_degrees.x * degrees_to_radians, glm::vec3(1.0f, 0.0f, 0.0f));
        model = glm::rotate(model, rotation_degrees.y * degrees_to_radians, glm::vec3(0.0f, 1.0f, 0.0f));
        model = glm::rotate(model, rotation_degrees.z * degrees_to_radians, glm::vec3(0.0f, 0.0f, 1.0f));
        return glm::scale(model, Vec(size));
    }

    void GatherFrame(coordinator::instance& world, const gather_queries& queries, const free_camera& editor_camera,
                     const debug_system* debug, frame_lists& frame)
    {
        Visit(world, queries.meshes, [&](vm::instance& pool, u32 row) {
            const mesh& look = pool.GetComponent<mesh>(row);
            if (!look.Active) return;
            const glm::mat4 model =
                ModelMatrix(pool.GetComponent<transform>(row).Position, pool.GetComponent<rotation>(row).Rotation, pool.GetComponent<scale>(row).Scale);
            if (look.Model == interface_quad_model)
            {
                // The z position is the layer key, so quads with equal z share a layer and keep
                // the order in which they were found.
                frame.quads[pool.GetComponent<transform>(row).Position.z].push_back({model, look.Texture});
                return;
            }
            const socketed* socket = pool.FindComponent<socketed>(row);
            // The values are matched to mesh_instance by position, so reordering its members means
            // reordering them here.
            frame.meshes[look.Model].push_back(
                {model, socket ? &socket->SocketTransform : nullptr, pool.FindComponent<animator>(row), look.ShadowBias, look.CastShadow});
        });

        Visit(world, queries.texts, [&](vm::instance& pool, u32 row) {
            const text& words = pool.GetComponent<text>(row);
            const Vector3f& size = pool.GetComponent<scale>(row).Scale;
            // The font size stretches width and height but not depth: size 24 with scale (2, 1, 1)
            // gives (48, 24, 1).
            const Vector3f font_scale{words.FontSize * size.x, words.FontSize * size.y, size.z};
            const glm::mat4 transform_matrix =
                ModelMatrix(pool.GetComponent<transform>(row).Position, pool.GetComponent<rotation>(row).Rotation, font_scale);
            // Colours are stored from 0 to 255 and drawn from 0 to 1, so 128 becomes about 0.502.
            frame.texts[words.Font].push_back({transform_matrix, Vec(words.Color) / 255.0f, words.Text});
        });

        // A copy, so the debug system may empty its own lists later. Without a debug system the
        // frame's lines stay as they were.
        if (debug) frame.lines = debug->lines;

        Visit(world, queries.lights, [&](vm::instance& pool, u32 row) {
            // Visit cannot be stopped early, so further lights are passed over here. Lights left
            // in the list from before would count towards the limit.
            if (frame.lights.size() >= max_lights) return;
            const light& lamp = pool.GetComponent<light>(row);
            frame.lights.push_back({Vec(pool.GetComponent<transform>(row).Position) + Vec(lamp.LightOffset), Vec(lamp.Ambient),
                                    Vec(lamp.Diffuse), Vec(lamp.Specular)});
        });

        // The fallback comes first; it stands while the world is paused or when no camera is
        // active.
        frame.camera = {editor_camera.view, editor_camera.projection};
        if (!world.paused)
        {
            bool chosen = false;
            Visit(world, queries.cameras, [&](vm::instance& pool, u32 row) {
                const camera& view = pool.GetComponent<camera>(row);
                // Without the flag the last active camera would win instead of the first.
                if (chosen || !view.Active) return;
                frame.camera = {view.View, view.Projection};
                chosen = true;
            });
        }

        Visit(world, queries.emitters, [&](vm::instance& pool, u32 row) {
            GatherParticles(world, pool.GetComponent<particle_emitter>(row), frame.particles);
        });
    }
}
