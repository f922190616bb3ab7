#include "level_props.h"

#include "mesh_builder.h"
#include "model_materials.h"

#include <glm/gtc/matrix_transform.hpp>

#include <string>

namespace corvane::authoring
{
    namespace
    {
        using glm::vec3;

        // How far the crane lift's deck stands above its unit box: a hundredth of a unit at
        // the level's scale, well past what the depth buffer tells apart across the room.
        constexpr f32 crane_deck_lift = 0.02f;

        placement At(vec3 position)
        {
            placement where;
            where.transform = glm::translate(glm::mat4(1.0f), position);
            return where;
        }

        nui_model Textured(mesh_builder& mesh, std::string_view texture)
        {
            nui_model model;
            model.meshes.push_back(mesh.Finish(TexturedMaterial(texture)));
            return model;
        }

        // A flat wagon: a deck on two bogies.
        nui_model TrainPlatform(std::string_view texture)
        {
            mesh_builder mesh;
            mesh.RoundedBox({0.5f, 0.3f, 0.5f}, 0.05f, At({0.0f, 0.2f, 0.0f}), 3);
            for (const f32 side : {-1.0f, 1.0f}) mesh.RoundedBox({0.35f, 0.2f, 0.1f}, 0.04f, At({0.0f, -0.3f, side * 0.3f}), 2);
            return Textured(mesh, texture);
        }

        // The crane's lift: a cage floor with four corner posts. At rest the lift sinks into the
        // table so that its box's top is flush with the table's: the deck's top stands a hair
        // above the box, or it and the table top would fight for the same depth and show
        // stripes of both.
        nui_model CraneLift(std::string_view texture)
        {
            mesh_builder mesh;
            mesh.RoundedBox({0.5f, 0.15f, 0.5f}, 0.04f, At({0.0f, -0.35f, 0.0f}), 2);
            for (const f32 x : {-0.45f, 0.45f})
                for (const f32 z : {-0.45f, 0.45f}) mesh.Cylinder(0.04f, 0.35f, At({x, 0.15f, z}), 8);
            mesh.RoundedBox({0.5f, 0.03f, 0.5f}, 0.02f, At({0.0f, 0.5f + crane_deck_lift - 0.03f, 0.0f}), 2);
            return Textured(mesh, texture);
        }

        // A remote control lying flat with one big round button on top.
        nui_model RemoteButton(std::string_view texture)
        {
            mesh_builder mesh;
            mesh.RoundedBox({0.5f, 0.15f, 0.5f}, 0.08f, At({0.0f, -0.35f, 0.0f}), 3);
            mesh.Cylinder(0.3f, 0.35f, At({0.0f, 0.15f, 0.0f}), 24);
            return Textured(mesh, texture);
        }

        nui_model Wire(std::string_view texture)
        {
            mesh_builder mesh;
            mesh.Box({0.5f, 0.5f, 0.5f}, {}, {4, 1, 1});
            return Textured(mesh, texture);
        }

        // A fence: posts at both ends and bars between them.
        nui_model Gate()
        {
            mesh_builder mesh;
            for (const f32 x : {-0.45f, 0.45f}) mesh.RoundedBox({0.05f, 0.5f, 0.5f}, 0.02f, At({x, 0.0f, 0.0f}), 2);
            for (const f32 y : {-0.3f, 0.05f, 0.4f}) mesh.RoundedBox({0.45f, 0.06f, 0.3f}, 0.02f, At({0.0f, y, 0.0f}), 2);
            for (int i = 0; i < 7; ++i) mesh.Box({0.025f, 0.45f, 0.2f}, At({-0.36f + 0.12f * i, 0.0f, 0.0f}));
            return Textured(mesh, "Wood");
        }

        // Two rails on sleepers.
        nui_model Track()
        {
            mesh_builder mesh;
            for (const f32 x : {-0.35f, 0.35f}) mesh.Box({0.05f, 0.2f, 0.5f}, At({x, 0.3f, 0.0f}));
            for (int i = 0; i < 5; ++i) mesh.Box({0.5f, 0.3f, 0.06f}, At({0.0f, -0.2f, -0.4f + 0.2f * i}));
            return Textured(mesh, "Metal");
        }

