#pragma once
#include <array>
#include <cstddef>

namespace corvane::render
{
    // A model the renderer loads at start-up: its name and its file under models/nui without
    // the ".nui" extension.
    struct game_model
    {
        const char* name;
        const char* file;
    };

    constexpr std::size_t game_model_count = 189;
    const std::array<game_model, game_model_count>& GameModels();
}
