/*
 * Builds what the frame's passes draw with and into: vertex layouts, shader programs, models,
 * fonts, the occlusion kernel and noise, and the off-screen targets. The constructor makes
 * everything that does not depend on the window and leaves width and height at 0.
 * SetUpFramebuffers must then run before a pass can draw; it creates the framebuffers and hands
 * over to MakeSizedTargets, which ResizeFramebuffers calls again for new attachments on the same
 * framebuffers. Tile marks follow the window size too, so they are remade on that path. Release
 * empties it all while the GL context still exists.
 */
#include "renderer/renderer.h"
#include "platform/printable.h"

#include "assets/asset_manager.h"
#include "assets/graphics_context.h"
#include "assets/texture_manager.h"
#include "renderer/tile_marks.h"
#include "renderer/game_models.h"
#include "renderer/ssao_kernel.h"
#include "platform/quit_request.h"
#include "serialization/logger.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstddef>
#include <filesystem>

namespace corvane
{
    namespace
    {
        // One row of the program table: the key the program is stored under and its two source
        // files, relative to the shaders folder.
        struct program_files
        {
            // The passes look a program up by this exact string, so a change here must be made in
            // the pass that asks for it as well.
            const char* name;
            const char* vertex;
            const char* fragment;
        };

        // "Light" is a forward-lit program kept for tools; no pass draws with it.
        constexpr program_files programs[] = {
            {"Shadow", "Shadow.vert", "Shadow.frag"},
            {"Light", "Lighting.vert", "Lighting.frag"},
            {"GPass", "GPass.vert", "GPass.frag"},
            {"Instanced", "Instanced.vert", "Instanced.frag"},
            {"LightPass", "SimplePassthrough.vert", "LightPass.frag"},
            {"Blur", "SimplePassthrough.vert", "Blur.frag"},
            {"Composite", "SimplePassthrough.vert", "Composite.frag"},
            {"Final", "SimplePassthrough.vert", "Final.frag"},
            {"SSAO", "SimplePassthrough.vert", "SSAO.frag"},
            {"SSAOBlur", "SimplePassthrough.vert", "SSAOBlur.frag"},
            {"Skybox", "Skybox.vert", "Skybox.frag"},
            {"Debug", "Debug.vert", "Debug.frag"},
            {"UI", "UI.vert", "UI.frag"},
            {"Text", "Text.vert", "Text.frag"},
        };

        // The same order as GL's cube map faces: +X, -X, +Y, -Y, +Z, -Z. LoadAssets passes the
        // paths on in this order, so moving an entry moves a picture to another side of the sky.
        constexpr const char* skybox_faces[] = {"right", "left", "top", "bottom", "front", "back"};

        // Describes attributes 0 to 6 of a vertex, all read from buffer binding 0. Only the layout
        // is fixed here; the buffers are attached mesh by mesh at draw time, so one vertex array
        // serves every mesh of this vertex type. The indices must match the input locations in the
        // vertex shaders.
        void MeshAttributes(GLuint vao)
        {
            using vertex = assets::vertex;
            const auto floats = [vao](GLuint index, GLint count, std::size_t offset) {
                glEnableVertexArrayAttrib(vao, index);
                glVertexArrayAttribFormat(vao, index, count, GL_FLOAT, GL_FALSE, static_cast<GLuint>(offset));
                glVertexArrayAttribBinding(vao, index, 0);
            };
            floats(0, 3, offsetof(vertex, position));
            floats(1, 3, offsetof(vertex, normal));
            floats(2, 2, offsetof(vertex, tex_coords));
            floats(3, 3, offsetof(vertex, tangent));
            floats(4, 3, offsetof(vertex, bitangent));
            glEnableVertexArrayAttrib(vao, 5);
            // Bone ids need the integer form of the call. The plain form would convert them to
            // floats, and a shader input declared as an integer vector could not read them.
            glVertexArrayAttribIFormat(vao, 5, 4, GL_INT, static_cast<GLuint>(offsetof(vertex, bone_ids)));
            glVertexArrayAttribBinding(vao, 5, 0);
            floats(6, 4, offsetof(vertex, bone_weights));
        }

