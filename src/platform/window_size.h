#pragma once

// How large the one window may be. A window wider or taller than the display, or than the
// largest render target GL can make, cannot be shown whole, and the renderer's size-dependent
// targets fail to build for it (the views go black).
namespace corvane::platform
{
    struct window_size
    {
        int width = 0;
        int height = 0;

        friend bool operator==(const window_size&, const window_size&) = default;
    };

    // The largest window size: the primary display's, and, while a GL context is current, no
    // more than its largest texture, render buffer and viewport. A side that nothing limits (no
    // display, no context) is 0.
    window_size LargestWindowSize();

    // `wanted` with each side kept within 1 and the largest side (a largest side of 0 sets no
    // upper limit).
    window_size ClampWindowSize(window_size wanted, window_size largest);
}
