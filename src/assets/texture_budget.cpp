/*
 * Keeps a running byte total of held textures and works out what a new one would add. Hold does
 * not check the limits: a caller asks Fault first, with the size from HeldTextureBytes.
 */
#include "assets/texture_budget.h"

#include "assets/dds_reader.h"
#include "assets/texture_expansion.h"

#include <fmt/format.h>

namespace corvane::assets
{
    std::string texture_budget::Fault(u64 bytes) const
    {
        if (bytes > max_texture_bytes)
            return fmt::format("it would take {} where textures are held, more than the {} one texture may take", MiB(bytes),
                               MiB(max_texture_bytes));
        // Hold can take the total past the limit; unsigned subtraction would then wrap round to a
        // huge remainder.
        const u64 left = m_held < m_limit ? m_limit - m_held : 0;
        if (bytes <= left) return {};
        return fmt::format("it would take {} where textures are held, and {} of the {} all textures may take are left", MiB(bytes), MiB(left),
                           MiB(m_limit));
    }

    void texture_budget::Hold(u32 texture, u64 bytes)
    {
        if (texture == 0) return;
        // Without this a texture held twice would be added twice, while emplace kept its first
        // size.
        Release(texture);
        m_textures.emplace(texture, bytes);
        m_held += bytes;
    }

    void texture_budget::Release(u32 texture)
    {
        const auto found = m_textures.find(texture);
        if (found == m_textures.end()) return;
        m_held -= found->second;
        m_textures.erase(found);
    }

    u64 HeldTextureBytes(const dds_reader& header, u32 layers)
    {
        constexpr u64 expanded_texel_bytes = 4;
        const bool expanded = dds_reader::IsBlockCompressed(header.format) && ExpandBlockCompressedTextures();
        u64 total = 0;
        // Levels of array element 0 come first in the image table.
        for (u32 level = 0; level < header.mip_count && level < header.images.size(); ++level)
        {
            const dds_reader::image& image = header.images[level];
            // A 256 x 256 BC1 level is 256 KiB expanded and 32 KiB as stored; the u64 factor keeps
            // the product from overflowing 32 bits.
            total += expanded ? u64{image.width} * image.height * image.depth * expanded_texel_bytes : u64{image.slice_size} * image.depth;
        }
        return total * layers;
    }

    std::string MiB(u64 bytes) { return fmt::format("{:.1f} MiB", static_cast<double>(bytes) / (1 << 20)); }
}
