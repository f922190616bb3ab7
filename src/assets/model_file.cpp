/*
 * Decodes a binary model file into meshes, the textures each one asks for, a bone table and
 * animations. Both ParseModelFile overloads wrap their source in a byte_reader for Parse, which
 * has ReadModel take the sections in file order. Apart from the node tree, which is read by
 * offsets, each helper leaves the reader where the next field starts, so the order of the reads is
 * the file format. Faults have two strengths: a mesh that MeshFault objects to is dropped alone,
 * while a format_error gives up the whole file.
 */
#include "assets/model_file.h"

#include "assets/byte_reader.h"
#include "platform/regular_file.h"
#include "serialization/logger.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <unordered_set>


namespace corvane::assets
{
    namespace
    {
        constexpr std::size_t vertex_bytes = sizeof(vertex);
        constexpr std::size_t matrix_bytes = sizeof(glm::mat4);
        static_assert(matrix_bytes == 64);
        constexpr i32 unused_bone_slot = -1;

        struct parse_state
        {
            byte_reader in;
            std::string_view file_name;
            // Offsets of the nodes read so far, kept for the whole file and not per animation, so
            // two animations cannot share a node either.
            std::unordered_set<std::size_t> visited_nodes;
        };

        glm::mat4 ReadMatrix(byte_reader& in, const char* what)
        {
            glm::mat4 matrix;
            in.ReadBytes(&matrix, matrix_bytes, what);
            return matrix;
        }

        // A key array is a byte count followed by the keys, copied as they lie: 40 bytes of
        // rotation keys make 2 keys of 20 bytes, and 30 bytes are refused. A count of 0 gives an
        // empty vector.
        template <typename Key>
        std::vector<Key> ReadKeys(byte_reader& in, const char* what)
        {
            const u32 byte_count = in.Read<u32>(what);
            if (byte_count % sizeof(Key) != 0)
                throw format_error(fmt::format("{} take {} bytes, not a whole number of {}-byte keys", what, byte_count, sizeof(Key)));
            // Asked before the vector is sized, so that a damaged count does not first turn into
            // an allocation of up to 4 GB.
            in.Require(byte_count, what);
            std::vector<Key> keys(byte_count / sizeof(Key));
            in.ReadBytes(keys.data(), byte_count, what);
            return keys;
        }

        // For bones and channels, where an id is required. It is unsigned here, so the -1 that
        // marks an unused vertex slot would read as 4294967295 and be refused.
        template <typename Owner>
        void CheckBoneId(u32 id, const char* kind, const Owner& owner)
        {
            if (id >= static_cast<u32>(max_bones))
                throw format_error(fmt::format("{} \"{}\" has bone id {}, past {}", kind, owner, id, max_bones - 1));
        }

        // -1 (slot unused) to 99 shifted by one is 0 to 100 unsigned: one compare per id, no branch.
        // The shift is done unsigned: a file may hold any id, and the largest would overflow.
        bool BoneIdOutside(i32 id) { return static_cast<u32>(id) - static_cast<u32>(unused_bone_slot) > static_cast<u32>(max_bones); }

        // Reads the vertices in pieces that stay in cache while their bone ids are checked, so
        // the check costs no second trip through memory. True when some id is outside.
        bool ReadVertices(byte_reader& in, vertex_array& vertices)
        {
            // Counted in vertices: 4096 of 88 bytes are 352 KiB a round. The last round takes what
            // remains, so 5000 vertices go as 4096 and 904.
            constexpr std::size_t piece = 4096;
            // One lane per slot, so the four compares of a vertex run side by side.
            u32 outside[4] = {};
            for (std::size_t first = 0; first < vertices.size(); first += piece)
            {
                const std::size_t count = std::min(piece, vertices.size() - first);
                in.ReadBytes(vertices.data() + first, count * vertex_bytes, "vertices");
                // Only the fact that some id is outside is kept. MeshFault looks for the id itself
                // in a second pass, which a mesh with good ids never pays for.
                for (const vertex& v : std::span(vertices.data() + first, count))
                    for (int slot = 0; slot < 4; ++slot) outside[slot] |= BoneIdOutside(v.bone_ids[slot]);
            }
            return (outside[0] | outside[1] | outside[2] | outside[3]) != 0;
        }

