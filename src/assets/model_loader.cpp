#include "assets/model_loader.h"

#include "assets/asset_manager.h"
#include "assets/file_bytes.h"
#include "assets/gl_buffer.h"
#include "assets/model_file.h"
#include "serialization/logger.h"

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

        mesh CreateMesh(std::vector<vertex> vertices, std::vector<u16> indices, std::string material_name,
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
        std::vector<u8> bytes;
        if (assets::ReadFileBytes(path, bytes) != assets::file_read::done)
        {
            serial::Logger().warn("Model file \"{}\" cannot be read: the model is empty", path);
            return {};
        }
        assets::model_file file = assets::ParseModelFile(bytes, path);
        assets::model& model = file.contents;
        for (std::size_t i = 0; i < model.meshes.size(); ++i)
        {
            assets::mesh& read = model.meshes[i];
            read = assets::CreateMesh(std::move(read.vertices), std::move(read.indices), std::move(read.material_name), file.textures[i], assets);
        }
        return std::move(model);
    }
}
