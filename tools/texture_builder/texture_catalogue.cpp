/*
 * Holds the list of the game's textures and writes them to disk. Each recipe joins a name, folder,
 * size and storage format with a painter, a function from width and height to a picture.
 * GameTextures gathers the recipes made here and those of the menu, level and flow lists once, on
 * first use; lookups and WriteTextures share that list. Writing runs each painter and stores its
 * picture under the path TextureFile builds, then adds the six sky faces, which have no recipe.
 */
#include "texture_catalogue.h"

#include "asset_file.h"
#include "paint.h"
#include "level_textures.h"
#include "flow_textures.h"
#include "menu_textures.h"
#include "palette.h"

#include <spdlog/spdlog.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace corvane::authoring
{
    namespace
    {
        using glm::vec2;
        using glm::vec3;
        using glm::vec4;
        using namespace paint;

        // Planks of honey-coloured wood running across the picture, their ends staggered.
        rgba_image FloorPlanks(u32 w, u32 h)
        {
            constexpr int planks = 4;
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                const int plank = std::min(planks - 1, static_cast<int>(uv.y * planks));
                // Position within the plank, 0 at its upper edge and 1 at its lower.
                const f32 across = uv.y * planks - plank;
                const f32 joint = plank % 2 == 0 ? 0.3f : 0.8f;
                const f32 shade = Hash(plank, 1) * 0.12f - 0.06f;
                // Noise 16 times finer down the picture than across it gives long streaks. The
                // periods 4 and 64 equal the scales, so the grain tiles, and the third coordinate
                // gives each plank a grain of its own.
                const f32 grain = Fractal(vec3(uv.x * 4.0f, uv.y * 64.0f, plank * 3.0f), 4, 4, 64) * 0.5f + 0.5f;
                vec4 colour = Mix(Rgb(0xC98E55), Rgb(0xA86B3A), grain) + vec4(vec3(shade), 0.0f);
                // A dark groove between planks and at the staggered joints.
                const f32 groove = std::min(across, 1.0f - across) * h / planks;
                const f32 end = std::abs(uv.x - joint) * w;
                // Taking the nearer of groove and joint draws both in one step: fully dark up to
                // 0.75 pixels away, gone at 2.25.
                colour = Mix(colour, Rgb(0x5A3A22), Inside(std::min(groove, end) - 1.5f, 1.5f));
                return colour;
            });
        }

        // Night-blue wallpaper with pale stripes and small stars, tiling in both directions.
        rgba_image Wallpaper(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                const f32 stripe = std::fmod(uv.x * 8.0f, 1.0f);
                vec4 colour = stripe < 0.5f ? Rgb(0x3D4C8C) : Rgb(0x4A5BA0);
                // The pale line marks the middle of each stripe pair, 2 pixels to either side; the
                // seam between pairs gets none.
                colour = Mix(colour, Rgb(0x6F7FC4), Inside(std::abs(stripe - 0.5f) * w / 8.0f - 2.0f) * 0.6f);
                // Stars sit in the middle of the wide stripes, alternating up and down.
                const int column = static_cast<int>(uv.x * 8.0f);
                const f32 row_offset = column % 2 == 0 ? 0.0f : 0.5f;
                const vec2 cell = vec2(w / 8.0f, h / 4.0f);
                // In a 512 picture even columns have stars at y = 64, 192 and so on, odd ones at
                // 0, 128 up to 512. A star on the border is half at the top and half at the
                // bottom, so the two halves join when the picture repeats.
                const vec2 centre((column + 0.25f) * cell.x, (std::floor(uv.y * 4.0f + row_offset) - row_offset + 0.5f) * cell.y);
                colour = Over(colour, Rgb(0xFFE08A), Inside(StarDistance(p, centre, cell.x * 0.16f)));
                // Faint mottling of at most about 0.03; the periods match the scale of 16 to keep
                // the tiling.
                colour += vec4(vec3(Fractal(vec3(uv * 16.0f, 5.0f), 3, 16, 16) * 0.03f), 0.0f);
                return colour;
            });
        }

        // Kraft cardboard with darker folded edges, a tape strip and "this way up" arrows.
        rgba_image Cardboard(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                const f32 fibre = Fractal(vec3(uv.x * 32.0f, uv.y * 8.0f, 2.0f), 4, 32, 8) * 0.5f + 0.5f;
                vec4 colour = Mix(Rgb(0xC7995F), Rgb(0xB0834C), fibre);
                const f32 edge = std::min({p.x, p.y, w - p.x, h - p.y});
                // The fold is a soft band: at 256 pixels it is full up to 6.4 from the border and
                // gone at about 14.
                colour = Mix(colour, Rgb(0x8A6036), Inside(edge - w * 0.04f, w * 0.03f) * 0.8f);
                const f32 tape = std::abs(uv.y - 0.5f) * h;
                colour = Mix(colour, Rgb(0xE0C08A), Inside(tape - h * 0.08f) * 0.85f);
                for (const f32 x : {0.22f, 0.78f})
                {
                    const vec2 tip(x * w, 0.16f * h);
                    // The shaft runs from 0.02 to 0.16 of the height below the tip, so it starts
                    // inside the head and leaves no gap.
                    const f32 shaft = RoundedRectDistance(p, tip + vec2(0, 0.09f * h), vec2(0.02f * w, 0.07f * h), 0.0f);
                    const vec2 d = p - tip;
                    // The larger of the two terms is where both hold: between the slanted sides
                    // (|d.x| below 0.75 * d.y) and above the base. The smaller of shaft and head
                    // below then joins the two shapes.
                    const f32 head = std::max(std::abs(d.x) * 1.2f - d.y * 0.9f, d.y - 0.07f * h);
                    colour = Mix(colour, Rgb(0x5C3B1E), Inside(std::min(shaft, head)) * 0.9f);
                }
                return colour;
            });
        }

        // Pale wood for the wooden blocks, with a bevelled rim.
        rgba_image Wood(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                // A factor of 40 makes a little over six rings down the picture, and the noise
                // bends them. It has no period, so this grain does not tile; the rim covers the
                // borders.
                const f32 rings = std::sin((uv.y + Fractal(vec3(uv * 3.0f, 9.0f), 3) * 0.15f) * 40.0f) * 0.5f + 0.5f;
                vec4 colour = Mix(Rgb(0xE8C58F), Rgb(0xD4A56A), rings * 0.7f);
                const f32 edge = std::min({p.x, p.y, w - p.x, h - p.y});
                return Mix(colour, Rgb(0xB07E48), Inside(edge - w * 0.05f, w * 0.04f) * 0.6f);
            });
        }

        // Glossy plastic: a soft highlight at the top left, a darker bevel and a raised circle.
        auto Plastic(u32 hex)
        {
            // The colour is captured by value, because the painter runs long after this call has
            // returned.
            return [hex](u32 w, u32 h) {
                const vec4 base = Rgb(hex);
                return Fill(w, h, [&](vec2 p) {
                    const vec2 uv = p / vec2(w, h);
                    // The highlight is strongest at its centre, 0.315 of white, and ends 0.35 of
                    // the picture away.
                    vec4 colour = Mix(base, vec4(1.0f), std::max(0.0f, 0.35f - glm::length(uv - vec2(0.3f, 0.25f))) * 0.9f);
                    const f32 edge = std::min({p.x, p.y, w - p.x, h - p.y});
                    colour = Mix(colour, Mix(base, vec4(0, 0, 0, 1), 0.35f), Inside(edge - w * 0.06f, w * 0.05f));
                    const f32 ring = CircleDistance(p, vec2(w, h) * 0.5f, w * 0.22f);
                    colour = Mix(colour, Mix(base, vec4(1.0f), 0.2f), Inside(ring) * 0.8f);
                    // Drawn after the disc so that the dark outline, 1.5 pixels to either side,
                    // lies over its edge.
                    return Mix(colour, Mix(base, vec4(0, 0, 0, 1), 0.2f), Inside(std::abs(ring) - 1.5f) * 0.8f);
                });
            };
        }

        // The toy box: red painted boards with a yellow band of stars.
        rgba_image ToyBox(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                vec4 colour = Mix(Rgb(0xD8342C), Rgb(0xB0231E), uv.y);
                // 0 in the middle of a board and 0.5 at its joints, so 0.5 - board is the distance
                // to the nearest joint in board heights.
                const f32 board = std::abs(std::fmod(uv.y * 4.0f, 1.0f) - 0.5f);
                colour = Mix(colour, Rgb(0x7A1612), Inside((0.5f - board) * h / 4.0f - 1.5f) * 0.7f);
                const f32 band = std::abs(uv.y - 0.5f) * h;
                // Painted after the grooves, the band covers the joint at half height.
                colour = Mix(colour, Rgb(0xFFC933), Inside(band - h * 0.12f));
                for (int i = 0; i < 5; ++i)
                    colour = Over(colour, Rgb(0xFFFFFF), Inside(StarDistance(p, vec2((i + 0.5f) * w / 5.0f, h * 0.5f), h * 0.085f)));
                // The rim comes last, so it also runs over the ends of the band.
                const f32 edge = std::min({p.x, p.y, w - p.x, h - p.y});
                return Mix(colour, Rgb(0xFFC933), Inside(edge - w * 0.025f));
            });
        }

        // A speech box: a rounded panel with a thick border in the speaker's colour and a
        // cream inside where the text goes; transparent outside the panel.
        auto DialogueBox(u32 border)
        {
            return [border](u32 w, u32 h) {
                return Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    const f32 radius = h * 0.22f;
                    // The 4 pixels of inset leave room for the smooth edge, which the picture's
                    // border would otherwise cut off.
                    const f32 outer = RoundedRectDistance(p, centre, centre - vec2(4.0f), radius);
                    // At 256 pixels high the border is about 18 wide, and the inner radius of 39
                    // is close to the outer 56 less that width, which keeps the border nearly even
                    // around the corners.
                    const f32 inner = RoundedRectDistance(p, centre, centre - vec2(4.0f + h * 0.07f), radius * 0.7f);
                    vec4 colour = Mix(Rgb(border), Mix(Rgb(border), vec4(0, 0, 0, 1), 0.3f), p.y / h);
                    colour = Mix(colour, Mix(Rgb(0xFFFBEF), Rgb(0xF1E7D0), p.y / h), Inside(inner));
                    // Set last, as the blends above carry alpha along. Transparent pixels keep the
                    // border's colour, so filtering at the edge brings in no foreign tint.
                    colour.a = Inside(outer);
                    return colour;
                });
            };
        }

        // A pill-shaped menu button; the hovered one is brighter with a white rim.
        auto Pill(bool hovered)
        {
            return [hovered](u32 w, u32 h) {
                return Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    // The corner radius equals half the inset height, which turns both ends into
                    // half circles.
                    const f32 outer = RoundedRectDistance(p, centre, centre - vec2(3.0f), h * 0.5f - 3.0f);
                    const vec4 top = hovered ? Rgb(0xFFE066) : Rgb(0xFFB233);
                    const vec4 bottom = hovered ? Rgb(0xFF9E1F) : Rgb(0xE0701A);
                    vec4 colour = Mix(top, bottom, p.y / h);
                    // -outer is the depth below the edge, so the rim reaches 0.06 of the height
                    // inwards, about 8 pixels at 128. Pixels outside take the rim's colour too,
                    // hidden by their alpha.
                    colour = Mix(colour, hovered ? Rgb(0xFFFFFF) : Rgb(0x9E4A10), Inside(-outer - h * 0.06f)); // the rim
                    colour.a = Inside(outer);
                    return colour;
                });
            };
        }

        // A round pause button: two bars on a disc.
        auto PauseDisc(bool hovered)
        {
            return [hovered](u32 w, u32 h) {
                return Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    // Radius and bars are measured by the width, so the picture has to be square
                    // for the disc to fit.
                    const f32 disc = CircleDistance(p, centre, w * 0.5f - 3.0f);
                    vec4 colour = Mix(hovered ? Rgb(0x7FB8FF) : Rgb(0x3D7FE0), hovered ? Rgb(0x3D7FE0) : Rgb(0x1D4E9E), p.y / h);
                    colour = Mix(colour, Rgb(0xFFFFFF), Inside(-disc - w * 0.05f)); // the rim
                    // The bars sit 0.12 of the width from the centre and are 0.06 to either side,
                    // leaving a gap as wide as one bar.
                    for (const f32 side : {-1.0f, 1.0f})
                        colour = Mix(colour, Rgb(0xFFFFFF), Inside(RoundedRectDistance(p, centre + vec2(side * w * 0.12f, 0), vec2(w * 0.06f, h * 0.2f), w * 0.03f)));
                    colour.a = Inside(disc);
                    return colour;
                });
            };
        }

        // The aiming crosshair: a white ring with a dot, outlined dark so it reads on any scene.
        rgba_image Crosshair(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 centre = vec2(w, h) * 0.5f;
                // The absolute value turns a circle into a ring: radius 19.2 and half thickness
                // 2.56 in a 64 pixel picture.
                const f32 ring = std::abs(CircleDistance(p, centre, w * 0.3f)) - w * 0.04f;
                const f32 dot = CircleDistance(p, centre, w * 0.06f);
                const f32 mark = std::min(ring, dot);
                // White begins 1.5 pixels inside the shape and the alpha below ends 1.5 outside
                // it, which leaves a dark outline 3 pixels wide.
                vec4 colour = Mix(Rgb(0x202030), Rgb(0xFFFFFF), Inside(mark + 1.5f));
                colour.a = Inside(mark - 1.5f);
                return colour;
            });
        }

        // A puff of dust: a pale warm grey disc whose edge fades out softly.
        auto DustPuff()
        {
            return [](u32 w, u32 h) {
                return Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    const f32 from_centre = glm::length(p - centre) / (w * 0.5f);
                    vec4 colour = Rgb(0xE8DFCF);
                    // Solid in the middle, fading smoothly over the outer part of the radius.
                    const f32 a = std::clamp((1.0f - from_centre) / 0.6f, 0.0f, 1.0f);
                    // Smoothstep: opaque up to 0.4 of the radius, 0.5 at 0.7 and 0 at the rim,
                    // with no visible start or end to the fade.
                    colour.a = a * a * (3.0f - 2.0f * a);
                    return colour;
                });
            };
        }

        // Keeps a reference, so the colours must outlive the painter; the two palettes used here
        // are static. The height is ignored because a palette is square.
        auto Palette(const palette_colours& colours)
        {
            return [&colours](u32 w, u32) { return PaintPalette(colours, w); };
        }

        // Painters that set alpha go through cutout, the others through colour. Folder and name
        // together form the file's path, so a pair must not occur twice.
        std::vector<texture_recipe> Recipes()
        {
            const auto colour = ColourRecipe;
            const auto cutout = CutoutRecipe;
            return {
                colour("Ground", "Level", 512, 512, FloorPlanks),
                colour("Wall", "Level", 512, 512, Wallpaper),
                colour("Crate", "Level", 256, 256, Cardboard),
                colour("Wood", "Level", 256, 256, Wood),
                colour("ToyBox", "Level", 512, 512, ToyBox),
                colour("Block_Blue", "Blocks", 128, 128, Plastic(0x2F7FE8)),
                colour("Block_Green", "Blocks", 128, 128, Plastic(0x3DBB5A)),
                colour("Block_Red", "Blocks", 128, 128, Plastic(0xE2392F)),
                colour("Block_Yellow", "Blocks", 128, 128, Plastic(0xFFC933)),
                colour("JumpToy", "Characters", palette_size, palette_size, Palette(JumpToyPalette())),
                colour("StrongToy", "Characters", palette_size, palette_size, Palette(StrongToyPalette())),
                cutout("JumpToy_DialogueBox", "UI", 1024, 256, DialogueBox(0x2F7FE8)),
                cutout("StrongToy_DialogueBox", "UI", 1024, 256, DialogueBox(0xE2392F)),
                cutout("Button", "UI", 512, 128, Pill(false)),
                cutout("Button_Hover", "UI", 512, 128, Pill(true)),
                cutout("PauseButton", "UI", 128, 128, PauseDisc(false)),
                cutout("PauseButton_Hover", "UI", 128, 128, PauseDisc(true)),
                cutout("Crosshair", "UI", 64, 64, Crosshair),
                cutout("Dust", "Effects", 64, 64, DustPuff()),
            };
        }

        // The order matters if a name occurs twice: FindTexture returns the first match, and the
        // recipes of this file come before the menu, level and flow ones.
        std::vector<texture_recipe> AllRecipes()
        {
            std::vector<texture_recipe> recipes = Recipes();
            for (texture_recipe& menu : MenuTextures()) recipes.push_back(std::move(menu));
            for (texture_recipe& level : LevelTextures()) recipes.push_back(std::move(level));
            for (texture_recipe& flow : FlowTextures()) recipes.push_back(std::move(flow));
            return recipes;
        }
    }

    // Built on the first call and not changed afterwards, so references and pointers into the list
    // stay valid while the program runs.
    const std::vector<texture_recipe>& GameTextures()
    {
        static const std::vector<texture_recipe> recipes = AllRecipes();
        return recipes;
    }

    // Compares names exactly, case included, and returns null for an unknown one. The result
    // points into the shared list, so the caller must not delete it.
    const texture_recipe* FindTexture(std::string_view name)
    {
        for (const texture_recipe& recipe : GameTextures())
            if (recipe.name == name) return &recipe;
        return nullptr;
    }

    // Relative to the resources folder: "Ground" in "Level" becomes "textures/Level/Ground.dds".
    std::string TextureFile(const texture_recipe& texture)
    {
        return "textures/" + texture.folder + "/" + texture.name + ".dds";
    }

    // Built on TextureFile, so the path the game uses and the file WriteTextures creates cannot
    // drift apart. The prefix is joined as it stands, with no separator added.
    std::string GameTexturePath(const texture_recipe& texture)
    {
        return std::string(game_resources) + TextureFile(texture);
    }

    // The face must be 0 to 5 and is not checked. The same number selects the direction in
    // CubeFaceDirection, so the order of the names has to match the cases there.
    std::string SkyboxFile(int face)
    {
        return std::string("textures/Skybox/") + skybox_faces[face] + ".dds";
    }

    bool WriteTextures(const std::filesystem::path& resources)
    {
        bool written = true;
        for (const texture_recipe& texture : GameTextures())
        {
            const rgba_image image = texture.paint(texture.width, texture.height);
            // The write stands before && on purpose: the other way round, one failure would skip
            // the writing of the textures after it.
            written = WriteDDSFile(resources / TextureFile(texture), image, texture.format, texture.space) && written;
        }
        // The renderer reads the faces as sRGB BC1 with one size and mip count for all six.
        for (int face = 0; face < 6; ++face)
            written = WriteDDSFile(resources / SkyboxFile(face), PaintSkyboxFace(face, skybox_size), dds_format::bc1, colour_space::srgb) && written;
        // One summary for the whole run; false means that at least one file failed, while the
        // others may be on disk.
        if (!written) spdlog::error("The textures in \"{}\" were not all written", resources.string());
        return written;
    }
}