        // Why the mesh cannot be drawn safely; nothing when it can.
        std::optional<std::string> MeshFault(const mesh& read, u32 vertex_byte_count, u32 index_byte_count, bool bone_id_outside)
        {
            if (vertex_byte_count % vertex_bytes != 0)
                return fmt::format("its {} vertex bytes are not whole {}-byte vertices", vertex_byte_count, vertex_bytes);
            if (index_byte_count % sizeof(u16) != 0)
                return fmt::format("its {} index bytes are not whole 2-byte indices", index_byte_count);
            // The highest index decides for all of them: with 3 vertices, 2 is allowed and 3 is
            // not.
            u32 highest_index = 0;
            for (const u16 index : read.indices) highest_index = std::max<u32>(highest_index, index);
            // Without the test for emptiness, a mesh with neither indices nor vertices would be a
            // fault, since 0 >= 0.
            if (!read.indices.empty() && highest_index >= read.vertices.size())
                return fmt::format("index {} reaches past its {} vertices", highest_index, read.vertices.size());
            if (bone_id_outside)
                for (const vertex& v : read.vertices)
                    for (int slot = 0; slot < 4; ++slot)
                        if (BoneIdOutside(v.bone_ids[slot]))
                            return fmt::format("a vertex names bone id {}, outside -1 to {}", v.bone_ids[slot], max_bones - 1);
            return std::nullopt;
        }

        // One mesh record; false when the mesh is dropped (its record is read all the same).
        bool ReadMesh(parse_state& state, std::size_t index, mesh& read, material_textures& textures)
        {
            byte_reader& in = state.in;
            const u32 vertex_byte_count = in.Read<u32>("vertex byte count");
            in.Require(vertex_byte_count, "vertices");
            read.vertices.resize(vertex_byte_count / vertex_bytes);
            const bool bone_id_outside = ReadVertices(in, read.vertices);
            // Steps over the bytes that make no whole vertex: a count of 90 gives 1 vertex and 2
            // bytes left over. MeshFault will drop such a mesh, but the reader must still stand on
            // the index count for the rest of the file to be read.
            in.Seek(in.Position() + vertex_byte_count % vertex_bytes);

            const u32 index_byte_count = in.Read<u32>("index byte count");
            in.Require(index_byte_count, "indices");
            read.indices.resize(index_byte_count / sizeof(u16));
            in.ReadBytes(read.indices.data(), read.indices.size() * sizeof(u16), "indices");
            // The same for an odd last byte of the indices.
            in.Seek(in.Position() + index_byte_count % sizeof(u16));
            // The GL buffer names of the mesh stay 0, as parsing makes no GL calls.
            read.index_count = static_cast<u32>(read.indices.size());

            // File order: material, ambient, diffuse, normal, specular.
            read.material_name = in.ReadString("material name");
            textures.ambient_key = in.ReadString("ambient key");
            textures.ambient_path = in.ReadString("ambient path");
            textures.diffuse_key = in.ReadString("diffuse key");
            textures.diffuse_path = in.ReadString("diffuse path");
            textures.normal_key = in.ReadString("normal key");
            textures.normal_path = in.ReadString("normal path");
            textures.specular_key = in.ReadString("specular key");
            textures.specular_path = in.ReadString("specular path");

            // Judged only after the whole record is read, so the reader already stands at the next
            // one when the mesh is dropped.
            if (const auto fault = MeshFault(read, vertex_byte_count, index_byte_count, bone_id_outside))
            {
                serial::Logger().warn("Model file \"{}\": mesh {} is dropped: {}", serial::Printable(state.file_name), index, *fault);
                return false;
            }
            return true;
        }

