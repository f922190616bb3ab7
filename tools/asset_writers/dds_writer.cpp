/*
 * Turns RGBA pictures into the bytes of a DDS file and saves them. The single-picture EncodeDDS
 * builds a mip chain if asked and passes it to the overload taking levels, which checks every
 * level before it writes anything. The header then goes out first, followed by the levels from
 * largest to smallest with nothing between them, as 4 x 4 blocks or plain pixels. The header's
 * sizes and the level data both rest on BlockBytes, so the two must change together.
 */
#include "dds_writer.h"

#include "asset_file.h"
#include "byte_writer.h"

#include <spdlog/spdlog.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <algorithm>
#include <array>

namespace corvane::authoring
{
    namespace
    {
        // Counts the fields after the four magic bytes, so pixel data starts at byte 128.
        constexpr u32 header_size = 124;
        constexpr u32 pixel_format_size = 32;

        // Header flags: caps, height, width and pixel format are always valid; the pitch
        // field holds a row pitch for plain pixels and a level size for compressed ones.
        constexpr u32 flag_caps = 0x1, flag_height = 0x2, flag_width = 0x4, flag_pitch = 0x8;
        constexpr u32 flag_pixel_format = 0x1000, flag_mip_count = 0x20000, flag_linear_size = 0x80000;
        constexpr u32 pixel_alpha = 0x1, pixel_four_cc = 0x4, pixel_rgb = 0x40;
        constexpr u32 caps_complex = 0x8, caps_texture = 0x1000, caps_mipmap = 0x400000;

        bool Compressed(dds_format format) { return format != dds_format::bgra8; }
        // Means something for block formats only: bgra8 would also give 16, so callers test
        // Compressed first.
        std::size_t BlockBytes(dds_format format) { return format == dds_format::bc1 ? 8 : 16; }

        void Header(byte_writer& out, dds_format format, u32 width, u32 height, u32 levels)
        {
            out.Raw("DDS ");
            out.U32(header_size);
            u32 flags = flag_caps | flag_height | flag_width | flag_pixel_format | flag_mip_count;
            flags |= Compressed(format) ? flag_linear_size : flag_pitch;
            out.U32(flags);
            out.U32(height);
            out.U32(width);
            // Describes the largest level only: a 256 x 256 bc1 picture gives 64 * 64 * 8 = 32768,
            // a bgra8 one 256 * 4 = 1024 bytes per row.
            out.U32(static_cast<u32>(Compressed(format) ? DDSLevelSize(format, width, height) : std::size_t{width} * 4));
            out.U32(0); // depth
            out.U32(levels);
            for (int i = 0; i < 11; ++i) out.U32(0);

            out.U32(pixel_format_size);
            if (Compressed(format))
            {
                out.U32(pixel_four_cc);
                out.Raw(format == dds_format::bc1 ? "DXT1" : "DXT5");
                for (int i = 0; i < 5; ++i) out.U32(0); // bit count and masks
            }
            else
            {
                out.U32(pixel_rgb | pixel_alpha);
                out.U32(0);
                out.U32(32);
                // The masks apply to a little-endian 32-bit pixel, so blue is the first byte in
                // the file; Pixels must write in that order.
                out.U32(0x00FF0000); // red
                out.U32(0x0000FF00); // green
                out.U32(0x000000FF); // blue
                out.U32(0xFF000000); // alpha
            }
            out.U32(caps_texture | (levels > 1 ? caps_complex | caps_mipmap : 0));
            for (int i = 0; i < 4; ++i) out.U32(0); // caps 2 to 4, reserved
        }

        // Blocks at the right and bottom edges of a side that is not a multiple of 4 repeat
        // the last texel, so the unused texels cannot pull the block's colours away.
        void Blocks(byte_writer& out, const rgba_image& image, dds_format format)
        {
            // With alpha on, stb emits 16 bytes, an alpha half and a colour half; without it, only
            // 8. This has to agree with BlockBytes, or the copy below takes too much or too little
            // of the block.
            const int alpha = format == dds_format::bc3 ? 1 : 0;
            std::array<u8, 64> texels{};
            std::array<u8, 16> block{};
            for (u32 by = 0; by < image.height; by += 4)
                for (u32 bx = 0; bx < image.width; bx += 4)
                {
                    for (u32 y = 0; y < 4; ++y)
                        for (u32 x = 0; x < 4; ++x)
                        {
                            // In a picture 5 wide, the second block starts at bx = 4 and all four
                            // of its columns read column 4.
                            const u8* pixel = image.At(std::min(bx + x, image.width - 1), std::min(by + y, image.height - 1));
                            std::copy(pixel, pixel + 4, &texels[(y * 4 + x) * 4]);
                        }
                    stb_compress_dxt_block(block.data(), texels.data(), alpha, STB_DXT_HIGHQUAL);
                    out.Raw(block.data(), BlockBytes(format));
                }
        }

