#pragma once

// How large the one window may be, and where it goes. A window wider or taller than the
// display, or than the largest render target GL can make, cannot be shown whole, and the
// renderer's size-dependent targets fail to build for it (the views go black); one smaller than
// the editor's panels need cannot be used.
namespace corvane::platform
{
    struct window_size
    {
        int width = 0;
        int height = 0;

        friend bool operator==(const window_size&, const window_size&) = default;
    };

    // A rectangle of the desktop: a window's place, or the part of a display left free by its
    // task bars.
    struct window_area
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;

        friend bool operator==(const window_area&, const window_area&) = default;
    };

    // The smallest window the editor lays its panels out in.
    inline constexpr window_size smallest_window{640, 360};

    // The largest window size: the primary display's, and, while a GL context is current, no
    // more than its largest texture, render buffer and viewport. A side that nothing limits (no
    // display, no context) is 0.
    window_size LargestWindowSize();

    // `wanted` with each side kept between the smallest window's and the largest side (a
    // largest side of 0 sets no upper limit; a display smaller than the smallest window wins).
    window_size ClampWindowSize(window_size wanted, window_size largest);

    // The primary display's work area (without its task bars); empty without a display.
    window_area DisplayWorkArea();

    // The window `wanted` inside `work_area`: moved as little as it takes for it to fit, and
    // shrunk only where the area is smaller than it. An empty work area leaves it as it is.
    window_area FitWindow(window_area wanted, window_area work_area);

    // A window of size `wanted` in `work_area`, `offset` pixels in from its top-left corner,
    // moved and shrunk as FitWindow does. An empty work area places it at `offset` unchanged.
    window_area PlaceWindow(window_size wanted, window_area work_area, int offset);
}
