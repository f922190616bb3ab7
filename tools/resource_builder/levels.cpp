#include "levels.h"

#include "level_one_effects.h"
#include "menus.h"
#include "scene_sounds.h"

#include "components/animation.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"

#include <string_view>

namespace corvane::authoring
{
    namespace
    {
        // Scenery is solid: a rigid force with no mass makes a body others collide with that
        // never moves itself.
        const auto scenery = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass>("Scenery");
        const auto ramp = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass, slope>("Ramp");
        const auto player_unit = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, player_controller, camera, mass, animator>("Player");
        // The red unit grabs crates: only it has player_interaction, which is also how the game
        // tells the two units apart.
        const auto push_unit = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, player_controller, camera, mass, animator,
                                    player_interaction>("Push Player");
        const auto crate = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, pushable, mass>("Crate");
        const auto lamp = Kind<transform, light, name>("Light");
        const auto caption = Kind<transform, rotation, scale, text, name>("Caption");
        const auto platform = Kind<transform, rotation, scale, mesh, name, boundingbox, entityscript>("Moving Platform");
        // A trigger: its box finds the units without pushing them, and its script hears them enter.
        const auto checkpoint = Kind<transform, scale, name, boundingbox, rigidforce, bounding_volume, entityscript>("Checkpoint");

        void AttachScript(world_builder& build, u32 entity, const char* script)
        {
            build.Get<entityscript>(entity).ScriptIDs.push_back({script});
        }

        // Gravity adds less than the force dead zone (0.5) in one frame to a light body, which
        // then never starts to fall: at 60 frames a second a body needs a mass above 1.9.
        constexpr f32 unit_mass = 4.0f;
        constexpr f32 crate_mass = 4.0f;

        void Place(world_builder& build, u32 entity, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture)
        {
            build.Get<name>(entity).Name = label;
            build.Get<transform>(entity).Position = position;
            build.Get<scale>(entity).Scale = size;
            auto& look = build.Get<mesh>(entity);
            look.Model = model;
            look.Texture = texture;
            auto& box = build.Get<boundingbox>(entity);
            box.MinPoint = {-size.x / 2, -size.y / 2, -size.z / 2};
            box.MaxPoint = {size.x / 2, size.y / 2, size.z / 2};
        }

        // A body that falls and collides.
        void AddBody(world_builder& build, u32 entity, f32 weight)
        {
            build.Get<mass>(entity) = {weight, 1.0f / weight};
            build.Get<rigidforce>(entity).CollisionAffected = true;
        }

        // The toy models stand one unit tall in the unit box: twice that makes a unit two tall,
        // its box narrower than its arms.
        u32 AddPlayer(world_builder& build, const char* label, Vector3f position, f32 jump_force, bool active, const char* toy, const char* idle)
        {
            const bool pusher = std::string_view(toy) == "StrongToy";
            const u32 unit = build.Spawn(pusher ? push_unit : player_unit);
            Place(build, unit, label, position, {1, 2, 1}, toy, toy);
            build.Get<scale>(unit).Scale = {2, 2, 2};
            build.Get<animator>(unit).CurrentAnimation = idle;
            AddBody(build, unit, unit_mass);
            auto& control = build.Get<player_controller>(unit);
            control.JumpForce = jump_force;
            control.PlayerActiveStatus = active;
            control.CameraRadius = 6.0f;
            auto& view = build.Get<camera>(unit);
            view.Radius = 6.0f;
            view.MinRadius = 3.0f;
            view.MaxRadius = 8.0f;
            view.CameraOffset = {0, 1.5f, 0};
            view.Theta = 75.0f; // a little above the unit, inside the angles the player may turn to
            view.Active = active;
            return unit;
        }
    }