        // Swaps red and blue, since the picture holds red first. Rows follow each other without
        // padding, which matches the pitch of width * 4.
        void Pixels(byte_writer& out, const rgba_image& image)
        {
            for (std::size_t i = 0; i < image.pixels.size(); i += 4)
            {
                out.U8(image.pixels[i + 2]);
                out.U8(image.pixels[i + 1]);
                out.U8(image.pixels[i + 0]);
                out.U8(image.pixels[i + 3]);
            }
        }
    }

    std::size_t DDSLevelSize(dds_format format, u32 width, u32 height)
    {
        if (!Compressed(format)) return std::size_t{width} * height * 4;
        // Rounds up to whole blocks: a 10 x 5 level takes 3 x 2 blocks, 96 bytes in bc3. Levels
        // smaller than a block still cost a full one.
        const std::size_t blocks_x = std::max(1u, (width + 3) / 4);
        const std::size_t blocks_y = std::max(1u, (height + 3) / 4);
        return blocks_x * blocks_y * BlockBytes(format);
    }

    std::optional<std::vector<u8>> EncodeDDS(std::span<const rgba_image> levels, dds_format format)
    {
        if (levels.empty())
        {
            spdlog::error("DDS not written: no picture");
            return std::nullopt;
        }
        const u32 width = levels[0].width;
        const u32 height = levels[0].height;
        if (width == 0 || height == 0 || width > max_dds_side || height > max_dds_side)
        {
            spdlog::error("DDS not written: {} x {} is outside 1 to {} pixels a side", width, height, max_dds_side);
            return std::nullopt;
        }
        // A chain may stop early but not run past 1 x 1: 256 x 64 allows at most 9 levels.
        if (levels.size() > MipCount(width, height))
        {
            spdlog::error("DDS not written: {} levels for a {} x {} picture", levels.size(), width, height);
            return std::nullopt;
        }
        u32 w = width, h = height;
        for (const rgba_image& level : levels)
        {
            // The pixel count is tested as well as the sides, because Blocks and Pixels read the
            // buffer relying on it. Sides halve separately, so 5 x 3 must be followed by 2 x 1 and
            // then 1 x 1.
            if (level.width != w || level.height != h || level.pixels.size() != std::size_t{w} * h * 4)
            {
                spdlog::error("DDS not written: a level is {} x {} where {} x {} belongs", level.width, level.height, w, h);
                return std::nullopt;
            }
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }

        byte_writer out;
        Header(out, format, width, height, static_cast<u32>(levels.size()));
        for (const rgba_image& level : levels)
        {
            if (Compressed(format)) Blocks(out, level, format);
            else Pixels(out, level);
        }
        return out.Take();
    }

    std::optional<std::vector<u8>> EncodeDDS(const rgba_image& image, dds_format format, colour_space space, bool mips)
    {
        // A picture the file cannot hold is refused by the level check, before any halving.
        const bool fits = image.width > 0 && image.height > 0 && image.width <= max_dds_side && image.height <= max_dds_side;
        // Without mips the picture is viewed as a list of one level, with no copy. A misfit also
        // goes this way, so the log names its size; an empty chain would only report that there is
        // no picture.
        if (!mips || !fits) return EncodeDDS(std::span(&image, 1), format);
        const std::vector<rgba_image> chain = MipChain(image, space);
        return EncodeDDS(chain, format);
    }

    bool WriteDDSFile(const std::filesystem::path& path, const rgba_image& image, dds_format format, colour_space space, bool mips)
    {
        const auto bytes = EncodeDDS(image, format, space, mips);
        if (!bytes)
        {
            // EncodeDDS has logged the reason but doesn't know the path, so this second message
            // ties the two together.
            spdlog::error("\"{}\" was not written", path.string());
            return false;
        }
        return SaveFile(path, *bytes);
    }
}
