#include "menu_textures.h"

#include "paint.h"

#include <spdlog/spdlog.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace corvane::authoring
{
    namespace
    {
        using namespace paint;
        using glm::vec2;
        using glm::vec4;

        // The rounded display face the font baker also uses for titles and buttons.
        constexpr const char* caption_font_path = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

        struct caption_font
        {
            std::vector<u8> file;
            stbtt_fontinfo info{};
            bool loaded = false;

            caption_font()
            {
                std::ifstream in(caption_font_path, std::ios::binary);
                file.assign(std::istreambuf_iterator<char>(in), {});
                // A file too short for a font header is not handed to the reader, which trusts it.
                const int offset = file.size() < 12 ? -1 : stbtt_GetFontOffsetForIndex(file.data(), 0);
                loaded = offset >= 0 && stbtt_InitFont(&info, file.data(), offset);
                if (!loaded) spdlog::error("Menu captions are left out: \"{}\" is missing (install fonts-comfortaa)", caption_font_path);
            }
        };

        const caption_font& CaptionFont()
        {
            static const caption_font font;
            return font;
        }

        const vec4 ink = Rgb(0x4A2A12);
        const vec4 cream = Rgb(0xFFFBEF);

        // The night playroom behind every menu: a deep blue fading to violet with a few stars.
        rgba_image Backdrop(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                vec4 colour = Mix(Rgb(0x1B2452), Rgb(0x3B2566), uv.y);
                for (int i = 0; i < 14; ++i)
                {
                    const vec2 star(Hash(i, 1) * w, Hash(i, 2) * h * 0.6f);
                    colour = Over(colour, Rgb(0xFFF3B0), Inside(StarDistance(p, star, h * (0.012f + 0.01f * Hash(i, 3)))));
                }
                return colour;
            });
        }

        // The title and a line under it, at heights given as fractions of the picture from the top.
        auto Titled(std::string title, f32 title_at, std::string subtitle, f32 subtitle_at, f32 title_height = 0.16f)
        {
            return [=](u32 w, u32 h) {
                rgba_image image = Backdrop(w, h);
                DrawCaption(image, title, vec2(w * 0.5f, h * title_at), h * title_height, Rgb(0xFFC933));
                DrawCaption(image, subtitle, vec2(w * 0.5f, h * subtitle_at), h * 0.05f, cream);
                return image;
            };
        }

        // A cream panel with an orange border; transparent outside its rounded edge.
        rgba_image Panel(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 centre = vec2(w, h) * 0.5f;
                const f32 radius = std::min(w, h) * 0.08f;
                const f32 outer = RoundedRectDistance(p, centre, centre - vec2(4.0f), radius);
                const f32 inner = RoundedRectDistance(p, centre, centre - vec2(4.0f + std::min(w, h) * 0.03f), radius * 0.7f);
                vec4 colour = Mix(Rgb(0xFFB233), Rgb(0xE0701A), p.y / h);
                colour = Mix(colour, Mix(cream, Rgb(0xF1E7D0), p.y / h), Inside(inner));
                colour.a = Inside(outer);
                return colour;
            });
        }

        // A panel with a heading and lines of text below it, spread from the first line's height
        // to the last's, centred on the given fraction of its width; heights are fractions of
        // the panel from the top.
        auto Captioned(std::string heading, std::vector<std::string> lines, f32 first_line, f32 line_x = 0.5f, f32 last_line = 0.9f, f32 heading_at = 0.16f)
        {
            return [=](u32 w, u32 h) {
                rgba_image image = Panel(w, h);
                DrawCaption(image, heading, vec2(w * 0.5f, h * heading_at), h * 0.1f, Rgb(0xE0701A));
                const f32 step = lines.size() > 1 ? (last_line - first_line) / static_cast<f32>(lines.size() - 1) : 0.0f;
                for (std::size_t i = 0; i < lines.size(); ++i)
                    DrawCaption(image, lines[i], vec2(w * line_x, h * (first_line + step * static_cast<f32>(i))), h * 0.06f, ink);
                return image;
            };
        }

        // The pill of the main menu with its label.
        auto LabelledPill(std::string label, bool hovered)
        {
            return [label, hovered](u32 w, u32 h) {
                rgba_image image = Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    const f32 outer = RoundedRectDistance(p, centre, centre - vec2(3.0f), h * 0.5f - 3.0f);
                    vec4 colour = Mix(hovered ? Rgb(0xFFE066) : Rgb(0xFFB233), hovered ? Rgb(0xFF9E1F) : Rgb(0xE0701A), p.y / h);
                    colour = Mix(colour, hovered ? Rgb(0xFFFFFF) : Rgb(0x9E4A10), Inside(-outer - h * 0.06f));
                    colour.a = Inside(outer);
                    return colour;
                });
                DrawCaption(image, label, vec2(w, h) * 0.5f, h * 0.42f, hovered ? ink : cream);
                return image;
            };
        }

        // One segment of a settings bar: a green rounded block.
        rgba_image BarSegment(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 centre = vec2(w, h) * 0.5f;
                const f32 block = RoundedRectDistance(p, centre, centre - vec2(3.0f), w * 0.2f);
                vec4 colour = Mix(Rgb(0x7EE08A), Rgb(0x2E9E48), p.y / h);
                colour.a = Inside(block);
                return colour;
            });
        }

        // The labels of every menu button, in the order they are listed.
        constexpr std::string_view button_labels[] = {
            "Start", "Level Select", "How to Play", "Settings", "Credits", "Quit", "Yes", "No", "Back", "Next",
            "Previous", "Close", "On", "Off", "Minus", "Plus", "Resume", "Restart Level", "Restart Checkpoint", "Main Menu",
        };

        // Two labels are signs: the picture shows the sign, the name the word.
        std::string_view Shown(std::string_view label)
        {
            if (label == "Minus") return "-";
            if (label == "Plus") return "+";
            return label;
        }

        // The seven pages, one per thing to learn.
        struct page
        {
            const char* heading;
            std::vector<std::string> lines;
        };

        const std::vector<page>& Pages()
        {
            static const std::vector<page> pages = {
                {"Move", {"W A S D or the left stick", "walk where the camera looks."}},
                {"Camera", {"Move the mouse or the right stick", "to look around your toy."}},
                {"Jump", {"The blue toy jumps:", "Space or gamepad B."}},
                {"Grab", {"The red toy grabs crates with Space,", "then pushes and pulls with W and S."}},
                {"Switch", {"Q or gamepad Y switches toys.", "You need both to get home."}},
                {"Aim and cards", {"Right mouse or LB aims,", "left mouse or RB shoots a card."}},
                {"Pause", {"Escape or Start pauses the game", "and opens this menu."}},
            };
            return pages;
        }
    }

    std::string MenuButtonTexture(std::string_view label, bool hovered)
    {
        std::string name = "Button_";
        for (const char c : label)
            if (c != ' ') name += c;
        return hovered ? name + "_Hover" : name;
    }

    void DrawCaption(rgba_image& image, std::string_view text, glm::vec2 centre, f32 pixel_height, glm::vec4 colour)
    {
        const caption_font& font = CaptionFont();
        if (!font.loaded || text.empty()) return;
        const f32 scale = stbtt_ScaleForPixelHeight(&font.info, pixel_height);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);

        f32 width = 0.0f;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, static_cast<unsigned char>(text[i]), &advance, &bearing);
            width += advance * scale;
            if (i + 1 < text.size())
                width += scale * stbtt_GetCodepointKernAdvance(&font.info, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
        }

        f32 pen = centre.x - width * 0.5f;
        const int baseline = static_cast<int>(std::lround(centre.y + (ascent + descent) * 0.5f * scale));
        std::vector<u8> coverage;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            const int c = static_cast<unsigned char>(text[i]);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBox(&font.info, c, scale, scale, &x0, &y0, &x1, &y1);
            const int w = x1 - x0, h = y1 - y0;
            if (w > 0 && h > 0)
            {
                coverage.assign(static_cast<std::size_t>(w) * h, 0);
                stbtt_MakeCodepointBitmap(&font.info, coverage.data(), w, h, w, scale, scale, c);
                const int left = static_cast<int>(std::lround(pen)) + x0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const int px = left + x, py = baseline + y0 + y;
                        if (px < 0 || py < 0 || px >= static_cast<int>(image.width) || py >= static_cast<int>(image.height)) continue;
                        const f32 cover = coverage[static_cast<std::size_t>(y) * w + x] / 255.0f;
                        if (cover <= 0.0f) continue;
                        const auto ux = static_cast<u32>(px), uy = static_cast<u32>(py);
                        image.Set(ux, uy, Over(image.Get(ux, uy), colour, cover));
                    }
            }
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, c, &advance, &bearing);
            pen += advance * scale;
            if (i + 1 < text.size()) pen += scale * stbtt_GetCodepointKernAdvance(&font.info, c, static_cast<unsigned char>(text[i + 1]));
        }
    }

    namespace
    {
        // The interface quad samples its picture with t growing downwards, so the pictures are
        // stored bottom row first: painted the right way up, then turned over.
        std::function<rgba_image(u32, u32)> UpsideDown(std::function<rgba_image(u32, u32)> painter)
        {
            return [painter = std::move(painter)](u32 w, u32 h) {
                rgba_image image = painter(w, h);
                const std::size_t row = std::size_t{image.width} * 4;
                for (u32 top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
                    std::swap_ranges(image.At(0, top), image.At(0, top) + row, image.At(0, bottom));
                return image;
            };
        }
    }

    std::vector<texture_recipe> MenuTextures()
    {
        const auto colour = [](std::string name, u32 w, u32 h, std::function<rgba_image(u32, u32)> painter) {
            return texture_recipe{std::move(name), "Menu", dds_format::bc1, colour_space::srgb, w, h, UpsideDown(std::move(painter))};
        };
        const auto cutout = [](std::string name, u32 w, u32 h, std::function<rgba_image(u32, u32)> painter) {
            return texture_recipe{std::move(name), "Menu", dds_format::bc3, colour_space::srgb, w, h, UpsideDown(std::move(painter))};
        };

        std::vector<texture_recipe> recipes = {
            colour("SplashScreen", 1024, 576, Titled("Corvane", 0.36f, "Press Enter, Space or a gamepad button", 0.78f)),
            colour("MainMenuBackdrop", 1024, 576, Titled("Corvane", 0.2f, "Two wind-up toys, one way home", 0.3f)),
            cutout("Panel_Quit", 1024, 512, Captioned("Quit the game?", {"Your toys will wait for you."}, 0.45f)),
            // The rows of the settings controls, which stand on the right half.
            cutout("Panel_Settings", 1024, 768, Captioned("Settings", {"Volume", "Mouse Sensitivity", "Gamma", "Full Screen"}, 0.3f, 0.27f, 0.75f)),
            cutout("Panel_HowToPlay", 1024, 768, Panel),
            cutout("Panel_Pause", 1024, 1152, Captioned("Paused", {}, 0.5f, 0.5f, 0.9f, 0.07f)),
            cutout("Panel_RestartLevel", 1024, 512, Captioned("Restart the level?", {"You start again from the beginning."}, 0.45f)),
            cutout("Panel_RestartCheckpoint", 1024, 512, Captioned("Back to the checkpoint?", {"You go on from the last checkpoint."}, 0.45f)),
            cutout("Panel_ReturnMainMenu", 1024, 512, Captioned("Leave the level?", {"You return to the main menu."}, 0.45f)),
            cutout("BarSegment", 64, 64, BarSegment),
        };
        for (std::size_t i = 0; i < Pages().size(); ++i)
        {
            const page& p = Pages()[i];
            recipes.push_back(cutout("HowToPlay_" + std::to_string(i + 1), 1024, 512, Captioned(p.heading, p.lines, 0.5f)));
        }
        for (const std::string_view label : button_labels)
            for (const bool hovered : {false, true})
                recipes.push_back(cutout(MenuButtonTexture(label, hovered), 512, 128, LabelledPill(std::string(Shown(label)), hovered)));
        return recipes;
    }

    std::function<rgba_image(u32, u32)> TitledBackdrop(std::string title, f32 title_at, std::string subtitle, f32 subtitle_at, f32 title_height)
    {
        return Titled(std::move(title), title_at, std::move(subtitle), subtitle_at, title_height);
    }

    std::function<rgba_image(u32, u32)> CaptionedPanel(std::string heading, std::vector<std::string> lines, f32 first_line)
    {
        return Captioned(std::move(heading), std::move(lines), first_line);
    }

    std::function<rgba_image(u32, u32)> ButtonPicture(std::string label, bool hovered)
    {
        return LabelledPill(std::move(label), hovered);
    }

    texture_recipe MenuPicture(std::string name, u32 width, u32 height, bool transparent, std::function<rgba_image(u32, u32)> painter)
    {
        return {std::move(name), "Menu", transparent ? dds_format::bc3 : dds_format::bc1, colour_space::srgb, width, height, UpsideDown(std::move(painter))};
    }

    texture_recipe InterfaceCutout(std::string name, std::string folder, u32 width, u32 height, std::function<rgba_image(u32, u32)> painter)
    {
        return CutoutRecipe(std::move(name), std::move(folder), width, height, UpsideDown(std::move(painter)));
    }
}