    void BuildLevelOne(world_builder& build)
    {
        Place(build, build.Spawn(scenery), "Ground", {0, -0.5f, 0}, {40, 1, 40}, "FloorTile", "Ground");
        Place(build, build.Spawn(scenery), "North Wall", {0, 2, -20}, {40, 4, 1}, "WallSegment1", "Wall");
        Place(build, build.Spawn(scenery), "South Wall", {0, 2, 20}, {40, 4, 1}, "WallSegment1", "Wall");
        Place(build, build.Spawn(scenery), "East Wall", {20, 2, 0}, {1, 4, 40}, "WallSegment1", "Wall");
        Place(build, build.Spawn(scenery), "West Wall", {-20, 2, 0}, {1, 4, 40}, "WallSegment1", "Wall");
        Place(build, build.Spawn(scenery), "Ledge", {8, 1, -8}, {6, 2, 6}, "FlatRectangleBlock_Yellow", "Block_Yellow");

        // Up to the ledge: rises toward -z from the ground at z = -1 to the ledge at z = -5.
        // A body stands on the surface height under its centre, so the ramp ends 0.4 above the
        // ledge: a unit 1 deep reaches the ledge's edge with its bottom above the ledge's top.
        // The wedge model rises toward -z as the ramp does.
        const u32 slope_up = build.Spawn(ramp);
        Place(build, slope_up, "Ramp", {8, 1.2f, -3}, {3, 2.4f, 4}, "TriangleBlock_Yellow", "Block_Yellow");
        build.Get<slope>(slope_up).South = true;

        AddPlayer(build, "Jump Unit", {-4, 1.5f, 4}, 6.0f, true, "JumpToy", "Armature|Idle");
        AddPlayer(build, "Push Unit", {4, 1.5f, 4}, 0.0f, false, "StrongToy", "StrongToy_Armature|Idle");

        // Dropped from above: they fall, land and rest, the last one on top of the first.
        const Vector3f crate_spots[] = {{0, 2, -4}, {3, 3, -6}, {-6, 2.5f, -2}, {0, 5, -4}};
        int number = 1;
        for (const Vector3f& spot : crate_spots)
        {
            const u32 box = build.Spawn(crate);
            const std::string label = "Crate " + std::to_string(number++);
            Place(build, box, label.c_str(), spot, {1.5f, 1.5f, 1.5f}, "CardboardBoxWithFlaps", "Crate");
            AddBody(build, box, crate_mass);
        }

        // Rides between the ledge side of the room and the far wall; its script moves it.
        const u32 lift = build.Spawn(platform);
        Place(build, lift, "Moving Platform", {-10, 0.25f, -14}, {3, 0.5f, 3}, "FlatRectangleBlock_Yellow", "Block_Yellow");
        AttachScript(build, lift, "MovingPlatform");

        const u32 save = build.Spawn(checkpoint);
        build.Get<name>(save).Name = "Checkpoint 1";
        build.Get<transform>(save).Position = {0, 1, 10};
        build.Get<scale>(save).Scale = {3, 2, 3};
        auto& zone = build.Get<boundingbox>(save);
        zone.MinPoint = {-1.5f, -1, -1.5f};
        zone.MaxPoint = {1.5f, 1, 1.5f};
        build.Get<rigidforce>(save).GravityAffected = false;
        AttachScript(build, save, "Checkpoint");

        const u32 sun = build.Spawn(lamp);
        build.Get<name>(sun).Name = "Sun";
        build.Get<transform>(sun).Position = {10, 30, 10};
        auto& glow = build.Get<light>(sun);
        glow.Ambient = {0.3f, 0.3f, 0.35f};
        glow.Diffuse = {0.9f, 0.85f, 0.8f};
        glow.Specular = {0.5f, 0.5f, 0.5f};

        // Night lamps around the play area: warm over the ledge, a cool fill from the front and
        // a toy-coloured glow by each unit's start.
        struct lamp_spot
        {
            const char* label;
            Vector3f position;
            Vector3f colour;
        };
        const lamp_spot lamps[] = {
            {"Ledge Lamp", {6, 7, -9}, {1.0f, 0.8f, 0.55f}},
            {"Front Lamp", {0, 8, 12}, {0.55f, 0.65f, 0.9f}},
            {"Blue Glow", {-6, 3, 6}, {0.35f, 0.5f, 1.0f}},
            {"Red Glow", {6, 3, 6}, {1.0f, 0.4f, 0.35f}},
        };
        for (const lamp_spot& spot : lamps)
        {
            const u32 bulb = build.Spawn(lamp);
            build.Get<name>(bulb).Name = spot.label;
            build.Get<transform>(bulb).Position = spot.position;
            auto& glow = build.Get<light>(bulb);
            glow.Ambient = {spot.colour.x * 0.05f, spot.colour.y * 0.05f, spot.colour.z * 0.05f};
            glow.Diffuse = spot.colour;
            glow.Specular = {0.3f, 0.3f, 0.3f};
        }

        // The level's title in the top left corner. Glyphs are measured on the 1920 x 1080
        // interface frame: a font size of 1920 with a height scale of 1080 / 1920 draws the
        // atlas one pixel to one interface pixel.
        const u32 title = build.Spawn(caption);
        build.Get<name>(title).Name = "Level Title";
        build.Get<transform>(title).Position = {-900, 520, 0};
        build.Get<scale>(title).Scale = {1, 0.5625f, 1};
        auto& words = build.Get<text>(title);
        words.Font = "FredokaOne";
        words.Text = "The Playroom Floor";
        words.Color = {255, 236, 190};
        words.FontSize = 1920.0f;

        AddSceneSounds(build, "LevelOne", {"VO_Level1-A_1", "VO_Level1-A_2", "VO_Level1-A_3", "VO_Level1-A_4"});
        AddPauseMenu(build);
        AddLevelOneEffects(build);
    }
}
