#include "levels.h"

#include "level_parts.h"
#include "level_one_effects.h"
#include "menus.h"
#include "scene_sounds.h"

#include "components/collision.h"
#include "components/core.h"
#include "components/physics.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "scripting/menu_button_scripts.h"

#include <string>

namespace corvane::authoring
{
    namespace
    {
        // The walled playroom floor, 40 x 40, and the ledge the yellow ramp climbs to.
        void AddPlayroom(world_builder& build)
        {
            AddScenery(build, "Ground", {0, -0.5f, 0}, {40, 1, 40}, "FloorTile", "Ground");
            AddScenery(build, "North Wall", {0, 2, -20}, {40, 4, 1}, "WallSegment1", "Wall");
            AddScenery(build, "South Wall", {0, 2, 20}, {40, 4, 1}, "WallSegment1", "Wall");
            AddScenery(build, "East Wall", {20, 2, 0}, {1, 4, 40}, "WallSegment1", "Wall");
            AddScenery(build, "West Wall", {-20, 2, 0}, {1, 4, 40}, "WallSegment1", "Wall");
            AddScenery(build, "Ledge", {8, 1, -8}, {6, 2, 6}, "FlatRectangleBlock_Yellow", "Block_Yellow");

            // Up to the ledge: rises toward -z from the ground at z = -1 to the ledge at z = -5.
            // A body stands on the surface height under its centre, so the ramp ends 0.4 above
            // the ledge: a unit 1 deep reaches the ledge's edge with its bottom above the ledge's top.
            AddRamp(build, "Ramp", {8, 1.2f, -3}, {3, 2.4f, 4}, "TriangleBlock_Yellow", "Block_Yellow");
        }

        // Crates resting on the floor when the level opens, the last one stacked on the first.
        void AddCrates(world_builder& build)
        {
            constexpr f32 on_floor = crate_size / 2;
            const Vector3f spots[] = {{0, on_floor, -4}, {3, on_floor, -6}, {-6, on_floor, -2}, {0, on_floor + crate_size, -4}};
            int number = 1;
            for (const Vector3f& spot : spots) AddCrate(build, "Crate " + std::to_string(number++), spot);
        }

        // The jumping lesson by the east wall: a low block and a higher one beside it.
        void AddBlockSteps(world_builder& build)
        {
            AddScenery(build, "Block Step Low", {12, 0.5f, 10}, {2, 1, 2}, "SquareBlock_Blue", "Block_Blue");
            AddScenery(build, "Block Step High", {14.5f, 1, 10}, {2, 2, 2}, "SquareBlock_Blue", "Block_Blue");
        }

        // The toy-box shelf in the north-west corner stands 2.5 high: too high for either
        // unit from the floor. The blue unit gets up from a crate the red unit pushes against
        // its front; up there a switch sinks the gate at the foot of the shelf's ramp, so the
        // red unit, which cannot jump, walks up after it.
        void AddToyBoxShelf(world_builder& build)
        {
            AddScenery(build, "Toy Box Shelf", {-11.75f, 1.25f, -13.75f}, {15.5f, 2.5f, 11.5f}, "RectangleBlock_Green", "Block_Green");
            AddRamp(build, "Shelf Ramp", {-16, 1.45f, -5}, {3, 2.9f, 6}, "TriangleBlock_Green", "Block_Green");
            AddScenery(build, "Ramp Rail West", {-17.75f, 1.6f, -5}, {0.5f, 3.2f, 6}, "FlatRectangleBlock_Wood", "Wood");
            AddScenery(build, "Ramp Rail East", {-14.25f, 1.6f, -5}, {0.5f, 3.2f, 6}, "FlatRectangleBlock_Wood", "Wood");

            AddScriptedScenery(build, "Ramp Gate", {-16, 1.25f, -1.7f}, {3.4f, 2.5f, 0.4f}, "TallGate", "Wood", "Gate");
            AddSwitch(build, "Ramp Gate", "Gate", {-8, 2.5f, -12});
            AddWires(build, "Ramp Gate", {{{-11.5f, 2.55f, -12}, {6, 0.1f, 0.15f}}, {{-14.25f, 3.25f, -5}, {0.15f, 0.1f, 6}}});
        }

