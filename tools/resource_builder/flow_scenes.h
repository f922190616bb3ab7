#pragma once
#include "world_builder.h"

#include <string>
#include <vector>

// The scenes between the levels: level select, credits, the four cut-scenes and the three
// loading screens.
namespace corvane::authoring
{
    // The level select screen: one button per level (each starts the level's loading scene)
    // and one back to the main menu.
    void BuildLevelSelect(world_builder& build);
    std::vector<std::string> LevelSelectTextures();

    // Who made the game, and a button back to the main menu.
    void BuildCredits(world_builder& build);
    std::vector<std::string> CreditsTextures();

    // The cut-scene names: "Cutscene_First", "Cutscene_Second", "Cutscene_Third", "Cutscene_Last".
    std::vector<std::string> CutsceneNames();
    // A small set with the two toys, a camera riding a path across it, the story in a few
    // lines and the button on to the next scene, brought into view by the C# class
    // "CutsceneDirector" once the ride is over.
    void BuildCutscene(world_builder& build, const std::string& scene);
    std::vector<std::string> CutsceneTextures(const std::string& scene);

    // The loading scene names: "LoadingOne", "LoadingTwo", "LoadingThree".
    std::vector<std::string> LoadingNames();
    // The level's picture, shown for about two seconds before a C# script asks for the level.
    void BuildLoading(world_builder& build, const std::string& scene);
    std::vector<std::string> LoadingTextures(const std::string& scene);
    // The level a loading scene leads to and the C# class that asks for it.
    std::string LoadingLevel(const std::string& scene);
    std::string LoadingScript(const std::string& scene);
}
