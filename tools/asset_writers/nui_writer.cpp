/*
 * Checks a model and turns it into the engine's binary model format, then saves it. EncodeModel
 * runs model_check over the whole model first, and the writing functions narrow counts and lengths
 * to 16 bits on the strength of that pass. A single byte_writer then collects meshes, bones,
 * animations and the primitive mode in that order. Node trees and bone sections are reached
 * through offsets that count from the start of this buffer, so it must begin empty and hold the
 * whole file. A field added to the format needs its check and its write together.
 */
#include "nui_writer.h"

#include "asset_file.h"
#include "byte_writer.h"

#include <spdlog/spdlog.h>

#include <limits>
#include <string_view>

namespace corvane::authoring
{
    namespace
    {
        constexpr std::size_t max_count = std::numeric_limits<u16>::max();
        // 16-bit indices reach vertices 0 to 65535.
        constexpr std::size_t max_vertices = std::size_t{std::numeric_limits<u16>::max()} + 1;

        // Every check that would make the engine refuse or misread the file, made before a
        // byte is written so that a bad model never produces a file.
        class model_check
        {
        public:
            // Starts true and is only ever cleared, so one failed check condemns the model
            // whatever the later ones find.
            bool ok = true;

            void Count(std::size_t count, std::string_view what)
            {
                if (count > max_count) Fail("{} {} exceed the 16-bit count", count, what);
            }
            void Text(const std::string& text)
            {
                if (text.size() > max_count) Fail("a text of {} bytes exceeds the 16-bit length", text.size());
            }
            // Takes 64 bits so that signed vertex ids and unsigned bone ids both arrive unchanged:
            // -1 stays negative, and a huge u32 stays huge instead of wrapping into range.
            void BoneId(i64 id, std::string_view owner)
            {
                if (id < 0 || id >= static_cast<i64>(max_bones)) Fail("{} uses bone id {}, outside 0 to {}", owner, id, max_bones - 1);
            }

            void Mesh(const nui_mesh& mesh, std::size_t number)
            {
                if (mesh.vertices.size() > max_vertices)
                    Fail("mesh {} has {} vertices, more than 16-bit indices reach", number, mesh.vertices.size());
                // An index equal to the vertex count already fails: with 3 vertices, only 0 to 2
                // are valid. A mesh without vertices can therefore have no indices.
                for (u16 index : mesh.indices)
                    if (index >= mesh.vertices.size())
                    {
                        Fail("mesh {} has index {} past its {} vertices", number, index, mesh.vertices.size());
                        break;
                    }
                // Only a slot with id 0 and weight 0 is skipped as unused. An id of 120 is refused
                // even at weight 0, since it would still be written to the file.
                for (const nui_vertex& vertex : mesh.vertices)
                    for (int slot = 0; slot < bones_per_vertex; ++slot)
                        if (vertex.bone_weights[slot] != 0.0f || vertex.bone_ids[slot] != 0)
                            BoneId(vertex.bone_ids[slot], "a vertex");
                const nui_material& m = mesh.material;
                // The same strings that the writing Mesh function stores; one added there but not
                // here would have its length cut to 16 bits unchecked.
                for (const std::string* text : {&m.name, &m.ambient_key, &m.ambient_path, &m.diffuse_key, &m.diffuse_path,
                                                &m.normal_key, &m.normal_path, &m.specular_key, &m.specular_path})
                    Text(*text);
            }

            void Bones(const std::vector<nui_bone>& bones)
            {
                Count(bones.size(), "bones");
                for (const nui_bone& bone : bones)
                {
                    Text(bone.name);
                    BoneId(bone.id, bone.name);
                }
            }

            // Visits the tree as the writing Node function does, so each name and child count is
            // tested before it is narrowed.
            void Node(const nui_node& node)
            {
                Text(node.name);
                Count(node.children.size(), "children");
                for (const nui_node& child : node.children) Node(child);
            }

