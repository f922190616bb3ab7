#include "level_textures.h"

#include "menu_textures.h"
#include "paint.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace corvane::authoring
{
    namespace
    {
        using glm::vec2;
        using glm::vec3;
        using glm::vec4;
        using namespace paint;

        // A flat colour with a soft highlight and a darker rim, as toy plastic reads from afar.
        auto Shiny(u32 hex, f32 rim = 0.35f)
        {
            return [hex, rim](u32 w, u32 h) {
                const vec4 base = Rgb(hex);
                return Fill(w, h, [&](vec2 p) {
                    const vec2 uv = p / vec2(w, h);
                    vec4 colour = Mix(base, vec4(1.0f), std::max(0.0f, 0.4f - glm::length(uv - vec2(0.3f, 0.25f))) * 0.8f);
                    const f32 edge = std::min({p.x, p.y, w - p.x, h - p.y});
                    return Mix(colour, Mix(base, vec4(0, 0, 0, 1), rim), Inside(edge - w * 0.05f, w * 0.05f));
                });
            };
        }

        // Brushed grey metal with rivets in the corners.
        rgba_image Metal(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                const f32 brush = Fractal(vec3(uv.x * 2.0f, uv.y * 64.0f, 7.0f), 3, 2, 64) * 0.5f + 0.5f;
                vec4 colour = Mix(Rgb(0x9AA3AD), Rgb(0x7C858F), brush);
                for (const vec2 corner : {vec2(0.1f, 0.1f), vec2(0.9f, 0.1f), vec2(0.1f, 0.9f), vec2(0.9f, 0.9f)})
                    colour = Mix(colour, Rgb(0xD5DBE0), Inside(CircleDistance(p, corner * vec2(w, h), w * 0.03f)));
                return colour;
            });
        }

        // Pale blue ice with white frost cracks.
        rgba_image Ice(u32 w, u32 h)
        {
            return Fill(w, h, [&](vec2 p) {
                const vec2 uv = p / vec2(w, h);
                const f32 frost = Fractal(vec3(uv * 8.0f, 3.0f), 4, 8, 8);
                vec4 colour = Mix(Rgb(0xBFEFFF), Rgb(0x7FCBEF), frost * 0.5f + 0.5f);
                return Mix(colour, Rgb(0xFFFFFF), Inside(std::abs(frost) * w * 0.05f - 0.6f) * 0.8f);
            });
        }

        // An arrow pointing toward -y, the top of the picture as a block's or a card's side
        // shows it: a head over the upper half, its tip leading, and a shaft below. d is measured
        // from the middle of the arrow's square in units of its side; the result is negative
        // inside, roughly a distance in those units.
        f32 UpArrow(vec2 d)
        {
            const f32 head = std::max(std::abs(d.x) * 1.15f - d.y - 0.42f, d.y);
            const f32 shaft = std::max(std::abs(d.x) - 0.1f, std::abs(d.y - 0.175f) - 0.225f);
            return std::min(head, shaft);
        }

        // Stripes of arrows pointing up (grow) or down (shrink) on a plastic colour.
        auto Arrows(u32 hex, bool up)
        {
            return [hex, up](u32 w, u32 h) {
                const vec4 base = Rgb(hex);
                return Fill(w, h, [&](vec2 p) {
                    const vec2 cell = vec2(w, h) / 4.0f;
                    const vec2 centre = (glm::floor(p / cell) + 0.5f) * cell;
                    vec2 d = (p - centre) / cell;
                    if (!up) d.y = -d.y;
                    return Mix(base, Mix(base, vec4(1.0f), 0.55f), Inside(UpArrow(d) * cell.x));
                });
            };
        }

        enum class card_symbol
        {
            snowflake,
            up_arrow,
            down_arrow
        };

        // A playing card: a white border, a coloured face and a symbol in the middle.
        auto Card(u32 hex, card_symbol symbol)
        {
            return [hex, symbol](u32 w, u32 h) {
                return Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    vec4 colour = Rgb(0xFFFFFF);
                    const f32 face = RoundedRectDistance(p, centre, centre - vec2(w * 0.08f), w * 0.08f);
                    colour = Mix(colour, Mix(Rgb(hex), Rgb(0xFFFFFF), std::max(0.0f, 0.3f - p.y / h * 0.3f)), Inside(face));
                    const f32 size = w * 0.6f;
                    f32 mark = 0.0f;
                    if (symbol == card_symbol::snowflake) mark = SnowflakeDistance(p, centre, w * 0.34f);
                    else
                    {
                        vec2 d = (p - centre) / size;
                        if (symbol == card_symbol::down_arrow) d.y = -d.y;
                        mark = UpArrow(d) * size;
                    }
                    return Mix(colour, Rgb(0xFFFFFF), Inside(mark));
                });
            };
        }

        // A lit wire glows yellow along its middle; a dead one is dull grey rubber.
        auto Wire(bool lit)
        {
            return [lit](u32 w, u32 h) {
                return Fill(w, h, [&](vec2 p) {
                    const f32 across = std::abs(p.y / h - 0.5f) * 2.0f;
                    return lit ? Mix(Rgb(0xFFF6A0), Rgb(0xFFB000), across) : Mix(Rgb(0x5A5F66), Rgb(0x34383D), across);
                });
            };
        }

        // The card over a level's last picture: a rounded panel with a heading and a line.
        auto WinScreen(std::string heading, std::string line)
        {
            return [heading, line](u32 w, u32 h) {
                rgba_image image = Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    const f32 panel = RoundedRectDistance(p, centre, centre - vec2(6.0f), h * 0.12f);
                    vec4 colour = Mix(Rgb(0xFFF4D6), Rgb(0xFFD98A), p.y / h);
                    colour = Mix(colour, Rgb(0xE0701A), Inside(-panel - h * 0.03f));
                    for (int i = 0; i < 7; ++i)
                    {
                        const vec2 star((0.1f + 0.8f * i / 6.0f) * w, h * (i % 2 == 0 ? 0.1f : 0.88f));
                        colour = Over(colour, Rgb(0xFFC933), Inside(StarDistance(p, star, h * 0.05f)));
                    }
                    colour.a = Inside(panel);
                    return colour;
                });
                DrawCaption(image, heading, vec2(w * 0.5f, h * 0.38f), h * 0.16f, Rgb(0xE0701A));
                DrawCaption(image, line, vec2(w * 0.5f, h * 0.62f), h * 0.08f, Rgb(0x4A2E1A));
                return image;
            };
        }

        // The green button under a win screen, captioned with where it leads.
        auto GoalButton(const char* caption, bool hovered)
        {
            return [caption, hovered](u32 w, u32 h) {
                rgba_image image = Fill(w, h, [&](vec2 p) {
                    const vec2 centre = vec2(w, h) * 0.5f;
                    const f32 outer = RoundedRectDistance(p, centre, centre - vec2(3.0f), h * 0.5f - 3.0f);
                    vec4 colour = Mix(hovered ? Rgb(0x9CF0A8) : Rgb(0x5FD070), hovered ? Rgb(0x3DBB5A) : Rgb(0x2E8E44), p.y / h);
                    colour = Mix(colour, hovered ? Rgb(0xFFFFFF) : Rgb(0x1E5E2C), Inside(-outer - h * 0.06f));
                    colour.a = Inside(outer);
                    return colour;
                });
                DrawCaption(image, caption, vec2(w, h) * 0.5f, h * 0.42f, hovered ? Rgb(0x1E3A1E) : Rgb(0xFFF8E6));
                return image;
            };
        }
    }

    std::vector<texture_recipe> LevelTextures()
    {
        const auto colour = ColourRecipe;
        const auto cutout = CutoutRecipe;
        return {
            colour("Metal", "Level", 256, 256, Metal),
            colour("Train", "Level", 128, 128, Shiny(0x2FA8A8)),
            colour("Remote_Off", "Level", 128, 128, Shiny(0xC0392B)),
            colour("Remote_On", "Level", 128, 128, Shiny(0x3DDB5A, 0.2f)),
            colour("Wire_Off", "Level", 64, 64, Wire(false)),
            colour("Wire_On", "Level", 64, 64, Wire(true)),
            // A card's picture is also its held picture in the interface.
            InterfacePicture("Card_Freeze", "Cards", 128, 256, Card(0x3D9BE9, card_symbol::snowflake)),
            InterfacePicture("Card_Grow", "Cards", 128, 256, Card(0x3DBB5A, card_symbol::up_arrow)),
            InterfacePicture("Card_Shrink", "Cards", 128, 256, Card(0x9B59D0, card_symbol::down_arrow)),
            colour("Frozen", "Cards", 256, 256, Ice),
            colour("Grown", "Cards", 128, 128, Arrows(0x3DBB5A, true)),
            colour("Shrunk", "Cards", 128, 128, Arrows(0x9B59D0, false)),
            colour("Aimed", "Cards", 128, 128, Shiny(0xFFF0A0, 0.15f)),
            colour("Aimable", "Cards", 128, 128, Shiny(0xC8B8F0)),
            InterfaceCutout("Level1WinScreen", "UI", 1024, 512, WinScreen("The Playroom Floor!", "Both toys made it to the toy box.")),
            InterfaceCutout("Level2WinScreen", "UI", 1024, 512, WinScreen("The Train Set!", "All aboard for the block tower.")),
            InterfaceCutout("Level3WinScreen", "UI", 1024, 512, WinScreen("The Block Tower!", "On top of the tower at last.")),
            InterfaceCutout("Button_NextLevel", "UI", 512, 128, GoalButton("Next Level", false)),
            InterfaceCutout("Button_NextLevel_Hover", "UI", 512, 128, GoalButton("Next Level", true)),
            // The last level's leads to the closing cut-scenes, not to another level.
            InterfaceCutout("Button_Ending", "UI", 512, 128, GoalButton("See the Ending", false)),
            InterfaceCutout("Button_Ending_Hover", "UI", 512, 128, GoalButton("See the Ending", true)),
        };
    }
}
