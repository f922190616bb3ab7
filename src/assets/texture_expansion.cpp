#include "assets/texture_expansion.h"

#include "assets/graphics_context.h"
#include "platform/quit_request.h"

#include <GL/glew.h>

#include <algorithm>
#include <vector>

namespace corvane::assets
{
    namespace
    {
        constexpr std::size_t texel_bytes = 4;
        // Bytes of expanded texels one band of rows holds at most.
        constexpr std::size_t band_bytes = std::size_t{1} << 20;
        // Compressed blocks are four rows high; a band holds whole blocks.
        constexpr GLint block_rows = 4;

        GLint BandRows(GLint width, GLint height)
        {
            const auto rows = static_cast<GLint>(band_bytes / (static_cast<std::size_t>(width) * texel_bytes));
            return std::clamp(rows / block_rows * block_rows, block_rows, std::max(height, block_rows));
        }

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

        // Copied a band of rows at a time: GL decodes a read of compressed texels through a
        // buffer of its own, four floats a texel, as large as the read, so whole levels would
        // set aside sixteen bytes for every texel of the largest one. GL hands the texels back as
        // its sampler would decode them; sRGB values come back encoded, as they are stored.
        const GLint layers = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
        std::vector<unsigned char> band;
        for (GLint level = 0; level < levels; ++level)
        {
            const GLint level_width = LevelParameter(compressed, level, GL_TEXTURE_WIDTH);
            const GLint level_height = LevelParameter(compressed, level, GL_TEXTURE_HEIGHT);
            const GLint band_rows = BandRows(level_width, level_height);
            for (GLint layer = 0; layer < layers; ++layer)
                for (GLint row = 0; row < level_height; row += band_rows)
                {
                    // A quit asked for meanwhile is answered now, not once the last band is in.
                    if (platform::QuitRequested())
                    {
                        glDeleteTextures(1, &expanded);
                        return compressed;
                    }
                    const GLint rows = std::min(band_rows, level_height - row);
                    band.resize(static_cast<std::size_t>(level_width) * static_cast<std::size_t>(rows) * texel_bytes);
                    glGetTextureSubImage(compressed, level, 0, row, layer, level_width, rows, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                         static_cast<GLsizei>(band.size()), band.data());
                    if (target == GL_TEXTURE_CUBE_MAP)
                        glTextureSubImage3D(expanded, level, 0, row, layer, level_width, rows, 1, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
                    else
                        glTextureSubImage2D(expanded, level, 0, row, level_width, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
                }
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
