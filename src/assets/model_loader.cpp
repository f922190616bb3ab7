/*
 * Turns a model file into meshes with GL buffers and materials held by the asset manager.
 * ReadModelFile has the file parsed first, then takes one mesh at a time: its texture paths are
 * checked, its arrays uploaded, its material loaded. The check comes before the load because it
 * empties refused paths in place, and LoadMaterial is given the same entry. A refused file has no
 * meshes, so the loop does nothing.
 */
#include "assets/model_loader.h"

#include "assets/asset_manager.h"
#include "assets/gl_buffer.h"
#include "assets/model_file.h"
#include "platform/folder_path.h"
#include "serialization/logger.h"

#include <tuple>

namespace corvane
{
    namespace assets
    {
        void UploadMesh(mesh& target)
        {
            target.vertex_buffer = CreateBuffer(target.vertices.data(), target.vertices.size() * sizeof(vertex));
            target.index_buffer = CreateBuffer(target.indices.data(), target.indices.size() * sizeof(u16));
            // Counted in indices, not bytes: 36 indices fill 72 bytes of buffer and give 36 here.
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
            // The parameter `material_name` was moved from above, so the name is taken from
            // `made`.
            assets.LoadMaterial(made.material_name, textures);
            return made;
        }
    }

    namespace
    {
        // A model a level brings may name any file as a texture: only files of the game's own
        // folder are opened. A refused slot keeps its key, as a texture that did not load does.
        void KeepTexturesInside(assets::material_textures& textures, const std::string& model_path, std::size_t mesh, const std::string& folder)
        {
            // Pointers into `textures`, so clearing through them below changes the caller's entry.
            const std::tuple<const char*, std::string*, std::string*> slots[] = {{"ambient", &textures.ambient_key, &textures.ambient_path},
                                                                                 {"diffuse", &textures.diffuse_key, &textures.diffuse_path},
                                                                                 {"normal", &textures.normal_key, &textures.normal_path},
                                                                                 {"specular", &textures.specular_key, &textures.specular_path}};
            for (const auto& [slot, key, path] : slots)
            {
                if (path->empty()) continue;
                // One reason at most: the path's length is judged only when the key's fits.
                const std::string too_long = platform::FitsPathLimit(key->size()) ? platform::PathLimitFault("its file", path->size())
                                                                                   : platform::PathLimitFault("its name", key->size());
                if (!too_long.empty())
                    serial::Warn("Model file \"{}\": the {} texture of mesh {} is refused: {}", serial::Printable(model_path), slot, mesh, too_long);
                else if (!platform::IsPathUnderFolder(*path, folder))
                    serial::Warn("Model file \"{}\": the {} texture \"{}\" of mesh {} is refused: its file \"{}\" is not a path inside \"{}\"",
                                 serial::Printable(model_path), slot, serial::Printable(*key), mesh, serial::Printable(*path), serial::Printable(folder));
                else
                    continue;
                // A key over the limit goes with its path; only one that fits outlives the
                // refusal.
                if (!platform::FitsPathLimit(key->size())) key->clear();
                path->clear();
            }
        }
    }

    assets::model ReadModelFile(const std::string& path, asset_manager& assets)
    {
        assets::model_file file = assets::ParseModelFile(path);
        assets::model& model = file.contents;
        serial::warning_budget warnings("model file \"" + serial::Printable(path) + "\"");
        for (std::size_t i = 0; i < model.meshes.size(); ++i)
        {
            // Both lists share one index, so a mesh dropped in parsing must be missing from both.
            KeepTexturesInside(file.textures[i], path, i, assets.model_texture_folder);
            assets::mesh& read = model.meshes[i];
            // CreateMesh's parameters take the arrays over before its result is assigned to the
            // slot they came from.
            read = assets::CreateMesh(std::move(read.vertices), std::move(read.indices), std::move(read.material_name), file.textures[i], assets);
        }
        // `model` is a reference into `file`, so without the move the return would copy it.
        return std::move(model);
    }
}
