#include "level_parts.h"

#include "level_one_effects.h"
#include "menus.h"
#include "player_setup.h"

#include "components/animation.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/particles.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "scripting/mode_scripts.h"

#include <string_view>

namespace corvane::authoring
{
    // Scenery is solid: a rigid force with no mass makes a body others collide with that
    // never moves itself.
    const world_builder::kind scenery = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass>("Scenery");
    const world_builder::kind ramp = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass, slope>("Ramp");
    const world_builder::kind crate = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, pushable, mass>("Crate");
    const world_builder::kind lamp = Kind<transform, light, name>("Light");
    const world_builder::kind caption = Kind<transform, rotation, scale, text, name>("Caption");
    // Solid like scenery, moved by its script.
    const world_builder::kind platform = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass, entityscript>("Moving Platform");
    // A trigger: its box finds the units without pushing them, and its script hears them enter.
    // Triggers carry the invisible-collider tag so that an aimed card passes through them to
    // the block or platform behind.
    const world_builder::kind checkpoint = Kind<transform, scale, name, boundingbox, rigidforce, bounding_volume, pure_collider_tag, entityscript>("Checkpoint");

    namespace
    {
        const auto player_unit =
            Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, player_controller, camera, mass, animator, particle_emitter>("Player");
        // The red unit grabs crates: only it has player_interaction, which is also how the game
        // tells the two units apart.
        const auto push_unit = Kind<transform, rotation, scale, mesh, name, rigidbody, rigidforce, boundingbox, player_controller, camera, mass, animator,
                                    particle_emitter, player_interaction>("Push Player");
        const auto talk_trigger = Kind<transform, scale, name, boundingbox, rigidforce, bounding_volume, pure_collider_tag, dialogue_collider, entityscript>("Dialogue Trigger");
        const auto shown_trigger = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, bounding_volume, pure_collider_tag, entityscript>("Switch");
        const auto card_pickup = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, bounding_volume, pure_collider_tag, ability_collectible, entityscript>("Card");
        const auto decoration = Kind<transform, rotation, scale, mesh, name>("Decoration");
        const auto screen_button = Kind<transform, rotation, scale, mesh, name, button>("Button");
        const auto held_card = Kind<transform, rotation, scale, mesh, name, card, entityscript>("Held Card");

        void Box(world_builder& build, u32 entity, Vector3f size)
        {
            auto& box = build.Get<boundingbox>(entity);
            box.MinPoint = {-size.x / 2, -size.y / 2, -size.z / 2};
            box.MaxPoint = {size.x / 2, size.y / 2, size.z / 2};
        }

        // Interface pictures wait this far below the 1920 x 1080 frame until a script brings
        // them up.
        constexpr f32 below_screen = -4000.0f;
    }

    void AttachScript(world_builder& build, u32 entity, const char* script)
    {
        build.Get<entityscript>(entity).ScriptIDs.push_back({script});
    }

    void Place(world_builder& build, u32 entity, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture)
    {
        build.Get<name>(entity).Name = label;
        build.Get<transform>(entity).Position = position;
        build.Get<scale>(entity).Scale = size;
        auto& look = build.Get<mesh>(entity);
        look.Model = model;
        look.Texture = texture;
        Box(build, entity, size);
    }

    void AddBody(world_builder& build, u32 entity, f32 weight)
    {
        build.Get<mass>(entity) = {weight, 1.0f / weight};
        build.Get<rigidforce>(entity).CollisionAffected = true;
    }

    u32 AddScenery(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture)
    {
        const u32 entity = build.Spawn(scenery);
        Place(build, entity, label, position, size, model, texture);
        return entity;
    }

    u32 AddScriptedScenery(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture, const char* script)
    {
        const u32 entity = build.Spawn(platform);
        Place(build, entity, label, position, size, model, texture);
        AttachScript(build, entity, script);
        return entity;
    }

    u32 AddRamp(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture)
    {
        const u32 entity = build.Spawn(ramp);
        Place(build, entity, label, position, size, model, texture);
        build.Get<slope>(entity).South = true;
        return entity;
    }