            // Key lists are not counted here: their lengths are stored in 32 bits, and a list too
            // long for that also pushes the file over the size limit at the end of EncodeModel.
            void Animation(const nui_animation& animation)
            {
                Text(animation.name);
                Count(animation.channels.size(), "channels");
                for (const nui_channel& channel : animation.channels)
                {
                    Text(channel.name);
                    BoneId(channel.id, channel.name);
                }
                Node(animation.root);
                Bones(animation.bones);
            }

            template <typename... Args>
            void Fail(fmt::format_string<Args...> format, Args&&... args)
            {
                // Logs the first problem only; the checks carry on, but later failures are silent.
                if (ok) spdlog::error("Model not written: {}", fmt::format(format, std::forward<Args>(args)...));
                ok = false;
            }
        };

        // A 16-bit byte length, then the bytes with no terminator: "Lamp" takes 6 bytes, and an
        // empty string is just a zero length.
        void String(byte_writer& out, const std::string& text)
        {
            out.U16(static_cast<u16>(text.size()));
            out.Raw(text);
        }

        // Writes 22 values of 4 bytes, which must add up to nui_vertex_size because Mesh computes
        // its length prefix from that constant. Going field by field keeps struct padding and host
        // byte order out of the file.
        void Vertex(byte_writer& out, const nui_vertex& v)
        {
            for (int i = 0; i < 3; ++i) out.F32(v.position[i]);
            for (int i = 0; i < 3; ++i) out.F32(v.normal[i]);
            for (int i = 0; i < 2; ++i) out.F32(v.uv[i]);
            for (int i = 0; i < 3; ++i) out.F32(v.tangent[i]);
            for (int i = 0; i < 3; ++i) out.F32(v.bitangent[i]);
            for (int i = 0; i < 4; ++i) out.I32(v.bone_ids[i]);
            for (int i = 0; i < 4; ++i) out.F32(v.bone_weights[i]);
        }

        void Mesh(byte_writer& out, const nui_mesh& mesh)
        {
            // Both prefixes are lengths in bytes, not counts: a single triangle with 3 vertices
            // stores 264 here and 6 before its indices.
            out.U32(static_cast<u32>(mesh.vertices.size() * nui_vertex_size));
            for (const nui_vertex& vertex : mesh.vertices) Vertex(out, vertex);
            out.U32(static_cast<u32>(mesh.indices.size() * sizeof(u16)));
            for (u16 index : mesh.indices) out.U16(index);
            // Normal before specular: the file's own order, not the material's.
            const nui_material& m = mesh.material;
            for (const std::string* text : {&m.name, &m.ambient_key, &m.ambient_path, &m.diffuse_key, &m.diffuse_path,
                                            &m.normal_key, &m.normal_path, &m.specular_key, &m.specular_path})
                String(out, *text);
        }

        void Bone(byte_writer& out, const nui_bone& bone)
        {
            String(out, bone.name);
            out.U32(bone.id);
            out.Matrix(bone.offset);
        }

        // A node is found through its own offset: its child table lies right after its name
        // and child count, and each child is written (depth first) right after its parent's
        // table, whose slots are filled in as the children are placed.
        void Node(byte_writer& out, const nui_node& node)
        {
            // For a root called "root" at offset 0 with leaves "a" and "b", the matrix, name and
            // count fill 72 bytes. The table takes 72 to 79, so "a" starts at 80. It is 64 + 3 + 2
            // = 69 bytes long, which puts "b" at 149; the slots end up holding 80 and 149.
            out.Matrix(node.transform);
            String(out, node.name);
            out.U16(static_cast<u16>(node.children.size()));
            const std::size_t table = out.Size();
            // All slots are laid down before any child, as a child's own subtree would otherwise
            // split the table.
            for (std::size_t i = 0; i < node.children.size(); ++i) out.U32(0);
            for (std::size_t i = 0; i < node.children.size(); ++i)
            {
                // Must come before the recursive call, while the buffer's end is still the place
                // where the child begins.
                out.PatchU32(table + 4 * i, static_cast<u32>(out.Size()));
                Node(out, node.children[i]);
            }
        }

