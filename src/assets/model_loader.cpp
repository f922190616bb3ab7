#include "assets/model_loader.h"

#include "assets/asset_manager.h"
#include "assets/gl_buffer.h"
#include "assets/model_file.h"

namespace corvane
{
    namespace assets
    {
        void UploadMesh(mesh& target)
        {
            target.vertex_buffer = CreateBuffer(target.vertices.data(), target.vertices.size() * sizeof(vertex));
            target.index_buffer = CreateBuffer(target.indices.data(), target.indices.size() * sizeof(u16));
            target.index_count = static_cast<u32>(target.indices.size());
        }

        mesh CreateMesh(vertex_array vertices, std::vector<u16> indices, std::string material_name,
                        const material_textures& textures, asset_manager& assets)
        {
            mesh made;
            made.vertices = std::move(vertices);
            made.indices = std::move(indices);
            made.material_name = std::move(material_name);
            UploadMesh(made);
            assets.LoadMaterial(made.material_name, textures);
            return made;
        }
    }

    assets::model ReadModelFile(const std::string& path, asset_manager& assets)
    {
        assets::model_file file = assets::ParseModelFile(path);
        assets::model& model = file.contents;
        for (std::size_t i = 0; i < model.meshes.size(); ++i)
        {
            assets::mesh& read = model.meshes[i];
            read = assets::CreateMesh(std::move(read.vertices), std::move(read.indices), std::move(read.material_name), file.textures[i], assets);
        }
        return std::move(model);
    }
}
