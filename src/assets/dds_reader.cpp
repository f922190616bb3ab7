#include "assets/dds_reader.h"

#include "platform/regular_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The DDS layout as read here: a 4-byte magic, a 124-byte header (its pixel format at offset
// 76), for "DX10" files a 20-byte extension, then every image back to back: all mip levels of
// array element 0 (a cube face is an element), largest first, then of element 1, and so on.
// Beyond the format itself, a file is refused when a size is 0, when it lists more mip levels
// than its largest edge can halve to (a 1 x 1 level is the last), when a level's size does not
// fit 32 bits, or when its images run past the end. Volume textures take their depth from the
// header's depth field at offset 24.
namespace corvane
{
    namespace
    {
        constexpr std::size_t header_end = 128;       // magic and header
        constexpr std::size_t extension_end = 148;    // with the DX10 extension
        constexpr u32 header_size = 124;
        constexpr u32 pixel_format_size = 32;

        constexpr u32 flag_height = 0x2;
        constexpr u32 flag_volume = 0x800000;
        constexpr u32 caps2_cube_faces = 0xFE00; // cube map and all six faces
        constexpr u32 misc_cube = 0x4;

        constexpr u32 pf_alpha = 0x2;
        constexpr u32 pf_four_cc = 0x4;
        constexpr u32 pf_rgb = 0x40;
        constexpr u32 pf_luminance = 0x20000;
        constexpr u32 pf_signed = 0x80000;

        constexpr u32 FourCc(const char (&code)[5])
        {
            return u32(u8(code[0])) | u32(u8(code[1])) << 8 | u32(u8(code[2])) << 16 | u32(u8(code[3])) << 24;
        }

        // `bytes` holds at least offset + 4 bytes: the checks on the file's size come first.
        u32 U32At(const std::vector<u8>& bytes, std::size_t offset)
        {
            u32 value;
            std::memcpy(&value, bytes.data() + offset, sizeof value);
            return value;
        }

        struct mask_row
        {
            u32 bit_count;
            std::array<u32, 4> masks;
            u32 format;
        };

        constexpr mask_row rgb_rows[] = {
            {16, {0x7C00, 0x3E0, 0x1F, 0x8000}, 86},
            {16, {0xF800, 0x7E0, 0x1F, 0}, 85},
            {16, {0xF00, 0xF0, 0xF, 0xF000}, 115},
            {32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 28},
            {32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 87},
            {32, {0xFF0000, 0xFF00, 0xFF, 0}, 88},
            {32, {0xFFFFFFFF, 0, 0, 0}, 41},
            {32, {0xFFFF, 0xFFFF0000, 0, 0}, 35},
        };
        constexpr mask_row luminance_rows[] = {
            {8, {0xFF, 0, 0, 0}, 61},
            {8, {0xFF, 0xFF00, 0, 0}, 49},
            {16, {0xFFFF, 0, 0, 0}, 56},
            {16, {0xFF, 0xFF00, 0, 0}, 49},
        };
        constexpr mask_row signed_rows[] = {
            {16, {0xFF, 0xFF00, 0, 0}, 51},
            {32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, 31},
            {32, {0xFFFF, 0xFFFF0000, 0, 0}, 37},
        };

        struct code_row
        {
            u32 code;
            u32 format;
        };
        constexpr code_row code_rows[] = {
            {FourCc("DXT1"), 71}, {FourCc("DXT3"), 74}, {FourCc("DXT4"), 74}, {FourCc("DXT5"), 77},
            {FourCc("ATI1"), 80}, {FourCc("BC4U"), 80}, {FourCc("BC4S"), 81}, {FourCc("ATI2"), 83},
            {FourCc("BC5U"), 83}, {FourCc("BC5S"), 84}, {FourCc("RGBG"), 68}, {FourCc("GRGB"), 69},
            {FourCc("YUY2"), 107}, {36, 11}, {110, 13}, {111, 54}, {112, 34}, {113, 10}, {114, 41},
            {115, 16}, {116, 2},
        };

