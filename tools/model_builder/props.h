#pragma once
#include "nui_model.h"

#include <string_view>

// The still models of the levels. Each fills the unit box around the origin, so an entity's
// scale is its size in the world and its bounding box is half its scale either way.
namespace corvane::authoring
{
    // Floor and walls: their faces repeat the texture in tiles, as a big box needs.
    nui_model BuildFloorTile();
    nui_model BuildWallSegment(int tiles_along, int tiles_up);

    // Toy building blocks in the given texture.
    nui_model BuildSquareBlock(std::string_view texture);
    nui_model BuildFlatBlock(std::string_view texture);
    // For the big pieces of a level (a shelf, a tower tier): they are scaled up many times,
    // and so is their rounding, which a square block's would make nearly a unit wide.
    nui_model BuildRectangleBlock(std::string_view texture);
    nui_model BuildCylinderBlock(std::string_view texture);
    nui_model BuildConeBlock(std::string_view texture);
    // A ramp: high at -z, falling to the floor at +z.
    nui_model BuildTriangleBlock(std::string_view texture);
    nui_model BuildSemiCircleBlock(std::string_view texture);
    // Two pillars and a beam across them.
    nui_model BuildBridgeBlock(std::string_view texture);

    // A cardboard box, the crate the red unit pushes, with its top flaps folded open.
    nui_model BuildCardboardBox();

    // The toy box at the end of a level: an open chest, and its lid.
    nui_model BuildToyBox();
    nui_model BuildToyBoxLid();
}
