#pragma once

namespace corvane::assets
{
    // Whether GL calls can be made on this thread: a context is current and its entry points
    // are loaded. Every GL upload of the asset layer asks first, so loading without a window
    // (tests, tools, a start-up that failed) gives no texture or buffer instead of a crash.
    bool GraphicsReady();

    // Empties GL's error queue, so the next glGetError speaks of the calls made after it.
    void ClearGraphicsErrors();

    // Whether the current context rasterises on the CPU (Mesa's llvmpipe or softpipe), where
    // every extra texture sample costs as much as the first.
    bool SoftwareRasteriser();

    // The anisotropy mip-mapped textures ask for: the largest the implementation allows, but
    // none on a software rasteriser, which pays for each of the extra samples in every pixel
    // for a picture no different at the game's viewing angles.
    float TextureAnisotropy();
}
