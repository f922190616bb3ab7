#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <array>
#include <string>
#include <vector>

// In-game menus: buttons, and the cards and deck of the card game.

struct button
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x236393e362030b93, .name = "Button"};

    // One texture name; element 0 is shown at rest, element 1 while hovered.
    struct ButtonTexture
    {
        std::string ID;

        bool operator==(const ButtonTexture&) const = default;
    };

    std::vector<ButtonTexture> ButtonTextures;
    i32 ButtonState = 0; // 0 at rest, 1 hovered or selected, 2 clicked
    i32 PreviousButtonState = 1;
    i32 LayerGrouping = 0;
    u64 ScriptGuid = 0; // guid of the native script class that handles the button
    bool ActiveStatus = true;
    i32 ButtonIndex = 0; // position in gamepad navigation; 0 = not navigable
};

struct card
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xa9e4ea295f655aed, .name = "Card"};

    std::array<std::string, 3> CardTextures;
    corvane::Vector3f OriginalPosition;
    u64 ScriptGuid = 0; // guid of the native script class that handles the card
    u32 UnitGID{};
    i32 CardState = 0;
    i32 PositionIndex{};
};

// One slot of a deck.
struct CardDetails
{
    u32 CardGID = 0;
    i32 Count = 0;

    bool operator==(const CardDetails&) const = default;
};

struct deck
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x19e114aadf5f5b16, .name = "Deck"};

    std::array<CardDetails, 3> DeckDetails;
    std::array<corvane::Vector3f, 3> DeckPos;
};
