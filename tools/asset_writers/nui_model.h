#pragma once
#include "ecs/types.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <vector>

// What the authoring tools put into a model file: the same records the engine reads back,
// kept in plain ordered lists so that a model always writes the same bytes.
namespace corvane::authoring
{
    // GL primitive with which every mesh of a model is drawn.
    inline constexpr u32 primitive_triangles = 4;
    inline constexpr u32 primitive_triangle_strip = 5;

    // Bone slots per vertex, and the bone ids the engine's skinning can address.
    inline constexpr int bones_per_vertex = 4;
    inline constexpr u32 max_bones = 100;

    // One vertex, 88 bytes on file: position, normal, texture coordinates, tangent, bitangent,
    // four bone ids and four weights. Unused bone slots carry id 0 and weight 0.
    struct nui_vertex
    {
        glm::vec3 position{0.0f};
        glm::vec3 normal{0.0f, 1.0f, 0.0f};
        glm::vec2 uv{0.0f};
        glm::vec3 tangent{1.0f, 0.0f, 0.0f};
        glm::vec3 bitangent{0.0f, 0.0f, 1.0f};
        glm::ivec4 bone_ids{0};
        glm::vec4 bone_weights{0.0f};
    };
    inline constexpr std::size_t nui_vertex_size = 88;

    // Texture keys name entries of the engine's texture table; a path is the file loaded under
    // its key when nothing holds that key yet. Empty strings leave a slot unused.
    struct nui_material
    {
        std::string name;
        std::string ambient_key, ambient_path;
        std::string diffuse_key, diffuse_path;
        std::string specular_key, specular_path;
        std::string normal_key, normal_path;
    };

    struct nui_mesh
    {
        std::vector<nui_vertex> vertices;
        std::vector<u16> indices;
        nui_material material;
    };

    struct nui_bone
    {
        std::string name;
        u32 id = 0;
        glm::mat4 offset{1.0f}; // model space to the bone's space in the bind pose
    };

    struct nui_node
    {
        glm::mat4 transform{1.0f};
        std::string name;
        std::vector<nui_node> children;
    };

    struct nui_position_key
    {
        glm::vec3 position{0.0f};
        f32 time = 0.0f;
    };
    struct nui_rotation_key
    {
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        f32 time = 0.0f;
    };
    struct nui_scale_key
    {
        glm::vec3 scale{1.0f};
        f32 time = 0.0f;
    };

    // The keys of one bone, in time order; position, rotation and scale are the bone's local
    // transform relative to its parent node.
    struct nui_channel
    {
        std::vector<nui_position_key> positions;
        std::vector<nui_rotation_key> rotations;
        std::vector<nui_scale_key> scales;
        glm::mat4 local_transform{1.0f};
        std::string name;
        u32 id = 0;
    };

    struct nui_animation
    {
        std::string name;
        f32 duration = 0.0f; // ticks
        f32 ticks_per_second = 0.0f;
        std::vector<nui_channel> channels;
        nui_node root;
        std::vector<nui_bone> bones;
    };

    struct nui_model
    {
        std::vector<nui_mesh> meshes;
        std::vector<nui_bone> bones;
        std::vector<nui_animation> animations;
        u32 primitive_mode = primitive_triangles;
    };
}
