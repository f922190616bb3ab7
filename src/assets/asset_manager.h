#pragma once
#include "assets/dds_texture.h"
#include "assets/font.h"
#include "assets/model.h"
#include "assets/texture_budget.h"

#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

namespace corvane
{
    // The single owner of the running program's GPU assets, each kept under a name: shader
    // programs, textures, materials, models (the built-in "Quad", "Plane" and "Screen" among
    // them) and fonts, with the sky box. Readers walk and index the maps directly.
    //
    // A load under a name already present does nothing, whatever the paths given now; a load
    // that made nothing stores nothing, so a later call tries again. Fonts are the exception:
    // loading one replaces the font of that name. A texture file loaded before (the same file,
    // unchanged, in the same colour space) is not read again under a new name: both names
    // share its texture.
    class asset_manager
    {
    public:
        using vertex = assets::vertex;
        using mesh = assets::mesh;
        using model = assets::model;
        using bone_info = assets::bone_info;
        using animation = assets::animation;
        using bone_channel = assets::bone_channel;
        using position_key = assets::position_key;
        using rotation_key = assets::rotation_key;
        using scale_key = assets::scale_key;
        using node = assets::node;
        using material = assets::material;
        using material_textures = assets::material_textures;
        using font = assets::font;
        using glyph = assets::glyph;

        // The one asset manager of the program, made on the first call, which must come once the
        // window's GL context is current.
        static asset_manager& GetInstance();

        // Makes the built-in models and the sky-box cube buffer on the current GL context. Tests
        // make their own managers; the program uses GetInstance.
        asset_manager();
        ~asset_manager();
        asset_manager(const asset_manager&) = delete;
        asset_manager& operator=(const asset_manager&) = delete;

        // Throws what CreateShaderProgram throws; nothing is stored then.
        void LoadShader(const std::string& name, const std::string& vertex_path, const std::string& fragment_path);
        // `path` without extension: the atlas is path + ".dds", the glyph table path + ".json".
        void LoadFont(const std::string& name, const std::string& path);
        // Returns the name whether or not a texture was stored.
        std::string LoadTexture(const std::string& name, const std::string& path, texture_load_params params);
        // Forgets the name; its texture goes once no other name shares it.
        void UnloadTexture(const std::string& name);
        void LoadModel(const std::string& name, const std::string& path);
        // Loads the material's missing textures (diffuse and ambient as sRGB, specular and normal
        // linear, in that order, so a key two slots share takes the first one's colour space) and
        // records the material. A material already present changes nothing.
        void LoadMaterial(const std::string& material_name, const material_textures& textures);

        std::unordered_map<std::string, font> fonts;
        std::unordered_map<std::string, u32> textures;
        std::unordered_map<std::string, material> materials;
        std::unordered_map<std::string, model> models;
        std::unordered_map<std::string, u32> shader_programs;
        // The folder a model file's textures must lie in, as the file writes their paths
        // ("../../resources/textures/a.dds"); a texture elsewhere is refused by name, unopened.
        std::string model_texture_folder = "../../resources";
        // 0 until the renderer stores its LoadCubeMap result here.
        u32 skybox_cube_map = 0;
        // What every texture, atlas and the sky box take, against one limit: each load refuses,
        // by name, a file whose texture would pass it.
        assets::texture_budget texture_memory;
        // 36 positions (12-byte stride) drawn as 12 triangles by the sky-box pass.
        u32 skybox_cube_buffer = 0;

    private:
        // Deletes a texture this manager made and stops counting it.
        void ForgetTexture(u32 texture);

        // A file as it was when its texture was made: device, inode, size, modification time
        // (ns) and the sRGB flag it was loaded with.
        using texture_source = std::tuple<u64, u64, u64, i64, bool>;
        std::map<texture_source, u32> m_texture_sources;
    };
}
