/*
 * Loads textures, fonts, shader programs, models and materials into maps keyed by name, and frees
 * their GL objects. A texture load first looks for the name, then for the identity of the file,
 * and reads the file only when both are new, so several names can hold one GL texture. Unloading
 * and destruction therefore look for sharing before they delete. Textures and font atlases are
 * loaded against one shared memory count, and ForgetTexture gives a texture's share back as it
 * deletes it.
 */
#include "assets/asset_manager.h"

#include "assets/built_in_models.h"
#include "assets/gl_buffer.h"
#include "assets/glyph_table.h"
#include "assets/graphics_context.h"
#include "assets/model_loader.h"
#include "assets/shader_program.h"
#include "platform/regular_file.h"
#include "serialization/logger.h"

#include <GL/glew.h>

#include <optional>
#include <set>

#include <sys/stat.h>

namespace corvane
{
    namespace
    {
        assets::model BuiltInModel(assets::mesh mesh, u32 primitive_mode)
        {
            // The upload comes before the move, so the stored mesh is the one that went through
            // UploadMesh.
            assets::UploadMesh(mesh);
            assets::model built;
            built.meshes.push_back(std::move(mesh));
            built.primitive_mode = primitive_mode;
            return built;
        }

        void DeleteTexture(u32 texture)
        {
            if (texture) glDeleteTextures(1, &texture);
        }

        // Nothing when the file cannot be looked at: its load says why.
        std::optional<std::tuple<u64, u64, u64, i64>> FileIdentity(const std::string& path)
        {
            struct stat status{};
            // stat follows symbolic links, so two paths that reach one file give the same device
            // and inode. A directory or device yields nothing, like a failed lookup.
            if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
            // Whole nanoseconds in one number: 2 s and 5 ns become 2,000,000,005, so two writes
            // within the same second can still differ.
            const i64 modified = static_cast<i64>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
            return std::tuple{static_cast<u64>(status.st_dev), static_cast<u64>(status.st_ino), static_cast<u64>(status.st_size), modified};
        }
    }

    asset_manager& asset_manager::GetInstance()
    {
        static asset_manager instance;
        return instance;
    }

    asset_manager::asset_manager()
    {
        // The quad must be stored first: the plane is copied from it through at(), which throws
        // when the name is absent.
        models.emplace(assets::quad_model, BuiltInModel(assets::QuadMesh(), assets::primitive_triangles));
        // The same record, sharing the quad's buffers.
        models.emplace(assets::plane_model, models.at(assets::quad_model));
        models.emplace(assets::screen_model, BuiltInModel(assets::ScreenMesh(), assets::primitive_triangle_strip));
        const auto& cube = assets::SkyboxCubePositions();
        // sizeof on the reference gives the size of the whole array, 36 positions of 12 bytes, or
        // 432 bytes.
        skybox_cube_buffer = assets::CreateBuffer(cube.data(), sizeof(cube));
    }

    asset_manager::~asset_manager()
    {
        // At process exit the window, and with it the context that owned these objects, is
        // usually gone already; GL released them then.
        if (!assets::GraphicsReady()) return;
        for (const auto& [name, program] : shader_programs)
            if (program) glDeleteProgram(program);
        DeleteTexture(skybox_cube_map);
        if (skybox_cube_buffer) glDeleteBuffers(1, &skybox_cube_buffer);
        for (const auto& [name, loaded] : fonts) DeleteTexture(loaded.atlas_texture);
        // Names may share a texture: each is deleted once.
        std::set<u32> unique_textures;
        // With two names on texture 7 the set holds 7 once. Deleting through the map would pass 7
        // to GL twice.
        for (const auto& [name, texture] : textures) unique_textures.insert(texture);
        for (const u32 texture : unique_textures) DeleteTexture(texture);
        // "Plane" shares the quad's buffers: each name is deleted once.
        std::set<u32> buffers;
        for (const auto& [name, loaded] : models)
            for (const assets::mesh& mesh : loaded.meshes) buffers.insert({mesh.vertex_buffer, mesh.index_buffer});
        // 0 is GL's "no buffer" name, left by a mesh that lacks one of the two.
        buffers.erase(0);
        for (const u32 buffer : buffers) glDeleteBuffers(1, &buffer);
    }

    void asset_manager::LoadShader(const std::string& name, const std::string& vertex_path, const std::string& fragment_path)
    {
        if (shader_programs.contains(name)) return;
        shader_programs.emplace(name, CreateShaderProgram(vertex_path, fragment_path));
    }

