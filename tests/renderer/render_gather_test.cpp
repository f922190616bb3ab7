// What the render system takes from the world for one frame.
#include "renderer/render_system.h"

#include "components/animation.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "renderer/debug_system.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{
    using namespace corvane;
    using component::info;
    using component::info_v;

    struct render_gather : ::testing::Test
    {
        // The gather queries are built from the component manager, so the components have to be
        // registered first.
        render_gather()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            drawing.queries = render::BuildGatherQueries(world->component_manager);
        }

        // Creates an entity with the entity component plus the listed ones and returns its global
        // index, which Get takes. The checks are EXPECT because ASSERT cannot be used in a
        // function that returns a value; a failed creation returns 0.
        template <typename... T>
        u32 Spawn()
        {
            const std::vector<const info*> infos{&info_v<component::entity>, &info_v<T>...};
            archetype::instance* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            EXPECT_NE(archetype, nullptr);
            auto created = archetype->CreateEntity();
            EXPECT_TRUE(created.has_value());
            return created ? created->GlobalIndex : 0;
        }

        // Finds the component through the entity's record. T must be among the types the entity
        // was spawned with, since the pointer is dereferenced unchecked.
        template <typename T>
        T& Get(u32 index)
        {
            const entity::info& record = world->archetype_manager.Entities()[index];
            return *record.archetype->FindComponent<T>(record.PoolDetails);
        }

        // Sets the scale to 1 explicitly so that expected matrices do not rest on the component's
        // default; the rotation keeps its default.
        u32 Mesh(const std::string& model, Vector3f position = {}, bool active = true)
        {
            const u32 index = Spawn<transform, mesh, scale, rotation>();
            Get<transform>(index).Position = position;
            Get<scale>(index).Scale = {1, 1, 1};
            Get<mesh>(index).Model = model;
            Get<mesh>(index).Active = active;
            return index;
        }

        // Starts from empty lists on each call. The socket and animator pointers in the result
        // lead into the world's components, so the world must outlive the frame.
        render::frame_lists Gather()
        {
            render::frame_lists frame;
            drawing.Gather(frame);
            return frame;
        }

        // Declared before drawing because members are initialised in order and drawing is
        // constructed from *world; destruction then runs the other way round.
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        render_system drawing{*world};
    };

    TEST_F(render_gather, OnlyTheExactNameQuadIsAnInterfaceQuad)
    {
        Mesh("Quad", {0, 0, 1});
        Mesh("quad");
        Mesh("Quad ");
        Mesh("Quads");
        const render::frame_lists frame = Gather();
        ASSERT_EQ(frame.quads.size(), 1u);
        // The key of an interface layer is the z of the quad's position.
        EXPECT_EQ(frame.quads.begin()->first, 1.0f);
        EXPECT_EQ(frame.meshes.size(), 3u);
        EXPECT_EQ(frame.meshes.count("quad"), 1u);
        EXPECT_EQ(frame.meshes.count("Quad "), 1u);
    }

    TEST_F(render_gather, InactiveMeshesAreNeitherMeshesNorQuads)
    {
        Mesh("Quad", {}, false);
        Mesh("Crate", {}, false);
        Mesh("Crate");
        const render::frame_lists frame = Gather();
        EXPECT_TRUE(frame.quads.empty());
        ASSERT_EQ(frame.meshes.count("Crate"), 1u);
        // One of the two crates is inactive, so the model's entry exists but holds a single
        // instance.
        EXPECT_EQ(frame.meshes.at("Crate").size(), 1u);
    }

    TEST_F(render_gather, InterfaceLayersAscendByDepthAndKeepGatheringOrderWithinALayer)
    {
        // The depths are spawned out of order and 0.5 comes twice: the map must yield -1, 0.5, 2,
        // with both 0.5 quads in one layer. Their positions are equal too, so their matrices must
        // match.
        for (float z : {2.0f, -1.0f, 0.5f, 0.5f})
        {
            const u32 quad = Mesh("Quad", {z * 10, 0, z});
            Get<mesh>(quad).Texture = "layer " + std::to_string(z * 10);
        }
        const render::frame_lists frame = Gather();
        std::vector<float> keys;
        for (const auto& [key, layer] : frame.quads) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<float>{-1.0f, 0.5f, 2.0f}));
        ASSERT_EQ(frame.quads.at(0.5f).size(), 2u);
        EXPECT_EQ(frame.quads.at(0.5f)[0].model, frame.quads.at(0.5f)[1].model);
    }

    TEST_F(render_gather, ModelMatrixTranslatesRotatesXYZThenScales)
    {
        const u32 crate = Mesh("Crate", {1, 2, 3});
        Get<rotation>(crate).Rotation = {90, 0, 90};
        Get<scale>(crate).Scale = {2, 3, 4};
        const render::frame_lists frame = Gather();
        // Each glm call multiplies on the right, so a point meets the steps in reverse. (1, 0, 0)
        // is scaled to (2, 0, 0), turned about Z to (0, 2, 0), turned about X to (0, 0, 2) and
        // moved to (1, 2, 5). With the two turns swapped it would end at (1, 4, 3), so these
        // angles expose a wrong order.
        glm::mat4 expected = glm::translate(glm::mat4(1.0f), {1, 2, 3});
        expected = glm::rotate(expected, 90 * 0.017453292f, {1, 0, 0});
        expected = glm::rotate(expected, 0.0f, {0, 1, 0});
        expected = glm::rotate(expected, 90 * 0.017453292f, {0, 0, 1});
        expected = glm::scale(expected, {2, 3, 4});
        const glm::mat4& got = frame.meshes.at("Crate").front().model;
        // Compared with a margin because the cosine of 90 degrees in floats is not exactly 0.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) EXPECT_NEAR(got[c][r], expected[c][r], 1e-5f);
    }

    TEST_F(render_gather, MeshInstancesCarryTheirSocketAnimatorAndShadowSettings)
    {
        const u32 plain = Spawn<transform, mesh, scale, rotation>();
        Get<mesh>(plain).Model = "Plain";
        Get<mesh>(plain).ShadowBias = 3;
        Get<mesh>(plain).CastShadow = false;
        const u32 skinned = Spawn<transform, mesh, scale, rotation, animator, socketed>();
        Get<mesh>(skinned).Model = "Skinned";

        const render::frame_lists frame = Gather();
        const render::mesh_instance& a = frame.meshes.at("Plain").front();
        EXPECT_EQ(a.socket, nullptr);
        EXPECT_EQ(a.animator, nullptr);
        EXPECT_EQ(a.shadow_bias, 3);
        EXPECT_FALSE(a.cast_shadow);
        const render::mesh_instance& b = frame.meshes.at("Skinned").front();
        // Addresses are compared, not contents: the instance must point at the live components
        // rather than at copies.
        EXPECT_EQ(b.socket, &Get<socketed>(skinned).SocketTransform);
        EXPECT_EQ(b.animator, &Get<animator>(skinned));
    }

    TEST_F(render_gather, PrefabsAndParticlesAreNotDrawnAsMeshesNorLitNorUsedAsCameras)
    {
        const u32 template_mesh = Spawn<transform, mesh, scale, rotation, ::prefab>();
        Get<mesh>(template_mesh).Model = "Crate";
        // A particle is drawn through the emitter that lists it, so its own mesh must not add a
        // second picture.
        const u32 spark = Spawn<transform, mesh, scale, rotation, ::particle>();
        Get<mesh>(spark).Model = "Crate";
        Spawn<transform, light, ::prefab>();
        const u32 lens = Spawn<transform, camera, ::prefab>();
        // A matrix unlike the editor camera's view, so that picking this prefab by mistake would
        // show in the last check.
        Get<camera>(lens).View = glm::mat4(2.0f);
        const render::frame_lists frame = Gather();
        EXPECT_TRUE(frame.meshes.empty());
        EXPECT_TRUE(frame.lights.empty());
        EXPECT_EQ(frame.camera.view, drawing.editor_camera.view);
    }

    TEST_F(render_gather, LightsBeyondTheTenthAreDropped)
    {
        // Each lamp's x is its spawn number, so the last light kept, at x = 9, proves that the
        // first ten stay and the final two are dropped. The y of 1 comes from LightOffset being
        // added to the position.
        for (int i = 0; i < 12; ++i)
        {
            const u32 lamp = Spawn<transform, light>();
            Get<transform>(lamp).Position = {static_cast<float>(i), 0, 0};
            Get<light>(lamp).LightOffset = {0, 1, 0};
            Get<light>(lamp).Diffuse = {0.5f, 0.25f, 1};
        }
        const render::frame_lists frame = Gather();
        ASSERT_EQ(frame.lights.size(), 10u);
        EXPECT_EQ(frame.lights.front().position, glm::vec3(0, 1, 0));
        EXPECT_EQ(frame.lights.back().position, glm::vec3(9, 1, 0));
        EXPECT_EQ(frame.lights.back().diffuse, glm::vec3(0.5f, 0.25f, 1));
    }

    TEST_F(render_gather, TheFirstActiveCameraIsUsedWhileRunningAndTheEditorCameraWhilePaused)
    {
        // The inactive camera is spawned first, so simply taking the first camera found would
        // return 3 instead of 4. Every camera has its own matrix, which tells a failure's source
        // at once.
        const u32 idle = Spawn<transform, camera>();
        Get<camera>(idle).Active = false;
        Get<camera>(idle).View = glm::mat4(3.0f);
        const u32 first = Spawn<transform, camera>();
        Get<camera>(first).View = glm::mat4(4.0f);
        Get<camera>(first).Projection = glm::mat4(5.0f);
        const u32 second = Spawn<transform, camera>();
        Get<camera>(second).View = glm::mat4(6.0f);

        render::frame_lists frame = Gather();
        EXPECT_EQ(frame.camera.view, glm::mat4(4.0f));
        EXPECT_EQ(frame.camera.projection, glm::mat4(5.0f));

        // The same world is gathered again, so the pause flag alone causes the switch.
        world->paused = true;
        frame = Gather();
        EXPECT_EQ(frame.camera.view, drawing.editor_camera.view);
        EXPECT_EQ(frame.camera.projection, drawing.editor_camera.projection);
    }

    TEST_F(render_gather, WithNoActiveCameraTheEditorCameraIsUsed)
    {
        const u32 idle = Spawn<transform, camera>();
        Get<camera>(idle).Active = false;
        EXPECT_EQ(Gather().camera.view, drawing.editor_camera.view);
    }

    TEST_F(render_gather, TextCarriesItsFontSizeInItsTransformAndItsColourOutOf255)
    {
        const u32 line = Spawn<transform, text, scale, rotation>();
        Get<transform>(line).Position = {10, 20, 0};
        Get<scale>(line).Scale = {2, 3, 4};
        auto& words = Get<text>(line);
        words.Font = "arial";
        words.Text = "Hello";
        words.Color = {255, 51, 0};
        words.FontSize = 10;
        const render::frame_lists frame = Gather();
        const render::text_instance& got = frame.texts.at("arial").front();
        EXPECT_EQ(got.text, "Hello");
        EXPECT_FLOAT_EQ(got.colour.r, 1.0f);
        EXPECT_FLOAT_EQ(got.colour.g, 0.2f);
        // Font size multiplies the x and y scale but not z: 1 * 2 * 10 + 10 = 30, 1 * 3 * 10 + 20
        // = 50, and z stays 1 * 4 + 0 = 4.
        EXPECT_EQ(got.transform * glm::vec4(1, 1, 1, 1), glm::vec4(30, 50, 4, 1));
    }

    TEST_F(render_gather, EmittersDrawTheirLiveParticlesAndSkipDeletedOrIncompleteOnes)
    {
        const u32 spark = Spawn<transform, scale, rotation, ::particle>();
        Get<transform>(spark).Position = {1, 2, 3};
        Get<scale>(spark).Scale = {1, 1, 1};
        Get<::particle>(spark).ParticleOpacity = 0.25f;
        const u32 bare = Spawn<transform, ::particle>();
        const u32 gone = Spawn<transform, scale, rotation, ::particle>();
        const u32 emitter = Spawn<transform, particle_emitter>();
        auto& source = Get<particle_emitter>(emitter);
        source.ParticleTextureName = "Spark";
        // Emitters refer to particles by entity index. Only spark can be drawn: bare has no scale
        // or rotation, gone loses its archetype below, and 4999 is an index the test never
        // spawned.
        source.Particles = {spark, bare, gone, 4999};
        // A record without an archetype is what gathering sees for a deleted entity, while the
        // emitter still lists its index.
        world->archetype_manager.Entities()[gone].archetype = nullptr;

        const render::frame_lists frame = Gather();
        ASSERT_EQ(frame.particles.count("Spark"), 1u);
        const auto& group = frame.particles.at("Spark");
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(group[0].opacity, 0.25f);
        // The fourth column holds the translation, so it equals the particle's own position, not
        // the emitter's.
        EXPECT_EQ(group[0].model[3], glm::vec4(1, 2, 3, 1));
        EXPECT_TRUE(frame.meshes.empty());
    }

    TEST_F(render_gather, DebugLinesAreCopiedFromTheDebugSystem)
    {
        // Gather is given no debug system directly; it has to find this one through the world it
        // was constructed with.
        auto* debug = world->system_manager.RegisterSystem<debug_system>(*world, world->component_manager);
        debug->lines[0] = {{0, 0, 0}, {1, 0, 0}};
        // Two points in the first list and four in the second, so swapped lists would not compare
        // equal.
        debug->lines[1] = {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
        const render::frame_lists frame = Gather();
        EXPECT_EQ(frame.lines[0], debug->lines[0]);
        EXPECT_EQ(frame.lines[1], debug->lines[1]);
    }

    // The editor camera flies only while the world is paused, with the right mouse button down.
    TEST_F(render_gather, EditorCameraMovesOnlyWhilePausedWithTheRightButtonDown)
    {
        const glm::vec3 start = drawing.editor_camera.eye;
        constexpr u64 w = 87, d = 68;
        auto& mouse = *world->input_manager.mouse;
        mouse.current[1] = 1;

        // The button is down but the world is running, so the key must do nothing. The next step
        // turns both conditions round, and only the third has both met.
        drawing.OnEvent(w, true);
        EXPECT_EQ(drawing.editor_camera.eye, start);

        world->paused = true;
        mouse.current[1] = 0;
        drawing.OnEvent(w, true);
        EXPECT_EQ(drawing.editor_camera.eye, start);

        mouse.current[1] = 1;
        drawing.camera_speed = 2.0f;
        // The second argument is false here and true for the sideways move below; the camera moves
        // either way.
        drawing.OnEvent(w, false);
        EXPECT_EQ(drawing.editor_camera.eye, start + drawing.editor_camera.front * 2.0f);
        // The sideways move starts from where the forward move ended, so that position is kept as
        // the new reference.
        const glm::vec3 moved = drawing.editor_camera.eye;
        drawing.OnEvent(d, true);
        EXPECT_EQ(drawing.editor_camera.eye, moved + drawing.editor_camera.right * 2.0f);
        // Exact equality with a matrix built from the moved eye and target shows that the view was
        // rebuilt after the move.
        EXPECT_EQ(drawing.editor_camera.view, glm::lookAtRH(drawing.editor_camera.eye, drawing.editor_camera.target, drawing.editor_camera.up));
    }

    TEST_F(render_gather, RightButtonDragTurnsTheEditorCameraWhilePaused)
    {
        world->paused = true;
        auto& mouse = *world->input_manager.mouse;
        mouse.previous_cursor = {100, 100};
        // Equal cursor positions make a drag of zero, which must leave front exactly as it was.
        mouse.current_cursor = {100, 100};
        const glm::vec3 front = drawing.editor_camera.front;
        drawing.OnEvent(1, false);
        EXPECT_EQ(drawing.editor_camera.front, front) << "no movement, no turn";
        // The previous position stays at (100, 100), so the drag is now (40, 0). Only the fact of
        // a turn is checked here; angles and directions are covered by the free camera's own
        // tests.
        mouse.current_cursor = {140, 100};
        drawing.OnEvent(1, false);
        EXPECT_NE(drawing.editor_camera.front, front);
    }
}