        // A ride along the west wall; its script moves it.
        void AddMovingPlatform(world_builder& build)
        {
            const u32 lift = build.Spawn(platform);
            Place(build, lift, "Moving Platform", {-17, 0.25f, 4}, {3, 0.5f, 3}, "FlatRectangleBlock_Yellow", "Block_Yellow");
            AttachScript(build, lift, "MovingPlatform");
        }

        // Where the units come back to after a fall or a checkpoint restart, and what the
        // dialogue says on the way: moving and looking, jumping, pushing, switches and
        // switching units, and the toy box.
        void AddProgress(world_builder& build)
        {
            AddCheckpoint(build, "Start", {0, 1, 4}, {12, 2, 4});
            AddCheckpoint(build, "Checkpoint 1", {0, 1, 10}, {3, 2, 3});
            AddCheckpoint(build, "Checkpoint 2", {-8, 3.5f, -9.5f}, {8, 2, 3});

            // In the order of the story: a dialogue met while another still talks waits its
            // turn in this order.
            AddDialogueTrigger(build, "Level1-A", {0, 1, 4}, {12, 2, 4});
            // The jumping lesson over the units' start as well, so it follows the first dialogue
            // whichever way the player walks: the blocks stand behind the starting view, and
            // its first line's camera shows them.
            AddDialogueTrigger(build, "Level1-B", {0, 1, 4}, {12, 2, 4});
            // The floor in front of the shelf and along its east side, from the crate by the
            // shelf to the ramp's gate: every way to the shelf, the crate or the gate crosses
            // it, so the push is explained before a unit finds the shelf too high or reaches
            // the crate. Low, as it only has to meet the units' feet, it reaches over the shelf
            // itself, where no unit can stand.
            AddDialogueTrigger(build, "Level1-C", {-11.25f, 0.75f, -9.5f}, {16.5f, 1.5f, 20});
            // The whole top of the shelf: the blue unit comes up onto it wherever the crate was
            // pushed, and meets this before the switch and the toy box's own dialogue, which
            // lies inside it.
            AddDialogueTrigger(build, "Level1-D", {-11.75f, 3.5f, -13.75f}, {15.5f, 2, 11.5f});
            AddDialogueTrigger(build, "Level1-E", {-11, 3.5f, -11.5f}, {8, 2, 2});
        }
    }

    void BuildLevelOne(world_builder& build)
    {
        AddPlayroom(build);
        AddUnits(build, {0, 0, 4});
        AddCrates(build);
        AddBlockSteps(build);
        AddToyBoxShelf(build);
        AddMovingPlatform(build);
        AddProgress(build);
        AddGoal(build, {-11, 2.5f, -15}, "Level1WinScreen", script::nextlevel_level1_button_script::typedef_v.guid);

        // Night lamps around the play area: warm over the ledge and the toy box, a cool fill
        // from the front and a toy-coloured glow by each unit's start.
        AddLights(build, {
                             {"Ledge Lamp", {6, 7, -9}, {1.0f, 0.8f, 0.55f}},
                             {"Toy Box Lamp", {-11, 8, -14}, {1.0f, 0.75f, 0.5f}},
                             {"Front Lamp", {0, 8, 12}, {0.55f, 0.65f, 0.9f}},
                             {"Blue Glow", {-6, 3, 6}, {0.35f, 0.5f, 1.0f}},
                             {"Red Glow", {6, 3, 6}, {1.0f, 0.4f, 0.35f}},
                         });
        AddTitle(build, "The Playroom Floor");

        AddSceneSounds(build, "LevelOne", DialogueVoices({{"Level1-A", 4}, {"Level1-B", 3}, {"Level1-C", 5}, {"Level1-D", 3}, {"Level1-E", 4}}));
        AddPauseMenu(build);
        AddWipe(build);
        AddLevelOneEffects(build);
    }

    std::vector<std::string> LevelOneTextures()
    {
        std::vector<std::string> textures = LevelPartTextures("Level1WinScreen");
        for (const char* own : {"Block_Blue", "Block_Green", "Block_Yellow", "Ground", "Remote_Off", "Remote_On", "Wall", "Wire_Off", "Wire_On", "Wood"})
            textures.emplace_back(own);
        return textures;
    }
}