    void asset_manager::LoadFont(const std::string& name, const std::string& path)
    {
        // The atlas is loaded before the glyph table, so a table that cannot be read has to give
        // the atlas back. A font already stored under this name then stays as it was.
        const atlas_texture atlas = LoadFontAtlas(path + ".dds", &texture_memory);
        const std::string table_path = path + ".json";
        std::string text;
        if (const std::string error = platform::ReadWholeFile(table_path, text, assets::max_glyph_table_bytes); !error.empty())
        {
            serial::Logger().warn("Font \"{}\" is not loaded: its glyph table \"{}\" cannot be read: {}", serial::Printable(name),
                                  serial::Printable(table_path), error);
            ForgetTexture(atlas.texture);
            return;
        }

        font loaded;
        // The text pass places glyphs by dividing by the atlas edge, so it must be the real one.
        if (atlas.texture) loaded.atlas_size = static_cast<i32>(atlas.width);
        if (atlas.texture && atlas.width != atlas.height)
            serial::Logger().warn("Font atlas \"{}.dds\" is {} x {}: text places glyphs as if it were square", serial::Printable(path), atlas.width,
                                  atlas.height);
        loaded.atlas_texture = atlas.texture;
        loaded.glyphs = assets::ParseGlyphTable(text, table_path);

        // The old atlas goes only once the new font is complete, so for a moment both count
        // against the texture limit.
        if (const auto previous = fonts.find(name); previous != fonts.end()) ForgetTexture(previous->second.atlas_texture);
        fonts.insert_or_assign(name, std::move(loaded));
    }

    std::string asset_manager::LoadTexture(const std::string& name, const std::string& path, texture_load_params params)
    {
        if (textures.contains(name)) return name;
        std::optional<texture_source> source;
        // The identity is taken before the file is read. If the file is replaced during the load,
        // the record keeps the old stamp, and the next load finds no match and reads the file
        // again. The sRGB flag is part of the key, so one file used in both colour spaces gets two
        // textures.
        if (const auto identity = FileIdentity(path)) source = std::tuple_cat(*identity, std::tuple{params.sRGB});
        if (source)
            if (const auto shared = m_texture_sources.find(*source); shared != m_texture_sources.end())
            {
                // Only the name is new here: no GL texture is made and nothing more is counted in
                // texture_memory.
                textures.emplace(name, shared->second);
                return name;
            }
        if (const u32 texture = LoadDDSTexture(path, params, &texture_memory))
        {
            textures.emplace(name, texture);
            // A texture whose file had no identity is kept by name alone and cannot be shared
            // later.
            if (source) m_texture_sources.insert_or_assign(*source, texture);
        }
        return name;
    }

    void asset_manager::UnloadTexture(const std::string& name)
    {
        const auto found = textures.find(name);
        if (found == textures.end()) return;
        const u32 texture = found->second;
        // The name is removed before the scan, or the loop would find it and take the texture as
        // still in use. With "a" and "b" both on texture 7, unloading "a" stops at "b"; unloading
        // "b" then finds no other and deletes 7.
        textures.erase(found);
        for (const auto& [other, shared] : textures)
            if (shared == texture) return;
        // A record left behind would hand the deleted texture's number to the next load of the
        // same file, and GL may have given that number to another texture by then.
        std::erase_if(m_texture_sources, [texture](const auto& source) { return source.second == texture; });
        ForgetTexture(texture);
    }

    void asset_manager::ForgetTexture(u32 texture)
    {
        // The number may be 0, from a font whose atlas did not load; DeleteTexture skips it.
        texture_memory.Release(texture);
        DeleteTexture(texture);
    }

    void asset_manager::LoadModel(const std::string& name, const std::string& path)
    {
        if (models.contains(name)) return;
        // The file is read before anything is inserted, so an exception from ReadModelFile leaves
        // the map unchanged.
        models.emplace(name, ReadModelFile(path, *this));
    }

    void asset_manager::LoadMaterial(const std::string& material_name, const material_textures& t)
    {
        if (materials.contains(material_name)) return;
        // Diffuse first: a key two slots share gets the colour space of the first slot visited.
        // A slot without a path has nothing to load.
        const std::pair<const std::string*, const std::string*> slots[] = {
            {&t.diffuse_key, &t.diffuse_path}, {&t.ambient_key, &t.ambient_path}, {&t.specular_key, &t.specular_path}, {&t.normal_key, &t.normal_path}};
        // Slots 0 and 1, diffuse and ambient, load as sRGB. If diffuse and specular share a key,
        // slot 0 loads it as sRGB and slot 2 finds the name taken.
        for (std::size_t i = 0; i < std::size(slots); ++i)
            if (!slots[i].second->empty()) LoadTexture(*slots[i].first, *slots[i].second, {.sRGB = i < 2});
        // The keys are recorded even for slots that loaded nothing, so a reader must expect a key
        // with no entry in textures. The order here, ambient first, differs from the slot order
        // above.
        materials.emplace(material_name, material{t.ambient_key, t.diffuse_key, t.specular_key, t.normal_key});
    }
}
