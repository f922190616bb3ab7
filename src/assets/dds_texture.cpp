/*
 * Turns DDS files into GL textures: single BC1 or BC3 images, a font atlas and six-faced sky
 * boxes. A load hands the reader a check that runs on the header alone, so an unusable format or a
 * texture over budget is turned down before its images are read. Immutable storage is then made,
 * the levels are uploaded straight from the reader's buffer, and the GL error state decides
 * whether the handle is kept. Last comes the optional expansion, then the entry in the budget, so
 * the budget sees the final handle. Failures are logged and give handle 0.
 */
#include "assets/dds_texture.h"

#include "assets/dds_reader.h"
#include "assets/graphics_context.h"
#include "assets/texture_budget.h"
#include "assets/texture_expansion.h"
#include "platform/quit_request.h"
#include "serialization/logger.h"

#include <GL/glew.h>
#include <fmt/format.h>

#include <array>

namespace corvane
{
    namespace
    {
        constexpr std::size_t cube_faces = 6;

        // The loader prints its own text for refused, so that case only completes the list. The
        // return after the switch covers a value outside the enumeration.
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
            case dds_result::refused: return "it is refused";
            }
            return "unknown result";
        }

        // Messages go through the warning budget in force, so a list of a thousand bad files
        // logs a dozen lines; names are escaped, so a crafted one cannot forge a log line.
        bool LoadFile(dds_reader& file, const std::string& path, const char* kind, const dds_reader::header_check& check = {},
                      dds_read_scope scope = dds_read_scope::every_element)
        {
            const dds_result result = file.Load(path, check, scope);
            if (result == dds_result::loaded) return true;
            // A refusal carries the caller's own reason, which is printed alone. Faults found in
            // the header leave read_error empty and get only the fixed text; a failed open or read
            // has both, the fixed text first.
            if (result == dds_result::refused)
                serial::Warn("{} \"{}\" is not loaded: {}", kind, serial::Printable(path), file.read_error);
            else if (file.read_error.empty())
                serial::Warn("{} \"{}\" is not loaded: {}", kind, serial::Printable(path), ResultText(result));
            else
                serial::Warn("{} \"{}\" is not loaded: {}: {}", kind, serial::Printable(path), ResultText(result), file.read_error);
            return false;
        }

        // A header check that also says, on the way, what the texture would take; the budget's
        // verdict when there is one.
        std::string BudgetFault(const dds_reader& header, u32 layers, assets::texture_budget* budget, u64& held_bytes)
        {
            // Written before the verdict and also when there is no budget, because the caller
            // needs the number after the upload. An empty string means the texture is accepted.
            held_bytes = assets::HeldTextureBytes(header, layers);
            return budget ? budget->Fault(held_bytes) : std::string();
        }

        // A null budget means the texture is not counted anywhere.
        void Hold(assets::texture_budget* budget, u32 texture, u64 bytes)
        {
            if (budget) budget->Hold(texture, bytes);
        }

        bool Usable(const std::string& name)
        {
            if (assets::GraphicsReady()) return true;
            serial::Error("No graphics context: texture \"{}\" is not made", serial::Printable(name));
            return false;
        }

        void SetLevelRange(GLuint texture, u32 mip_count)
        {
            // The reader raises a level count of 0 to 1, so the maximum is never -1. A file with
            // 10 levels gives the range 0 to 9, which keeps sampling within the levels that have
            // storage.
            glTextureParameteri(texture, GL_TEXTURE_BASE_LEVEL, 0);
            glTextureParameteri(texture, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(mip_count) - 1);
        }

        // A texture whose storage or upload GL refused is deleted: half a texture is never
        // handed out.
        bool KeepOrDelete(GLuint& texture, const std::string& name, const char* step)
        {
            // GL keeps an error until it is asked for, so one query here answers for every call
            // since the previous one. That is why the upload loops need no check of their own.
            const GLenum error = glGetError();
            if (error == GL_NO_ERROR) return true;
            serial::Error("Texture \"{}\" is not made: GL refused its {} (error 0x{:X})", serial::Printable(name), step, error);
            glDeleteTextures(1, &texture);
            // The handle is taken by reference, so the caller's variable becomes 0 together with
            // the deletion and cannot name a dead texture.
            texture = 0;
            return false;
        }

        // A texture with immutable storage for all its levels, clamped at its edges; 0 when GL
        // refuses it.
        GLuint MakeTexture(GLenum target, u32 levels, GLenum internal_format, u32 width, u32 height, GLenum min_filter, const std::string& name)
        {
            // An error left over from earlier GL calls would otherwise be blamed on this texture
            // and get it deleted.
            assets::ClearGraphicsErrors();
            GLuint texture = 0;
            glCreateTextures(target, 1, &texture);
            SetLevelRange(texture, levels);
            glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min_filter));
            glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTextureParameteri(texture, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTextureParameteri(texture, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            if (target == GL_TEXTURE_CUBE_MAP) glTextureParameteri(texture, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
            // One call allocates every level, and for a cube map all six faces. Size, format and
            // level count are fixed from here on, so later uploads must match them.
            glTextureStorage2D(texture, static_cast<GLsizei>(levels), internal_format, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
            // The result can be ignored: after a refusal the handle is already 0, and that is what
            // is returned.
            KeepOrDelete(texture, name, "storage");
            return texture;
        }
    }

    // Gives 0 for whatever cannot be loaded, which the caller's header check turns into a refusal.
    // The colour space comes from the parameters, not from the file: format 71 becomes sRGB or
    // linear as asked, while 72, the sRGB variant of BC1, gives 0.
    u32 TextureInternalFormat(const dds_reader& file, texture_load_params params)
    {
        if (file.dimension != dds_reader::dimension_2d) return 0;
        if (file.format == dxgi::bc1_unorm) return params.sRGB ? gl_format::srgb_alpha_dxt1 : gl_format::rgba_dxt1;
        if (file.format == dxgi::bc3_unorm) return params.sRGB ? gl_format::srgb_alpha_dxt5 : gl_format::rgba_dxt5;
        return 0;
    }

    // Gives nothing when the face can be used, otherwise the reason as the end of a sentence.
    // `first` is null for the first face itself, which has nothing to be compared with.
    std::optional<std::string> CubeFaceFault(const dds_reader& face, const dds_reader* first)
    {
        if (face.dimension != dds_reader::dimension_2d || face.cube || face.array_size != 1)
            return std::string("it is not a single 2-D image");
        if (face.format != dxgi::bc1_unorm && face.format != dxgi::bc1_unorm_srgb)
            return fmt::format("its format {} is not BC1", face.format);
        if (face.width != face.height) return fmt::format("it is {} x {}, not square", face.width, face.height);
        // Both faces are known to be square by now, so comparing widths covers heights too. The
        // level count must agree because the storage was made with the first face's: with 10
        // levels there, a face of the same size with 9 is turned down.
        if (first && (face.width != first->width || face.mip_count != first->mip_count))
            return fmt::format("it is {} x {} with {} levels, the first face {} x {} with {}", face.width, face.height, face.mip_count,
                               first->width, first->height, first->mip_count);
        return std::nullopt;
    }

    namespace
    {
        // The compressed texture of a checked file; its expansion, where textures are expanded,
        // is made once the file's bytes are freed.
        u32 UploadDDSTexture(const dds_reader& file, u32 internal_format, const std::string& name)
        {
            if (!Usable(name)) return 0;
            GLuint texture = MakeTexture(GL_TEXTURE_2D, file.mip_count, internal_format, file.width, file.height, GL_LINEAR_MIPMAP_NEAREST, name);
            if (!texture) return 0;
            if (GLEW_ARB_texture_filter_anisotropic || GLEW_EXT_texture_filter_anisotropic)
                glTextureParameterf(texture, GL_TEXTURE_MAX_ANISOTROPY_EXT, assets::TextureAnisotropy());
            // Levels of array element 0 come first in the image table.
            for (u32 level = 0; level < file.mip_count; ++level)
            {
                const dds_reader::image& image = file.images[level];
                // The byte count must be what GL computes from format and size. A 16 x 16 BC1
                // level is 4 x 4 blocks of 8 bytes, 128 in all, and a 1 x 1 level still takes a
                // whole block of 8.
                glCompressedTextureSubImage2D(texture, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(image.width),
                                              static_cast<GLsizei>(image.height), internal_format, static_cast<GLsizei>(image.slice_size),
                                              image.data);
            }
            if (!KeepOrDelete(texture, name, "levels")) return 0;
            return texture;
        }

        atlas_texture UploadFontAtlas(const dds_reader& file, const std::string& name)
        {
            if (!Usable(name)) return {};
            GLuint texture = MakeTexture(GL_TEXTURE_2D, file.mip_count, GL_RGBA8, file.width, file.height, GL_LINEAR_MIPMAP_NEAREST, name);
            if (!texture) return {};
            // The file's bytes are blue, green, red, alpha: GL is told so, and swizzles on upload.
            for (u32 level = 0; level < file.mip_count; ++level)
            {
                const dds_reader::image& image = file.images[level];
                // Four bytes per pixel make every row a multiple of 4 bytes long, so the tightly
                // packed rows of the file meet GL's default row alignment at any width.
                glTextureSubImage2D(texture, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(image.width),
                                    static_cast<GLsizei>(image.height), GL_BGRA, GL_UNSIGNED_BYTE, image.data);
            }
            if (!KeepOrDelete(texture, name, "levels")) return {};
            return {texture, file.width, file.height};
        }

        // Passes 0 through untouched. The handle that comes back may be another one, so callers go
        // on with the result and not with what they passed in.
        u32 Expanded(u32 texture, GLenum target)
        {
            return texture && assets::ExpandBlockCompressedTextures() ? assets::ExpandBlockCompressed(texture, target) : texture;
        }
    }

    u32 LoadDDSTexture(const std::string& path, texture_load_params params, assets::texture_budget* budget)
    {
        // Both outlive the inner block, whose end destroys the reader: the expansion and the
        // budget entry need the handle and the size, but no longer the file.
        u64 held_bytes = 0;
        u32 texture = 0;
        {
            dds_reader file;
            u32 internal_format = 0;
            const auto check = [&](const dds_reader& header) {
                // Set while the header is checked and used again for the upload, so format choice
                // and refusal rest on the same answer.
                internal_format = TextureInternalFormat(header, params);
                if (internal_format == 0) return fmt::format("only 2-D BC1 and BC3 files are, this one has format {}", header.format);
                return BudgetFault(header, 1, budget, held_bytes);
            };
            // Only the first array element (or cube face) becomes the texture.
            if (!LoadFile(file, path, "Texture", check, dds_read_scope::first_element)) return 0;
            texture = UploadDDSTexture(file, internal_format, path);
        }
        texture = Expanded(texture, GL_TEXTURE_2D);
        Hold(budget, texture, held_bytes);
        return texture;
    }

    atlas_texture LoadFontAtlas(const std::string& path, assets::texture_budget* budget)
    {
        dds_reader file;
        u64 held_bytes = 0;
        const auto check = [&](const dds_reader& header) {
            // The upload names its byte order as BGRA outright, so no other format may pass, not
            // even B8G8R8X8.
            if (header.dimension != dds_reader::dimension_2d || header.format != dxgi::b8g8r8a8_unorm)
                return fmt::format("it is no 2-D B8G8R8A8 image (format {})", header.format);
            return BudgetFault(header, 1, budget, held_bytes);
        };
        if (!LoadFile(file, path, "Font atlas", check, dds_read_scope::first_element)) return {};
        const atlas_texture atlas = UploadFontAtlas(file, path);
        Hold(budget, atlas.texture, held_bytes);
        return atlas;
    }

    u32 LoadFontAtlasTexture(const std::string& path) { return LoadFontAtlas(path).texture; }

    u32 LoadCubeMap(const std::vector<std::string>& face_paths, assets::texture_budget* budget)
    {
        if (face_paths.size() != cube_faces)
        {
            serial::Error("A sky box needs {} faces, {} are given", cube_faces, face_paths.size());
            return 0;
        }
        // Taking the front relies on the count check above. The first path also names the whole
        // sky box in messages about the texture.
        const std::string& name = face_paths.front();
        // Asked before any file is opened, so without a context no face is read for nothing.
        if (!Usable(name)) return 0;

        // The first face fixes size and level count, and the storage of all six is counted from
        // its header; every other face is checked against it before its images are read.
        dds_reader first;
        u64 held_bytes = 0;
        const auto first_check = [&](const dds_reader& header) {
            if (auto fault = CubeFaceFault(header, nullptr)) return "no sky box is made: " + *fault;
            if (std::string fault = BudgetFault(header, cube_faces, budget, held_bytes); !fault.empty())
                return "no sky box is made: with six faces of its size " + fault;
            return std::string();
        };
        if (!LoadFile(first, face_paths.front(), "Sky-box face", first_check)) return 0;

        GLuint texture = MakeTexture(GL_TEXTURE_CUBE_MAP, first.mip_count, gl_format::srgb_alpha_dxt1, first.width, first.height, GL_LINEAR, name);
        if (!texture) return 0;

        // Each accepted face is a single image with as many levels as the first, so its image
        // table is indexed by level alone and fits the storage.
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
        // Holds a reference to the first face, whose description must therefore stay intact until
        // the loop is over.
        const dds_reader::header_check face_check = [&first](const dds_reader& header) {
            const auto fault = CubeFaceFault(header, &first);
            return fault ? "it is left out of the sky box: " + *fault : std::string();
        };
        for (std::size_t index = 1; index < cube_faces; ++index)
        {
            // Asked before each further face, so quitting waits for one file at most. The index
            // equals the number of faces already gone through: 1 when stopped before the second.
            if (platform::QuitRequested())
            {
                serial::Logger().info("Sky box is not made: asked to quit after {} of its {} faces", index, cube_faces);
                // Nothing has been entered in the budget yet, so deleting the texture is all there
                // is to undo.
                glDeleteTextures(1, &texture);
                return 0;
            }
            dds_reader face;
            // A face that fails is logged and the loop goes on with the next.
            if (LoadFile(face, face_paths[index], "Sky-box face", face_check)) upload(face, index);
        }
        if (!KeepOrDelete(texture, name, "faces")) return 0;
        // Frees the first face's bytes before the expansion, which may need memory of its own.
        first = dds_reader{};
        texture = Expanded(texture, GL_TEXTURE_CUBE_MAP);
        Hold(budget, texture, held_bytes);
        return texture;
    }
}
