#pragma once
#include "assets/model.h"

#include <string>

namespace corvane
{
    class asset_manager;

    namespace assets
    {
        // Gives the mesh GL buffers for its vertices and indices, made once and never resized.
        void UploadMesh(mesh& target);

        // A mesh with its GL buffers, and its material loaded into the asset manager.
        mesh CreateMesh(vertex_array vertices, std::vector<u16> indices, std::string material_name,
                        const material_textures& textures, asset_manager& assets);
    }

    // A whole .nui model file with every mesh uploaded and its materials loaded. A file that
    // cannot be read or is refused gives an empty model, with a message naming the file.
    assets::model ReadModelFile(const std::string& path, asset_manager& assets);
}
