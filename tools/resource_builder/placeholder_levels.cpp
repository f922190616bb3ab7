#include "placeholder_levels.h"

#include "menus.h"
#include "scene_sounds.h"

#include "components/animation.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"

namespace corvane::authoring
{
    namespace
    {
        const auto scenery = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass>("Scenery");
        const auto jump_unit = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, player_controller, camera, mass, animator>("Player");
        const auto push_unit = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, player_controller, camera, mass, animator,
                                    player_interaction>("Push Player");
        const auto lamp = Kind<transform, light, name>("Light");
        const auto caption = Kind<transform, rotation, scale, text, name>("Caption");

        // The entity's kind must hold name, transform, scale, mesh and boundingbox, because Get
        // throws on a missing component.
        void Box(world_builder& build, u32 entity, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture)
        {
            build.Get<name>(entity).Name = label;
            build.Get<transform>(entity).Position = position;
            build.Get<scale>(entity).Scale = size;
            build.Get<mesh>(entity).Model = model;
            build.Get<mesh>(entity).Texture = texture;
            auto& box = build.Get<boundingbox>(entity);
            // The box is centred on the entity, so it reaches half the size each way: the ground's
            // height of 1 gives -0.5 to 0.5, and its position at y = -0.5 puts the top face at y =
            // 0.
            box.MinPoint = {-size.x / 2, -size.y / 2, -size.z / 2};
            box.MaxPoint = {size.x / 2, size.y / 2, size.z / 2};
        }

        void Unit(world_builder& build, bool pusher, Vector3f position)
        {
            const u32 unit = build.Spawn(pusher ? push_unit : jump_unit);
            const char* model = pusher ? "StrongToy" : "JumpToy";
            Box(build, unit, pusher ? "Push Unit" : "Jump Unit", position, {1, 2, 1}, model, model);
            // Has to follow Box, which wrote {1, 2, 1} here; the collision box keeps that size
            // while the model is scaled evenly.
            build.Get<scale>(unit).Scale = {2, 2, 2};
            build.Get<animator>(unit).CurrentAnimation = pusher ? "StrongToy_Armature|Idle" : "Armature|Idle";
            // The second value is the reciprocal of the first, 1 / 4 = 0.25, so change both
            // together.
            build.Get<mass>(unit) = {4.0f, 0.25f};
            build.Get<rigidforce>(unit).CollisionAffected = true;
            auto& control = build.Get<player_controller>(unit);
            control.JumpForce = pusher ? 0.0f : 6.0f;
            // The jump unit starts in control; view.Active below uses the same test, so the active
            // camera belongs to the controlled unit.
            control.PlayerActiveStatus = !pusher;
            control.CameraRadius = 6.0f;
            auto& view = build.Get<camera>(unit);
            view.Radius = 6.0f;
            view.MinRadius = 3.0f;
            view.MaxRadius = 8.0f;
            view.CameraOffset = {0, 1.5f, 0};
            view.Theta = 75.0f;
            view.Active = !pusher;
        }

        void BuildStandIn(world_builder& build, const char* title, const char* music)
        {
            Box(build, build.Spawn(scenery), "Ground", {0, -0.5f, 0}, {30, 1, 30}, "FloorTile", "Ground");
            Unit(build, false, {-3, 1.5f, 4});
            Unit(build, true, {3, 1.5f, 4});

            const u32 sun = build.Spawn(lamp);
            build.Get<name>(sun).Name = "Sun";
            build.Get<transform>(sun).Position = {10, 30, 10};
            build.Get<light>(sun).Ambient = {0.3f, 0.3f, 0.35f};
            build.Get<light>(sun).Diffuse = {0.9f, 0.85f, 0.8f};

            const u32 heading = build.Spawn(caption);
            build.Get<name>(heading).Name = "Level Title";
            build.Get<transform>(heading).Position = {-900, 520, 0};
            build.Get<scale>(heading).Scale = {1, 0.5625f, 1};
            auto& words = build.Get<text>(heading);
            words.Font = "FredokaOne";
            words.Text = title;
            words.Color = {255, 236, 190};
            words.FontSize = 1920.0f;

            // With no voice tags, no "Voice Lines" entity is made.
            AddSceneSounds(build, music, {});
            AddPauseMenu(build);
            AddWipe(build);
        }
    }

    void BuildLevelTwo(world_builder& build) { BuildStandIn(build, "The Train Set", "LevelTwo"); }
    void BuildLevelThree(world_builder& build) { BuildStandIn(build, "The Block Tower", "LevelThree"); }

    std::vector<std::string> PlaceholderLevelTextures()
    {
        std::vector<std::string> textures = {"Ground", "JumpToy", "StrongToy"};
        // The loop keeps the returned vector alive until it ends, so its strings can be moved out
        // instead of copied.
        for (std::string& texture : PauseMenuTextures()) textures.push_back(std::move(texture));
        return textures;
    }
}
