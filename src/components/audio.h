#pragma once
#include "ecs/component_info.h"

#include <string>

// Sound events attached to an entity.

struct sound
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xc67d0b0f19bd57a2, .name = "Sound"};

    std::string Path; // sound event path; empty for a pure listener
    u64 SoundEventID{}; // assigned by the sound system
    bool Is3DSound{};
    bool Triggerable = false; // created without starting; Trigger starts it
    bool Trigger = false;
    bool Playing = false;
};

struct bulksound
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x89341945e6b56032, .name = "Bulk Sound"};

    std::string Path; // event paths separated by commas
    std::string Tags; // one tag per path, separated by commas
    bool Triggerable = true;
    bool Played = false;
    bool Is3DEvents = false;
};
