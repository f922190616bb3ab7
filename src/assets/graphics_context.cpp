#include "assets/graphics_context.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace corvane::assets
{
    bool GraphicsReady()
    {
        // glCreateBuffers is loaded only once GLEW has found a 4.5 context.
        return glfwGetCurrentContext() != nullptr && glCreateBuffers != nullptr;
    }

    void ClearGraphicsErrors()
    {
        // Bounded: a lost context may report an error on every call.
        for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {}
    }
}
