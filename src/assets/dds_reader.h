#pragma once
#include "ecs/types.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace corvane
{
    // DXGI format numbers the engine names; the reader knows the bits per pixel of all of 1 to 115.
    namespace dxgi
    {
        constexpr u32 unknown = 0;
        constexpr u32 r8g8b8a8_unorm = 28;
        constexpr u32 bc1_unorm = 71;
        constexpr u32 bc1_unorm_srgb = 72;
        constexpr u32 bc2_unorm = 74;
        constexpr u32 bc3_unorm = 77;
        constexpr u32 bc3_unorm_srgb = 78;
        constexpr u32 b8g8r8a8_unorm = 87;
        constexpr u32 b8g8r8x8_unorm = 88;
        constexpr u32 nv11 = 110;
        constexpr u32 last_known = 115;
    }

    // What a DDS load or parse gives; anything but loaded leaves the reader empty.
    enum class dds_result : int
    {
        loaded = 0,
        cannot_open = 1,
        read_failed = 2,   // empty, or the read failed
        not_dds = 3,       // no "DDS " magic
        too_short = 4,     // no room for the header (and its extension when announced)
        bad_header = 5,    // header or pixel-format size wrong
        not_supported = 6, // a format, dimension or layout no loader can use
        malformed = 7,     // the header contradicts itself, or the images run past the end
        too_large = 8,     // longer than dds_reader::max_file_bytes; nothing of it is read
        refused = 9,       // the caller's check of the header refused it; its images are not read
    };

    // Which images a load reads: all of them, or those of the first array element (or cube face)
    // only, for a loader that uses no other.
    enum class dds_read_scope
    {
        every_element,
        first_element,
    };

    // The legacy pixel format of the DDS header.
    struct dds_pixel_format
    {
        u32 size = 0;
        u32 flags = 0;
        u32 four_cc = 0;
        u32 bit_count = 0;
        u32 red_mask = 0;
        u32 green_mask = 0;
        u32 blue_mask = 0;
        u32 alpha_mask = 0;
    };

    // A DDS file read into memory and described: size, levels, array elements, format and where
    // each image lies. Images point into the reader's own bytes, so a reader is moved, never
    // copied, and every level can go to GL straight from the file's buffer.
    class dds_reader
    {
    public:
        static constexpr u32 dimension_1d = 2;
        static constexpr u32 dimension_2d = 3;
        static constexpr u32 dimension_3d = 4;
        // Beyond this many array elements (cube faces count one each) a file is refused: no
        // texture of the engine comes near, and a hostile header would make a huge image table.
        static constexpr u32 max_array_size = 2048;
        // A longer file is refused before any of it is read; the game's largest texture is
        // 1.5 MiB, and every level of an 8192 x 8192 BC3 image would take 86 MiB.
        static constexpr std::size_t max_file_bytes = std::size_t{256} << 20;

        struct image
        {
            u32 width = 0;
            u32 height = 0;
            u32 depth = 0;
            const u8* data = nullptr;
            u32 row_pitch = 0;
            u32 slice_size = 0;
        };

        dds_reader() = default;
        dds_reader(const dds_reader&) = delete;
        dds_reader& operator=(const dds_reader&) = delete;
        dds_reader(dds_reader&&) noexcept = default;
        dds_reader& operator=(dds_reader&&) noexcept = default;

        // Asked with the file described from its header (sizes, levels, format; no image data
        // yet): why the caller will not have it, or empty to read its images. How a loader
        // refuses a texture it could not hold before a byte of it is allocated.
        using header_check = std::function<std::string(const dds_reader& described)>;

        // Reads the header first and the images only when it holds (and `check` accepts it);
        // bytes after the last image read are not read. With `first_element`, the table and the
        // bytes read end with the first element's last level, though the header's array size
        // stays and every element must still lie within the file. On cannot_open, read_failed,
        // too_large or refused, `read_error` says why in words.
        dds_result Load(const std::string& path, const header_check& check = {}, dds_read_scope scope = dds_read_scope::every_element);
        // Takes the bytes over when they parse.
        dds_result Parse(std::vector<u8> file);

        // BC1 to BC7: stored in 4 x 4 blocks.
        static bool IsBlockCompressed(u32 format);

        static u32 FormatFromPixelFormat(const dds_pixel_format& format);
        static u32 BitsPerPixel(u32 format);
        // Bytes of one row (of blocks, for block-compressed formats) and of one 2-D slice; false
        // when either does not fit 32 bits.
        static bool ImageSize(u32 format, u32 width, u32 height, u32& row_pitch, u32& slice_size);

        std::vector<u8> bytes;
        std::vector<image> images; // every level of element 0, then of element 1, and so on (as far as read)
        u32 height = 0;
        u32 width = 0;
        u32 depth = 0;
        u32 mip_count = 0;
        u32 array_size = 0;
        u32 format = dxgi::unknown;
        bool cube = false;
        u32 dimension = 0;
        std::string read_error;

    private:
        dds_result Refuse(dds_result result);
        // Checks the header at the front of `file` (the whole file, or at least its first 148
        // bytes) for a file of `size` bytes and lays out the images: their sizes in `images`,
        // where each starts in `offsets`, where the last ends in `images_end`.
        dds_result Describe(const std::vector<u8>& file, std::size_t size, std::vector<std::size_t>& offsets, std::size_t& images_end);
        void Adopt(std::vector<u8> file, const std::vector<std::size_t>& offsets);
    };
}
