#include "level_two.h"

#include "level_one_effects.h"
#include "level_parts.h"
#include "menus.h"
#include "scene_sounds.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "scripting/menu_button_scripts.h"

namespace corvane::authoring
{
    namespace
    {
        // Platforms a Freeze card can stop.
        const auto freezable_platform = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass, entityscript, freezable>("Freezable Platform");
        const auto track = Kind<transform, rotation, scale, mesh, name>("Track");

        // The carpet lies far below the tables: a unit that falls reaches it well under the
        // height at which its checkpoint takes it back.
        void AddRoom(world_builder& build)
        {
            AddScenery(build, "Carpet", {0, -14.5f, 0}, {40, 1, 40}, "FloorTile", "Ground");
            AddScenery(build, "North Wall", {0, -4, -20}, {40, 22, 1}, "WallSegment1", "Wall");
            AddScenery(build, "South Wall", {0, -4, 20}, {40, 22, 1}, "WallSegment1", "Wall");
            AddScenery(build, "East Wall", {20, -4, 0}, {1, 22, 40}, "WallSegment1", "Wall");
            AddScenery(build, "West Wall", {-20, -4, 0}, {1, 22, 40}, "WallSegment1", "Wall");

            // Three tables from south to north, their tops at 0, with gaps between them.
            AddScenery(build, "Start Table", {0, -0.5f, 14.25f}, {16, 1, 10.5f}, "FlatRectangleBlock_Wood", "Wood");
            AddScenery(build, "Middle Table", {0, -0.5f, -2.5f}, {16, 1, 5}, "FlatRectangleBlock_Wood", "Wood");
            AddScenery(build, "Goal Table", {0, -0.5f, -15}, {16, 1, 9}, "FlatRectangleBlock_Wood", "Wood");
            // The raised corner of the goal table where the toy box stands.
            AddScenery(build, "Toy Box Stand", {-3, 2, -16}, {8, 4, 7}, "RectangleBlock_Blue", "Block_Blue");
        }

        // `size` is the wagon's extent in the level: its box is not turned with it.
        u32 AddTrainPlatform(world_builder& build, const char* label, Vector3f position, f32 heading, Vector3f size, const char* script)
        {
            const u32 wagon = build.Spawn(freezable_platform);
            Place(build, wagon, label, position, size, "MovingPlatformMRT", "Train");
            if (heading == 90) build.Get<scale>(wagon).Scale = {size.z, size.y, size.x};
            build.Get<rotation>(wagon).Rotation = {0, heading, 0};
            build.Get<freezable>(wagon).Frozen = false;
            AttachScript(build, wagon, script);
            AttachScript(build, wagon, "FreezeTarget");
            return wagon;
        }

        void AddTrack(world_builder& build, const char* label, Vector3f position, f32 heading, f32 length)
        {
            const u32 rails = build.Spawn(track);
            build.Get<name>(rails).Name = label;
            build.Get<transform>(rails).Position = position;
            build.Get<rotation>(rails).Rotation = {0, heading, 0};
            build.Get<scale>(rails).Scale = {3, 0.4f, length};
            build.Get<mesh>(rails).Model = "TrainTrack";
            build.Get<mesh>(rails).Texture = "Metal";
        }

        // The first gap is crossed on a wagon that shuttles between the start and middle
        // tables and carries its riders. The second, wider than the blue unit's longest jump,
        // is fenced off along the middle table but for one opening; a wagon slides quickly
        // across the opening without carrying anyone, so a unit crosses only while a Freeze
        // card holds the wagon in line with the opening. At a few frames a second it moves two
        // units a frame; it shows the aimed look only while it spans the whole opening, and a
        // click read two or three frames after the player saw that look freezes it where it was
        // seen (the wagon's scripts).
        void AddTrains(world_builder& build)
        {
            AddTrainPlatform(build, "Train Platform 1", {0, -0.25f, 1.5f}, 0, {3, 0.5f, 3}, "MovingPlatform");
            AddTrack(build, "Train Track 1", {0, -0.7f, 4.5f}, 0, 9);
            AddTrainPlatform(build, "Train Platform 2", {-6, -0.25f, -7.75f}, 90, {9, 0.5f, 5.5f}, "SlidingPlatform");
            AddTrack(build, "Train Track 2", {0, -0.7f, -7.75f}, 90, 21);
            // Taller than a jump, so the opening is the only way to the gap.
            for (const f32 side : {-1.0f, 1.0f})
                AddScenery(build, side < 0 ? "Gap Fence West" : "Gap Fence East", {side * 4.5f, 1.5f, -4.75f}, {7, 3, 0.5f}, "FlatRectangleBlock_Wood", "Wood");
            AddCard(build, "Freeze", {5, 1, -4});
        }