        template <std::size_t N>
        u32 MatchMasks(const mask_row (&rows)[N], const dds_pixel_format& pf)
        {
            const std::array<u32, 4> masks{pf.red_mask, pf.green_mask, pf.blue_mask, pf.alpha_mask};
            for (const mask_row& row : rows)
                if (row.bit_count == pf.bit_count && row.masks == masks) return row.format;
            return dxgi::unknown;
        }

        // Bits per pixel of DXGI formats 0 to 115, as the format definitions give them.
        constexpr std::array<u8, dxgi::last_known + 1> bits_per_pixel = [] {
            std::array<u8, dxgi::last_known + 1> bits{};
            auto set = [&](u32 first, u32 last, u8 value) {
                for (u32 f = first; f <= last; ++f) bits[f] = value;
            };
            set(1, 4, 128);    // R32G32B32A32
            set(5, 8, 96);     // R32G32B32
            set(9, 22, 64);    // R16G16B16A16, R32G32, R32G8X24 and its views
            set(23, 47, 32);   // R10G10B10A2, R11G11B10, R8G8B8A8, R16G16, R32, R24G8 and its views
            set(48, 59, 16);   // R8G8, R16
            set(60, 65, 8);    // R8, A8
            set(66, 66, 1);    // R1
            set(67, 69, 32);   // R9G9B9E5, R8G8_B8G8, G8R8_G8B8
            set(70, 72, 4);    // BC1
            set(73, 78, 8);    // BC2, BC3
            set(79, 81, 4);    // BC4
            set(82, 84, 8);    // BC5
            set(85, 86, 16);   // B5G6R5, B5G5R5A1
            set(87, 93, 32);   // B8G8R8A8, B8G8R8X8 and their views, R10G10B10_XR_BIAS_A2
            set(94, 99, 8);    // BC6H, BC7
            set(100, 101, 32); // AYUV, Y410
            set(102, 102, 64); // Y416
            set(103, 103, 12); // NV12
            set(104, 105, 24); // P010, P016
            set(106, 106, 12); // 420_OPAQUE
            set(107, 107, 32); // YUY2
            set(108, 109, 64); // Y210, Y216
            set(110, 110, 12); // NV11
            set(111, 113, 8);  // AI44, IA44, P8
            set(114, 115, 16); // A8P8, B4G4R4A4
            return bits;
        }();

        bool Fits32(u64 value, u32& out)
        {
            if (value > 0xFFFFFFFFull) return false;
            out = static_cast<u32>(value);
            return true;
        }

        // Levels a texture of this largest edge can have: halving down to 1 x 1.
        u32 MaxMipCount(u32 largest_edge) { return static_cast<u32>(std::bit_width(largest_edge)); }
    }

    u32 dds_reader::FormatFromPixelFormat(const dds_pixel_format& pf)
    {
        u32 format = dxgi::unknown;
        if ((pf.flags & pf_rgb) && (format = MatchMasks(rgb_rows, pf))) return format;
        if ((pf.flags & pf_luminance) && (format = MatchMasks(luminance_rows, pf))) return format;
        if ((pf.flags & pf_alpha) && pf.bit_count == 8) return 65;
        if (pf.flags & pf_signed) return MatchMasks(signed_rows, pf);
        if (pf.flags & pf_four_cc)
            for (const code_row& row : code_rows)
                if (row.code == pf.four_cc) return row.format;
        return dxgi::unknown;
    }

    u32 dds_reader::BitsPerPixel(u32 format) { return format <= dxgi::last_known ? bits_per_pixel[format] : 0; }

    bool dds_reader::IsBlockCompressed(u32 format) { return (format >= 70 && format <= 84) || (format >= 94 && format <= 99); }

