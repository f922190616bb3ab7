// The Freeze card shows a snowflake, not a star: its white symbol looks the same turned by a
// sixth of a turn, and each of its six arms carries branches on both sides.
#include "texture_catalogue.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    using namespace corvane::authoring;

    // The symbol's pixels: white, within the card's coloured face around the picture's middle.
    struct symbol_mask
    {
        explicit symbol_mask(const rgba_image& image)
            : picture(image), centre(image.width * 0.5f, image.height * 0.5f), reach(image.width * 0.4f)
        {
        }

        bool Covers(glm::vec2 p) const
        {
            if (glm::length(p - centre) > reach) return false;
            const u8* texel = picture.At(static_cast<u32>(p.x), static_cast<u32>(p.y));
            return std::min({texel[0], texel[1], texel[2]}) > 200;
        }

        // The share of the symbol's pixels that the symbol still covers once turned by an angle.
        f32 KeptWhenTurned(f32 angle) const
        {
            const glm::vec2 turn(std::cos(angle), std::sin(angle));
            int symbol = 0, kept = 0;
            for (u32 y = 0; y < picture.height; ++y)
                for (u32 x = 0; x < picture.width; ++x)
                {
                    const glm::vec2 p(x + 0.5f, y + 0.5f);
                    if (!Covers(p)) continue;
                    const glm::vec2 d = p - centre;
                    ++symbol;
                    if (Covers(centre + glm::vec2(d.x * turn.x - d.y * turn.y, d.x * turn.y + d.y * turn.x))) ++kept;
                }
            EXPECT_GT(symbol, 200) << "no symbol on the card";
            return static_cast<f32>(kept) / static_cast<f32>(std::max(symbol, 1));
        }

        // How far from the middle the symbol reaches.
        f32 Radius() const
        {
            f32 radius = 0.0f;
            for (u32 y = 0; y < picture.height; ++y)
                for (u32 x = 0; x < picture.width; ++x)
                    if (Covers({x + 0.5f, y + 0.5f})) radius = std::max(radius, glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre));
            return radius;
        }

        // How many separate stretches of the symbol a circle about the middle passes through.
        int StretchesAround(f32 radius) const
        {
            constexpr int steps = 1440;
            std::vector<bool> on(steps);
            for (int i = 0; i < steps; ++i)
            {
                const f32 angle = 2.0f * glm::pi<f32>() * i / steps;
                on[i] = Covers(centre + radius * glm::vec2(std::cos(angle), std::sin(angle)));
            }
            int stretches = 0;
            for (int i = 0; i < steps; ++i) stretches += on[i] && !on[(i + steps - 1) % steps] ? 1 : 0;
            return stretches;
        }

        const rgba_image& picture;
        glm::vec2 centre;
        f32 reach;
    };

    TEST(card_snowflake, FreezeCardShowsASixArmedBranchedFlake)
    {
        const texture_recipe* texture = FindTexture("Card_Freeze");
        ASSERT_NE(texture, nullptr);
        const rgba_image image = texture->paint(texture->width, texture->height);
        const symbol_mask flake(image);
        constexpr f32 pi = glm::pi<f32>();

        // A sixth of a turn keeps the flake; a five-pointed star needs a fifth. Half of that,
        // a twelfth, turns the arms into the gaps between them.
        EXPECT_GT(flake.KeptWhenTurned(pi / 3.0f), 0.9f);
        EXPECT_LT(flake.KeptWhenTurned(pi / 6.0f), 0.6f);

        // Somewhere along the arms a circle about the middle crosses each arm and a branch on
        // either side of it; a plain six-pointed asterisk gives six stretches.
        const f32 radius = flake.Radius();
        int most = 0;
        for (f32 at = 0.4f; at <= 0.9f; at += 0.025f) most = std::max(most, flake.StretchesAround(at * radius));
        EXPECT_GE(most, 18) << "arms without side branches";
    }
}