    u32 AddCrate(world_builder& build, const std::string& label, Vector3f position)
    {
        const u32 box = build.Spawn(crate);
        Place(build, box, label.c_str(), position, {crate_size, crate_size, crate_size}, "CardboardBoxWithFlaps", "Crate");
        // At rest as the red unit leaves a crate it lets go of: no mass, no gravity, no
        // collisions, so it stands like scenery and only a grab moves it (grabbing gives it the
        // unit's mass and both flags). A crate the blue unit could shove would make the push
        // the red unit is there for unnecessary.
        build.Get<mass>(box) = {0.0f, 0.0f};
        auto& body = build.Get<rigidforce>(box);
        body.DynamicFriction = crate_friction;
        body.GravityAffected = false;
        body.CollisionAffected = false;
        return box;
    }

    u32 AddPlayer(world_builder& build, const char* label, Vector3f position, f32 jump_force, bool active, const char* toy, const char* idle)
    {
        const bool pusher = std::string_view(toy) == "StrongToy";
        const u32 unit = build.Spawn(pusher ? push_unit : player_unit);
        Place(build, unit, label, position, {1, 2, 1}, toy, toy);
        build.Get<scale>(unit).Scale = {2, 2, 2};
        build.Get<animator>(unit).CurrentAnimation = idle;
        GiveWalkingDust(build, unit);
        AddBody(build, unit, unit_mass);
        auto& control = build.Get<player_controller>(unit);
        control.JumpForce = jump_force;
        control.PlayerActiveStatus = active;
        control.CameraRadius = 6.0f;
        control.CameraRotationSpeed = 90.0f;
        // At the start, with the wall 5.5 behind the units, the camera comes to rest about 5.6
        // out: looking down 25 degrees on a point 0.4 over the unit's middle, it shows the whole
        // unit above the dialogue box there; a higher point or a flatter look would need more
        // room than the wall leaves. It comes in quicker than a unit walks and as near as half a
        // unit, so that backed into a wall or a corner, or under a table, the eye still stands
        // in front of the scenery (the unit then fills the picture). The offset is also the eye
        // in first person: in the unit's head, 0.6 under its top.
        auto& view = build.Get<camera>(unit);
        view.Radius = 5.5f;
        view.MinRadius = 0.5f;
        view.MaxRadius = 8.0f;
        view.ZoomRate = 4.0f;
        view.CameraOffset = {0, 0.4f, 0};
        view.Theta = 65.0f;
        view.Active = active;
        return unit;
    }

    void AddUnits(world_builder& build, Vector3f start)
    {
        AddPlayer(build, "Jump Unit", {start.x - 4, start.y + 1.5f, start.z}, 6.0f, true, "JumpToy", "Armature|Idle");
        AddPlayer(build, "Push Unit", {start.x + 4, start.y + 1.5f, start.z}, 0.0f, false, "StrongToy", "StrongToy_Armature|Idle");
        AddPlayerSetup(build);
        AddDialogueBox(build);
    }

    u32 AddTrigger(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* script)
    {
        const u32 zone = build.Spawn(checkpoint);
        build.Get<name>(zone).Name = label;
        build.Get<transform>(zone).Position = position;
        build.Get<scale>(zone).Scale = size;
        Box(build, zone, size);
        build.Get<rigidforce>(zone).GravityAffected = false;
        AttachScript(build, zone, script);
        return zone;
    }

    u32 AddCheckpoint(world_builder& build, const char* label, Vector3f position, Vector3f size)
    {
        return AddTrigger(build, label, position, size, "Checkpoint");
    }

    u32 AddDialogueTrigger(world_builder& build, const char* dialogue, Vector3f position, Vector3f size)
    {
        const u32 zone = build.Spawn(talk_trigger);
        build.Get<name>(zone).Name = std::string("Dialogue ") + dialogue;
        build.Get<transform>(zone).Position = position;
        build.Get<scale>(zone).Scale = size;
        Box(build, zone, size);
        build.Get<rigidforce>(zone).GravityAffected = false;
        build.Get<dialogue_collider>(zone).DialogueName = dialogue;
        AttachScript(build, zone, "DialogueTrigger");
        return zone;
    }

    u32 AddSwitch(world_builder& build, const char* target, const char* button_kind, Vector3f position)
    {
        const u32 button = build.Spawn(shown_trigger);
        const std::string label = std::string(target) + " Switch";
        const std::string model = std::string("Button_") + button_kind + "OFF";
        // The model lies flat on the floor; the box reaches up into a unit standing on it.
        Place(build, button, label.c_str(), {position.x, position.y + 0.2f, position.z}, {1.6f, 0.4f, 1.6f}, model.c_str(), "Remote_Off");
        auto& box = build.Get<boundingbox>(button);
        box.MaxPoint.y = 1.0f;
        build.Get<rigidforce>(button).GravityAffected = false;
        build.Get<mesh>(button).CastShadow = false;
        AttachScript(build, button, "Switch");
        return button;
    }

