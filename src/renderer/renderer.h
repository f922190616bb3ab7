#pragma once
#include "renderer/tile_marks.h"
#include "renderer/draw_lists.h"
#include "renderer/render_target.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <functional>
#include <stdexcept>
#include <string_view>
#include <string>
#include <vector>

struct animator;

namespace corvane
{
    class asset_manager;

    // Raised when a pass sets a uniform its program does not have (or a program that never
    // loaded): "Uniform not found: " and the name asked for.
    struct missing_uniform : std::runtime_error
    {
        explicit missing_uniform(const std::string& name) : std::runtime_error("Uniform not found: " + name) {}
    };

    // The deferred renderer: the off-screen targets, the vertex layouts, the directional light
    // and the ambient-occlusion samples, and the thirteen passes the render system runs in
    // order each frame. Made on a current GL 4.5 context; its GL objects must be released with
    // Release while that context exists.
    class renderer
    {
    public:
        static constexpr u32 shadow_map_size = 2048;
        static constexpr const char* resources = "../../resources/";
        // Bone matrices the skinned shaders hold.
        static constexpr std::size_t max_bones = 100;

        // The program's renderer over the asset manager's singleton, made on the first call.
        static renderer& GetInstance();

        // Loads the sky box, the programs, the game's models and fonts into `assets` (from
        // `resources_root`, "../../resources/" in the game), makes the vertex arrays and the
        // ambient-occlusion samples. Throws what a failing shader program throws.
        explicit renderer(asset_manager& assets, std::string resources_root = resources);
        ~renderer();
        renderer(const renderer&) = delete;
        renderer& operator=(const renderer&) = delete;

        void SetUpFramebuffers(u32 new_width, u32 new_height);
        // Every target but the shadow map gets new textures and renderbuffers at the new size
        // on the framebuffers it had.
        void ResizeFramebuffers(u32 new_width, u32 new_height);
        // Deletes every GL object the renderer made; safe to call twice. Needs the context.
        void Release();

        // The frame, in the order the render system runs it.
        void UIPass(const render::ui_layers& quads, const render::camera_matrices& camera);
        void TextPass(const render::text_groups& texts, const render::camera_matrices& camera);
        void ShadowPass(const render::mesh_groups& meshes);
        void GeometryPass(const render::mesh_groups& meshes, const render::camera_matrices& camera);
        void SSAOPass(const render::camera_matrices& camera);
        void LightingPass(const render::light_list& lights, const render::camera_matrices& camera);
        void SkyboxPass(const render::camera_matrices& camera);
        void InstancedPass(const render::particle_groups& particles, const render::camera_matrices& camera);
        void BlurPass();
        void CompositePass(bool gamma);
        void DebugPass(const render::line_lists& lines, const render::camera_matrices& camera);
        void UICompositePass();
        void FinalPass();

        // The whole chain with the state changes between passes, into framebuffer 0.
        void DrawFrame(const render::frame_lists& frame, const render::camera_matrices& ui_camera, bool gamma);
        // Told before (true) and after (false) each pass of DrawFrame, by the pass's name: how
        // the benchmarks time one pass inside a real frame.
        std::function<void(std::string_view pass, bool starting)> pass_observer;

        // Uniform setters: the program is found by name, the location asked of GL at every call.
        void SetUniformVec3(u32 program, const std::string& name, f32 x, f32 y, f32 z);
        void SetFinalBonesMatrices(u32 program, const ::animator& animator, std::size_t model_bones);

        render::render_target gbuffer_target;
        render::render_target shadow_target;
        render::render_target ssao_target;
        render::render_target ssao_blur_target;
        render::render_target lighting_target;
        render::render_target ping_pong_target;
        render::render_target ui_target;
        render::render_target final_target;

        glm::vec3 light_position{1.0f, 1.0f, 1.0f};
        glm::vec3 light_direction{0.0f};
        glm::mat4 light_projection{1.0f};
        glm::mat4 light_view{1.0f};
        glm::mat4 light_space{1.0f};

        u32 mesh_vao = 0;
        u32 instanced_vao = 0;
        u32 position_vao = 0;
        u32 ssao_noise = 0;
        std::vector<glm::vec3> ssao_kernel;
        // Tile marks: the tile count across the frame, then one int per 16 x 16 tile, row by row
        // from the bottom. The lighting pass marks in `bright_tiles` the tiles holding a pixel
        // bright enough to bloom, and the bloom blur draws only near them; the interface and
        // text passes mark in `interface_tiles` the tiles they draw into, and the interface is
        // laid over the frame only there. Until a pass runs every tile is marked.
        u32 bright_tiles = 0;
        u32 interface_tiles = 0;
        // Where the passes find the buffer of marks they fill.
        static constexpr u32 tile_marks_binding = 0;
        // The boxes the last bloom blur drew into; the rest of both blur images is black.
        std::vector<render::pixel_box> bloom_boxes;

        u32 width = 0;
        u32 height = 0;

        asset_manager* assets = nullptr;

    private:
        u32 Program(const char* name);
        i32 Location(u32 program, const std::string& name);
        void SetInt(u32 program, const std::string& name, i32 value);
        void SetFloat(u32 program, const std::string& name, f32 value);
        void SetVec2(u32 program, const std::string& name, f32 x, f32 y);
        void SetMat4(u32 program, const std::string& name, const glm::mat4& value);
        void UseScreen(u32 program);
        void DrawScreen();
        void MakeVertexArrays();
        void LoadAssets(const std::string& root);
        void LoadGameModels(const std::string& folder);
        void MakeSSAOTextures();
        void MakeTileMarks();
        void ClearTileMarks(u32 marks) const;
        std::vector<render::pixel_box> MarkedBoxes(u32 marks, i32 grow) const;
        void MakeSizedTargets();
    };
}
