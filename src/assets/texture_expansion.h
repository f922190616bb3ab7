#pragma once
#include "ecs/types.h"

namespace corvane::assets
{
    // Whether block-compressed textures are kept 8 bits a channel instead: on a software
    // rasteriser every sample of a compressed texture decodes its blocks again, which costs more
    // than the rest of the sample, while the memory saved is the CPU's own.
    bool ExpandBlockCompressedTextures();

    // The 8-bit format a block-compressed format expands to: sRGB stays sRGB.
    u32 ExpandedFormat(u32 compressed_format);

    // A texture with the same target, size, levels and sampling parameters as `compressed`, its
    // texels the ones GL decodes from `compressed` (sRGB stays sRGB), stored 8 bits a channel;
    // `compressed` is deleted. Returns `compressed` itself, untouched, when GL refuses the copy
    // or the program is asked to quit meanwhile. Beside the two textures it sets aside a band
    // of about a megabyte, whatever their size.
    u32 ExpandBlockCompressed(u32 compressed, u32 target);
}
