/*
 * Declares four data components that hold state only; the code that advances it lives with their
 * users. Each one identifies its type through the guid and name in typedef_v. Scalars have default
 * initialisers, so a new component never starts with indeterminate numbers or flags.
 */
#pragma once
#include "components/vector.h"
#include "ecs/component_info.h"

#include <string>
#include <vector>

// Story presentation: cut-scenes, dialogue boxes and screen transitions.

struct cinematic
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0xa91812927910173d, .name = "Cinematic"};

    // One stop of the cut-scene.
    struct CinematicInfo
    {
        f32 MoveSpeed = 0.0f;
        f32 HoldTime = 0.0f;

        // Compares both floats exactly, and lets two CinematicInfos lists be compared with ==.
        bool operator==(const CinematicInfo&) const = default;
    };

    std::vector<CinematicInfo> CinematicInfos;
    bool OnHold = false;
    i32 Index = 0;
    f32 Timer = 0.0f;
};

struct dialogue_text
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x7f71c349605482ef, .name = "DialogueText"};

    f32 TextSpeed{};
    f32 ElapsedTime{};
    f32 HoldTime{};
    bool OnHold{};
    std::string DialogueName;
    corvane::Vector3f InitialScale;
    u32 CurrentIndex{};
    i32 State{};
};

struct dialogue_collider
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x8911b016aacabde5, .name = "DialogueCollider"};

    std::string DialogueName;
};

struct transition
{
    static constexpr auto typedef_v = corvane::component::type::data{.guid = 0x71649e293d379c82, .name = "Transition"};

    // Stored as its number; the transition code returns to Idle when a wipe ends.
    enum class TransitionState : i32
    {
        // Renumbering these would change the meaning of stored files: a saved 2 is read back as
        // Closing.
        Idle = 0,
        Opening = 1,
        Closing = 2,
    };

    TransitionState State = TransitionState::Idle;
};
