#pragma once
#include "ecs/component_info.h"

#include <string>
#include <vector>

// Small general-purpose components: identity, attached scripts and a few counters.

struct name
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xe3d10bd6bb920bba, .name = "Name"};

    std::string Name = "Unnamed Entity";
};

struct entityscript
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xc72972f279228f86, .name = "EntityScript"};

    // The name of one C# script class attached to the entity.
    struct ScriptID
    {
        std::string ID;

        bool operator==(const ScriptID&) const = default;
    };

    std::vector<ScriptID> ScriptIDs;
};

struct timer
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xa7ce390c75c81956, .name = "Timer"};

    f32 CooldownTimer = 0.0f;
    f32 Timer = 0.0f;
};

// A data component without fields: its presence marks the audio listener.
struct listener
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xfc623db24c30a9f2, .name = "Listener"};
};

struct selected
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x1379ba18e48c54ea, .name = "Selected"};

    bool Selected = false;
};

struct counter
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x76b76bccc2ec3336, .name = "Counter"};

    i32 Counter;
};
