#pragma once
#include "dds_writer.h"

#include <glm/vec3.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::authoring
{
    // Where the running game finds its data: two folders above the program's own.
    inline constexpr std::string_view game_resources = "../../resources/";

    // One texture of the game: its name is the key under which texture lists and materials
    // load it and also its file name, so the editor's scan of the textures folder finds it
    // under the same name.
    struct texture_recipe
    {
        std::string name;
        std::string folder; // below the textures folder
        dds_format format = dds_format::bc1;
        colour_space space = colour_space::srgb;
        u32 width = 256;
        u32 height = 256;
        std::function<rgba_image(u32 width, u32 height)> paint;
    };

    // An opaque sRGB picture (BC1) and one with a cut-out or soft edge (BC3).
    inline texture_recipe ColourRecipe(std::string name, std::string folder, u32 w, u32 h, std::function<rgba_image(u32, u32)> paint)
    {
        return texture_recipe{std::move(name), std::move(folder), dds_format::bc1, colour_space::srgb, w, h, std::move(paint)};
    }
    inline texture_recipe CutoutRecipe(std::string name, std::string folder, u32 w, u32 h, std::function<rgba_image(u32, u32)> paint)
    {
        return texture_recipe{std::move(name), std::move(folder), dds_format::bc3, colour_space::srgb, w, h, std::move(paint)};
    }

    // Every texture of the game but the sky box, in a fixed order.
    const std::vector<texture_recipe>& GameTextures();
    const texture_recipe* FindTexture(std::string_view name);

    // The file below the resources folder ("textures/Level/Ground.dds"), and the path the game
    // opens it by.
    std::string TextureFile(const texture_recipe& texture);
    std::string GameTexturePath(const texture_recipe& texture);

    // The sky box: the six faces the renderer reads, in the order +x, -x, +y, -y, +z, -z.
    inline constexpr const char* skybox_faces[6] = {"right", "left", "top", "bottom", "front", "back"};
    inline constexpr u32 skybox_size = 512;
    // The direction a texel of a cube face looks in: s runs along the face's rows and t down
    // them in file order (the first row is t = 0), as GL addresses cube faces.
    glm::vec3 CubeFaceDirection(int face, f32 s, f32 t);
    // One face of the night sky, painted from the direction each texel looks in, so the
    // faces meet without seams.
    rgba_image PaintSkyboxFace(int face, u32 size);
    std::string SkyboxFile(int face);

    // Writes every texture and the sky box below a resources folder; false (logged) when a
    // file was not written.
    bool WriteTextures(const std::filesystem::path& resources);
}