        // The first bone of a name stays.
        void ReadBoneInfo(byte_reader& in, bone_map& bones)
        {
            std::string name = in.ReadString("bone name");
            const u32 id = in.Read<u32>("bone id");
            const glm::mat4 offset = ReadMatrix(in, "bone offset");
            // Checked before the name is looked up, so a repeated bone with a bad id still refuses
            // the file.
            CheckBoneId(id, "bone", name);
            bones.try_emplace(std::move(name), bone_info{id, offset});
        }

        // The model's own table and the one at the end of each animation share this layout: a
        // 16-bit count, then the records.
        void ReadBoneTable(byte_reader& in, bone_map& bones)
        {
            const u16 count = in.Read<u16>("bone count");
            for (u16 i = 0; i < count; ++i) ReadBoneInfo(in, bones);
        }

        // The three key arrays may differ in length. The name comes after them in the file, so a
        // fault in the keys is reported by their kind and not by the channel.
        bone_channel ReadBoneChannel(byte_reader& in)
        {
            bone_channel channel;
            channel.positions = ReadKeys<position_key>(in, "position keys");
            channel.rotations = ReadKeys<rotation_key>(in, "rotation keys");
            channel.scales = ReadKeys<scale_key>(in, "scale keys");
            channel.local_transform = ReadMatrix(in, "channel transform");
            channel.name = in.ReadString("channel name");
            channel.id = in.Read<u32>("channel id");
            CheckBoneId(channel.id, "channel", channel.name);
            return channel;
        }

        // Every node is read from its own offset, so records may lie anywhere; the child table
        // follows the name.
        void ReadNode(parse_state& state, node& target, std::size_t offset, std::size_t depth)
        {
            // The root has depth 0. This bounds the recursion, which the set of visited nodes does
            // not: a long chain of distinct nodes could still use up the stack.
            if (depth >= max_node_depth) throw format_error(fmt::format("the node tree is deeper than {} levels", max_node_depth));
            // With each offset entered once, the work is bounded by the size of the file.
            // Otherwise a small file whose nodes share children could unfold into an enormous
            // tree.
            if (!state.visited_nodes.insert(offset).second)
                throw format_error(fmt::format("the node at offset {} is reached twice (a cycle or a shared subtree)", offset));
            byte_reader& in = state.in;
            in.Seek(offset);
            target.transform = ReadMatrix(in, "node transform");
            target.name = in.ReadString("node name");
            const u16 child_count = in.Read<u16>("child count");
            const std::size_t table = in.Position();
            in.Require(std::size_t{child_count} * sizeof(u32), "child offsets");
            // Sized once, before the loop, because the recursion holds references to these
            // elements and growth would move them.
            target.children.resize(child_count);
            for (u16 i = 0; i < child_count; ++i)
            {
                // Reading a child leaves the reader elsewhere in the file, so each round seeks its
                // own table entry: with the table at 500, the offset of child 2 is at 508.
                in.Seek(table + std::size_t{i} * sizeof(u32));
                ReadNode(state, target.children[i], in.Read<u32>("child offset"), depth + 1);
            }
        }

        std::string ReadAnimation(parse_state& state, animation& read)
        {
            byte_reader& in = state.in;
            std::string name = in.ReadString("animation name");
            read.duration = in.Read<f32>("duration");
            read.ticks_per_second = in.Read<f32>("ticks per second");
            const u16 channel_count = in.Read<u16>("channel count");
            for (u16 i = 0; i < channel_count; ++i) read.channels.push_back(ReadBoneChannel(in));

            // Two 4-byte offset fields stand here, with the root node right behind them. With the
            // first field at 1000, the second is at 1004 and the root at 1008; the hierarchy
            // offset must then be 1000 and the bone section offset at least 1008.
            const std::size_t hierarchy_field = in.Position();
            const u32 hierarchy_offset = in.Read<u32>("hierarchy offset");
            const u32 bones_offset = in.Read<u32>("bone section offset");
            // Child tables are found from each node's offset, so a root anywhere but right here
            // would be read from the wrong place.
            if (hierarchy_offset != hierarchy_field)
                throw format_error(fmt::format("animation \"{}\" gives its hierarchy offset as {}, but the field is at {}", name,
                                               hierarchy_offset, hierarchy_field));
            // The next record begins after the bone section, so one that pointed back could make
            // the reader go over the same bytes again and again.
            if (u64{bones_offset} < u64{hierarchy_offset} + 8)
                throw format_error(fmt::format("animation \"{}\" has its bone section at {}, before its root node", name, bones_offset));
            ReadNode(state, read.root, hierarchy_field + 8, 0);
            // The reader stands wherever the last node ended, so the bone section has to be
            // sought. The next animation record starts where its table ends.
            in.Seek(bones_offset);
            ReadBoneTable(in, read.bones);
            return name;
        }

