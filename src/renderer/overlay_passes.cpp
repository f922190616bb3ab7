// The passes after the lighting: sky box, particles, bloom, composite, debug lines, the
// interface (quads and text, drawn first into their own target and laid over at the end) and
// the present.
#include "renderer/renderer.h"

#include "assets/asset_manager.h"
#include "assets/built_in_models.h"
#include "platform/quit_request.h"
#include "renderer/bloom_reach.h"
#include "renderer/tile_marks.h"
#include "renderer/text_layout.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <array>
#include <vector>

namespace corvane
{
    namespace
    {
        // A buffer that lives for one draw.
        struct draw_buffer
        {
            draw_buffer(const void* data, std::size_t bytes)
            {
                glCreateBuffers(1, &name);
                glNamedBufferStorage(name, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_STORAGE_BIT);
            }
            ~draw_buffer() { glDeleteBuffers(1, &name); }
            draw_buffer(const draw_buffer&) = delete;
            draw_buffer& operator=(const draw_buffer&) = delete;
            GLuint name = 0;
        };

        void BindFirstMesh(GLuint vao, const assets::model& model, GLuint binding = 0)
        {
            if (model.meshes.empty()) return;
            glVertexArrayVertexBuffer(vao, binding, model.meshes.front().vertex_buffer, 0, sizeof(assets::vertex));
            glVertexArrayElementBuffer(vao, model.meshes.front().index_buffer);
        }

        GLsizei FirstMeshIndexCount(const assets::model& model)
        {
            return model.meshes.empty() ? 0 : static_cast<GLsizei>(model.meshes.front().index_count);
        }

        void EndPass()
        {
            glBindVertexArray(0);
            glUseProgram(0);
        }

        // A glyph's two triangles; their texture coordinates are the glyph's box in atlas pixels,
        // so every glyph of a text can share one draw.
        void AppendGlyph(std::vector<assets::vertex>& vertices, const render::glyph_quad& quad)
        {
            const auto corner = [&quad](f32 x, f32 y, f32 u, f32 v) {
                assets::vertex made{};
                made.position = {x, y, 0.0f};
                made.normal = {0.0f, 0.0f, 1.0f};
                made.tex_coords = quad.atlas_position + glm::vec2(u, v) * quad.atlas_size;
                return made;
            };
            vertices.insert(vertices.end(), {corner(quad.x0, quad.y1, 0, 0), corner(quad.x0, quad.y0, 0, 1), corner(quad.x1, quad.y0, 1, 1),
                                             corner(quad.x0, quad.y1, 0, 0), corner(quad.x1, quad.y0, 1, 1), corner(quad.x1, quad.y1, 1, 0)});
        }
    }

