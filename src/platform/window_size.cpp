/*
 * Works out window sizes and places as plain integer arithmetic on each axis separately, asking
 * GLFW and GL only for the limits. Sizes are clamped against the display and GL maximums, and
 * places are fitted into the work area. Throughout, a limit of 0 means unknown and restricts
 * nothing.
 */
#include "platform/window_size.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>

namespace corvane::platform
{
    namespace
    {
        // Zero must not win as the lesser number: 0 and 1080 give 1080, and only two zeros give 0.
        int Smaller(int limit, int other) { return limit > 0 && other > 0 ? std::min(limit, other) : std::max(limit, other); }

        int ClampSide(int wanted, int smallest, int largest)
        {
            // The upper limit is applied last so that it wins: wanted 300, smallest 640 and
            // largest 600 give 600.
            const int at_least_smallest = std::max(wanted, smallest);
            return largest > 0 ? std::min(at_least_smallest, largest) : at_least_smallest;
        }

        // One axis of FitWindow: `start` and `length` kept within [area_start, area_start + area_length).
        void FitSide(int area_start, int area_length, int& start, int& length)
        {
            // Shortening comes first: a length beyond the area's would put the clamp's upper bound
            // below its lower one, which std::clamp does not allow.
            length = std::min(length, area_length);
            start = std::clamp(start, area_start, area_start + area_length - length);
        }
    }

    window_size LargestWindowSize()
    {
        window_size largest;
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor())
        {
            if (const GLFWvidmode* mode = glfwGetVideoMode(monitor))
                largest = {mode->width, mode->height};
        }
        // GL can be queried only with a current context, so before the window exists the display
        // alone sets the limit.
        if (glfwGetCurrentContext())
        {
            GLint texture = 0, render_buffer = 0;
            GLint viewport[2] = {0, 0};
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
            glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &render_buffer);
            glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
            const int target = Smaller(texture, render_buffer);
            largest.width = Smaller(largest.width, Smaller(target, viewport[0]));
            largest.height = Smaller(largest.height, Smaller(target, viewport[1]));
        }
        return largest;
    }

    window_size ClampWindowSize(window_size wanted, window_size largest)
    {
        return {ClampSide(wanted.width, smallest_window.width, largest.width), ClampSide(wanted.height, smallest_window.height, largest.height)};
    }

    window_area DisplayWorkArea()
    {
        window_area area;
        if (GLFWmonitor* monitor = glfwGetPrimaryMonitor()) glfwGetMonitorWorkarea(monitor, &area.x, &area.y, &area.width, &area.height);
        return area;
    }

    window_area FitWindow(window_area wanted, window_area work_area)
    {
        if (work_area.width < 1 || work_area.height < 1) return wanted;
        window_area fitted = wanted;
        FitSide(work_area.x, work_area.width, fitted.x, fitted.width);
        FitSide(work_area.y, work_area.height, fitted.y, fitted.height);
        return fitted;
    }

    window_area PlaceWindow(window_size wanted, window_area work_area, int offset)
    {
        if (work_area.width < 1 || work_area.height < 1) return {offset, offset, wanted.width, wanted.height};
        // With offset 250, a 1920 x 1010 window in a 1920 x 1040 area at 0, 0 ends at 0, 30, its
        // size kept.
        return FitWindow({work_area.x + offset, work_area.y + offset, wanted.width, wanted.height}, work_area);
    }
}