    void AddWires(world_builder& build, const char* target, const std::vector<std::pair<Vector3f, Vector3f>>& runs)
    {
        int number = 1;
        for (const auto& [position, size] : runs)
        {
            const u32 wire = build.Spawn(decoration);
            const std::string label = std::string(target) + " Wire " + std::to_string(number++);
            build.Get<name>(wire).Name = label;
            build.Get<transform>(wire).Position = position;
            build.Get<scale>(wire).Scale = size;
            auto& look = build.Get<mesh>(wire);
            look.Model = "WireDeactivated";
            look.Texture = "Wire_Off";
            look.CastShadow = false;
        }
    }

    u32 AddCard(world_builder& build, const char* ability, Vector3f position)
    {
        const u32 card = build.Spawn(card_pickup);
        const std::string kind = ability;
        const std::string label = kind + " Card";
        const std::string model = kind + "Card";
        const std::string texture = "Card_" + kind;
        Place(build, card, label.c_str(), position, {0.8f, 1.2f, 0.8f}, model.c_str(), texture.c_str());
        build.Get<scale>(card).Scale = {0.8f, 1.2f, 0.2f};
        build.Get<rigidforce>(card).GravityAffected = false;
        auto& gives = build.Get<ability_collectible>(card);
        gives.EnableFreezeAbility = kind == "Freeze";
        gives.EnableGrowAbility = kind == "Grow";
        gives.EnableShrinkAbility = kind == "Shrink";
        AttachScript(build, card, "AbilityCard");
        return card;
    }

    void AddHeldCards(world_builder& build, const std::vector<const char*>& abilities)
    {
        // Interface pixels of the 1920 x 1080 frame: from the bottom left corner rightward,
        // clear of the dialogue box, and like it under the pause menu's backdrop (z 0.5).
        constexpr Vector3f corner{-840.0f, -400.0f, 0.3f};
        constexpr Vector3f card_size{100.0f, 200.0f, 1.0f};
        constexpr f32 spacing = 120.0f;
        Vector3f place = corner;
        for (const char* ability : abilities)
        {
            const u32 mark = build.Spawn(held_card);
            const std::string kind = ability;
            const std::string label = "Held " + kind + " Card";
            const std::string texture = "Card_" + kind;
            DressAsPicture(build, mark, label, texture, place, card_size).Active = false;
            auto& shown = build.Get<card>(mark);
            shown.CardTextures[0] = texture;
            shown.OriginalPosition = place;
            shown.ScriptGuid = script::card_script::typedef_v.guid;
            AttachScript(build, mark, "HeldCard");
            place.x += spacing;
        }
    }

