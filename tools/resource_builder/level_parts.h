#pragma once
#include "world_builder.h"

#include "components/vector.h"

#include <string>
#include <vector>

// The pieces the levels are built from: solid scenery and ramps, the two units, crates,
// trigger volumes that run a game script (checkpoints, dialogue, switches, cards, the goal),
// lights, the title and the level-end screen. Sizes are world units; a model fills its
// entity's scale, and a box is half the scale on every side unless said otherwise.
namespace corvane::authoring
{
    // Gravity adds less than the force dead zone (0.5) in one frame to a light body, which
    // then never starts to fall: at 60 frames a second a body needs a mass above 1.9.
    constexpr f32 unit_mass = 4.0f;
    constexpr f32 crate_size = 1.5f;
    // A crate the red unit drags slides on a little after a push; this brings it to rest within
    // a step or two, instead of on across the floor and off a tier's edge.
    constexpr f32 crate_friction = 10.0f;

    extern const world_builder::kind scenery;
    extern const world_builder::kind ramp;
    extern const world_builder::kind crate;
    extern const world_builder::kind lamp;
    extern const world_builder::kind caption;
    extern const world_builder::kind platform;
    extern const world_builder::kind checkpoint;

    void AttachScript(world_builder& build, u32 entity, const char* script);
    void Place(world_builder& build, u32 entity, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture);
    // A body that falls and collides.
    void AddBody(world_builder& build, u32 entity, f32 weight);

    // Solid scenery that never moves by itself.
    u32 AddScenery(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture);
    // Scenery that a game script moves (a gate, a platform).
    u32 AddScriptedScenery(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture, const char* script);
    // A wedge rising toward -z (the model's slope), walkable by both units.
    u32 AddRamp(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture);
    u32 AddCrate(world_builder& build, const std::string& label, Vector3f position);

    // The toy models stand one unit tall in the unit box: twice that makes a unit two tall,
    // its box narrower than its arms.
    u32 AddPlayer(world_builder& build, const char* label, Vector3f position, f32 jump_force, bool active, const char* toy, const char* idle);
    // The Jump Unit (controlled at the start) and the Push Unit, side by side around `start`.
    void AddUnits(world_builder& build, Vector3f start);

    // An invisible box that tells its script who walks in.
    u32 AddTrigger(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* script);
    u32 AddCheckpoint(world_builder& build, const char* label, Vector3f position, Vector3f size);
    u32 AddDialogueTrigger(world_builder& build, const char* dialogue, Vector3f position, Vector3f size);

    // A remote-control button ("<target> Switch", model "Button_<kind>OFF") with a box that a
    // unit steps into, and the wires ("<target> Wire n") that it lights.
    u32 AddSwitch(world_builder& build, const char* target, const char* button_kind, Vector3f position);
    void AddWires(world_builder& build, const char* target, const std::vector<std::pair<Vector3f, Vector3f>>& runs);

    // A card to pick up: "Freeze", "Grow" or "Shrink".
    u32 AddCard(world_builder& build, const char* ability, Vector3f position);
    // The pictures in the interface ("Held <ability> Card") of the cards a level hands out,
    // side by side in the order given, each shown while the unit under control holds that card.
    void AddHeldCards(world_builder& build, const std::vector<const char*>& abilities);

    // The goal: a toy box with its lid, a volume inside that both units must reach, the
    // level's win screen and its next-level button waiting below the screen. The button's
    // picture is `button_picture` and, under the pointer, `button_picture`_Hover.
    constexpr const char* next_level_button = "Button_NextLevel";
    void AddGoal(world_builder& build, Vector3f position, const char* win_screen, u64 next_level_script, const char* button_picture = next_level_button);

    struct lamp_spot
    {
        const char* label;
        Vector3f position;
        Vector3f colour;
    };
    // A moon-like key light and the coloured lamps of the room.
    void AddLights(world_builder& build, const std::vector<lamp_spot>& lamps);
    // The level's title in the top left corner.
    void AddTitle(world_builder& build, const char* title);

    // The voice tags of a level's dialogues, "VO_<dialogue>_<n>" for n from 1 to the
    // dialogue's line count, as tools/sound/voice_lines.tsv lists them.
    std::vector<std::string> DialogueVoices(const std::vector<std::pair<std::string, int>>& dialogues);

    // The texture list entries every level needs for these parts: units, dialogue boxes,
    // crates, the toy box, the win screen and its button.
    std::vector<std::string> LevelPartTextures(const char* win_screen, const char* button_picture = next_level_button);
}
