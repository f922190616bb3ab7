#include "assets/graphics_context.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string_view>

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

    bool SoftwareRasteriser()
    {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (!renderer) return false;
        const std::string_view name(renderer);
        return name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos;
    }

    float TextureAnisotropy()
    {
        if (!(GLEW_ARB_texture_filter_anisotropic || GLEW_EXT_texture_filter_anisotropic) || SoftwareRasteriser()) return 1.0f;
        GLfloat largest = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
        return largest;
    }
}
