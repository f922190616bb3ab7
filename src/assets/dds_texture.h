#pragma once
#include "ecs/types.h"

#include <optional>
#include <string>
#include <vector>

namespace corvane::assets
{
    class texture_budget;
}

namespace corvane
{
    class dds_reader;

    struct texture_load_params
    {
        bool sRGB = false;
    };

    // GL internal formats of the engine's 2-D textures.
    namespace gl_format
    {
        constexpr u32 rgba_dxt1 = 0x83F1;
        constexpr u32 rgba_dxt5 = 0x83F3;
        constexpr u32 srgb_alpha_dxt1 = 0x8C4D;
        constexpr u32 srgb_alpha_dxt5 = 0x8C4F;
        constexpr u32 rgba8 = 0x8058;
    }

    // The GL internal format a material or list texture gets: a 2-D BC1 or BC3 file only, in the
    // colour space the caller asks for; 0 for anything else.
    u32 TextureInternalFormat(const dds_reader& file, texture_load_params params);

    // Why a file cannot be face `face` of a sky-box cube map whose first face is `first`
    // (nothing when it can): every face is a square 2-D BC1 image of the first face's size and
    // level count.
    std::optional<std::string> CubeFaceFault(const dds_reader& face, const dds_reader* first);

    // Every loader below refuses, by name and from the file's header alone (before its images
    // are read or anything of the texture is allocated), a file it could not use and, given a
    // `budget`, one whose texture would pass it; a texture made is held in the budget.

    // A 2-D texture with immutable storage for every level, each uploaded straight from the
    // file's bytes; 0 when the file cannot be loaded or used, or GL refuses it.
    u32 LoadDDSTexture(const std::string& path, texture_load_params params, assets::texture_budget* budget = nullptr);

    // A font atlas: a 2-D B8G8R8A8 file, uploaded in that channel order to RGBA8 storage.
    struct atlas_texture
    {
        u32 texture = 0;
        u32 width = 0;
        u32 height = 0;
    };
    atlas_texture LoadFontAtlas(const std::string& path, assets::texture_budget* budget = nullptr);
    u32 LoadFontAtlasTexture(const std::string& path);

    // The sky box from six files in the order +X, -X, +Y, -Y, +Z, -Z, stored as sRGB BC1. A face
    // that does not fit is left out, with a message; 0 when the first face does not load, or
    // when the program is asked to quit before the last face (a face is a file of its own, and
    // on a software rasteriser each takes long).
    u32 LoadCubeMap(const std::vector<std::string>& face_paths, assets::texture_budget* budget = nullptr);
}