        // A card: the level's scale makes it thin. Its picture is also the held card's in the
        // interface and stored as interface pictures are, bottom row first, so the card reads
        // it with v rising up its faces.
        nui_model Card(std::string_view texture)
        {
            mesh_builder mesh;
            placement bottom_row_first;
            bottom_row_first.uv = {{0.0f, 1.0f}, {1.0f, 0.0f}};
            mesh.RoundedBox(vec3(0.5f), 0.05f, bottom_row_first, 3);
            return Textured(mesh, texture);
        }

        nui_model Block(std::string_view texture)
        {
            mesh_builder mesh;
            mesh.RoundedBox(vec3(0.5f), 0.08f, {}, 3);
            return Textured(mesh, texture);
        }

        // The looks a card gives a target: "<key><card>" while it acts, and the aimed-at and
        // the aimable looks. Files are named as the renderer's model list has them.
        struct look
        {
            std::string key_ending;
            std::string file_ending;
            std::string texture;
        };
    }

    std::vector<model_recipe> LevelPropModels()
    {
        std::vector<model_recipe> recipes = {
            {"TrainTrack", "TrainTrack", Track},
            {"TallGate", "TallGate", Gate},
            {"WireActivated", "WireActivated", [] { return Wire("Wire_On"); }},
            {"WireDeactivated", "WireDeactivated", [] { return Wire("Wire_Off"); }},
            {"Button_GateOFF", "RemoteControl_GateOff", [] { return RemoteButton("Remote_Off"); }},
            {"Button_GateON", "RemoteControl_GateOn", [] { return RemoteButton("Remote_On"); }},
            {"Button_CraneLiftOFF", "RemoteControl_CraneOff", [] { return RemoteButton("Remote_Off"); }},
            {"Button_CraneLiftON", "RemoteControl_CraneOn", [] { return RemoteButton("Remote_On"); }},
            {"FreezeCard", "FreezeCard", [] { return Card("Card_Freeze"); }},
            {"GrowCard", "GrowCard", [] { return Card("Card_Grow"); }},
            {"ShrinkCard", "ShrinkCard", [] { return Card("Card_Shrink"); }},
            {"MovingPlatformMRT", "MovingPlatformMRT", [] { return TrainPlatform("Train"); }},
            {"CraneElevator", "CraneElevator", [] { return CraneLift("Metal"); }},
            {"InteractableBlock2x2", "InteractableBlock2x2", [] { return Block("Block_Green"); }},
            {"InteractableBlock3x3", "InteractableBlock3x3", [] { return Block("Block_Red"); }},
        };

        const auto add_looks = [&](const std::string& key, const std::string& file, auto build, const std::vector<look>& looks) {
            for (const look& l : looks)
                recipes.push_back({key + l.key_ending, file + l.file_ending, [build, texture = l.texture] { return build(texture); }});
        };
        add_looks("MovingPlatformMRT", "MovingPlatformMRT", TrainPlatform,
                  {{"_Freeze", "_Freeze", "Frozen"}, {"_Freeze_Hovered", "_FreezeHovered", "Aimed"}, {"_Freeze_Unhovered", "_FreezeUnhovered", "Aimable"}});
        add_looks("CraneElevator", "CraneElevator", CraneLift,
                  {{"_Freeze", "Freeze", "Frozen"}, {"_Freeze_Hovered", "Freeze_Hovered", "Aimed"}, {"_Freeze_Unhovered", "Freeze_Unhovered", "Aimable"}});
        add_looks("InteractableBlock2x2", "InteractableBlock2x2", Block,
                  {{"_Grow", "Grow", "Grown"}, {"_Grow_Hovered", "Grow_Hovered", "Aimed"}, {"_Grow_Unhovered", "Grow_Unhovered", "Aimable"},
                   {"_Shrink", "Shrink", "Shrunk"}, {"_Shrink_Hovered", "Shrink_Hovered", "Aimed"}, {"_Shrink_Unhovered", "Shrink_Unhovered", "Aimable"}});
        add_looks("InteractableBlock3x3", "InteractableBlock3x3", Block,
                  {{"_Grow", "Grow", "Grown"}, {"_Grow_Hovered", "Grow_Hovered", "Aimed"}, {"_Grow_Unhovered", "Grow_Unhovered", "Aimable"}});
        // The big block's shrink looks are keyed without "Block", and one file name lacks an h.
        add_looks("Interactable3x3", "InteractableBlock3x3", Block,
                  {{"_Shrink", "Shrink", "Shrunk"}, {"_Shrink_Hovered", "Shrink_Hovered", "Aimed"}, {"_Shrink_Unhovered", "Shrink_Unovered", "Aimable"}});
        return recipes;
    }
}
