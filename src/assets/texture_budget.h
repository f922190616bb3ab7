#pragma once
#include "ecs/types.h"

#include <string>
#include <unordered_map>

namespace corvane
{
    class dds_reader;
}

namespace corvane::assets
{
    // The memory the loaded textures take where they are held, against a limit for each and
    // one for them all. A load asks once the file's header is read and before anything of the
    // texture is allocated, so a texture that would pass either is refused by name and costs
    // nothing, and the rest load as before. Held is what GL keeps: the levels as the file holds
    // them, or four bytes a texel where compressed textures are expanded, which is where a small
    // compressed file grows eightfold.
    class texture_budget
    {
    public:
        // The game's textures, sky box and fonts take about 120 MiB expanded, the largest the
        // sky box, 8 MiB.
        static constexpr u64 default_limit = u64{512} << 20;
        // GL sets a texture's storage aside, and a software rasteriser clears it, in one call
        // that nothing can interrupt, about 4 ms a MiB on a busy machine: bounding one texture
        // bounds how long a quit waits on it. Every level of a 4096 x 4096 texture fits
        // expanded, and of an 8192 x 8192 BC1 or BC3 one as the file holds it.
        static constexpr u64 max_texture_bytes = u64{96} << 20;

        explicit texture_budget(u64 limit = default_limit) : m_limit(limit) {}

        // Why a texture of `bytes` cannot be held beside the ones held already, in words for a
        // message naming it; empty when it can.
        std::string Fault(u64 bytes) const;
        // Counts `texture` (0 counts nothing) until it is released.
        void Hold(u32 texture, u64 bytes);
        // Stops counting `texture`; one never held changes nothing.
        void Release(u32 texture);

        u64 Held() const noexcept { return m_held; }
        u64 Limit() const noexcept { return m_limit; }

    private:
        u64 m_limit;
        u64 m_held = 0;
        std::unordered_map<u32, u64> m_textures;
    };

    // What a texture made from a file of this header takes where it is held: every level of its
    // first array element, `layers` times (a sky box makes six faces from six such files).
    u64 HeldTextureBytes(const dds_reader& header, u32 layers = 1);

    // 355467264 as "339.0 MiB".
    std::string MiB(u64 bytes);
}
