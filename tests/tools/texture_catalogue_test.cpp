#include "palette.h"
#include "texture_catalogue.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
    using namespace corvane::authoring;

    TEST(TextureCatalogue, NamesAreUniqueAndLiveWhereTheEditorsScanFindsThem)
    {
        std::set<std::string> names;
        for (const texture_recipe& texture : GameTextures())
        {
            EXPECT_TRUE(names.insert(texture.name).second) << texture.name;
            // The scan skips the textures folder itself and its sky box, and keys a name with
            // "_Mirrored" by another name.
            EXPECT_FALSE(texture.folder.empty()) << texture.name;
            EXPECT_NE(texture.folder, "Skybox") << texture.name;
            EXPECT_EQ(texture.name.find("_Mirrored"), std::string::npos);
            EXPECT_EQ(texture.name.find(' '), std::string::npos) << "texture lists end a path at a blank";
            EXPECT_EQ(GameTexturePath(texture), "../../resources/textures/" + texture.folder + "/" + texture.name + ".dds");
        }
    }

    TEST(TextureCatalogue, HasTheTexturesTheGameNames)
    {
        for (const char* name : {"JumpToy_DialogueBox", "StrongToy_DialogueBox", "Ground", "Wall", "Crate", "JumpToy", "StrongToy",
                                 "Button", "Button_Hover", "PauseButton", "PauseButton_Hover"})
            EXPECT_NE(FindTexture(name), nullptr) << name;
    }

    TEST(TextureCatalogue, CutOutsAreClearOutsideTheirShapeAndOpaqueWithin)
    {
        for (const texture_recipe& texture : GameTextures())
        {
            const rgba_image image = texture.paint(texture.width, texture.height);
            ASSERT_EQ(image.width, texture.width);
            ASSERT_EQ(image.height, texture.height);
            const u8 corner = image.At(0, 0)[3];
            const u8 centre = image.At(image.width / 2, image.height / 2)[3];
            EXPECT_EQ(centre, 255) << texture.name;
            if (texture.format == dds_format::bc3) EXPECT_EQ(corner, 0) << texture.name << " has no transparent corner";
            else EXPECT_EQ(corner, 255) << texture.name << " is stored without alpha";
        }
    }

    // The interface quad shows a picture's last stored row at the top of the screen: the splash
    // screen's title, shown in the upper half, is stored in the lower half of the rows.
    TEST(TextureCatalogue, MenuPicturesAreStoredBottomRowFirst)
    {
        const texture_recipe* splash = FindTexture("SplashScreen");
        ASSERT_NE(splash, nullptr);
        const rgba_image image = splash->paint(splash->width, splash->height);
        double rows = 0;
        std::size_t orange = 0;
        for (u32 y = 0; y < image.height; ++y)
            for (u32 x = 0; x < image.width; ++x)
                if (const u8* p = image.At(x, y); p[0] > 200 && p[1] > 100 && p[1] < 180 && p[2] < 80)
                {
                    rows += y;
                    ++orange;
                }
        ASSERT_GT(orange, 0u) << "the title is painted orange";
        EXPECT_GT(rows / orange, image.height / 2.0);
    }

    // The win screens go through the same interface quad: the dark line under the heading,
    // shown in the lower half, is stored in the upper half of the rows.
    TEST(TextureCatalogue, WinScreensAreStoredBottomRowFirst)
    {
        for (const char* name : {"Level1WinScreen", "Level2WinScreen", "Level3WinScreen"})
        {
            SCOPED_TRACE(name);
            const texture_recipe* screen = FindTexture(name);
            ASSERT_NE(screen, nullptr);
            const rgba_image image = screen->paint(screen->width, screen->height);
            double rows = 0;
            std::size_t dark = 0;
            for (u32 y = 0; y < image.height; ++y)
                for (u32 x = 0; x < image.width; ++x)
                    if (const u8* p = image.At(x, y); p[3] > 200 && p[0] < 110 && p[1] < 80 && p[2] < 60)
                    {
                        rows += y;
                        ++dark;
                    }
            ASSERT_GT(dark, 0u) << "the line is painted dark brown";
            EXPECT_LT(rows / dark, image.height / 2.0);
        }
    }

    TEST(Palette, CellsAreApartAndPaintedInTheirColour)
    {
        const rgba_image image = PaintPalette(JumpToyPalette(), palette_size);
        for (int slot = 0; slot < palette_slots; ++slot)
        {
            const palette_cell cell = PaletteCell(static_cast<palette_slot>(slot));
            EXPECT_LT(cell.min.x, cell.max.x);
            // The middle of the cell is the slot's own colour (lightened or darkened a little).
            const glm::vec2 middle = (cell.min + cell.max) * 0.5f * static_cast<f32>(palette_size);
            const glm::vec4 painted = image.Get(static_cast<u32>(middle.x), static_cast<u32>(middle.y));
            const u32 hex = JumpToyPalette()[slot];
            const glm::vec3 wanted(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f);
            EXPECT_LT(glm::distance(glm::vec3(painted), wanted), 0.25f) << "slot " << slot;
            for (int other = slot + 1; other < palette_slots; ++other)
            {
                const palette_cell next = PaletteCell(static_cast<palette_slot>(other));
                const bool apart = next.min.x >= cell.max.x || next.max.x <= cell.min.x || next.min.y >= cell.max.y || next.max.y <= cell.min.y;
                EXPECT_TRUE(apart) << slot << " and " << other;
            }
        }
    }

    // GL picks a cube face by the direction's largest component and places the texel with
    // the face's own (sc, tc) axes; painting each texel by the direction it is seen from
    // only joins up when the faces agree with that.
    void GlCubeTexel(glm::vec3 d, int& face, f32& s, f32& t)
    {
        const glm::vec3 a = glm::abs(d);
        f32 sc, tc, ma;
        if (a.x >= a.y && a.x >= a.z)
        {
            face = d.x > 0 ? 0 : 1;
            ma = a.x;
            sc = d.x > 0 ? -d.z : d.z;
            tc = -d.y;
        }
        else if (a.y >= a.z)
        {
            face = d.y > 0 ? 2 : 3;
            ma = a.y;
            sc = d.x;
            tc = d.y > 0 ? d.z : -d.z;
        }
        else
        {
            face = d.z > 0 ? 4 : 5;
            ma = a.z;
            sc = d.z > 0 ? d.x : -d.x;
            tc = -d.y;
        }
        s = 0.5f * (sc / ma + 1.0f);
        t = 0.5f * (tc / ma + 1.0f);
    }

    TEST(Skybox, TexelsLookWhereGLLooksUpThem)
    {
        for (int face = 0; face < 6; ++face)
            for (const f32 s : {0.1f, 0.37f, 0.8f})
                for (const f32 t : {0.2f, 0.55f, 0.9f})
                {
                    int found = -1;
                    f32 fs = 0, ft = 0;
                    GlCubeTexel(CubeFaceDirection(face, s, t), found, fs, ft);
                    EXPECT_EQ(found, face);
                    EXPECT_NEAR(fs, s, 1e-5f) << skybox_faces[face];
                    EXPECT_NEAR(ft, t, 1e-5f) << skybox_faces[face];
                }
    }

    f32 Brightness(const rgba_image& image, u32 x, u32 y)
    {
        const glm::vec4 c = image.Get(x, y);
        return c.r + c.g + c.b;
    }

    // Stars make neighbouring texels differ anyway, so a seam is judged against the texels
    // beside it: across an edge the sky may change no more than it does one texel inside.
    TEST(Skybox, FacesMeetWithoutSeams)
    {
        constexpr u32 size = 64;
        std::vector<rgba_image> faces;
        for (int face = 0; face < 6; ++face) faces.push_back(PaintSkyboxFace(face, size));
        f32 across = 0.0f, inside = 0.0f;
        for (int face = 0; face < 6; ++face)
            for (u32 i = 0; i < size; ++i)
                for (int edge = 0; edge < 4; ++edge)
                {
                    // The edge texel, its neighbour one step inwards, and the texel one step outwards.
                    const u32 last = size - 1;
                    const glm::uvec2 here = edge == 0 ? glm::uvec2(0, i) : edge == 1 ? glm::uvec2(last, i) : edge == 2 ? glm::uvec2(i, 0) : glm::uvec2(i, last);
                    const glm::ivec2 inward = edge == 0 ? glm::ivec2(1, 0) : edge == 1 ? glm::ivec2(-1, 0) : edge == 2 ? glm::ivec2(0, 1) : glm::ivec2(0, -1);
                    const glm::vec2 beyond = (glm::vec2(here) + 0.5f - glm::vec2(inward)) / static_cast<f32>(size);
                    int other = 0;
                    f32 os = 0, ot = 0;
                    GlCubeTexel(CubeFaceDirection(face, beyond.x, beyond.y), other, os, ot);
                    ASSERT_NE(other, face);
                    const f32 centre = Brightness(faces[face], here.x, here.y);
                    across += std::abs(centre - Brightness(faces[other], std::min(last, static_cast<u32>(os * size)), std::min(last, static_cast<u32>(ot * size))));
                    inside += std::abs(centre - Brightness(faces[face], here.x + inward.x, here.y + inward.y));
                }
        EXPECT_LT(across, inside * 1.5f + 1.0f);
    }

    f32 MedianBrightness(const rgba_image& image, u32 x0, u32 y0, u32 w, u32 h)
    {
        std::vector<f32> values;
        for (u32 y = y0; y < y0 + h; ++y)
            for (u32 x = x0; x < x0 + w; ++x) values.push_back(Brightness(image, x, y));
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    TEST(Skybox, GlowsAtTheHorizonDarkensOverheadAndIsBlackBelow)
    {
        // At the size the game uses: stars are sized by the texel, so a small face is all stars.
        constexpr u32 size = skybox_size, patch = size / 4;
        const f32 zenith = MedianBrightness(PaintSkyboxFace(2, size), (size - patch) / 2, (size - patch) / 2, patch, patch);
        const f32 horizon = MedianBrightness(PaintSkyboxFace(5, size), 0, size / 2 - 8, size, 8);
        const f32 below = MedianBrightness(PaintSkyboxFace(3, size), (size - patch) / 2, (size - patch) / 2, patch, patch);
        EXPECT_LT(zenith, horizon * 0.5f);
        EXPECT_LT(below, 0.15f);
    }
}
