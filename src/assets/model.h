#pragma once
#include "ecs/types.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <string>
#include <unordered_map>
#include <vector>

// What a model is in memory: meshes with their materials, a bone table and skeletal animations.
// The layouts of vertex and key records are those of the model files and of the renderer's
// vertex layout, so they are copied in and uploaded as they are.
namespace corvane::assets
{
    // Skinning matrices are an array of this many in the skinned shaders; every bone id indexes it.
    constexpr i32 max_bones = 100;

    struct vertex
    {
        glm::vec3 position;
        glm::vec3 normal;
        glm::vec2 tex_coords;
        glm::vec3 tangent;
        glm::vec3 bitangent;
        glm::ivec4 bone_ids;
        glm::vec4 bone_weights;
    };
    static_assert(sizeof(vertex) == 88);
    static_assert(offsetof(vertex, normal) == 12 && offsetof(vertex, tex_coords) == 24 && offsetof(vertex, tangent) == 32 &&
                  offsetof(vertex, bitangent) == 44 && offsetof(vertex, bone_ids) == 56 && offsetof(vertex, bone_weights) == 72);

    // An allocator whose containers grow without zeroing their new elements: arrays read from
    // files are sized from a byte count and then overwritten whole, so zeroing them first would
    // only write every byte twice.
    template <typename T>
    struct uninitialized_allocator : std::allocator<T>
    {
        using value_type = T;
        template <typename U>
        struct rebind
        {
            using other = uninitialized_allocator<U>;
        };
        uninitialized_allocator() = default;
        template <typename U>
        uninitialized_allocator(const uninitialized_allocator<U>&) noexcept {}

        template <typename U>
        void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
        {
            ::new (static_cast<void*>(place)) U;
        }
        template <typename U, typename... Args>
        void construct(U* place, Args&&... args)
        {
            std::allocator_traits<std::allocator<T>>::construct(static_cast<std::allocator<T>&>(*this), place, std::forward<Args>(args)...);
        }
    };

    // A mesh's vertices as read from its file and uploaded.
    using vertex_array = std::vector<vertex, uninitialized_allocator<vertex>>;

    struct mesh
    {
        vertex_array vertices;
        std::vector<u16> indices;
        u32 vertex_buffer = 0;
        u32 index_buffer = 0;
        u32 index_count = 0;
        std::string material_name;
    };

    struct bone_info
    {
        u32 id = 0;
        glm::mat4 offset{1.0f};
    };
    using bone_map = std::unordered_map<std::string, bone_info>;

    struct position_key
    {
        glm::vec3 position;
        f32 time;
    };
    // Stored x, y, z, w: glm keeps its quaternion components in that order as well.
    struct rotation_key
    {
        glm::quat rotation;
        f32 time;
    };
    struct scale_key
    {
        glm::vec3 scale;
        f32 time;
    };
    static_assert(offsetof(glm::quat, x) == 0 && offsetof(glm::quat, w) == 12);
    static_assert(sizeof(position_key) == 16 && sizeof(rotation_key) == 20 && sizeof(scale_key) == 16);

    struct bone_channel
    {
        std::vector<position_key> positions;
        std::vector<rotation_key> rotations;
        std::vector<scale_key> scales;
        glm::mat4 local_transform{1.0f};
        std::string name;
        u32 id = 0;
    };

    struct node
    {
        glm::mat4 transform{1.0f};
        std::string name;
        std::vector<node> children;
    };

    struct animation
    {
        f32 duration = 0.0f;
        f32 ticks_per_second = 0.0f;
        std::vector<bone_channel> channels;
        node root;
        bone_map bones;
    };

    // GL primitive modes a model may be drawn with.
    constexpr u32 primitive_triangles = 4;
    constexpr u32 primitive_triangle_strip = 5;

    struct model
    {
        std::vector<mesh> meshes;
        u32 primitive_mode = primitive_triangles;
        bone_map bones;
        std::unordered_map<std::string, animation> animations;
    };

    // Texture keys name entries of the asset manager's textures map; a key may be empty or
    // name a texture that never loaded.
    struct material
    {
        std::string ambient;
        std::string diffuse;
        std::string specular;
        std::string normal;
    };

    // What a mesh asks for: each texture's key and the DDS file it is loaded from when the key
    // is not loaded yet.
    struct material_textures
    {
        std::string ambient_key;
        std::string ambient_path;
        std::string diffuse_key;
        std::string diffuse_path;
        std::string specular_key;
        std::string specular_path;
        std::string normal_key;
        std::string normal_path;
    };
}