        void ReadModel(parse_state& state, model_file& file)
        {
            byte_reader& in = state.in;
            model& contents = file.contents;
            const u16 mesh_count = in.Read<u16>("mesh count");
            for (u16 i = 0; i < mesh_count; ++i)
            {
                mesh read;
                material_textures textures;
                if (!ReadMesh(state, i, read, textures)) continue;
                // Both lists grow together, so textures[i] belongs to meshes[i] even after a mesh
                // was dropped. The mesh number in a warning counts file records and can be higher
                // than the place in the list.
                contents.meshes.push_back(std::move(read));
                file.textures.push_back(std::move(textures));
            }
            ReadBoneTable(in, contents.bones);
            const u16 animation_count = in.Read<u16>("animation count");
            for (u16 i = 0; i < animation_count; ++i)
            {
                animation read;
                std::string name = ReadAnimation(state, read);
                // The first animation of a name stays. A later one is still read in full, since
                // the reader has to reach the record after it.
                contents.animations.try_emplace(std::move(name), std::move(read));
            }
            // The last field read, so an unknown mode refuses the file after everything else was
            // accepted.
            contents.primitive_mode = in.Read<u32>("primitive mode");
            if (contents.primitive_mode != primitive_triangles && contents.primitive_mode != primitive_triangle_strip)
                throw format_error(fmt::format("primitive mode {} is neither triangles (4) nor a triangle strip (5)", contents.primitive_mode));
        }

        // ReadModel fills `file` piece by piece, so after a format_error the part already read is
        // thrown away and a fresh, empty result returned. Callers never see half a model. Other
        // exceptions, such as a failed allocation, pass through.
        model_file Parse(byte_reader input, std::string_view file_name)
        {
            parse_state state{std::move(input), file_name, {}};
            model_file file;
            try
            {
                ReadModel(state, file);
            }
            catch (const format_error& error)
            {
                serial::Logger().error("Model file \"{}\" is refused, it loads empty: {}", serial::Printable(file_name), error.what());
                return {};
            }
            return file;
        }
    }

    // The result owns its strings and arrays, so `bytes` has to live only as long as the call.
    model_file ParseModelFile(std::span<const u8> bytes, std::string_view file_name) { return Parse(byte_reader(bytes), file_name); }

    model_file ParseModelFile(const std::string& path)
    {
        // Must stay open until Parse returns, because the reader works from its descriptor.
        const platform::regular_file file(path);
        if (!file.IsOpen())
        {
            serial::Logger().warn("Model file \"{}\" cannot be read ({}): the model is empty", serial::Printable(path), file.Error());
            return {};
        }
        // The size limit is applied before any of the contents are parsed. Passing it is an error
        // in the log, as a malformed file is, while a file that cannot be opened is only a
        // warning.
        if (const std::string fault = platform::SizeFault(file.Size(), max_model_file_bytes); !fault.empty())
        {
            serial::Logger().error("Model file \"{}\" is refused, it loads empty: {}", serial::Printable(path), fault);
            return {};
        }
        return Parse(byte_reader(file.Descriptor(), file.Size()), path);
    }
}