    void renderer::UIPass(const render::ui_layers& quads, const render::camera_matrices& camera)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ClearTileMarks(interface_tiles);
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, tile_marks_binding, interface_tiles);
        const u32 program = Program("UI");
        glBindVertexArray(mesh_vao);
        const assets::model& quad_model = assets->models[assets::quad_model];
        BindFirstMesh(mesh_vao, quad_model);
        SetMat4(program, "uView", camera.view);
        SetMat4(program, "uProjection", camera.projection);
        for (const auto& [depth, layer] : quads)
        {
            for (const render::ui_quad& quad : layer)
            {
                const auto texture = quad.texture.empty() ? assets->textures.end() : assets->textures.find(quad.texture);
                if (texture != assets->textures.end())
                {
                    SetInt(program, "uTexturedDiffuse", 1);
                    glBindTextureUnit(0, texture->second);
                    SetInt(program, "uDiffuse", 0);
                }
                else
                    SetInt(program, "uTexturedDiffuse", 0);
                SetMat4(program, "uModel", quad.model);
                glDrawElements(quad_model.primitive_mode, FirstMeshIndexCount(quad_model), GL_UNSIGNED_SHORT, nullptr);
            }
        }
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, tile_marks_binding, 0);
        EndPass();
    }

    // Every glyph of every text goes up in one buffer; each text is one draw of its glyphs,
    // since its transform and colour are uniforms.
    void renderer::TextPass(const render::text_groups& texts, const render::camera_matrices& camera)
    {
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, tile_marks_binding, interface_tiles);
        const u32 program = Program("Text");
        glBindVertexArray(mesh_vao);
        SetMat4(program, "uView", camera.view);
        SetMat4(program, "uProjection", camera.projection);

        struct text_draw
        {
            const render::text_instance* text;
            GLint first;
            GLsizei count;
        };
        std::vector<assets::vertex> vertices;
        std::vector<std::vector<text_draw>> draws;
        for (const auto& [font_name, group] : texts)
        {
            assets::font& font = assets->fonts[font_name];
            std::vector<text_draw>& font_draws = draws.emplace_back();
            for (const render::text_instance& text : group)
            {
                const auto first = static_cast<GLint>(vertices.size());
                for (const render::glyph_quad& quad : render::LayOutText(font, text.text)) AppendGlyph(vertices, quad);
                font_draws.push_back({&text, first, static_cast<GLsizei>(vertices.size()) - first});
            }
        }
        const draw_buffer buffer(vertices.empty() ? nullptr : vertices.data(), std::max<std::size_t>(vertices.size(), 1) * sizeof(assets::vertex));
        glVertexArrayVertexBuffer(mesh_vao, 0, buffer.name, 0, sizeof(assets::vertex));

        std::size_t group_index = 0;
        for (const auto& [font_name, group] : texts)
        {
            const assets::font& font = assets->fonts[font_name];
            SetInt(program, "uTextured", 1);
            glBindTextureUnit(0, font.atlas_texture);
            SetInt(program, "uFontAtlas", 0);
            SetFloat(program, "uImageSize", static_cast<f32>(font.atlas_size));
            // The vertices carry each glyph's atlas box already.
            SetVec2(program, "uAtlasPosition", 0.0f, 0.0f);
            SetVec2(program, "uAtlasSize", 1.0f, 1.0f);
            for (const text_draw& draw : draws[group_index++])
            {
                SetMat4(program, "uTransform", draw.text->transform);
                SetUniformVec3(program, "uColor", draw.text->colour.r, draw.text->colour.g, draw.text->colour.b);
                if (draw.count > 0) glDrawArrays(GL_TRIANGLES, draw.first, draw.count);
            }
        }
        glVertexArrayVertexBuffer(mesh_vao, 0, 0, 0, sizeof(assets::vertex));
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, tile_marks_binding, 0);
        EndPass();
    }

    void renderer::SkyboxPass(const render::camera_matrices& camera)
    {
        const u32 program = Program("Skybox");
        glBindVertexArray(position_vao);
        glDepthFunc(GL_LEQUAL);
        SetMat4(program, "uView", glm::mat4(glm::mat3(camera.view)));
        SetMat4(program, "uProjection", camera.projection);
        glBindTextureUnit(0, assets->skybox_cube_map);
        SetInt(program, "uSkybox", 0);
        glVertexArrayVertexBuffer(position_vao, 0, assets->skybox_cube_buffer, 0, sizeof(glm::vec3));
        glDrawArrays(GL_TRIANGLES, 0, 36);
        glDepthFunc(GL_LESS);
        EndPass();
    }

    void renderer::InstancedPass(const render::particle_groups& particles, const render::camera_matrices& camera)
    {
        // Both sides of a particle are drawn: the angles that turn it toward the camera come
        // out of arc tangents of signed zeros and often turn its back to the camera instead,
        // which face culling would hide (the units' walking dust was never seen).
        glDisable(GL_CULL_FACE);
        const u32 program = Program("Instanced");
        glBindVertexArray(instanced_vao);
        const assets::model& quad_model = assets->models[assets::quad_model];
        BindFirstMesh(instanced_vao, quad_model);
        SetMat4(program, "uView", camera.view);
        SetMat4(program, "uProjection", camera.projection);
        for (const auto& [texture_name, group] : particles)
        {
            const auto texture = assets->textures.find(texture_name);
            if (texture != assets->textures.end())
            {
                SetInt(program, "uTexturedDiffuse", 1);
                glBindTextureUnit(0, texture->second);
                SetInt(program, "uDiffuse", 0);
            }
            else
                SetInt(program, "uTexturedDiffuse", 0);
            if (group.empty()) continue;
            const draw_buffer instances(group.data(), group.size() * sizeof(render::particle_instance));
            glVertexArrayVertexBuffer(instanced_vao, 1, instances.name, 0, sizeof(render::particle_instance));
            glDrawElementsInstanced(quad_model.primitive_mode, FirstMeshIndexCount(quad_model), GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(group.size()));
        }
        glVertexArrayVertexBuffer(instanced_vao, 1, 0, 0, sizeof(render::particle_instance));
        EndPass();
        glEnable(GL_CULL_FACE);
    }

    // Blurring black gives black: the ten draws cover only the pixels that bright ones can reach
    // through all of them, and the rest of both images holds the black the blur would have
    // written there: only what the last blur drew needs clearing.
    void renderer::BlurPass()
    {
        const std::vector<render::pixel_box> reach = MarkedBoxes(bright_tiles, render::bloom_reach);
        static constexpr GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
        glEnable(GL_SCISSOR_TEST);
        for (const render::pixel_box& box : bloom_boxes)
        {
            glScissor(box.x0, box.y0, box.Width(), box.Height());
            for (const GLuint framebuffer : ping_pong_target.fbos) glClearNamedFramebufferfv(framebuffer, GL_COLOR, 0, black);
        }
        bloom_boxes = reach;

        const u32 program = Program("Blur");
        UseScreen(program);
        i32 horizontal = 1;
        bool first = true;
        for (int i = 0; i < render::bloom_draws; ++i)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, ping_pong_target.fbos[static_cast<std::size_t>(horizontal)]);
            SetInt(program, "uHorizontal", horizontal);
            horizontal = 1 - horizontal;
            glBindTextureUnit(0, first ? lighting_target.textures[1] : ping_pong_target.textures[static_cast<std::size_t>(horizontal)]);
            SetInt(program, "uImage", 0);
            // Each pixel's result depends only on the other image, so where boxes overlap the
            // second draw writes what the first did.
            for (const render::pixel_box& box : reach)
            {
                glScissor(box.x0, box.y0, box.Width(), box.Height());
                DrawScreen();
            }
            first = false;
        }
        EndPass();
        glDisable(GL_SCISSOR_TEST);
    }

    void renderer::CompositePass(bool gamma)
    {
        // Not cleared: the draw covers every pixel without blending and the depth is copied
        // over whole after it.
        glBindFramebuffer(GL_FRAMEBUFFER, final_target.fbos[0]);
        const u32 program = Program("Composite");
        UseScreen(program);
        glBindTextureUnit(0, lighting_target.textures[0]);
        SetInt(program, "uImage", 0);
        glBindTextureUnit(1, ping_pong_target.textures[0]);
        SetInt(program, "uBlur", 1);
        SetFloat(program, "uExposure", 1.0f);
        SetFloat(program, "uGamma", gamma ? 2.2f : 1.0f);
        DrawScreen();
        EndPass();
        const GLint w = static_cast<GLint>(width), h = static_cast<GLint>(height);
        glBlitNamedFramebuffer(lighting_target.fbos[0], final_target.fbos[0], 0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }

    void renderer::DebugPass(const render::line_lists& lines, const render::camera_matrices& camera)
    {
        const u32 program = Program("Debug");
        glBindVertexArray(position_vao);
        SetMat4(program, "uTransform", camera.projection * camera.view);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const std::vector<glm::vec3>& points = lines[i];
            if (points.empty()) continue;
            const draw_buffer buffer(points.data(), points.size() * sizeof(glm::vec3));
            SetInt(program, "uRed", static_cast<i32>(i));
            glVertexArrayVertexBuffer(position_vao, 0, buffer.name, 0, sizeof(glm::vec3));
            glLineWidth(5.0f);
            glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(points.size()));
            glLineWidth(1.0f);
        }
        glVertexArrayVertexBuffer(position_vao, 0, 0, 0, sizeof(glm::vec3));
        EndPass();
    }

    // Where the interface drew nothing its image is clear, and blending it changes nothing: it
    // is laid over the frame only on the tiles the interface passes marked.
    void renderer::UICompositePass()
    {
        const std::vector<render::pixel_box> drawn = MarkedBoxes(interface_tiles, 0);
        const u32 program = Program("Final");
        UseScreen(program);
        glBindTextureUnit(0, ui_target.textures[0]);
        SetInt(program, "uFinal", 0);
        glEnable(GL_SCISSOR_TEST);
        for (const render::pixel_box& box : drawn)
        {
            glScissor(box.x0, box.y0, box.Width(), box.Height());
            DrawScreen();
        }
        glDisable(GL_SCISSOR_TEST);
        EndPass();
    }

    // A window no larger than the frame is not cleared first: the draw covers all of it,
    // unblended, and nothing drawn after it tests the window's depth. A larger one (the editor's
    // may be) is, or what was drawn there before would show around the frame.
    void renderer::FinalPass()
    {
        int window_width = 0, window_height = 0;
        if (GLFWwindow* window = glfwGetCurrentContext()) glfwGetFramebufferSize(window, &window_width, &window_height);
        if (static_cast<u32>(std::max(window_width, 0)) > width || static_cast<u32>(std::max(window_height, 0)) > height)
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const u32 program = Program("Final");
        UseScreen(program);
        glBindTextureUnit(0, final_target.textures[0]);
        SetInt(program, "uFinal", 0);
        // The final image is opaque: blended over the window it would mix in whatever was there
        // wherever the interface left its alpha below one.
        glDisable(GL_BLEND);
        DrawScreen();
        glEnable(GL_BLEND);
        EndPass();
    }

    void renderer::DrawFrame(const render::frame_lists& frame, const render::camera_matrices& ui_camera, bool gamma)
    {
        const auto step = [this](std::string_view pass, auto&& run) {
            // On a software rasteriser a level's frame takes up to a second on a busy machine, its
            // ambient occlusion and blur most of it: after a quit signal the passes left are not
            // drawn, as the frame is never shown.
            if (platform::QuitSignalled()) return;
            if (pass_observer) pass_observer(pass, true);
            run();
            if (pass_observer) pass_observer(pass, false);
        };
        glBindFramebuffer(GL_FRAMEBUFFER, ui_target.fbos[0]);
        // The interface target has the renderer's size whatever viewport the window or the
        // editor left behind.
        glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        glDepthFunc(GL_LEQUAL);
        step("UIPass", [&] { UIPass(frame.quads, ui_camera); });
        step("TextPass", [&] { TextPass(frame.texts, ui_camera); });

        glDepthFunc(GL_LESS);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_target.fbos[0]);
        step("ShadowPass", [&] { ShadowPass(frame.meshes); });

        // The passes that cover every pixel with an opaque result do not blend: blending there
        // would give the same colour, after reading every pixel of the target first.
        glDisable(GL_BLEND);
        glBindFramebuffer(GL_FRAMEBUFFER, gbuffer_target.fbos[0]);
        step("GeometryPass", [&] { GeometryPass(frame.meshes, frame.camera); });

        step("SSAOPass", [&] { SSAOPass(frame.camera); });

        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, lighting_target.fbos[0]);
        step("LightingPass", [&] { LightingPass(frame.lights, frame.camera); });

        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        step("SkyboxPass", [&] { SkyboxPass(frame.camera); });
        step("InstancedPass", [&] { InstancedPass(frame.particles, frame.camera); });

        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        step("BlurPass", [&] { BlurPass(); });
        step("CompositePass", [&] { CompositePass(gamma); });

        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        step("DebugPass", [&] { DebugPass(frame.lines, frame.camera); });

        glDisable(GL_DEPTH_TEST);
        step("UICompositePass", [&] { UICompositePass(); });

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        step("FinalPass", [&] { FinalPass(); });
        glEnable(GL_DEPTH_TEST);
    }
}
