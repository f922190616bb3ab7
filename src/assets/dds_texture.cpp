#include "assets/dds_texture.h"

#include "assets/dds_reader.h"
#include "assets/graphics_context.h"
#include "assets/texture_expansion.h"
#include "serialization/logger.h"

#include <GL/glew.h>
#include <fmt/format.h>

#include <array>

namespace corvane
{
    namespace
    {
        constexpr std::size_t cube_faces = 6;

        const char* ResultText(dds_result result)
        {
            switch (result)
            {
            case dds_result::loaded: return "loaded";
            case dds_result::cannot_open: return "the file cannot be opened";
            case dds_result::read_failed: return "the file cannot be read";
            case dds_result::not_dds: return "it is not a DDS file";
            case dds_result::too_short: return "the file is too short for its header";
            case dds_result::bad_header: return "its header has the wrong size";
            case dds_result::not_supported: return "its format or layout is not supported";
            case dds_result::malformed: return "its header contradicts itself or its images run past the end";
            case dds_result::too_large: return "the file is too large";
            }
            return "unknown result";
        }

        bool LoadFile(dds_reader& file, const std::string& path, const char* kind)
        {
            const dds_result result = file.Load(path);
            if (result == dds_result::loaded) return true;
            if (file.read_error.empty())
                serial::Logger().warn("{} \"{}\" is not loaded: {}", kind, path, ResultText(result));
            else
                serial::Logger().warn("{} \"{}\" is not loaded: {}: {}", kind, path, ResultText(result), file.read_error);
            return false;
        }

        bool Usable(const std::string& name)
        {
            if (assets::GraphicsReady()) return true;
            serial::Logger().error("No graphics context: texture \"{}\" is not made", name);
            return false;
        }

