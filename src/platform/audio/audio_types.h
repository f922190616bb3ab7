#pragma once
#include <cstdint>

// Plain values shared by the studio system, its instances and the outputs.
namespace corvane::audio
{
    // The numbers are part of the contract: scripts receive them as integers.
    enum class playback_state : std::int32_t
    {
        playing = 0,
        sustaining = 1,
        stopped = 2,
        starting = 3,
        stopping = 4,
    };

    enum class stop_mode : std::int32_t
    {
        allow_fade_out = 0,
        immediate = 1,
    };

    struct vector3
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

        constexpr bool operator==(const vector3&) const noexcept = default;
    };

    // Where something is and how it moves. The world is right-handed: a listener facing
    // `forward` with `up` above it hears +x on its right when forward is -z.
    struct attributes_3d
    {
        vector3 position;
        vector3 velocity;
        vector3 forward{0.0f, 0.0f, -1.0f};
        vector3 up{0.0f, 1.0f, 0.0f};

        constexpr bool operator==(const attributes_3d&) const noexcept = default;
    };
}
