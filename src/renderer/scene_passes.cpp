// The passes that turn the scene into a lit image: shadow map, G-buffer, ambient occlusion and
// lighting, with the uniform setters every pass shares.
#include "renderer/renderer.h"

#include "assets/asset_manager.h"
#include "assets/built_in_models.h"
#include "components/animation.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace corvane
{
    namespace
    {
        // Attaches the mesh's buffers to binding 0 of `vao`, the binding MeshAttributes reads
        // from. The attachment stays in the vertex array until the next mesh replaces it.
        void BindMesh(GLuint vao, const assets::mesh& mesh)
        {
            glVertexArrayVertexBuffer(vao, 0, mesh.vertex_buffer, 0, sizeof(assets::vertex));
            glVertexArrayElementBuffer(vao, mesh.index_buffer);
        }

        // `vao` must already be bound: BindMesh edits it by name, but the draw reads from
        // whichever vertex array is current. Indices are 16 bits wide, so one mesh can address at
        // most 65536 vertices.
        void DrawMesh(GLuint vao, const assets::mesh& mesh, u32 primitive_mode)
        {
            BindMesh(vao, mesh);
            glDrawElements(primitive_mode, static_cast<GLsizei>(mesh.index_count), GL_UNSIGNED_SHORT, nullptr);
        }

        // Unbinds the vertex array and the program, so a later pass has to choose its own.
        // Textures and the framebuffer stay bound.
        void EndPass()
        {
            glBindVertexArray(0);
            glUseProgram(0);
        }

        // While one lives, full-screen draws shade only the pixels the scene's geometry covers:
        // the quad lies on the far plane and passes the depth test only where the bound
        // framebuffer's depth is nearer, so the rasteriser skips the sky without running the
        // shader there. Depth is read, never written; the depth state is restored afterwards.
        class geometry_pixels_only
        {
        public:
            // Remembers only whether the depth test was on. The other settings go back to fixed
            // values in the destructor, so these objects must not be nested: the inner one's end
            // would undo the outer one's state.
            geometry_pixels_only() : depth_test_was_on(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE)
            {
                glEnable(GL_DEPTH_TEST);
                // The quad's depth is 1. Over sky the stored depth is the cleared 1, and 1 > 1
                // fails; over a surface stored at 0.98 the test 1 > 0.98 passes and the pixel is
                // shaded.
                glDepthFunc(GL_GREATER);
                glDepthMask(GL_FALSE);
                // Squeezes all depths to exactly 1, whatever z the quad's vertices have, so the
                // vertex shader needs no special case.
                glDepthRange(1.0, 1.0);
            }
            ~geometry_pixels_only()
            {
                glDepthRange(0.0, 1.0);
                glDepthMask(GL_TRUE);
                glDepthFunc(GL_LESS);
                if (!depth_test_was_on) glDisable(GL_DEPTH_TEST);
            }
            geometry_pixels_only(const geometry_pixels_only&) = delete;
            geometry_pixels_only& operator=(const geometry_pixels_only&) = delete;

        private:
            bool depth_test_was_on;
        };
    }

    // Makes the named program current and returns it. An unknown name gives 0 and leaves the
    // current program alone; the first uniform set on that 0 then throws missing_uniform.
    u32 renderer::Program(const char* name)
    {
        const u32 program = assets->shader_programs[name];
        if (program) glUseProgram(program);
        return program;
    }

    i32 renderer::Location(u32 program, const std::string& name)
    {
        // A program that never loaded has no uniforms at all.
        const GLint location = program ? glGetUniformLocation(program, name.c_str()) : -1;
        if (location < 0) throw missing_uniform(name);
        return location;
    }

    // The location comes from `program`, but glUniform calls write to the program in use, so the
    // setters must follow Program for the same program.
    void renderer::SetInt(u32 program, const std::string& name, i32 value) { glUniform1i(Location(program, name), value); }
    void renderer::SetFloat(u32 program, const std::string& name, f32 value) { glUniform1f(Location(program, name), value); }
    void renderer::SetVec2(u32 program, const std::string& name, f32 x, f32 y) { glUniform2f(Location(program, name), x, y); }
    void renderer::SetUniformVec3(u32 program, const std::string& name, f32 x, f32 y, f32 z)
    {
        glUniform3f(Location(program, name), x, y, z);
    }
    void renderer::SetMat4(u32 program, const std::string& name, const glm::mat4& value)
    {
        // GLM stores matrices column by column, as GL expects, so no transpose is asked for.
        glUniformMatrix4fv(Location(program, name), 1, GL_FALSE, glm::value_ptr(value));
    }

    // Only the bones the model has, and never more than the animator holds: an animator with a
    // short list must not be read past its end.
    void renderer::SetFinalBonesMatrices(u32 program, const ::animator& animator, std::size_t model_bones)
    {
        // Looked up before the count is known, so a program without the array throws even when
        // there would be nothing to upload.
        const GLint location = Location(program, "uFinalBonesMatrices");
        // The smallest of three limits wins: 120 animator bones are cut to 100, and a model with
        // 35 bones brings that to 35. A model count of 0 sets no limit of its own.
        std::size_t count = std::min(animator.Bones.size(), max_bones);
        if (model_bones > 0) count = std::min(count, model_bones);
        if (count > 0) glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, glm::value_ptr(animator.Bones.front()));
    }

    // Binds the mesh vertex array and attaches the full-screen quad's buffers to it. The program
    // argument is not used; Program has already made it current.
    void renderer::UseScreen(u32)
    {
        glBindVertexArray(mesh_vao);
        const assets::model& screen = assets->models[assets::screen_model];
        if (!screen.meshes.empty()) BindMesh(mesh_vao, screen.meshes.front());
    }

    // Draws with whatever UseScreen attached, so no other mesh may be bound to mesh_vao between
    // the two calls. Without a quad mesh it draws nothing.
    void renderer::DrawScreen()
    {
        const assets::model& screen = assets->models[assets::screen_model];
        if (screen.meshes.empty()) return;
        glDrawElements(screen.primitive_mode, static_cast<GLsizei>(screen.meshes.front().index_count), GL_UNSIGNED_SHORT, nullptr);
    }

    // Draws the depth of the shadow casters as the light sees them, into the framebuffer the
    // caller has bound. The viewport is left at the shadow map's size, and GeometryPass sets it
    // back to the window's.
    void renderer::ShadowPass(const render::mesh_groups& meshes)
    {
        glViewport(0, 0, shadow_map_size, shadow_map_size);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Culling front faces stores the depth of the sides turned away from the light. Lit
        // surfaces then lie clearly in front of the stored depth and do not shadow themselves
        // through rounding.
        glCullFace(GL_FRONT);

        const u32 program = Program("Shadow");
        glBindVertexArray(mesh_vao);
        SetMat4(program, "uLightSpaceMatrix", light_space);

        for (const auto& [model_name, instances] : meshes)
        {
            // A name with no model gets an empty entry here, so its instances draw no meshes.
            const assets::model& model = assets->models[model_name];
            for (const render::mesh_instance& instance : instances)
            {
                if (!instance.cast_shadow) continue;
                SetMat4(program, "uModel", instance.model);
                const bool skinned = instance.animator && !instance.animator->Bones.empty();
                // Uniforms keep their values between draws, so both flags are set for each caster.
                // Skipping the zero would let a rigid model be bent by the bones of the one before
                // it.
                SetInt(program, "uHasBones", skinned ? 1 : 0);
                if (skinned) SetFinalBonesMatrices(program, *instance.animator, model.bones.size());
                SetInt(program, "uHasSocketed", instance.socket ? 1 : 0);
                if (instance.socket) SetMat4(program, "uParentSocketTransform", *instance.socket);
                for (const assets::mesh& mesh : model.meshes) DrawMesh(mesh_vao, mesh, model.primitive_mode);
            }
        }

        EndPass();
        // The other passes expect back faces to be culled, as the renderer set at the start.
        glCullFace(GL_BACK);
    }

    // Fills the G-buffer, which the caller must have bound: clear, sort the instances by distance,
    // then draw each mesh with its material's textures. The depth it leaves decides which pixels
    // the occlusion and lighting passes shade.
    void renderer::GeometryPass(const render::mesh_groups& meshes, const render::camera_matrices& camera)
    {
        // Both sides of a surface are drawn in this pass, so thin, open meshes stay visible from
        // behind.
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        // Positions and normals are read around a pixel, where the sky must read as nothing. The
        // surface colours are read only where this pass draws, so they keep last frame's.
        static constexpr GLfloat nothing[] = {0.0f, 0.0f, 0.0f, 0.0f};
        // The index counts draw buffers, so 0 is the position texture and 1 the normals.
        glClearBufferfv(GL_COLOR, 0, nothing);
        glClearBufferfv(GL_COLOR, 1, nothing);
        glClear(GL_DEPTH_BUFFER_BIT);

        const u32 program = Program("GPass");
        glBindVertexArray(mesh_vao);
        SetMat4(program, "uView", camera.view);
        SetMat4(program, "uProjection", camera.projection);

        // One texture role of a material: the member holding the texture's key, the uniform
        // telling the shader whether there is one, and the sampler with its unit. A pointer to
        // member lets one loop serve all the roles.
        struct slot
        {
            std::string assets::material::*key;
            const char* flag;
            const char* sampler;
            GLuint unit;
        };
        // Diffuse must stay at index 0 and ambient at 1, because the check for a shared picture
        // below compares those two entries by index.
        static constexpr slot slots[] = {
            {&assets::material::diffuse, "uMat.TexturedDiffuse", "uMat.Diffuse", 0},
            {&assets::material::ambient, "uMat.TexturedAmbient", "uMat.Ambient", 1},
            {&assets::material::specular, "uMat.TexturedSpecular", "uMat.Specular", 2},
            {&assets::material::normal, "uMat.TexturedNormal", "uMat.Normal", 3},
        };

        // Nearest first: the rasteriser tests depth before shading, so a surface hidden behind one
        // already drawn costs no texture reads. Only the order changes, not what is drawn.
        struct draw
        {
            // Depth of the instance's origin along the view direction. The camera looks down
            // negative z, so an origin at view z -12 has distance 12, and one behind the camera
            // has a negative distance and is drawn first.
            f32 distance;
            const assets::model* model;
            const render::mesh_instance* instance;
        };
        std::vector<draw> draws;
        for (const auto& [model_name, instances] : meshes)
        {
            const assets::model& model = assets->models[model_name];
            for (const render::mesh_instance& instance : instances)
                draws.push_back({-(camera.view * instance.model[3]).z, &model, &instance});
        }
        // A stable sort keeps instances at equal distance in their group order, so surfaces at the
        // same depth do not swap places from frame to frame because of the sort.
        std::stable_sort(draws.begin(), draws.end(), [](const draw& a, const draw& b) { return a.distance < b.distance; });

        for (const draw& each_draw : draws)
        {
            const assets::model& model = *each_draw.model;
            const render::mesh_instance& instance = *each_draw.instance;
            // The socket's transform applies first, in the model's own space. ShadowPass sends the
            // two matrices separately and leaves joining them to its shader.
            SetMat4(program, "uModel", instance.socket ? instance.model * *instance.socket : instance.model);
            SetFloat(program, "uShadowBias", static_cast<f32>(instance.shadow_bias));
            const bool skinned = instance.animator && !instance.animator->Bones.empty();
            SetInt(program, "uHasBones", skinned ? 1 : 0);
            if (skinned) SetFinalBonesMatrices(program, *instance.animator, model.bones.size());

            for (const assets::mesh& mesh : model.meshes)
            {
                const assets::material& material = assets->materials[mesh.material_name];
                // The texture bound for each slot of this mesh, with 0 for none. It starts at zero
                // for every mesh, so nothing carries over from the last one.
                std::array<u32, std::size(slots)> bound{};
                for (std::size_t i = 0; i < std::size(slots); ++i)
                {
                    const slot& each = slots[i];
                    const std::string& key = material.*each.key;
                    // An empty key and a key with no loaded texture end the same way: the flag is
                    // cleared and the slot stays 0.
                    const auto texture = key.empty() ? assets->textures.end() : assets->textures.find(key);
                    if (texture == assets->textures.end())
                    {
                        SetInt(program, each.flag, 0);
                        continue;
                    }
                    SetInt(program, each.flag, 1);
                    glBindTextureUnit(each.unit, texture->second);
                    SetInt(program, each.sampler, static_cast<i32>(each.unit));
                    bound[i] = texture->second;
                }
                // Most materials name one picture for both colours: it is read once.
                const bool ambient_is_diffuse = bound[0] != 0 && bound[0] == bound[1];
                SetInt(program, "uMat.AmbientIsDiffuse", ambient_is_diffuse ? 1 : 0);
                if (ambient_is_diffuse) bound[1] = 0;
                // A slot left at 0 may still hold the previous mesh's texture on its unit, so it
                // is unbound before the draw.
                for (std::size_t i = 0; i < std::size(slots); ++i)
                    if (!bound[i]) glBindTextureUnit(slots[i].unit, 0);
                DrawMesh(mesh_vao, mesh, model.primitive_mode);
            }
        }

        EndPass();
        glEnable(GL_CULL_FACE);
    }

    // Two full-screen draws: raw occlusion from the G-buffer's positions and normals, then a blur
    // of it for LightingPass to read. It sets no viewport and draws with the window-sized one
    // GeometryPass left.
    void renderer::SSAOPass(const render::camera_matrices& camera)
    {
        // Both occlusion framebuffers test against the G-buffer's depth. The sky's occlusion is
        // the cleared "open", which the blur averages in at the sky's edges.
        const geometry_pixels_only sky_skipped;
        static constexpr GLfloat open[] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Clears by name, before the framebuffer is bound. The value is 1 because pixels the draw
        // skips must read as not occluded.
        glClearNamedFramebufferfv(ssao_target.fbos[0], GL_COLOR, 0, open);
        glBindFramebuffer(GL_FRAMEBUFFER, ssao_target.fbos[0]);
        u32 program = Program("SSAO");
        UseScreen(program);
        glBindTextureUnit(0, gbuffer_target.textures[0]);
        SetInt(program, "uPositions", 0);
        glBindTextureUnit(1, gbuffer_target.textures[1]);
        SetInt(program, "uNormals", 1);
        glBindTextureUnit(2, ssao_noise);
        SetInt(program, "uTexNoise", 2);
        SetMat4(program, "uProjection", camera.projection);
        SetFloat(program, "uWidth", static_cast<f32>(width));
        SetFloat(program, "uHeight", static_cast<f32>(height));
        // Each sample is set by its element name, uSamples[0] and onwards. The shader's array must
        // be at least as long as ssao_kernel, or the first name past its end throws.
        for (std::size_t i = 0; i < ssao_kernel.size(); ++i)
        {
            const glm::vec3& sample = ssao_kernel[i];
            SetUniformVec3(program, "uSamples[" + std::to_string(i) + "]", sample.x, sample.y, sample.z);
        }
        DrawScreen();
        EndPass();

        // A second framebuffer is needed because a texture must not be read while it is drawn
        // into. This one is not cleared: its sky pixels keep old values, and LightingPass shades
        // only where there is geometry.
        glBindFramebuffer(GL_FRAMEBUFFER, ssao_blur_target.fbos[0]);
        program = Program("SSAOBlur");
        UseScreen(program);
        glBindTextureUnit(0, ssao_target.textures[0]);
        SetInt(program, "uSSAOInput", 0);
        DrawScreen();
        EndPass();
    }

    // Lights the G-buffer in view space and marks the tiles bright enough to bloom. The caller
    // binds lighting_target first, as the pass copies depth into it by name but draws into the
    // bound framebuffer.
    void renderer::LightingPass(const render::light_list& lights, const render::camera_matrices& camera)
    {
        const u32 program = Program("LightPass");
        UseScreen(program);

        static constexpr const char* samplers[] = {"uPositions", "uNormals", "uAmbients", "uDiffuses"};
        for (GLuint unit = 0; unit < 4; ++unit)
        {
            // Texture i goes to unit i, so the sampler names above must follow the order in which
            // MakeSizedTargets created the attachments.
            glBindTextureUnit(unit, gbuffer_target.textures[unit]);
            SetInt(program, samplers[unit], static_cast<i32>(unit));
        }
        glBindTextureUnit(4, shadow_target.textures[0]);
        SetInt(program, "uShadowMap", 4);
        glBindTextureUnit(5, ssao_blur_target.textures[0]);
        SetInt(program, "uSSAO", 5);

        const glm::mat4& view = camera.view;
        // A direction, so the camera's translation takes no part in it.
        const glm::vec3 direction = glm::vec3(view * glm::vec4(light_direction, 0.0f));
        SetUniformVec3(program, "uDirectionalLight.Direction", direction.x, direction.y, direction.z);
        SetUniformVec3(program, "uDirectionalLight.Ambient", 0.2f, 0.2f, 0.2f);
        SetUniformVec3(program, "uDirectionalLight.Diffuse", 0.5f, 0.5f, 0.5f);
        SetUniformVec3(program, "uDirectionalLight.Specular", 1.0f, 1.0f, 1.0f);
        // G-buffer positions are in view space. The inverse view takes them back to the world, and
        // light_space then takes them into the shadow map, so the shader needs one multiplication.
        SetMat4(program, "uDirectionalLight.Transform", light_space * glm::inverse(view));

        SetInt(program, "uNumLights", static_cast<i32>(lights.size()));
        // Lights are set by index too, so a list longer than the shader's array throws at the
        // first light that does not fit.
        for (std::size_t i = 0; i < lights.size(); ++i)
        {
            const std::string prefix = "uLights[" + std::to_string(i) + "]";
            const render::light_instance& light = lights[i];
            // A point, so w is 1 and the camera's translation counts: with the camera at (0, 0, 5)
            // looking at the origin, a light at the origin ends up at (0, 0, -5).
            const glm::vec3 position = glm::vec3(view * glm::vec4(light.position, 1.0f));
            SetUniformVec3(program, prefix + ".Position", position.x, position.y, position.z);
            SetUniformVec3(program, prefix + ".Ambient", light.ambient.x, light.ambient.y, light.ambient.z);
            SetUniformVec3(program, prefix + ".Diffuse", light.diffuse.x, light.diffuse.y, light.diffuse.z);
            SetUniformVec3(program, prefix + ".Specular", light.specular.x, light.specular.y, light.specular.z);
        }
        // Must come before the draw, which only adds marks; otherwise tiles bright in an earlier
        // frame would go on being blurred.
        ClearTileMarks(bright_tiles);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, tile_marks_binding, bright_tiles);

        // The scene's depth comes over first, so the sky is left out of the lighting: the sky box
        // draws over all of it next.
        const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
        // Source and destination rectangles are equal, so depth is copied pixel for pixel. GL
        // accepts only nearest filtering for depth.
        glBlitNamedFramebuffer(gbuffer_target.fbos[0], lighting_target.fbos[0], 0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        {
            // The inner block ends the depth state right after the draw, so what follows finds the
            // normal test and depth writes again.
            const geometry_pixels_only sky_skipped;
            DrawScreen();
        }
        // Frees the binding point, so a later shader that writes to it cannot add to the bloom
        // marks by accident.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, tile_marks_binding, 0);
        EndPass();
    }
}