        void Channel(byte_writer& out, const nui_channel& channel)
        {
            // Each list is preceded by its length in bytes: 16 per position or scale key (three
            // floats and the time), 20 per rotation key (four floats and the time). Changing what
            // a key writes means changing its factor too.
            out.U32(static_cast<u32>(channel.positions.size() * 16));
            for (const nui_position_key& key : channel.positions)
            {
                for (int i = 0; i < 3; ++i) out.F32(key.position[i]);
                out.F32(key.time);
            }
            out.U32(static_cast<u32>(channel.rotations.size() * 20));
            for (const nui_rotation_key& key : channel.rotations)
            {
                // Components are named one by one because the file wants w last, while glm's
                // constructor takes it first.
                out.F32(key.rotation.x);
                out.F32(key.rotation.y);
                out.F32(key.rotation.z);
                out.F32(key.rotation.w);
                out.F32(key.time);
            }
            out.U32(static_cast<u32>(channel.scales.size() * 16));
            for (const nui_scale_key& key : channel.scales)
            {
                for (int i = 0; i < 3; ++i) out.F32(key.scale[i]);
                out.F32(key.time);
            }
            out.Matrix(channel.local_transform);
            String(out, channel.name);
            out.U32(channel.id);
        }

        void Animation(byte_writer& out, const nui_animation& animation)
        {
            String(out, animation.name);
            out.F32(animation.duration);
            out.F32(animation.ticks_per_second);
            out.U16(static_cast<u16>(animation.channels.size()));
            for (const nui_channel& channel : animation.channels) Channel(out, channel);
            // The hierarchy offset names its own position; the root node follows the two offsets.
            const std::size_t hierarchy = out.ReserveU32();
            out.PatchU32(hierarchy, static_cast<u32>(hierarchy));
            // The bones come after a tree whose size is unknown until it is written, so their
            // offset is reserved now and patched below. With the hierarchy offset at 100, this one
            // lies at 104 and the root node at 108.
            const std::size_t bone_section = out.ReserveU32();
            Node(out, animation.root);
            out.PatchU32(bone_section, static_cast<u32>(out.Size()));
            out.U16(static_cast<u16>(animation.bones.size()));
            for (const nui_bone& bone : animation.bones) Bone(out, bone);
        }
    }

    std::optional<std::vector<u8>> EncodeModel(const nui_model& model)
    {
        model_check check;
        check.Count(model.meshes.size(), "meshes");
        for (std::size_t i = 0; i < model.meshes.size(); ++i) check.Mesh(model.meshes[i], i);
        check.Bones(model.bones);
        check.Count(model.animations.size(), "animations");
        for (const nui_animation& animation : model.animations) check.Animation(animation);
        if (model.primitive_mode != primitive_triangles && model.primitive_mode != primitive_triangle_strip)
            check.Fail("primitive mode {} is neither triangles (4) nor a triangle strip (5)", model.primitive_mode);
        // Nothing has been written yet, and from here on the 16-bit casts can't lose anything.
        if (!check.ok) return std::nullopt;

        byte_writer out;
        // The file opens directly with the mesh count; there is no signature or version before it.
        out.U16(static_cast<u16>(model.meshes.size()));
        for (const nui_mesh& mesh : model.meshes) Mesh(out, mesh);
        out.U16(static_cast<u16>(model.bones.size()));
        for (const nui_bone& bone : model.bones) Bone(out, bone);
        out.U16(static_cast<u16>(model.animations.size()));
        for (const nui_animation& animation : model.animations) Animation(out, animation);
        out.U32(model.primitive_mode);

        // Offsets are 32-bit: past 4 GiB they would wrap.
        if (out.Size() > std::numeric_limits<u32>::max())
        {
            // Earlier failures have already returned, so ok is still true and this message does
            // get logged.
            check.Fail("{} bytes exceed what 32-bit offsets address", out.Size());
            return std::nullopt;
        }
        return out.Take();
    }

    bool WriteModelFile(const std::filesystem::path& path, const nui_model& model)
    {
        // The whole file is built in memory first, so a refused model never reaches SaveFile and
        // an existing file stays as it was.
        const auto bytes = EncodeModel(model);
        if (!bytes)
        {
            spdlog::error("\"{}\" was not written", path.string());
            return false;
        }
        return SaveFile(path, *bytes);
    }
}
