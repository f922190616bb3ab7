#include "assets/texture_expansion.h"

#include "assets/graphics_context.h"

#include <GL/glew.h>

#include <vector>

namespace corvane::assets
{
    namespace
    {
        GLint LevelParameter(GLuint texture, GLint level, GLenum name)
        {
            GLint value = 0;
            glGetTextureLevelParameteriv(texture, level, name, &value);
            return value;
        }

        void CopySamplingParameters(GLuint from, GLuint to)
        {
            for (const GLenum name : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R,
                                      GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL})
            {
                GLint value = 0;
                glGetTextureParameteriv(from, name, &value);
                glTextureParameteri(to, name, value);
            }
            if (GLEW_ARB_texture_filter_anisotropic || GLEW_EXT_texture_filter_anisotropic)
            {
                GLfloat anisotropy = 1.0f;
                glGetTextureParameterfv(from, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
                glTextureParameterf(to, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
            }
        }
    }

    bool ExpandBlockCompressedTextures() { return SoftwareRasteriser(); }

    u32 ExpandedFormat(u32 compressed_format)
    {
        switch (compressed_format)
        {
        case GL_COMPRESSED_SRGB_S3TC_DXT1_EXT:
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT:
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT:
        case GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT: return GL_SRGB8_ALPHA8;
        default: return GL_RGBA8;
        }
    }

    u32 ExpandBlockCompressed(u32 compressed, u32 target)
    {
        if (compressed == 0 || (target != GL_TEXTURE_2D && target != GL_TEXTURE_CUBE_MAP)) return compressed;
        ClearGraphicsErrors();
        GLint levels = 0;
        glGetTextureParameteriv(compressed, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
        const GLint width = LevelParameter(compressed, 0, GL_TEXTURE_WIDTH);
        const GLint height = LevelParameter(compressed, 0, GL_TEXTURE_HEIGHT);
        if (levels <= 0 || width <= 0 || height <= 0) return compressed;

        GLuint expanded = 0;
        glCreateTextures(target, 1, &expanded);
        CopySamplingParameters(compressed, expanded);
        const auto format = static_cast<GLenum>(ExpandedFormat(static_cast<u32>(LevelParameter(compressed, 0, GL_TEXTURE_INTERNAL_FORMAT))));
        glTextureStorage2D(expanded, levels, format, width, height);

        // GL hands the texels back as its sampler would decode them; sRGB values come back
        // encoded, as they are stored.
        const GLsizei layers = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
        std::vector<unsigned char> texels;
        for (GLint level = 0; level < levels; ++level)
        {
            const GLint level_width = LevelParameter(compressed, level, GL_TEXTURE_WIDTH);
            const GLint level_height = LevelParameter(compressed, level, GL_TEXTURE_HEIGHT);
            texels.resize(static_cast<std::size_t>(level_width) * static_cast<std::size_t>(level_height) * static_cast<std::size_t>(layers) * 4);
            glGetTextureImage(compressed, level, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(texels.size()), texels.data());
            if (target == GL_TEXTURE_CUBE_MAP)
                glTextureSubImage3D(expanded, level, 0, 0, 0, level_width, level_height, layers, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
            else
                glTextureSubImage2D(expanded, level, 0, 0, level_width, level_height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
        if (glGetError() != GL_NO_ERROR)
        {
            glDeleteTextures(1, &expanded);
            return compressed;
        }
        glDeleteTextures(1, &compressed);
        return expanded;
    }
}
