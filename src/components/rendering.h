#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/mat4x4.hpp>

#include <string>

// What the renderer draws: models, lights, cameras, text and interface images.

struct mesh
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x854b0fd5e86fe4a8, .name = "Mesh"};

    std::string Model;
    std::string Texture;
    i32 ShadowBias = 1;
    bool CastShadow = true;
    bool Active = true; // only active meshes are gathered and drawn
};

struct light
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xab0f8c802259b905, .name = "Light"};

    corvane::Vector3f LightOffset;
    corvane::Vector3f Ambient;
    corvane::Vector3f Diffuse;
    corvane::Vector3f Specular;
};

// Its first seven fields are laid out like free_camera's, which the camera code relies on.
struct camera
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x19f99f1a3000af36, .name = "Camera"};

    static constexpr f32 default_half_fov = 0.51487213f; // half of 59 degrees, in radians
    static constexpr f32 default_aspect = 16.0f / 9.0f;
    static constexpr f32 default_near = 0.2f;
    static constexpr f32 default_far = 200.0f;

    // View, Eye and Front are recomputed every frame by the camera system.
    glm::mat4 View{};
    glm::mat4 Projection = glm::perspectiveRH_NO(2.0f * default_half_fov, default_aspect, default_near, default_far);
    corvane::Vector3f Target;
    corvane::Vector3f Eye;
    corvane::Vector3f Right{1.0f, 0.0f, 0.0f};
    corvane::Vector3f Up{0.0f, 1.0f, 0.0f};
    corvane::Vector3f Front;
    corvane::Vector3f CameraOffset; // added to the entity's position to give the target
    f32 Radius = 1.0f;
    f32 MaxRadius = 2.0f;
    f32 MinRadius = 2.0f;
    f32 Theta = 90.0f; // degrees
    f32 Azimuth = 0.0f; // degrees
    f32 ZoomRate = 1.0f;
    f32 MinTheta = 55.0f;
    f32 MaxTheta = 95.0f;
    bool Active = true;
};

struct text
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x2a0ce7394b3b4f46, .name = "Text"};

    std::string Font;
    std::string Text;
    corvane::Vector3f Color; // RGB
    f32 FontSize = 1.0f;
};

struct ui
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x1c5686826595205a, .name = "UI"};

    std::string Texture;
};

struct icon
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0xa6caf94923e5460a, .name = "Icon"};
};

struct crosshair
{
    static constexpr auto typedef_v = corvane::component::type::tag{.guid = 0x36324cebf5e6cfd3, .name = "Crosshair"};
};