    bool dds_reader::ImageSize(u32 format, u32 width, u32 height, u32& row_pitch, u32& slice_size)
    {
        const u64 w = width;
        const u64 h = height;
        u64 row = 0;
        u64 slice = 0;
        auto blocks = [&](u64 block_bytes) {
            row = w == 0 ? 0 : block_bytes * std::max<u64>(1, (w + 3) / 4);
            slice = h == 0 ? 0 : row * std::max<u64>(1, (h + 3) / 4);
        };
        if ((format >= 70 && format <= 72) || (format >= 79 && format <= 81)) blocks(8);
        else if ((format >= 73 && format <= 78) || (format >= 82 && format <= 84) || (format >= 94 && format <= 99)) blocks(16);
        else if (format == 68 || format == 69 || format == 107) row = 4 * ((w + 1) / 2), slice = row * h;
        else if (format == 108 || format == 109) row = 8 * ((w + 1) / 2), slice = row * h;
        else if (format == 103 || format == 106) row = 2 * ((w + 1) / 2), slice = row * h + row * h / 2;
        else if (format == 104 || format == 105) row = 4 * ((w + 1) / 2), slice = row * h + row * h / 2;
        // NV11: a full-width luma row and a quarter-width chroma pair per row, kept as two rows.
        else if (format == dxgi::nv11) row = 4 * ((w + 3) / 4), slice = row * h * 2;
        else row = (w * BitsPerPixel(format) + 7) / 8, slice = row * h;
        // Every factor is below 2^36, so no product above overflows 64 bits.
        return Fits32(row, row_pitch) && Fits32(slice, slice_size);
    }

    dds_result dds_reader::Refuse(dds_result result)
    {
        *this = dds_reader{};
        return result;
    }

    dds_result dds_reader::Load(const std::string& path, const header_check& check, dds_read_scope scope)
    {
        *this = dds_reader{};
        const auto fail = [this](dds_result result, std::string reason) {
            Refuse(result);
            read_error = std::move(reason);
            return result;
        };
        platform::regular_file file(path);
        if (!file.IsOpen()) return fail(dds_result::cannot_open, file.Error());
        if (file.Size() == 0) return fail(dds_result::read_failed, "it is empty");
        if (std::string fault = platform::SizeFault(file.Size(), max_file_bytes); !fault.empty())
            return fail(dds_result::too_large, std::move(fault));

        // The header says how many bytes the images take: only those are read, and only once
        // the header has been found sound.
        std::vector<u8> bytes_read(std::min(file.Size(), extension_end));
        if (!file.ReadExactly(bytes_read.data(), bytes_read.size())) return fail(dds_result::read_failed, file.Error());
        std::vector<std::size_t> offsets;
        std::size_t images_end = 0;
        if (const dds_result result = Describe(bytes_read, file.Size(), offsets, images_end); result != dds_result::loaded)
            return Refuse(result);
        if (scope == dds_read_scope::first_element && images.size() > mip_count)
        {
            // A texture array or cube map of which only the first image is used: the others are
            // neither read nor counted.
            images.resize(mip_count);
            offsets.resize(mip_count);
            images_end = offsets.back() + static_cast<std::size_t>(u64{images.back().slice_size} * images.back().depth);
        }
        if (check)
            if (std::string fault = check(*this); !fault.empty()) return fail(dds_result::refused, std::move(fault));
        const std::size_t head = bytes_read.size();
        bytes_read.resize(images_end);
        if (images_end > head && !file.ReadExactly(bytes_read.data() + head, images_end - head))
            return fail(dds_result::read_failed, file.Error());
        Adopt(std::move(bytes_read), offsets);
        return dds_result::loaded;
    }

    dds_result dds_reader::Parse(std::vector<u8> file)
    {
        *this = dds_reader{};
        std::vector<std::size_t> offsets;
        std::size_t images_end = 0;
        if (const dds_result result = Describe(file, file.size(), offsets, images_end); result != dds_result::loaded) return Refuse(result);
        Adopt(std::move(file), offsets);
        return dds_result::loaded;
    }

    void dds_reader::Adopt(std::vector<u8> file, const std::vector<std::size_t>& offsets)
    {
        bytes = std::move(file);
        for (std::size_t i = 0; i < images.size(); ++i) images[i].data = bytes.data() + offsets[i];
    }

