#pragma once
#include "assets/model.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The .nui model file, little-endian, no header: u16 mesh count and the meshes, u16 bone count
// and the model's bone table, u16 animation count and the animations, then the u32 primitive
// mode of every mesh. A string is a u16 byte count and its bytes; a matrix is 16 f32, column
// after column.
//   mesh:      u32 vertex bytes, 88-byte vertices; u32 index bytes, u16 indices; material name,
//              then key and path of the ambient, diffuse, normal and specular textures (strings)
//   bone:      name, u32 id, offset matrix
//   animation: name, f32 duration (ticks), f32 ticks per second, u16 channel count, channels,
//              u32 H (the file offset of this very field), u32 R, the root node at H + 8; other
//              nodes anywhere, reached through child offsets; at R, u16 count and the
//              animation's own bone table. The next record begins after that bone table.
//   channel:   u32 bytes of 16-byte position keys, u32 bytes of 20-byte rotation keys (x, y, z,
//              w, time), u32 bytes of 16-byte scale keys, local matrix, name, u32 id
//   node:      matrix, name, u16 child count K, K u32 absolute offsets of the children's records
//
// What a file must also keep to, beyond running out of bytes nowhere:
//   - key byte counts are whole keys; H is its own offset; R lies at H + 8 or later; every
//     node record is reached once (no cycles, no shared subtrees), at most 1024 levels deep;
//     every bone id of the bone tables and channels is below 100; the primitive mode is 4
//     (triangles) or 5 (triangle strip). Otherwise the whole file is refused: an empty model.
//   - a mesh whose byte counts are not whole vertices or indices, whose indices reach past its
//     vertices, or whose vertices name a bone id outside -1 to 99 (-1: slot unused) is dropped
//     alone; the rest of the model loads.
//   - bytes after the primitive mode are not read.
namespace corvane::assets
{
    // The deepest node tree a file may hold; deeper ones would only be hostile and would exhaust
    // the stack of every recursive walk over the tree.
    constexpr std::size_t max_node_depth = 1024;
    // A longer file is refused unread, as a malformed one: its counts could otherwise make the
    // reader fill gigabytes from a huge (or sparse) file. The game's models are a few megabytes.
    constexpr std::size_t max_model_file_bytes = std::size_t{256} << 20;

    struct model_file
    {
        model contents; // meshes without GL buffers yet
        std::vector<material_textures> textures; // what each mesh of `contents` asks for
    };

    // Reads a model from the bytes of a .nui file. A file that breaks the layout gives an empty
    // model and a message naming `file_name`; a faulty mesh is dropped with a message.
    model_file ParseModelFile(std::span<const u8> bytes, std::string_view file_name);
    // The same from the file itself, read straight into the model's arrays; a file that cannot be
    // read or is longer than max_model_file_bytes gives an empty model and a message.
    model_file ParseModelFile(const std::string& path);
}
