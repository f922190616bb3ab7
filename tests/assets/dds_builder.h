#pragma once
#include "assets/byte_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Writes DDS files from a plain description, independently of the engine's reader: the header
// fields it fills are those of the format, the image data is generated to the sizes the format
// gives (solid colour blocks for the block-compressed formats).
namespace assets_test
{
    constexpr std::uint32_t FourCc(const char (&code)[5])
    {
        return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
               std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
    }

    constexpr std::uint32_t flags_texture = 0x1 | 0x2 | 0x4 | 0x1000; // caps, height, width, pixel format
    constexpr std::uint32_t flag_mip_count = 0x20000;
    constexpr std::uint32_t flag_volume = 0x800000;
    constexpr std::uint32_t pf_alpha = 0x2;
    constexpr std::uint32_t pf_four_cc = 0x4;
    constexpr std::uint32_t pf_rgb = 0x40;
    constexpr std::uint32_t pf_luminance = 0x20000;
    constexpr std::uint32_t pf_signed = 0x80000;
    constexpr std::uint32_t caps2_all_faces = 0xFE00;

    struct dx10_header
    {
        std::uint32_t format = 71;
        std::uint32_t dimension = 3;
        std::uint32_t misc = 0;
        std::uint32_t array_size = 1;
    };

    struct pixel_format
    {
        std::uint32_t flags = pf_four_cc;
        std::uint32_t four_cc = FourCc("DXT1");
        std::uint32_t bit_count = 0;
        std::array<std::uint32_t, 4> masks{};
    };

    struct dds_description
    {
        std::uint32_t width = 4;
        std::uint32_t height = 4;
        std::uint32_t depth = 0;
        std::uint32_t mip_count = 1; // as written in the header
        std::uint32_t flags = flags_texture | flag_mip_count;
        pixel_format format;
        std::uint32_t caps2 = 0;
        std::optional<dx10_header> extension;
    };

    inline std::vector<std::uint8_t> DdsHeader(const dds_description& d)
    {
        byte_writer out;
        out.Raw("DDS ", 4);
        out.U32(124);
        out.U32(d.flags);
        out.U32(d.height);
        out.U32(d.width);
        out.U32(0); // pitch or linear size: not read
        out.U32(d.depth);
        out.U32(d.mip_count);
        for (int i = 0; i < 11; ++i) out.U32(0);
        out.U32(32);
        out.U32(d.format.flags);
        out.U32(d.format.four_cc);
        out.U32(d.format.bit_count);
        for (const std::uint32_t mask : d.format.masks) out.U32(mask);
        out.U32(0x1000); // caps
        out.U32(d.caps2);
        for (int i = 0; i < 3; ++i) out.U32(0);
        if (d.extension)
        {
            out.U32(d.extension->format);
            out.U32(d.extension->dimension);
            out.U32(d.extension->misc);
            out.U32(d.extension->array_size);
            out.U32(0);
        }
        return out.bytes;
    }

    // Bytes of one level of a block-compressed image.
    inline std::size_t BlockLevelBytes(std::uint32_t w, std::uint32_t h, std::size_t block_bytes)
    {
        return block_bytes * std::max<std::size_t>(1, (w + 3) / 4) * std::max<std::size_t>(1, (h + 3) / 4);
    }

    struct rgb
    {
        std::uint8_t r, g, b;
    };

    inline std::uint16_t Rgb565(rgb c) { return std::uint16_t((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }

    // One 4 x 4 block of a single colour: both end points that colour, every index 0.
    inline void SolidBc1Block(byte_writer& out, rgb colour)
    {
        out.U16(Rgb565(colour));
        out.U16(Rgb565(colour));
        out.U32(0);
    }
    inline void SolidBc3Block(byte_writer& out, rgb colour, std::uint8_t alpha)
    {
        out.Put(alpha);
        out.Put(alpha);
        for (int i = 0; i < 6; ++i) out.Put(std::uint8_t{0});
        SolidBc1Block(out, colour);
    }

    enum class block_format
    {
        bc1,
        bc3
    };

    // A 2-D BC1 or BC3 file with `levels` mip levels (the header says so too), every level one
    // solid colour. With `dx10`, the format is given in the extension header as `dx10_format`.
    inline std::vector<std::uint8_t> BlockFile(block_format format, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                               rgb colour = {255, 0, 0}, std::optional<std::uint32_t> dx10_format = std::nullopt)
    {
        dds_description d;
        d.width = width;
        d.height = height;
        d.mip_count = levels;
        d.format.four_cc = format == block_format::bc1 ? FourCc("DXT1") : FourCc("DXT5");
        if (dx10_format)
        {
            d.format.four_cc = FourCc("DX10");
            d.extension = dx10_header{*dx10_format};
        }
        byte_writer out;
        out.bytes = DdsHeader(d);
        std::uint32_t w = width, h = height;
        for (std::uint32_t level = 0; level < levels; ++level)
        {
            const std::size_t blocks = BlockLevelBytes(w, h, 1);
            for (std::size_t b = 0; b < blocks; ++b)
                format == block_format::bc1 ? SolidBc1Block(out, colour) : SolidBc3Block(out, colour, 255);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        return out.bytes;
    }

    // A B8G8R8A8 file (a font atlas): every pixel of every level holds `bgra` as stored bytes.
    inline std::vector<std::uint8_t> BgraFile(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                              std::array<std::uint8_t, 4> bgra = {0, 0, 255, 255})
    {
        dds_description d;
        d.width = width;
        d.height = height;
        d.mip_count = levels;
        d.format = {pf_rgb | 0x1, 0, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
        byte_writer out;
        out.bytes = DdsHeader(d);
        std::uint32_t w = width, h = height;
        for (std::uint32_t level = 0; level < levels; ++level)
        {
            for (std::size_t p = 0; p < std::size_t{w} * h; ++p) out.Raw(bgra.data(), 4);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        return out.bytes;
    }
}