        // The switch on the middle table sinks the gate across the goal table; the one behind
        // the gate starts the crane lift up to the toy box.
        void AddGateAndCrane(world_builder& build)
        {
            AddScriptedScenery(build, "Toy Gate", {0, 1.25f, -12}, {16, 2.5f, 0.4f}, "TallGate", "Wood", "Gate");
            AddSwitch(build, "Toy Gate", "Gate", {-5, 0, -3});
            AddWires(build, "Toy Gate",
                     {{{-5, 0.05f, -4}, {0.15f, 0.1f, 1}}, {{-5, 0.05f, -11}, {0.15f, 0.1f, 1}}, {{-2.5f, 0.05f, -11.5f}, {5, 0.1f, 0.15f}}});

            // The lift's deck lies level with the table at the bottom and with the stand's top
            // once it has risen: the units cannot step up a ledge, and the Push Unit cannot jump.
            const u32 lift = build.Spawn(freezable_platform);
            Place(build, lift, "Crane", {2.5f, -0.25f, -15}, {3, 0.5f, 3}, "CraneElevator", "Metal");
            build.Get<freezable>(lift).Frozen = false;
            AttachScript(build, lift, "CraneLift");
            AttachScript(build, lift, "FreezeTarget");
            AddSwitch(build, "Crane", "CraneLift", {6, 0, -13});
            AddWires(build, "Crane", {{{5, 0.05f, -14}, {2, 0.1f, 0.15f}}}); // from the switch to the lift's edge
        }

        void AddProgress(world_builder& build)
        {
            AddCheckpoint(build, "Start", {0, 1, 14}, {12, 2, 4});
            AddCheckpoint(build, "Checkpoint 1", {0, 1, -2.5f}, {16, 2, 5});
            AddCheckpoint(build, "Checkpoint 2", {0, 1, -11.15f}, {16, 2, 1.3f});

            // A dialogue with a camera starts only where a unit stands wholly on a table, well in
            // from its edge: the camera takes the view while the player may still be walking.
            AddDialogueTrigger(build, "Level2-A", {0, 1, 14}, {12, 2, 4});
            // Stepping off the first wagon, where the Freeze card and the fenced gap come into
            // view: the card's dialogue, which leaves the view to the player. Further in, where a
            // unit goes for the card or the switch, the gate's, short of the fence's opening.
            AddDialogueTrigger(build, "Level2-D", {0, 1, -2}, {16, 2, 1});
            AddDialogueTrigger(build, "Level2-C", {0, 1, -3.125f}, {16, 2, 1.25f});
            // Past the gate on the goal table, on the way to the crane's switch and lift.
            AddDialogueTrigger(build, "Level2-B", {4.5f, 1, -14}, {7, 2, 4});
        }
    }

    void BuildLevelTwo(world_builder& build)
    {
        AddRoom(build);
        AddUnits(build, {0, 0, 14});
        AddTrains(build);
        AddGateAndCrane(build);
        AddProgress(build);
        AddGoal(build, {-3, 4, -16}, "Level2WinScreen", script::nextlevel_level2_button_script::typedef_v.guid);

        AddLights(build, {
                             {"Start Lamp", {0, 8, 14}, {0.55f, 0.65f, 0.9f}},
                             {"Track Lamp", {0, 7, 0}, {1.0f, 0.8f, 0.55f}},
                             {"Crane Lamp", {4, 9, -14}, {1.0f, 0.6f, 0.3f}},
                         });
        AddTitle(build, "The Train Set");
        AddSceneSounds(build, "LevelTwo", DialogueVoices({{"Level2-A", 3}, {"Level2-B", 3}, {"Level2-C", 3}, {"Level2-D", 4}}));
        // The cameras the dialogue lines name, each coming to rest on what its line is about:
        // the first track seen from the side, the crane from high above the gate, the gate
        // from over the middle table. The recorded play of the level waits as long as the
        // crane's ride, which it meets on the way.
        AddDialogueCamera(build, "Track Camera", 21, {{4.0f, 1.0f, 14.0f}, {4.0f, 1.0f, 12.0f}, {0.0f, -0.7f, 4.5f}, {-4.0f, -1.0f, 0.0f}},
                          {.radius = 12.5f, .theta = 45.0f, .azimuth = 90.0f, .ride_seconds = 2.57f});
        AddDialogueCamera(build, "Crane Camera", 22, {{2.5f, 0.0f, 10.0f}, {2.5f, 0.0f, 4.0f}, {2.5f, -0.25f, -15.0f}, {2.5f, -0.5f, -21.0f}},
                          {.radius = 12.0f, .theta = 40.0f, .azimuth = 20.0f, .ride_seconds = 2.57f});
        AddDialogueCamera(build, "Gate Camera", 23, {{0.0f, 4.0f, 18.0f}, {0.0f, 4.0f, 12.0f}, {0.0f, 6.0f, 0.0f}, {0.0f, 7.0f, -12.0f}});
        AddPauseMenu(build);
        AddWipe(build);
        AddHeldCards(build, {"Freeze"});
    }

    std::vector<std::string> LevelTwoTextures()
    {
        std::vector<std::string> textures = LevelPartTextures("Level2WinScreen");
        for (const char* own : {"Aimable", "Aimed", "Block_Blue", "Card_Freeze", "Frozen", "Ground", "Metal", "Remote_Off", "Remote_On", "Train", "Wall",
                                "Wire_Off", "Wire_On", "Wood"})
            textures.emplace_back(own);
        return textures;
    }
}