    dds_result dds_reader::Describe(const std::vector<u8>& file, std::size_t size, std::vector<std::size_t>& offsets,
                                    std::size_t& images_end)
    {
        if (size < 4) return Refuse(dds_result::too_short);
        if (U32At(file, 0) != FourCc("DDS ")) return Refuse(dds_result::not_dds);
        if (size <= header_end) return Refuse(dds_result::too_short);
        if (U32At(file, 4) != header_size || U32At(file, 76) != pixel_format_size) return Refuse(dds_result::bad_header);

        const u32 header_flags = U32At(file, 8);
        const dds_pixel_format pf{U32At(file, 76), U32At(file, 80), U32At(file, 84), U32At(file, 88),
                                  U32At(file, 92), U32At(file, 96), U32At(file, 100), U32At(file, 104)};
        const bool extension = (pf.flags & pf_four_cc) && pf.four_cc == FourCc("DX10");
        if (extension && size <= extension_end) return Refuse(dds_result::too_short);

        height = U32At(file, 12);
        width = U32At(file, 16);
        const u32 header_depth = U32At(file, 24);
        mip_count = std::max<u32>(1, U32At(file, 28));
        depth = 1;
        array_size = 1;

        if (extension)
        {
            format = U32At(file, 128);
            const u32 resource_dimension = U32At(file, 132);
            const u32 misc_flags = U32At(file, 136);
            array_size = U32At(file, 140);
            if (array_size == 0) return Refuse(dds_result::malformed);
            if ((format >= 111 && format <= 114) || BitsPerPixel(format) == 0) return Refuse(dds_result::not_supported);
            switch (resource_dimension)
            {
            case dimension_1d:
                if ((header_flags & flag_height) && height != 1) return Refuse(dds_result::malformed);
                height = 1;
                break;
            case dimension_2d:
                if (misc_flags & misc_cube)
                {
                    cube = true;
                    if (array_size > max_array_size / 6) return Refuse(dds_result::not_supported);
                    array_size *= 6;
                }
                break;
            case dimension_3d:
                if (!(header_flags & flag_volume)) return Refuse(dds_result::malformed);
                if (array_size > 1) return Refuse(dds_result::not_supported);
                depth = header_depth;
                break;
            default: return Refuse(dds_result::not_supported);
            }
            dimension = resource_dimension;
        }
        else
        {
            format = FormatFromPixelFormat(pf);
            if (format == dxgi::unknown) return Refuse(dds_result::not_supported);
            if (header_flags & flag_volume)
            {
                dimension = dimension_3d;
                depth = header_depth;
            }
            else
            {
                const u32 faces = U32At(file, 112) & caps2_cube_faces;
                if (faces == caps2_cube_faces)
                {
                    cube = true;
                    array_size = 6;
                }
                else if (faces != 0)
                    return Refuse(dds_result::not_supported);
                dimension = dimension_2d;
            }
        }

        if (width == 0 || height == 0 || depth == 0) return Refuse(dds_result::malformed);
        if (mip_count > MaxMipCount(std::max({width, height, depth}))) return Refuse(dds_result::malformed);
        if (array_size > max_array_size) return Refuse(dds_result::not_supported);

        // Offsets first: the pointers are made once the bytes are the reader's own.
        std::size_t position = extension ? extension_end : header_end;
        // Every image holds at least one byte, so the file's size bounds the table.
        const std::size_t expected = std::min<std::size_t>(std::size_t{array_size} * mip_count, size - position);
        images.reserve(expected);
        offsets.reserve(expected);
        for (u32 element = 0; element < array_size; ++element)
        {
            u32 w = width, h = height, d = depth;
            for (u32 level = 0; level < mip_count; ++level)
            {
                image level_image{w, h, d};
                if (!ImageSize(format, w, h, level_image.row_pitch, level_image.slice_size)) return Refuse(dds_result::malformed);
                const u64 level_bytes = u64{level_image.slice_size} * d;
                if (level_bytes > size - position) return Refuse(dds_result::malformed);
                images.push_back(level_image);
                offsets.push_back(position);
                position += static_cast<std::size_t>(level_bytes);
                w = std::max<u32>(1, w / 2);
                h = std::max<u32>(1, h / 2);
                d = std::max<u32>(1, d / 2);
            }
        }
        images_end = position;
        return dds_result::loaded;
    }
}
