#include "platform/window_size.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>

namespace corvane::platform
{
    namespace
    {
        int Smaller(int limit, int other) { return limit > 0 && other > 0 ? std::min(limit, other) : std::max(limit, other); }

        int ClampSide(int wanted, int largest)
        {
            const int at_least_one = std::max(wanted, 1);
            return largest > 0 ? std::min(at_least_one, largest) : at_least_one;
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
        return {ClampSide(wanted.width, largest.width), ClampSide(wanted.height, largest.height)};
    }
}
