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

        // A rectangle of a picture, in pixels.
        struct area
        {
            vec2 min, max;
        };

        // The box a caption drawn by DrawCaption covers.
        area CaptionArea(std::string_view text, vec2 centre, f32 pixel_height)
        {
            const f32 half_width = CaptionWidth(text, pixel_height) * 0.5f;
            return {centre - vec2(half_width, pixel_height * 0.5f), centre + vec2(half_width, pixel_height * 0.5f)};
        }

        // The night playroom behind every menu: a deep blue fading to violet with a few stars,
        // none of them on the areas kept clear for words.
        rgba_image Backdrop(u32 w, u32 h, const std::vector<area>& keep_clear = {})
        {
            struct star
            {
                vec2 centre;
                f32 radius;
            };
            std::vector<star> stars;
            for (int i = 0; i < 14; ++i)
            {
                const star s{vec2(Hash(i, 1) * w, Hash(i, 2) * h * 0.6f), h * (0.012f + 0.01f * Hash(i, 3))};
                const f32 margin = s.radius + h * 0.02f;
                const bool on_words = std::any_of(keep_clear.begin(), keep_clear.end(), [&](const area& a) {
                    return s.centre.x > a.min.x - margin && s.centre.x < a.max.x + margin && s.centre.y > a.min.y - margin && s.centre.y < a.max.y + margin;
                });
                if (!on_words) stars.push_back(s);
            }
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                vec4 colour = Mix(Rgb(0x1B2452), Rgb(0x3B2566), uv.y);
                for (const star& s : stars) colour = Over(colour, Rgb(0xFFF3B0), Inside(StarDistance(p, s.centre, s.radius)));
                return colour;
            });
        }

        // The title and a line under it, at heights given as fractions of the picture from the
        // top; no star on them, nor on the area given in fractions of the picture (where the
        // scene's buttons stand).
        auto Titled(std::string title, f32 title_at, std::string subtitle, f32 subtitle_at, f32 title_height = 0.16f, area buttons = {})
        {
            return [=](u32 w, u32 h) {
                const vec2 title_centre(w * 0.5f, h * title_at), subtitle_centre(w * 0.5f, h * subtitle_at);
                const f32 title_size = h * title_height, subtitle_size = h * 0.05f;
                std::vector<area> words = {CaptionArea(title, title_centre, title_size), CaptionArea(subtitle, subtitle_centre, subtitle_size)};
                if (buttons.max.x > buttons.min.x) words.push_back({buttons.min * vec2(w, h), buttons.max * vec2(w, h)});
                rgba_image image = Backdrop(w, h, words);
                DrawCaption(image, title, title_centre, title_size, Rgb(0xFFC933));
                DrawCaption(image, subtitle, subtitle_centre, subtitle_size, cream);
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

        // The height at which a line fits the given width, at most `height`.
        f32 Fitted(std::string_view text, f32 height, f32 width)
        {
            const f32 natural = CaptionWidth(text, height);
            return natural > width ? height * width / natural : height;
        }

        // Where the words of a panel go: heights are fractions of the panel from the top, the
        // lines' x a fraction of its width.
        struct panel_layout
        {
            f32 first_line = 0.45f;
            f32 line_x = 0.5f;
            f32 last_line = 0.9f;
            f32 heading_at = 0.16f;
            f32 heading_height = 0.1f;
            f32 line_height = 0.06f;
        };

        // A panel with a heading and lines of text below it, spread from the first line's
        // height to the last's.
        auto Captioned(std::string heading, std::vector<std::string> lines, panel_layout layout)
        {
            return [=](u32 w, u32 h) {
                rgba_image image = Panel(w, h);
                DrawCaption(image, heading, vec2(w * 0.5f, h * layout.heading_at), h * layout.heading_height, Rgb(0xE0701A));
                const f32 step = lines.size() > 1 ? (layout.last_line - layout.first_line) / static_cast<f32>(lines.size() - 1) : 0.0f;
                for (std::size_t i = 0; i < lines.size(); ++i)
                    DrawCaption(image, lines[i], vec2(w * layout.line_x, h * (layout.first_line + step * static_cast<f32>(i))), h * layout.line_height, ink);
                return image;
            };
        }

        // A how-to-play page: its heading, its lines close together as one paragraph, each
        // fitted inside the panel's border, and the page's number at the foot.
        auto HowToPlayPage(std::string heading, std::vector<std::string> lines, int number, int count)
        {
            return [=](u32 w, u32 h) {
                rgba_image image = Panel(w, h);
                DrawCaption(image, heading, vec2(w * 0.5f, h * 0.17f), h * 0.1f, Rgb(0xE0701A));
                const f32 line_height = h * 0.075f, spacing = h * 0.13f;
                const f32 first = h * 0.5f - spacing * 0.5f * static_cast<f32>(lines.size() - 1);
                for (std::size_t i = 0; i < lines.size(); ++i)
                    DrawCaption(image, lines[i], vec2(w * 0.5f, first + spacing * static_cast<f32>(i)), Fitted(lines[i], line_height, w * 0.84f), ink);
                DrawCaption(image, std::to_string(number) + " / " + std::to_string(count), vec2(w * 0.5f, h * 0.83f), h * 0.06f, Rgb(0xB0642A));
                return image;
            };
        }

        // A menu button's pill: orange, brighter while hovered, with a rim; transparent
        // outside its rounded ends. `mark` is the signed distance of what is drawn on it.
        rgba_image Pill(u32 w, u32 h, bool hovered, const std::function<f32(vec2)>& mark = {})
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 centre = vec2(w, h) * 0.5f;
                const f32 outer = RoundedRectDistance(p, centre, centre - vec2(3.0f), h * 0.5f - 3.0f);
                vec4 colour = Mix(hovered ? Rgb(0xFFE066) : Rgb(0xFFB233), hovered ? Rgb(0xFF9E1F) : Rgb(0xE0701A), p.y / h);
                colour = Mix(colour, hovered ? Rgb(0xFFFFFF) : Rgb(0x9E4A10), Inside(-outer - h * 0.06f));
                if (mark) colour = Over(colour, hovered ? ink : cream, Inside(mark(p)));
                colour.a = Inside(outer);
                return colour;
            });
        }

        // The pill of the main menu with its label.
        auto LabelledPill(std::string label, bool hovered)
        {
            return [label, hovered](u32 w, u32 h) {
                rgba_image image = Pill(w, h, hovered);
                // Inside the rounded ends, where the border curves away.
                DrawCaption(image, label, vec2(w, h) * 0.5f, Fitted(label, h * 0.42f, w - h * 0.9f), hovered ? ink : cream);
                return image;
            };
        }

        // The settings' step buttons: the pill with a bold minus or plus drawn as bars, which
        // read at the button's small size where a font's sign is a few pixels.
        auto SignPill(bool plus, bool hovered)
        {
            return [plus, hovered](u32 w, u32 h) {
                const vec2 centre = vec2(w, h) * 0.5f;
                const vec2 bar(h * 0.26f, h * 0.065f);
                return Pill(w, h, hovered, [&](vec2 p) {
                    const f32 across = RoundedRectDistance(p, centre, bar, bar.y);
                    return plus ? std::min(across, RoundedRectDistance(p, centre, vec2(bar.y, bar.x), bar.y)) : across;
                });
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

        // The labels of every menu button with words on it, in the order they are listed; the
        // settings' "Minus" and "Plus" show signs.
        constexpr std::string_view button_labels[] = {
            "Start", "Level Select", "How to Play", "Settings", "Credits", "Quit", "Yes", "No", "Back", "Next",
            "Previous", "Close", "On", "Off", "Resume", "Restart Level", "Restart Checkpoint", "Main Menu",
        };

        // The seven pages, one per thing to learn.
        struct page
        {
            const char* heading;
            std::vector<std::string> lines;
        };

        const std::vector<page>& Pages()
        {
            static const std::vector<page> pages = {
                {"Move", {"W A S D or the left stick walks your toy", "the way the camera looks."}},
                {"Camera", {"Move the mouse or the right stick", "to turn the camera around your toy."}},
                {"Jump", {"The blue toy jumps with Space", "or gamepad B."}},
                {"Grab", {"The red toy grabs a crate with Space or B,", "then pushes and pulls it with W and S."}},
                {"Switch", {"Q or gamepad Y switches toys.", "You need both to get home."}},
                {"Aim and cards", {"Stand still and hold right mouse or LB to aim;", "left mouse or RB shoots a card you carry."}},
                {"Pause", {"Escape or Start pauses a level", "and opens the pause menu."}},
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

    f32 CaptionWidth(std::string_view text, f32 pixel_height)
    {
        const caption_font& font = CaptionFont();
        if (!font.loaded) return 0.0f;
        const f32 scale = stbtt_ScaleForPixelHeight(&font.info, pixel_height);
        f32 width = 0.0f;
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font.info, static_cast<unsigned char>(text[i]), &advance, &bearing);
            width += advance * scale;
            if (i + 1 < text.size())
                width += scale * stbtt_GetCodepointKernAdvance(&font.info, static_cast<unsigned char>(text[i]), static_cast<unsigned char>(text[i + 1]));
        }
        return width;
    }

    void DrawCaption(rgba_image& image, std::string_view text, glm::vec2 centre, f32 pixel_height, glm::vec4 colour)
    {
        const caption_font& font = CaptionFont();
        if (!font.loaded || text.empty()) return;
        const f32 scale = stbtt_ScaleForPixelHeight(&font.info, pixel_height);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&font.info, &ascent, &descent, &gap);

        f32 pen = centre.x - CaptionWidth(text, pixel_height) * 0.5f;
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
            colour("SplashScreen", 1024, 576, Titled("Corvane", 0.36f, "Press Enter, Space, or A on a gamepad", 0.78f)),
            // Title and line stay above the top button.
            colour("MainMenuBackdrop", 1024, 576, Titled("Corvane", 0.13f, "Two wind-up toys, one way home", 0.255f, 0.16f, {{0.39f, 0.31f}, {0.61f, 0.89f}})),
            // Behind every window, which covers the menu's words.
            colour(std::string(window_backdrop), 1024, 576, [](u32 w, u32 h) { return Backdrop(w, h); }),
            cutout("Panel_Quit", 1024, 512, Captioned("Quit the game?", {"Your toys will wait for you."}, {})),
            // The rows of the settings controls, which stand on the right half.
            cutout("Panel_Settings", 1024, 768, Captioned("Settings", {"Volume", "Mouse Sensitivity", "Gamma", "Full Screen"}, {.first_line = 0.3f, .line_x = 0.27f, .last_line = 0.75f})),
            cutout("Panel_HowToPlay", 1024, 768, Panel),
            // The heading between the border and the first button.
            cutout("Panel_Pause", 1024, 1152, Captioned("Paused", {}, {.heading_at = 0.095f, .heading_height = 0.075f})),
            cutout("Panel_RestartLevel", 1024, 512, Captioned("Restart the level?", {"You start again from the beginning."}, {})),
            cutout("Panel_RestartCheckpoint", 1024, 512, Captioned("Back to the checkpoint?", {"You go on from the last checkpoint."}, {})),
            cutout("Panel_ReturnMainMenu", 1024, 512, Captioned("Leave the level?", {"You return to the main menu."}, {})),
            cutout("BarSegment", 64, 64, BarSegment),
        };
        const int page_count = static_cast<int>(Pages().size());
        for (int i = 0; i < page_count; ++i)
        {
            const page& p = Pages()[static_cast<std::size_t>(i)];
            recipes.push_back(cutout("HowToPlay_" + std::to_string(i + 1), 1024, 512, HowToPlayPage(p.heading, p.lines, i + 1, page_count)));
        }
        for (const std::string_view label : button_labels)
            for (const bool hovered : {false, true})
                recipes.push_back(cutout(MenuButtonTexture(label, hovered), 512, 128, LabelledPill(std::string(label), hovered)));
        // The step buttons are half as wide as the others.
        for (const bool hovered : {false, true})
        {
            recipes.push_back(cutout(MenuButtonTexture("Minus", hovered), 256, 128, SignPill(false, hovered)));
            recipes.push_back(cutout(MenuButtonTexture("Plus", hovered), 256, 128, SignPill(true, hovered)));
        }
        return recipes;
    }

    std::function<rgba_image(u32, u32)> TitledBackdrop(std::string title, f32 title_at, std::string subtitle, f32 subtitle_at, f32 title_height)
    {
        return Titled(std::move(title), title_at, std::move(subtitle), subtitle_at, title_height);
    }

    std::function<rgba_image(u32, u32)> CaptionedPanel(std::string heading, std::vector<std::string> lines, f32 first_line, f32 last_line)
    {
        return Captioned(std::move(heading), std::move(lines), {.first_line = first_line, .last_line = last_line});
    }

    std::function<rgba_image(u32, u32)> ButtonPicture(std::string label, bool hovered)
    {
        return LabelledPill(std::move(label), hovered);
    }

    texture_recipe MenuPicture(std::string name, u32 width, u32 height, bool transparent, std::function<rgba_image(u32, u32)> painter)
    {
        return {std::move(name), "Menu", transparent ? dds_format::bc3 : dds_format::bc1, colour_space::srgb, width, height, UpsideDown(std::move(painter))};
    }

    texture_recipe InterfacePicture(std::string name, std::string folder, u32 width, u32 height, std::function<rgba_image(u32, u32)> painter)
    {
        return ColourRecipe(std::move(name), std::move(folder), width, height, UpsideDown(std::move(painter)));
    }

    texture_recipe InterfaceCutout(std::string name, std::string folder, u32 width, u32 height, std::function<rgba_image(u32, u32)> painter)
    {
        return CutoutRecipe(std::move(name), std::move(folder), width, height, UpsideDown(std::move(painter)));
    }
}
