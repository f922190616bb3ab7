#pragma once
#include "ecs/types.h"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct animator;

// What the render system gathers from the world each frame and the passes only read. The
// records point into component pools: they live for one frame, while nothing moves rows.
namespace corvane::render
{
    // The most lights one frame lights the scene with; the lighting shader's array holds as many.
    constexpr std::size_t max_lights = 10;

    // The matrices every pass draws through: a camera's first two members.
    struct camera_matrices
    {
        glm::mat4 view{1.0f};
        glm::mat4 projection{1.0f};
    };

    struct mesh_instance
    {
        glm::mat4 model{1.0f};
        // The parent bone's transform of a socketed entity, or null.
        const glm::mat4* socket = nullptr;
        const ::animator* animator = nullptr;
        i32 shadow_bias = 0;
        bool cast_shadow = true;
    };
    using mesh_groups = std::unordered_map<std::string, std::vector<mesh_instance>>;

    struct ui_quad
    {
        glm::mat4 model{1.0f};
        std::string texture;
    };
    // Layers by depth key, drawn from the lowest up.
    using ui_layers = std::map<f32, std::vector<ui_quad>>;

    struct text_instance
    {
        glm::mat4 transform{1.0f};
        glm::vec3 colour{1.0f};
        std::string text;
    };
    using text_groups = std::unordered_map<std::string, std::vector<text_instance>>;

    struct light_instance
    {
        glm::vec3 position{0.0f};
        glm::vec3 ambient{0.0f};
        glm::vec3 diffuse{0.0f};
        glm::vec3 specular{0.0f};
    };
    using light_list = std::vector<light_instance>;

    // Uploaded as it is: one per instance on the particle pass's second vertex binding.
    struct particle_instance
    {
        glm::mat4 model{1.0f};
        f32 opacity = 1.0f;
    };
    static_assert(sizeof(particle_instance) == 68);
    using particle_groups = std::unordered_map<std::string, std::vector<particle_instance>>;

    // Slot 0 is drawn in the normal colour, slot 1 highlighted; each pair of points is a segment.
    using line_lists = std::array<std::vector<glm::vec3>, 2>;

    struct frame_lists
    {
        mesh_groups meshes;
        ui_layers quads;
        text_groups texts;
        light_list lights;
        particle_groups particles;
        line_lists lines;
        camera_matrices camera;
    };
}