        void SetLevelRange(GLuint texture, u32 mip_count)
        {
            glTextureParameteri(texture, GL_TEXTURE_BASE_LEVEL, 0);
            glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mip_count) - 1);
        }

        // A texture whose storage or upload GL refused is deleted: half a texture is never
        // handed out.
        bool KeepOrDelete(GLuint& texture, const std::string& name, const char* step)
        {
            const GLenum error = glGetError();
            if (error == GL_NO_ERROR) return true;
            serial::Logger().error("Texture \"{}\" is not made: GL refused its {} (error 0x{:X})", name, step, error);
            glDeleteTextures(1, &texture);
            texture = 0;
            return false;
        }
    }

    u32 TextureInternalFormat(const dds_reader& file, texture_load_params params)
    {
        if (file.dimension != dds_reader::dimension_2d) return 0;
        if (file.format == dxgi::bc1_unorm) return params.sRGB ? gl_format::srgb_alpha_dxt1 : gl_format::rgba_dxt1;
        if (file.format == dxgi::bc3_unorm) return params.sRGB ? gl_format::srgb_alpha_dxt5 : gl_format::rgba_dxt5;
        return 0;
    }

    std::optional<std::string> CubeFaceFault(const dds_reader& face, const dds_reader* first)
    {
        if (face.dimension != dds_reader::dimension_2d || face.cube || face.array_size != 1)
            return std::string("it is not a single 2-D image");
        if (face.format != dxgi::bc1_unorm && face.format != dxgi::bc1_unorm_srgb)
            return fmt::format("its format {} is not BC1", face.format);
        if (face.width != face.height) return fmt::format("it is {} x {}, not square", face.width, face.height);
        if (first && (face.width != first->width || face.mip_count != first->mip_count))
            return fmt::format("it is {} x {} with {} levels, the first face {} x {} with {}", face.width, face.height, face.mip_count,
                               first->width, first->height, first->mip_count);
        return std::nullopt;
    }

    u32 UploadDDSTexture(const dds_reader& file, texture_load_params params, const std::string& name)
    {
        const u32 internal_format = TextureInternalFormat(file, params);
        if (internal_format == 0)
        {
            serial::Logger().warn("Texture \"{}\" is not loaded: only 2-D BC1 and BC3 files are, this one has format {}", name, file.format);
            return 0;
        }
        if (!Usable(name)) return 0;

        assets::ClearGraphicsErrors();
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        SetLevelRange(texture, file.mip_count);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (GLEW_ARB_texture_filter_anisotropic || GLEW_EXT_texture_filter_anisotropic)
            glTextureParameterf(texture, GL_TEXTURE_MAX_ANISOTROPY_EXT, assets::TextureAnisotropy());
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

        glTextureStorage2D(texture, static_cast<GLsizei>(file.mip_count), internal_format, static_cast<GLsizei>(file.width),
                           static_cast<GLsizei>(file.height));
        if (!KeepOrDelete(texture, name, "storage")) return 0;
        // Levels of array element 0 come first in the image table.
        for (u32 level = 0; level < file.mip_count; ++level)
        {
            const dds_reader::image& image = file.images[level];
            glCompressedTextureSubImage2D(texture, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(image.width),
                                          static_cast<GLsizei>(image.height), internal_format, static_cast<GLsizei>(image.slice_size), image.data);
        }
        if (!KeepOrDelete(texture, name, "levels")) return 0;
        return assets::ExpandBlockCompressedTextures() ? assets::ExpandBlockCompressed(texture, GL_TEXTURE_2D) : texture;
    }

    u32 LoadDDSTexture(const std::string& path, texture_load_params params)
    {
        dds_reader file;
        if (!LoadFile(file, path, "Texture")) return 0;
        return UploadDDSTexture(file, params, path);
    }

    atlas_texture UploadFontAtlas(const dds_reader& file, const std::string& name)
    {
        if (file.dimension != dds_reader::dimension_2d || file.format != dxgi::b8g8r8a8_unorm)
        {
            serial::Logger().warn("Font atlas \"{}\" is not loaded: it is no 2-D B8G8R8A8 image (format {})", name, file.format);
            return {};
        }
        if (!Usable(name)) return {};

        assets::ClearGraphicsErrors();
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        SetLevelRange(texture, file.mip_count);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTextureStorage2D(texture, static_cast<GLsizei>(file.mip_count), GL_RGBA8, static_cast<GLsizei>(file.width),
                           static_cast<GLsizei>(file.height));
        if (!KeepOrDelete(texture, name, "storage")) return {};
        // The file's bytes are blue, green, red, alpha: GL is told so, and swizzles on upload.
        for (u32 level = 0; level < file.mip_count; ++level)
        {
            const dds_reader::image& image = file.images[level];
            glTextureSubImage2D(texture, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(image.width),
                                static_cast<GLsizei>(image.height), GL_BGRA, GL_UNSIGNED_BYTE, image.data);
        }
        if (!KeepOrDelete(texture, name, "levels")) return {};
        return {texture, file.width, file.height};
    }

    atlas_texture LoadFontAtlas(const std::string& path)
    {
        dds_reader file;
        if (!LoadFile(file, path, "Font atlas")) return {};
        return UploadFontAtlas(file, path);
    }

    u32 LoadFontAtlasTexture(const std::string& path) { return LoadFontAtlas(path).texture; }

    u32 LoadCubeMap(const std::vector<std::string>& face_paths)
    {
        if (face_paths.size() != cube_faces)
        {
            serial::Logger().error("A sky box needs {} faces, {} are given", cube_faces, face_paths.size());
            return 0;
        }
        const std::string& name = face_paths.front();
        if (!Usable(name)) return 0;

        // The first face fixes size and level count; every face is checked before it goes up.
        dds_reader first;
        if (!LoadFile(first, face_paths.front(), "Sky-box face")) return 0;
        if (const auto fault = CubeFaceFault(first, nullptr))
        {
            serial::Logger().warn("Sky box is not made: its first face \"{}\" is refused: {}", name, *fault);
            return 0;
        }

        assets::ClearGraphicsErrors();
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_CUBE_MAP, 1, &texture);
        SetLevelRange(texture, first.mip_count);
        glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTextureParameteri(texture, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTextureStorage2D(texture, static_cast<GLsizei>(first.mip_count), gl_format::srgb_alpha_dxt1, static_cast<GLsizei>(first.width),
                           static_cast<GLsizei>(first.height));
        if (!KeepOrDelete(texture, name, "storage")) return 0;

        auto upload = [&](const dds_reader& face, std::size_t index) {
            for (u32 level = 0; level < face.mip_count; ++level)
            {
                const dds_reader::image& image = face.images[level];
                // A cube map's faces are its layers 0 to 5 under direct state access.
                glCompressedTextureSubImage3D(texture, static_cast<GLint>(level), 0, 0, static_cast<GLint>(index),
                                              static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 1,
                                              gl_format::srgb_alpha_dxt1, static_cast<GLsizei>(image.slice_size), image.data);
            }
        };
        upload(first, 0);
        for (std::size_t index = 1; index < cube_faces; ++index)
        {
            dds_reader face;
            if (!LoadFile(face, face_paths[index], "Sky-box face")) continue;
            if (const auto fault = CubeFaceFault(face, &first))
            {
                serial::Logger().warn("Sky-box face \"{}\" is left out: {}", face_paths[index], *fault);
                continue;
            }
            upload(face, index);
        }
        if (!KeepOrDelete(texture, name, "faces")) return 0;
        return assets::ExpandBlockCompressedTextures() ? assets::ExpandBlockCompressed(texture, GL_TEXTURE_CUBE_MAP) : texture;
    }
}
