// Builds the game's models and writes them as .nui files:
//   corvane_model_builder <resources folder>
#include "model_catalogue.h"

#include <spdlog/spdlog.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        spdlog::error("usage: {} <resources folder>", argv[0]);
        return 2;
    }
    return corvane::authoring::WriteModels(argv[1]) ? 0 : 1;
}
