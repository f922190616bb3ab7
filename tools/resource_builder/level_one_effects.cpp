#include "level_one_effects.h"

#include "menus.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/particles.h"
#include "components/path.h"
#include "components/physics.h"
#include "components/rendering.h"
#include "components/spatial.h"

#include <string>
#include <vector>

namespace corvane::authoring
{
    namespace
    {
        // The box is the parent: the text follows its place and grows and shrinks with it.
        const auto dialogue_box = Kind<transform, rotation, scale, mesh, name, parent>("Dialogue Box");
        const auto dialogue_words = Kind<transform, rotation, scale, text, name, dialogue_text, child, offset>("Dialogue Text");
                const auto dialogue_camera = Kind<transform, camera, name, path_follower>("Dialogue Camera");
        const auto camera_path = Kind<transform, name, path>("Camera Path");

        // Interface pixels of the 1920 x 1080 frame; the box sits at the bottom, under the
        // pause menu's backdrop (z 0.5), which hides it with its words while the game is paused.
        constexpr Vector3f box_place{0.0f, -390.0f, 0.3f};
        constexpr Vector3f box_size{1000.0f, 250.0f, 1.0f};
        // The text starts at the box's left edge and is drawn at 0.55 of the font's pixels: the
        // longest line the dialogue files allow (62 characters) fits the box.
        constexpr Vector3f text_place{-460.0f, 20.0f, 0.1f};
        constexpr f32 text_scale = 0.55f;
        constexpr f32 interface_height_ratio = 1080.0f / 1920.0f;

        constexpr i32 room_path_id = 11;
        constexpr i32 blocks_path_id = 12;

    }

    void AddDialogueBox(world_builder& build)
    {
        const u32 box = build.Spawn(dialogue_box);
        build.Get<name>(box).Name = "Dialogue Box";
        build.Get<transform>(box).Position = box_place;
        auto& look = build.Get<mesh>(box);
        look.Model = "Quad";
        look.Texture = "JumpToy_DialogueBox";
        look.CastShadow = false;

        const u32 words = build.Spawn(dialogue_words);
        build.Get<name>(words).Name = "Dialogue Text";
        auto& shown = build.Get<text>(words);
        shown.Font = "arial";
        shown.Color = {40.0f, 36.0f, 60.0f};
        shown.FontSize = 1920.0f;
        auto& shift = build.Get<offset>(words);
        shift.PositionOffset = text_place;
        shift.ScaleOffset = {text_scale / box_size.x, text_scale * interface_height_ratio / box_size.y, 1.0f};
        auto& dialogue = build.Get<dialogue_text>(words);
        dialogue.TextSpeed = 30.0f;
        dialogue.HoldTime = 1.5f;
        dialogue.InitialScale = box_size;

        build.Get<child>(words).ParentGID = box;
        build.Get<parent>(box).ChildrenGID.insert(words);
    }

    void AddDialogueCamera(world_builder& build, const char* label, i32 path_id, const std::vector<Vector3f>& points, const dialogue_view& look)
    {
        const u32 route = build.Spawn(camera_path);
        build.Get<name>(route).Name = std::string(label) + " Path";
        auto& way = build.Get<path>(route);
        way.PathID = path_id;
        way.Points = points;

        const u32 ride = build.Spawn(dialogue_camera);
        build.Get<name>(ride).Name = label;
        build.Get<transform>(ride).Position = points.size() > 1 ? points[1] : Vector3f{};
        auto& view = build.Get<camera>(ride);
        view.Radius = look.radius;
        view.MinRadius = look.radius;
        view.MaxRadius = look.radius;
        view.Theta = look.theta;
        view.Azimuth = look.azimuth;
        view.Active = false;
        auto& follower = build.Get<path_follower>(ride);
        follower.PathID = path_id;
        follower.TravelSpeed = 3.0f;
        // The follower eases in and out, on average at 1.5 times its speed.
        const f32 length = way.BuildSpline({}).total;
        if (look.ride_seconds > 0.0f && length > 0.0f) follower.TravelSpeed = length / (1.5f * look.ride_seconds);
        follower.PauseTravel = true;
    }

    // Small pale puffs that drift up and fade within a second, from the bottom of the unit's box.
    void GiveWalkingDust(world_builder& build, u32 unit)
    {
        auto& puffs = build.Get<particle_emitter>(unit);
        puffs.EmitterLifetime = 0.0f;
        puffs.ParticleSpawnLocation = 2;
        puffs.EmissionInterval = 0.08f;
        puffs.EmissionRate = 2;
        puffs.EmissionCap = 40;
        puffs.ParticleTextureName = "Dust";
        puffs.GenerateLifetime = {0.4f, 0.8f};
        puffs.GenerateVelocity = {{-0.6f, 0.5f, -0.6f}, {0.6f, 1.2f, 0.6f}};
        puffs.GenerateOpacity = {0.25f, 0.5f};
        puffs.GenerateScale = {{0.12f, 0.12f, 0.12f}, {0.25f, 0.25f, 0.25f}, true};
    }

    void AddLevelOneEffects(world_builder& build)
    {
        // From over the units' start across the room to the toy box on its shelf, seen from
        // high up at the front right. The recorded play of the level waits as long as it rides.
        AddDialogueCamera(build, "Level1 Room Camera", room_path_id, {{4.0f, 2.0f, 10.0f}, {0.0f, 2.0f, 4.0f}, {-11.0f, 3.0f, -15.0f}, {-15.0f, 3.0f, -20.0f}},
                          {.radius = 12.0f, .theta = 60.0f, .azimuth = 45.0f, .ride_seconds = 2.28f});
        // From over the units' start round to the blue blocks behind it, seen from the south
        // wall's side with the room beyond them.
        AddDialogueCamera(build, "Level1 Blocks Camera", blocks_path_id, {{-4.0f, 2.0f, 2.0f}, {0.0f, 2.0f, 4.0f}, {13.0f, 1.0f, 10.0f}, {17.0f, 1.0f, 12.0f}},
                          {.radius = 8.0f, .theta = 60.0f, .azimuth = 0.0f, .ride_seconds = 2.28f});
    }
}