    void AddGoal(world_builder& build, Vector3f position, const char* win_screen, u64 next_level_script, const char* button_picture)
    {
        // An open toy box 5 wide and 1 high that the units walk into, its lid propped open
        // behind it. Its floor is only a look, a hair above the surface the units stand on:
        // even a lip that low, met along z at a walk, can stop a unit at its side for good.
        constexpr f32 floor_thickness = 1.0f, floor_lip = 0.01f;
        const u32 floor = build.Spawn(decoration);
        build.Get<name>(floor).Name = "Toy Box Floor";
        build.Get<transform>(floor).Position = {position.x, position.y + floor_lip - floor_thickness / 2, position.z};
        build.Get<scale>(floor).Scale = {5, floor_thickness, 5};
        build.Get<mesh>(floor).Model = "FlatRectangleBlock_Red";
        build.Get<mesh>(floor).Texture = "Block_Red";
        const u32 box = build.Spawn(decoration);
        build.Get<name>(box).Name = "Toy Box";
        build.Get<transform>(box).Position = {position.x, position.y + 0.5f, position.z};
        build.Get<scale>(box).Scale = {5.2f, 1.0f, 5.2f};
        build.Get<mesh>(box).Model = "Container";
        build.Get<mesh>(box).Texture = "ToyBox";
        // The lid stands nearly upright, so it is solid: the units stop at it and the camera
        // sees it in the way. Its box holds the tilted lid: 5.2 wide and high, 1.3 deep.
        const u32 lid = build.Spawn(scenery);
        Place(build, lid, "Toy Box Lid", {position.x, position.y + 2.6f, position.z - 2.8f}, {5.2f, 0.4f, 5.2f}, "ContainerLid", "ToyBox");
        build.Get<rotation>(lid).Rotation = {-80, 0, 0};
        Box(build, lid, {5.2f, 5.2f, 1.3f});

        AddTrigger(build, "Goal", {position.x, position.y + 1.5f, position.z}, {5, 3, 5}, "LevelGoal");

        const u32 screen = build.Spawn(screen_button);
        build.Get<name>(screen).Name = win_screen;
        build.Get<transform>(screen).Position = {0, below_screen, 2.5f};
        build.Get<scale>(screen).Scale = {1200, 600, 1};
        auto& picture = build.Get<mesh>(screen);
        picture.Model = "Quad";
        picture.Texture = win_screen;
        picture.CastShadow = false;
        auto& still = build.Get<button>(screen);
        still.ButtonTextures = {{win_screen}, {win_screen}};
        still.LayerGrouping = 1;
        still.ScriptGuid = 0;
        still.ButtonIndex = 0;

        // On the HUD layer after the pause button. The gamepad walks buttons only while the
        // game is paused, and the pause menu hides the HUD, so it is reached only once the
        // goal has brought it up and paused the game.
        const u32 next = build.Spawn(screen_button);
        build.Get<name>(next).Name = "Next Level";
        build.Get<transform>(next).Position = {0, below_screen, 2.6f};
        build.Get<scale>(next).Scale = {400, 100, 1};
        auto& look = build.Get<mesh>(next);
        look.Model = "Quad";
        look.Texture = button_picture;
        look.CastShadow = false;
        auto& press = build.Get<button>(next);
        press.ButtonTextures = {{button_picture}, {std::string(button_picture) + "_Hover"}};
        press.LayerGrouping = 1;
        press.ScriptGuid = next_level_script;
        press.ButtonIndex = 2;
    }

    void AddLights(world_builder& build, const std::vector<lamp_spot>& lamps)
    {
        const u32 moon = build.Spawn(lamp);
        build.Get<name>(moon).Name = "Sun";
        build.Get<transform>(moon).Position = {10, 30, 10};
        auto& glow = build.Get<light>(moon);
        glow.Ambient = {0.3f, 0.3f, 0.35f};
        glow.Diffuse = {0.9f, 0.85f, 0.8f};
        glow.Specular = {0.5f, 0.5f, 0.5f};

        for (const lamp_spot& spot : lamps)
        {
            const u32 bulb = build.Spawn(lamp);
            build.Get<name>(bulb).Name = spot.label;
            build.Get<transform>(bulb).Position = spot.position;
            auto& colour = build.Get<light>(bulb);
            colour.Ambient = {spot.colour.x * 0.05f, spot.colour.y * 0.05f, spot.colour.z * 0.05f};
            colour.Diffuse = spot.colour;
            colour.Specular = {0.3f, 0.3f, 0.3f};
        }
    }

    void AddTitle(world_builder& build, const char* title)
    {
        // Glyphs are measured on the 1920 x 1080 interface frame: a font size of 1920 with a
        // height scale of 1080 / 1920 draws the atlas one pixel to one interface pixel.
        const u32 words = build.Spawn(caption);
        build.Get<name>(words).Name = "Level Title";
        build.Get<transform>(words).Position = {-900, 520, 0};
        build.Get<scale>(words).Scale = {1, 0.5625f, 1};
        auto& shown = build.Get<text>(words);
        shown.Font = "FredokaOne";
        shown.Text = title;
        shown.Color = {255, 236, 190};
        shown.FontSize = 1920.0f;
    }

    std::vector<std::string> DialogueVoices(const std::vector<std::pair<std::string, int>>& dialogues)
    {
        std::vector<std::string> tags;
        for (const auto& [dialogue, lines] : dialogues)
            for (int line = 1; line <= lines; ++line) tags.push_back("VO_" + dialogue + "_" + std::to_string(line));
        return tags;
    }

    std::vector<std::string> LevelPartTextures(const char* win_screen, const char* button_picture)
    {
        return {"Block_Red", "Crate", "Crosshair", "Dust", "JumpToy", "JumpToy_DialogueBox", "StrongToy", "StrongToy_DialogueBox", "ToyBox", win_screen, button_picture,
                std::string(button_picture) + "_Hover"};
    }
}
