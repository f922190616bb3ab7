/*
 * Runs raw bytes through the model, DDS and glyph table parsers and checks that the counts,
 * indices and pointers in the result agree with each other. An entry point returns false at the
 * first broken rule. The model check passes meshes, bone maps and node trees to the helpers at the
 * top, and no state here outlives a call.
 */
#include "fuzz/asset_fuzz.h"

#include "assets/dds_reader.h"
#include "assets/dds_texture.h"
#include "assets/glyph_table.h"
#include "assets/model_file.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace corvane::fuzz
{
    namespace
    {
        bool BoneIdsFit(const assets::bone_map& bones)
        {
            for (const auto& [name, bone] : bones)
                if (bone.id >= static_cast<u32>(assets::max_bones)) return false;
            return true;
        }

        // A node without children has depth 1 and a parent adds one to its deepest child, so a
        // chain of root, child and grandchild gives 3.
        std::size_t Depth(const assets::node& node)
        {
            std::size_t deepest = 0;
            for (const assets::node& child : node.children) deepest = std::max(deepest, Depth(child));
            return deepest + 1;
        }

        bool MeshFits(const assets::mesh& mesh)
        {
            if (mesh.index_count != mesh.indices.size()) return false;
            for (const u16 index : mesh.indices)
                if (index >= mesh.vertices.size()) return false;
            // A bone id of -1 is accepted next to 0 through max_bones - 1, so both bounds need a
            // test.
            for (const assets::vertex& v : mesh.vertices)
                for (int slot = 0; slot < 4; ++slot)
                    if (v.bone_ids[slot] < -1 || v.bone_ids[slot] >= assets::max_bones) return false;
            return true;
        }
    }

    bool FuzzModelFile(const std::uint8_t* data, std::size_t size)
    {
        const assets::model_file file = assets::ParseModelFile({data, size}, "fuzz.nui");
        const assets::model& model = file.contents;
        if (file.textures.size() != model.meshes.size()) return false;
        if (model.primitive_mode != assets::primitive_triangles && model.primitive_mode != assets::primitive_triangle_strip) return false;
        for (const assets::mesh& mesh : model.meshes)
            if (!MeshFits(mesh)) return false;
        if (!BoneIdsFit(model.bones)) return false;
        for (const auto& [name, animation] : model.animations)
        {
            if (!BoneIdsFit(animation.bones) || Depth(animation.root) > assets::max_node_depth) return false;
            for (const assets::bone_channel& channel : animation.channels)
                if (channel.id >= static_cast<u32>(assets::max_bones)) return false;
        }
        return true;
    }

    bool FuzzDdsFile(const std::uint8_t* data, std::size_t size)
    {
        dds_reader file;
        // A refused file must leave nothing behind, neither images nor bytes.
        if (file.Parse({data, data + size}) != dds_result::loaded) return file.images.empty() && file.bytes.empty();

        if (file.width == 0 || file.height == 0 || file.depth == 0 || file.mip_count == 0) return false;
        // A 256x64 texture of depth 1 may have at most 9 levels: bit_width(256) is 9, one for each
        // halving step from 256 down to 1.
        if (file.mip_count > static_cast<u32>(std::bit_width(std::max({file.width, file.height, file.depth})))) return false;
        if (file.images.size() != std::size_t{file.array_size} * file.mip_count) return false;
        if (file.cube && file.array_size % 6 != 0) return false;
        const u8* begin = file.bytes.data();
        const u8* end = begin + file.bytes.size();
        for (const dds_reader::image& image : file.images)
        {
            if (image.data < begin || image.data > end) return false;
            // The pointer test above keeps this subtraction from going negative, and slice_size is
            // widened before the multiplication so the product is taken in size_t.
            if (std::size_t(end - image.data) < std::size_t{image.slice_size} * image.depth) return false;
        }
        // What the uploads decide before they touch GL.
        TextureInternalFormat(file, {.sRGB = true});
        // Both results are dropped, so neither call can fail the check by what it returns.
        CubeFaceFault(file, &file);
        return true;
    }

    bool FuzzGlyphTable(const std::uint8_t* data, std::size_t size)
    {
        const assets::glyph_map glyphs = assets::ParseGlyphTable({reinterpret_cast<const char*>(data), size}, "fuzz.json");
        return glyphs.size() <= 256;
    }
}