        // Makes a texture with one mip level and storage that cannot be resized, which is why a
        // window resize deletes textures and makes new ones. The caller owns the result. With
        // `clamp` false the wrap mode stays at GL's default, which is to repeat.
        GLuint ColourTexture(u32 width, u32 height, GLenum format, GLenum filter, bool clamp)
        {
            GLuint texture = 0;
            glCreateTextures(GL_TEXTURE_2D, 1, &texture);
            glTextureStorage2D(texture, 1, format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
            glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(filter));
            glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(filter));
            if (clamp)
            {
                glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
                glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            }
            return texture;
        }

        // Creates a depth buffer and attaches it to `framebuffer`. The caller must keep the
        // returned name, since that is the only way to delete it later.
        GLuint DepthRenderbuffer(GLuint framebuffer, u32 width, u32 height)
        {
            GLuint renderbuffer = 0;
            glCreateRenderbuffers(1, &renderbuffer);
            // The lighting pass blits depth from the G-buffer to the lighting target, and GL
            // allows a depth blit only between equal formats. Making both here keeps them equal.
            glNamedRenderbufferStorage(renderbuffer, GL_DEPTH_COMPONENT32F, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
            glNamedFramebufferRenderbuffer(framebuffer, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
            return renderbuffer;
        }

        // Empties a target's attachments but keeps its framebuffers, as a resize needs. A
        // renderbuffer of 0 means the target owns none, even if its framebuffer borrows one from
        // another target.
        void DeleteTextures(render::render_target& target)
        {
            if (!target.textures.empty()) glDeleteTextures(static_cast<GLsizei>(target.textures.size()), target.textures.data());
            target.textures.clear();
            if (target.renderbuffer) glDeleteRenderbuffers(1, &target.renderbuffer);
            target.renderbuffer = 0;
        }

        // Leaves the target as it was before set-up. Lists are emptied and names zeroed, so a
        // second call finds nothing to delete.
        void DeleteTarget(render::render_target& target)
        {
            DeleteTextures(target);
            if (!target.fbos.empty()) glDeleteFramebuffers(static_cast<GLsizei>(target.fbos.size()), target.fbos.data());
            target.fbos.clear();
        }

        // Appends to the target's list, so the order of calls gives the index: the two calls for
        // ping_pong_target give fbos[0] and fbos[1].
        GLuint NewFramebuffer(render::render_target& target)
        {
            GLuint framebuffer = 0;
            glCreateFramebuffers(1, &framebuffer);
            target.fbos.push_back(framebuffer);
            return framebuffer;
        }
    }

    renderer& renderer::GetInstance()
    {
        // The lambda runs once, on the first call, and that call needs a current GL context
        // because the constructor creates GL objects. The renderer is built in place from the
        // returned value, which is why its deleted copy constructor does not matter.
        static renderer instance = [] {
            // Made here so it works over the same assets before any scene hands it a list.
            texture_manager::GetInstance();
            return renderer(asset_manager::GetInstance());
        }();
        return instance;
    }

    renderer::renderer(asset_manager& asset_store, std::string resources_root) : assets(&asset_store)
    {
        // Vertex arrays depend on no asset, so they exist even when a quit request cuts the
        // loading short.
        MakeVertexArrays();
        LoadAssets(resources_root);

        // Baseline state the passes count on. A pass that changes culling or depth testing puts it
        // back before it ends: ShadowPass returns to culling back faces, GeometryPass turns
        // culling on again.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);

        MakeSSAOTextures();

        // Points from the light towards the origin; for a light at (1, 1, 1) this is about
        // (-0.577, -0.577, -0.577). The vector and the matrices below are worked out once here, so
        // moving light_position later changes none of them.
        light_direction = glm::normalize(glm::vec3(0.0f) - light_position);
        // The near plane is at -80, so the box reaches 80 units behind the light's position as
        // well as 80 in front. The light sits close to the origin, and casters on both sides of it
        // must land in the shadow map.
        light_projection = glm::orthoRH_NO(-80.0f, 80.0f, -40.0f, 40.0f, -80.0f, 80.0f);
        light_view = glm::lookAtRH(light_position, glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        // ShadowPass draws with this matrix and LightingPass looks shadows up with it, so both
        // must see the same value within a frame.
        light_space = light_projection * light_view;
    }

    renderer::~renderer()
    {
        // At process exit the context is usually gone; Release ran at shut-down then.
        if (assets::GraphicsReady()) Release();
    }

    void renderer::MakeVertexArrays()
    {
        glCreateVertexArrays(1, &mesh_vao);
        MeshAttributes(mesh_vao);

        glCreateVertexArrays(1, &instanced_vao);
        MeshAttributes(instanced_vao);
        // A matrix attribute takes four locations, one per column. Columns 0 to 3 become
        // attributes 7 to 10 at byte offsets 0, 16, 32 and 48, so the matrix has to be the first
        // member of particle_instance.
        for (GLuint column = 0; column < 4; ++column)
        {
            glEnableVertexArrayAttrib(instanced_vao, 7 + column);
            glVertexArrayAttribFormat(instanced_vao, 7 + column, 4, GL_FLOAT, GL_FALSE, column * 16);
            glVertexArrayAttribBinding(instanced_vao, 7 + column, 1);
        }
        glEnableVertexArrayAttrib(instanced_vao, 11);
        glVertexArrayAttribFormat(instanced_vao, 11, 1, GL_FLOAT, GL_FALSE, offsetof(render::particle_instance, opacity));
        glVertexArrayAttribBinding(instanced_vao, 11, 1);
        // Binding 1 moves on once per instance instead of once per vertex, so all the vertices of
        // one particle share its matrix and opacity.
        glVertexArrayBindingDivisor(instanced_vao, 1, 1);

        // A layout of bare positions, three floats each at attribute 0, for draws that carry no
        // normals, texture coordinates or bones.
        glCreateVertexArrays(1, &position_vao);
        glEnableVertexArrayAttrib(position_vao, 0);
        glVertexArrayAttribFormat(position_vao, 0, 3, GL_FLOAT, GL_FALSE, 0);
        glVertexArrayAttribBinding(position_vao, 0, 0);
    }

    // Asked to quit meanwhile, what is not loaded yet never is: no frame is drawn after the
    // request. On a software rasteriser the sky box alone takes tenths of a second.
    void renderer::LoadAssets(const std::string& root)
    {
        // Asked again before each slow step, so a request made during loading is noticed between
        // two files. It logs when it answers yes, and each caller returns at once, so the line
        // appears once from here.
        const auto quitting = [] {
            if (!platform::QuitRequested()) return false;
            serial::Logger().info("The renderer's assets are left unloaded: asked to quit");
            return true;
        };
        if (quitting()) return;
        // A cube map already in the asset manager is kept, so a second renderer over the same
        // assets does not load it again.
        if (assets->skybox_cube_map == 0)
        {
            std::vector<std::string> faces;
            for (const char* face : skybox_faces) faces.push_back(root + "textures/Skybox/" + face + ".dds");
            assets->skybox_cube_map = LoadCubeMap(faces, &assets->texture_memory);
        }
        for (const program_files& files : programs)
        {
            if (quitting()) return;
            assets->LoadShader(files.name, root + "shaders/" + files.vertex, root + "shaders/" + files.fragment);
        }
        // This checks for a quit request itself before each model, and the font loop below asks
        // again, so a request made among the models also stops the fonts.
        LoadGameModels(root + "models/nui/");
        for (const char* font : {"arial", "FredokaOne"})
        {
            if (quitting()) return;
            assets->LoadFont(font, root + "fonts/" + font);
        }
    }

    // The engine's model table names more models than the game builds. An absent file is
    // registered as an empty model (drawn as nothing) and counted in one line, so the log keeps
    // its warnings for files that are there but cannot be read.
    void renderer::LoadGameModels(const std::string& folder)
    {
        std::size_t unbuilt = 0;
        for (const render::game_model& model : render::GameModels())
        {
            // Asked to quit meanwhile: the models left unloaded are never drawn.
            if (platform::QuitRequested()) return;
            // Files are looked up by the table's file name but registered under its model name,
            // which is the key the passes draw by.
            const std::string path = folder + model.file + ".nui";
            // With an error code `exists` does not throw. A missing file gives false and no error,
            // while a path that cannot be examined gives false with the error set, and the branch
            // below tells the two apart.
            std::error_code error;
            if (!std::filesystem::exists(path, error))
            {
                // An entry already registered under this name is left as it is. Otherwise the new
                // model has no meshes, so the passes' mesh loops run zero times for it.
                assets->models.try_emplace(model.name);
                // Absent is expected; a file that is there but cannot be looked at is named.
                if (error)
                    serial::Logger().warn("Model file \"{}\" cannot be opened ({}): the model is empty", platform::Printable(path), error.message());
                else
                    ++unbuilt;
                continue;
            }
            assets->LoadModel(model.name, path);
        }
        // Reached only when the whole table was walked, as a quit request returns earlier; the
        // count is therefore complete when it is logged.
        if (unbuilt > 0)
            serial::Logger().info("{} of the {} models the engine knows have no file in \"{}\": they draw nothing", unbuilt, render::GameModels().size(), folder);
    }

    // Fills ssao_kernel, which SSAOPass uploads as uniforms, and the noise texture it binds.
    // Neither depends on the window, so a resize leaves them alone.
    void renderer::MakeSSAOTextures()
    {
        render::ssao_samples samples = render::MakeSSAOSamples();
        ssao_kernel = std::move(samples.kernel);
        glCreateTextures(GL_TEXTURE_2D, 1, &ssao_noise);
        glTextureStorage2D(ssao_noise, 1, GL_RGBA32F, render::ssao_noise_edge, render::ssao_noise_edge);
        // The noise holds three floats per texel while the storage has four channels; GL fills the
        // missing alpha with 1.
        glTextureSubImage2D(ssao_noise, 0, 0, 0, render::ssao_noise_edge, render::ssao_noise_edge, GL_RGB, GL_FLOAT, samples.noise.data());
        glTextureParameteri(ssao_noise, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(ssao_noise, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The noise picture is tiny and has to repeat across the whole frame, and nearest
        // filtering keeps neighbouring noise vectors from being blended together.
        glTextureParameteri(ssao_noise, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTextureParameteri(ssao_noise, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }

    // Makes both mark buffers for the current width and height, with every tile marked. At 1280 x
    // 720 there are 80 columns and 45 rows, so each buffer holds 3601 ints: the 80, then 3600
    // ones.
    void renderer::MakeTileMarks()
    {
        std::vector<i32> every_tile(static_cast<std::size_t>(render::TileColumns(width)) * render::TileRows(height) + 1, 1);
        every_tile.front() = static_cast<i32>(render::TileColumns(width));
        for (u32* buffer : {&bright_tiles, &interface_tiles})
        {
            // The storage has a fixed size, so a new window size needs a new buffer. On the first
            // call the names are 0 and there is nothing to delete.
            if (*buffer) glDeleteBuffers(1, buffer);
            glCreateBuffers(1, buffer);
            glNamedBufferStorage(*buffer, static_cast<GLsizeiptr>(every_tile.size() * sizeof(i32)), every_tile.data(), GL_DYNAMIC_STORAGE_BIT);
        }
    }

    // The marks are cleared; the tile count across the frame stays.
    void renderer::ClearTileMarks(u32 marks) const
    {
        // The clear starts one int in, past the column count, and covers one int per tile. The
        // size comes from the current width and height, which must be those the buffer was made
        // for. A null value clears to zero.
        const GLsizeiptr size = static_cast<GLsizeiptr>(render::TileColumns(width)) * render::TileRows(height) * sizeof(i32);
        if (marks) glClearNamedBufferSubData(marks, GL_R32I, sizeof(i32), size, GL_RED_INTEGER, GL_INT, nullptr);
    }

    // The boxes of the tiles a pass marked in `marks`, each grown by `grow` pixels.
    std::vector<render::pixel_box> renderer::MarkedBoxes(u32 marks, i32 grow) const
    {
        std::vector<i32> marked(static_cast<std::size_t>(render::TileColumns(width)) * render::TileRows(height));
        // Shaders write the marks, and GL does not order such writes before a buffer read by
        // itself. Without this barrier the read below could return marks from before the draws.
        glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        // With no buffer the list stays all zero, which counts as no tile marked.
        if (marks) glGetNamedBufferSubData(marks, sizeof(i32), static_cast<GLsizeiptr>(marked.size() * sizeof(i32)), marked.data());
        return render::MarkedTileBoxes(marked, width, height, grow);
    }

    // Runs once, on empty targets: NewFramebuffer appends, while MakeSizedTargets uses the first
    // framebuffer of most targets. Later size changes go through ResizeFramebuffers.
    void renderer::SetUpFramebuffers(u32 new_width, u32 new_height)
    {
        width = new_width;
        height = new_height;

        const GLuint gbuffer = NewFramebuffer(gbuffer_target);
        const GLuint shadow = NewFramebuffer(shadow_target);
        NewFramebuffer(ssao_target);
        NewFramebuffer(ssao_blur_target);
        const GLuint lighting = NewFramebuffer(lighting_target);
        NewFramebuffer(ping_pong_target);
        NewFramebuffer(ping_pong_target);
        NewFramebuffer(ui_target);
        NewFramebuffer(final_target);

        GLuint depth = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &depth);
        // The shadow map's size is fixed, so its texture is made here and not in MakeSizedTargets,
        // and a resize leaves it out.
        glTextureStorage2D(depth, 1, GL_DEPTH_COMPONENT32F, shadow_map_size, shadow_map_size);
        glTextureParameteri(depth, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(depth, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTextureParameteri(depth, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTextureParameteri(depth, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        // A lookup outside the map returns 1, the farthest depth and the same as a texel no caster
        // covered. Clamping to the edge would instead stretch the border texels' depths outwards.
        const GLfloat border[] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTextureParameterfv(depth, GL_TEXTURE_BORDER_COLOR, border);
        glNamedFramebufferTexture(shadow, GL_DEPTH_ATTACHMENT, depth, 0);
        // The shadow framebuffer has depth only, so its colour output and read source are switched
        // off.
        glNamedFramebufferDrawBuffer(shadow, GL_NONE);
        glNamedFramebufferReadBuffer(shadow, GL_NONE);
        shadow_target.textures.push_back(depth);

        const GLenum gbuffer_outputs[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};
        // A new framebuffer writes colour attachment 0 alone. The G-buffer needs four outputs and
        // the lighting target two, the first two of the same list. This setting belongs to the
        // framebuffer, so it survives a resize.
        glNamedFramebufferDrawBuffers(gbuffer, 4, gbuffer_outputs);
        glNamedFramebufferDrawBuffers(lighting, 2, gbuffer_outputs);

        MakeSizedTargets();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Needs the framebuffers from SetUpFramebuffers. The old attachments are deleted first, then
    // MakeSizedTargets puts a new one in each place they held.
    void renderer::ResizeFramebuffers(u32 new_width, u32 new_height)
    {
        width = new_width;
        height = new_height;
        for (render::render_target* target :
             {&gbuffer_target, &ssao_target, &ssao_blur_target, &lighting_target, &ping_pong_target, &ui_target, &final_target})
            DeleteTextures(*target);
        MakeSizedTargets();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Textures and renderbuffers of every target whose size follows the window, attached to the
    // framebuffers the targets already have. Each texture is no wider than what it holds: on a
    // software rasteriser every byte of every target is written and read by the CPU each frame.
    void renderer::MakeSizedTargets()
    {
        const auto colour = [this](render::render_target& target, GLuint framebuffer, GLenum attachment, GLenum format, GLenum filter,
                                   bool clamp = true) {
            const GLuint texture = ColourTexture(width, height, format, filter, clamp);
            glNamedFramebufferTexture(framebuffer, attachment, texture, 0);
            target.textures.push_back(texture);
        };

        const GLuint gbuffer = gbuffer_target.fbos[0];
        // The order of these four calls fixes the indices in gbuffer_target.textures: positions,
        // normals, ambient, diffuse. LightingPass binds texture i to unit i and names its samplers
        // in that order.
        colour(gbuffer_target, gbuffer, GL_COLOR_ATTACHMENT0, render::position_format, GL_LINEAR);
        colour(gbuffer_target, gbuffer, GL_COLOR_ATTACHMENT1, render::normal_format, GL_LINEAR);
        colour(gbuffer_target, gbuffer, GL_COLOR_ATTACHMENT2, render::surface_colour_format, GL_LINEAR);
        colour(gbuffer_target, gbuffer, GL_COLOR_ATTACHMENT3, render::surface_colour_format, GL_LINEAR);
        // Owned by the G-buffer alone. The two occlusion framebuffers below borrow it and their
        // targets' renderbuffer stays 0, so it is deleted once, and they must be attached again
        // whenever it is remade.
        gbuffer_target.renderbuffer = DepthRenderbuffer(gbuffer, width, height);
        // The occlusion passes test against the G-buffer's own depth (they never write it).
        for (const render::render_target* occlusion : {&ssao_target, &ssao_blur_target})
            glNamedFramebufferRenderbuffer(occlusion->fbos[0], GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gbuffer_target.renderbuffer);

        // The blur reads the raw occlusion between texels, four at a time. Both repeat at the
        // edges, so the blur's border pixels average what they always did.
        colour(ssao_target, ssao_target.fbos[0], GL_COLOR_ATTACHMENT0, render::occlusion_format, GL_LINEAR, false);
        colour(ssao_blur_target, ssao_blur_target.fbos[0], GL_COLOR_ATTACHMENT0, render::occlusion_format, GL_NEAREST, false);

        colour(lighting_target, lighting_target.fbos[0], GL_COLOR_ATTACHMENT0, render::lit_colour_format, GL_LINEAR);
        colour(lighting_target, lighting_target.fbos[0], GL_COLOR_ATTACHMENT1, render::lit_colour_format, GL_LINEAR);
        // A depth buffer of its own, filled by a copy of the G-buffer's in LightingPass, so later
        // draws into the lit image can test and write depth without touching the original.
        lighting_target.renderbuffer = DepthRenderbuffer(lighting_target.fbos[0], width, height);

        // One texture per framebuffer, pushed in the same order, so textures[i] is what fbos[i]
        // draws into. A blur step can then read one while writing the other.
        for (GLuint framebuffer : ping_pong_target.fbos) colour(ping_pong_target, framebuffer, GL_COLOR_ATTACHMENT0, render::lit_colour_format, GL_LINEAR);

        colour(ui_target, ui_target.fbos[0], GL_COLOR_ATTACHMENT0, render::display_colour_format, GL_LINEAR);
        ui_target.renderbuffer = DepthRenderbuffer(ui_target.fbos[0], width, height);

        colour(final_target, final_target.fbos[0], GL_COLOR_ATTACHMENT0, render::display_colour_format, GL_LINEAR);
        final_target.renderbuffer = DepthRenderbuffer(final_target.fbos[0], width, height);

        // Needs the new width and height, and leaves every tile marked, so nothing is skipped on
        // the strength of marks from the old size.
        MakeTileMarks();
        // New blur images hold anything until the first blur clears them.
        bloom_boxes = {{0, 0, static_cast<i32>(width) - 1, static_cast<i32>(height) - 1}};
    }

    // Covers the shadow map too, unlike a resize. The programs, models, fonts and sky box sit in
    // the asset manager and are not touched here.
    void renderer::Release()
    {
        for (render::render_target* target : {&gbuffer_target, &shadow_target, &ssao_target, &ssao_blur_target, &lighting_target,
                                               &ping_pong_target, &ui_target, &final_target})
            DeleteTarget(*target);
        for (u32* vao : {&mesh_vao, &instanced_vao, &position_vao})
        {
            // Zeroing each name after its deletion lets the destructor call this again after an
            // explicit Release without deleting a name GL may have handed out anew.
            if (*vao) glDeleteVertexArrays(1, vao);
            *vao = 0;
        }
        if (ssao_noise) glDeleteTextures(1, &ssao_noise);
        ssao_noise = 0;
        for (u32* buffer : {&bright_tiles, &interface_tiles})
        {
            if (*buffer) glDeleteBuffers(1, buffer);
            *buffer = 0;
        }
    }
}
