#pragma once

namespace corvane::assets
{
    // Whether GL calls can be made on this thread: a context is current and its entry points
    // are loaded. Every GL upload of the asset layer asks first, so loading without a window
    // (tests, tools, a start-up that failed) gives no texture or buffer instead of a crash.
    bool GraphicsReady();

    // Empties GL's error queue, so the next glGetError speaks of the calls made after it.
    void ClearGraphicsErrors();
}
