#pragma once
#include "rgba_image.h"

#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace corvane::authoring
{
    // What a DDS file of ours holds. Block-compressed textures are written with the legacy
    // header and the codes "DXT1" (BC1, opaque) and "DXT5" (BC3, with alpha); font atlases are
    // uncompressed 32-bit pixels stored blue, green, red, alpha.
    enum class dds_format
    {
        bc1,
        bc3,
        bgra8
    };

    // Largest side we write: what every GL 4.5 implementation must accept.
    inline constexpr u32 max_dds_side = 16384;

    // Bytes of one level: 8 or 16 per 4 x 4 block, or 4 per pixel.
    std::size_t DDSLevelSize(dds_format format, u32 width, u32 height);

    // A file holding the given levels, the largest first, each half the size of the one before
    // (rounded down, at least 1). Nothing (logged) for an empty list, a zero or oversized side,
    // or a level of the wrong size.
    std::optional<std::vector<u8>> EncodeDDS(std::span<const rgba_image> levels, dds_format format);

    // A file holding the picture and, with mips, every smaller level down to 1 x 1.
    std::optional<std::vector<u8>> EncodeDDS(const rgba_image& image, dds_format format, colour_space space, bool mips = true);

    bool WriteDDSFile(const std::filesystem::path& path, const rgba_image& image, dds_format format, colour_space space, bool mips = true);
}
