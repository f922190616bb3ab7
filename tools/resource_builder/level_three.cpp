#include "level_three.h"

#include "level_one_effects.h"
#include "level_parts.h"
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
        // Blocks a Grow or Shrink card changes: solid, scripted.
        const auto card_block = Kind<transform, rotation, scale, mesh, name, boundingbox, rigidforce, mass, entityscript>("Card Block");

        constexpr f32 tier_one = 2.0f; // top of the tower's first tier
        // Top of its second: higher above the first than a jump from a crate reaches, and than
        // a jump from the grown block falls short of.
        constexpr f32 tier_two = 5.75f;

        void AddRoom(world_builder& build)
        {
            AddScenery(build, "Ground", {0, -0.5f, 0}, {40, 1, 40}, "FloorTile", "Ground");
            AddScenery(build, "North Wall", {0, 4, -20}, {40, 8, 1}, "WallSegment1", "Wall");
            AddScenery(build, "South Wall", {0, 4, 20}, {40, 8, 1}, "WallSegment1", "Wall");
            AddScenery(build, "East Wall", {20, 4, 0}, {1, 8, 40}, "WallSegment1", "Wall");
            AddScenery(build, "West Wall", {-20, 4, 0}, {1, 8, 40}, "WallSegment1", "Wall");

            AddScenery(build, "Tower Base", {0, tier_one / 2, -10}, {20, tier_one, 16}, "RectangleBlock_Yellow", "Block_Yellow");
            AddScenery(build, "Tower Top", {0, (tier_one + tier_two) / 2, -13}, {16, tier_two - tier_one, 10}, "RectangleBlock_Red", "Block_Red");
        }

        u32 AddCardBlock(world_builder& build, const char* label, Vector3f position, Vector3f size, const char* model, const char* texture, const char* script)
        {
            const u32 block = build.Spawn(card_block);
            Place(build, block, label, position, size, model, texture);
            AttachScript(build, block, script);
            return block;
        }

        // A ramp with a rail on each side, so it is only entered from its foot.
        void AddRailedRamp(world_builder& build, const char* label, Vector3f position, Vector3f size)
        {
            AddRamp(build, label, position, size, "TriangleBlock_Blue", "Block_Blue");
            const f32 bottom = position.y - size.y / 2;
            for (const f32 side : {-1.0f, 1.0f})
            {
                const std::string rail = std::string(label) + (side < 0 ? " Rail West" : " Rail East");
                AddScenery(build, rail.c_str(), {position.x + side * (size.x / 2 + 0.25f), bottom + 1.6f, position.z}, {0.5f, 3.2f, size.z},
                           "FlatRectangleBlock_Wood", "Wood");
            }
        }

        // Onto the first tier: the ramp's foot is walled off by a big block until a Shrink
        // card makes it small enough to walk past. The ramp is wide enough that a unit
        // passes the shrunk block on either side without having to line up to a hair.
        void AddFirstClimb(world_builder& build)
        {
            AddRailedRamp(build, "Base Ramp", {0, 1.2f, 1}, {5, 2.4f, 6});
            AddCardBlock(build, "Shrink Wall", {0, 1.5f, 4.5f}, {5.4f, 3, 1}, "InteractableBlock3x3", "Block_Red", "ShrinkTarget");
            AddCard(build, "Shrink", {-6, 1, 10});
        }

        // Onto the top: 3.75 above the first tier. A Grow card makes the block against its face
        // a step 2.5 high, too high to jump onto from the tier, 1.25 below the top; the crate
        // the red unit pushes beside it is the step up to it, 1.5 high, from which the top
        // itself is out of reach. Up there the blue unit's switch sinks the gate of the second
        // ramp.
        void AddSecondClimb(world_builder& build)
        {
            constexpr f32 block = 1.25f; // grows to twice this, its bottom staying on the tier
            AddCardBlock(build, "Grow Block", {-3, tier_one + block / 2, -8 + block}, {block, block, block}, "InteractableBlock2x2", "Block_Green", "GrowTarget");
            AddCard(build, "Grow", {-6, tier_one + 1, -4});
            // Pushed straight on until it meets the top's face, it stands beside the grown block.
            AddCrate(build, "Crate 1", {-1, tier_one + crate_size / 2, -5});
            AddCrate(build, "Crate 2", {8, crate_size / 2, 8});

            // The ramp ends 2 short of the tier's edge, so a unit walks to its foot on floor
            // as wide as itself twice over instead of along a ledge.
            // A body stands on the surface height under its centre: the ramp ends high enough
            // above the top that a unit reaching its edge has its bottom above the top's.
            constexpr f32 rise = tier_two - tier_one + 0.8f;
            AddRailedRamp(build, "Top Ramp", {6.5f, tier_one + rise / 2, -6}, {3, rise, 4});
            AddScriptedScenery(build, "Top Gate", {6.5f, tier_one + 1.25f, -3.7f}, {3.4f, 2.5f, 0.4f}, "TallGate", "Wood", "Gate");
            AddSwitch(build, "Top Gate", "Gate", {-4, tier_two, -10});
            AddWires(build, "Top Gate", {{{1.5f, tier_two + 0.05f, -10}, {11, 0.1f, 0.15f}}, {{8.25f, tier_one + 3.25f, -6}, {0.15f, 0.1f, 4}}});
        }

        void AddProgress(world_builder& build)
        {
            AddCheckpoint(build, "Start", {0, 1, 14}, {12, 2, 4});
            AddCheckpoint(build, "Checkpoint 1", {0, tier_one + 1, -4}, {8, 2, 3});
            AddCheckpoint(build, "Checkpoint 2", {-4, tier_two + 1, -9}, {6, 2, 2});

            AddDialogueTrigger(build, "Level3-A", {0, 1, 14}, {12, 2, 4});
            // The floor in front of the wall at the ramp's foot, the Shrink card's place and
            // wherever a unit aims at the wall from, short of the start.
            AddDialogueTrigger(build, "Level3-B", {0, 1, 8}, {20, 2, 6});
            AddDialogueTrigger(build, "Level3-C", {0, tier_one + 1, -5}, {10, 2, 3});
        }
    }

    void BuildLevelThree(world_builder& build)
    {
        AddRoom(build);
        AddUnits(build, {0, 0, 14});
        AddFirstClimb(build);
        AddSecondClimb(build);
        AddProgress(build);
        // The last level's button leads to the closing cut-scenes and says so.
        AddGoal(build, {2, tier_two, -14}, "Level3WinScreen", script::nextlevel_level3_button_script::typedef_v.guid, "Button_Ending");

        AddLights(build, {
                             {"Front Lamp", {0, 8, 12}, {0.55f, 0.65f, 0.9f}},
                             {"Tower Lamp", {0, 10, -8}, {1.0f, 0.8f, 0.55f}},
                             {"Toy Box Lamp", {2, 9, -15}, {1.0f, 0.7f, 0.45f}},
                         });
        AddTitle(build, "The Block Tower");
        AddSceneSounds(build, "LevelThree", DialogueVoices({{"Level3-A", 1}, {"Level3-B", 2}, {"Level3-C", 6}}));
        // The cameras the dialogue lines name: each sweeps from behind the start over the level.
        AddDialogueCamera(build, "Tower Camera", 31, {{0.0f, 4.0f, 18.0f}, {0.0f, 4.0f, 12.0f}, {0.0f, 6.0f, 0.0f}, {0.0f, 7.0f, -12.0f}});
        AddDialogueCamera(build, "Tower Top Camera", 32, {{4.0f, 4.0f, 18.0f}, {4.0f, 4.0f, 12.0f}, {4.0f, 6.0f, 0.0f}, {4.0f, 7.0f, -12.0f}});
        AddPauseMenu(build);
        AddWipe(build);
        // In the order the level hands them out.
        AddHeldCards(build, {"Shrink", "Grow"});
    }

    std::vector<std::string> LevelThreeTextures()
    {
        std::vector<std::string> textures = LevelPartTextures("Level3WinScreen", "Button_Ending");
        for (const char* own : {"Aimable", "Aimed", "Block_Blue", "Block_Green", "Block_Yellow", "Card_Grow", "Card_Shrink", "Ground", "Grown", "Remote_Off",
                                "Remote_On", "Shrunk", "Wall", "Wire_Off", "Wire_On", "Wood"})
            textures.emplace_back(own);
        return textures;
    }
}
