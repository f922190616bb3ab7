/*
 * Turns a described model into .nui bytes in one pass in file order: meshes, bone table,
 * animations, primitive mode. Offsets that are not known when their field is reached are written
 * as zero and patched once the target has been placed. While writing, the builder notes where
 * records begin, so that a test can overwrite one field of the finished bytes. BuildNui is the
 * short way when those positions are not needed, and SampleModel supplies the usual input.
 */
#pragma once
#include "assets/byte_writer.h"
#include "assets/model.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes .nui model files from a plain description, independently of the engine's reader, so
// tests can hand the reader well-formed files and break them on purpose.
namespace assets_test
{
    using corvane::assets::bone_channel;
    using corvane::assets::vertex;

    // Tests fill these structs with positional braces, so the order of members matters. With
    // transform last, {"Leaf"} or {"Link", {...}} leaves it as identity.
    struct test_node
    {
        std::string name;
        std::vector<test_node> children;
        glm::mat4 transform{1.0f};
    };

    struct test_mesh
    {
        std::vector<vertex> vertices;
        std::vector<std::uint16_t> indices;
        std::string material;
        // In file order: ambient key and path, diffuse, normal, specular.
        std::array<std::string, 8> textures;
        // Bytes counted and written after the vertices and after the indices, to make counts
        // that are not whole records.
        std::uint32_t extra_vertex_bytes = 0;
        std::uint32_t extra_index_bytes = 0;
    };

    struct test_bone
    {
        std::string name;
        std::uint32_t id = 0;
        glm::mat4 offset{1.0f};
    };

    // The bone table here is written after the node tree and is independent of the model's own
    // table; nothing makes the two agree.
    struct test_animation
    {
        std::string name;
        float duration = 10.0f;
        float ticks_per_second = 25.0f;
        std::vector<bone_channel> channels;
        test_node root;
        std::vector<test_bone> bones;
    };

    struct test_model
    {
        std::vector<test_mesh> meshes;
        std::vector<test_bone> bones;
        std::vector<test_animation> animations;
        // The GL value for a plain triangle list, written to the file unchanged.
        std::uint32_t primitive_mode = 4;
        // Every node but the root written after its children, so child offsets point back.
        bool children_first = false;
    };

    inline vertex MakeVertex(float x, float y, float z, glm::ivec4 bones = glm::ivec4(0), glm::vec4 weights = glm::vec4(0.0f))
    {
        // Vertices are written and compared as raw bytes, so members not set below need a defined
        // value too.
        vertex v{};
        v.position = {x, y, z};
        v.normal = {0.0f, 0.0f, 1.0f};
        v.tex_coords = {x, y};
        v.bone_ids = bones;
        v.bone_weights = weights;
        return v;
    }

    class nui_builder
    {
    public:
        // Keeps a reference, so the model must outlive the builder. Changes made to it before
        // Build still reach the file.
        explicit nui_builder(const test_model& model)
            : m_model(model)
        {
        }

        // Meant for one call per builder: neither the output nor the offset lists are cleared, so
        // a second call would append another file behind the first.
        std::vector<std::uint8_t> Build()
        {
            // Counts are 16 bits wide in the file, so 65536 meshes would be written as 0.
            out.U16(static_cast<std::uint16_t>(m_model.meshes.size()));
            for (const test_mesh& mesh : m_model.meshes) Mesh(mesh);
            Bones(m_model.bones);
            animation_count_offset = out.Here();
            out.U16(static_cast<std::uint16_t>(m_model.animations.size()));
            for (const test_animation& animation : m_model.animations) Animation(animation);
            out.U32(m_model.primitive_mode);
            return out.bytes;
        }

        // Where records went, in writing order, for tests that corrupt them.
        std::vector<std::size_t> hierarchy_fields;
        // Runs on across animations: with five nodes in each sample tree, entry 5 is the root of
        // the second animation.
        std::vector<std::size_t> node_offsets;
        // The 16-bit child count sits in the 2 bytes before each table. A leaf's table has no
        // entries, so its offset is that of whatever follows.
        std::vector<std::size_t> child_tables; // of every node, in the order of node_offsets
        // Each names the byte count of the position keys, the first field of a channel.
        std::vector<std::size_t> channel_offsets;
        std::vector<std::size_t> mesh_offsets;
        // Each names the 16-bit length in front of the material name.
        std::vector<std::size_t> material_offsets;
        std::size_t animation_count_offset = 0;

    private:
        void Mesh(const test_mesh& mesh)
        {
            mesh_offsets.push_back(out.Here());
            // The extra bytes are counted here and really written below, so the index count still
            // follows where the reader expects it.
            out.U32(static_cast<std::uint32_t>(mesh.vertices.size() * sizeof(vertex) + mesh.extra_vertex_bytes));
            out.Raw(mesh.vertices.data(), mesh.vertices.size() * sizeof(vertex));
            out.bytes.resize(out.Here() + mesh.extra_vertex_bytes, 0);
            out.U32(static_cast<std::uint32_t>(mesh.indices.size() * 2 + mesh.extra_index_bytes));
            out.Raw(mesh.indices.data(), mesh.indices.size() * 2);
            out.bytes.resize(out.Here() + mesh.extra_index_bytes, 0);
            material_offsets.push_back(out.Here());
            out.Str(mesh.material);
            for (const std::string& text : mesh.textures) out.Str(text);
        }

        void Bones(const std::vector<test_bone>& bones)
        {
            out.U16(static_cast<std::uint16_t>(bones.size()));
            for (const test_bone& bone : bones)
            {
                out.Str(bone.name);
                out.U32(bone.id);
                out.Matrix(bone.offset);
            }
        }

        // The size in front is in bytes, not keys: two position keys of 16 bytes give 32. Keys are
        // copied as they lie in memory, so the layout of the struct is the layout in the file.
        template <typename Key>
        void Keys(const std::vector<Key>& keys)
        {
            out.U32(static_cast<std::uint32_t>(keys.size() * sizeof(Key)));
            out.Raw(keys.data(), keys.size() * sizeof(Key));
        }

        void Animation(const test_animation& animation)
        {
            out.Str(animation.name);
            out.F32(animation.duration);
            out.F32(animation.ticks_per_second);
            out.U16(static_cast<std::uint16_t>(animation.channels.size()));
            for (const bone_channel& channel : animation.channels)
            {
                channel_offsets.push_back(out.Here());
                Keys(channel.positions);
                Keys(channel.rotations);
                Keys(channel.scales);
                out.Matrix(channel.local_transform);
                out.Str(channel.name);
                out.U32(channel.id);
            }
            const std::size_t hierarchy = out.Here();
            hierarchy_fields.push_back(hierarchy);
            // The field holds its own position; the reader refuses a file where this value is
            // anything else.
            out.U32(static_cast<std::uint32_t>(hierarchy));
            out.U32(0); // bone section offset, patched below
            // The root bypasses Node, so it directly follows the two offsets even when
            // children_first is set.
            const std::size_t root_table = NodeHead(animation.root);
            std::vector<std::uint32_t> children;
            for (const test_node& child : animation.root.children) children.push_back(Node(child));
            PatchTable(root_table, children);
            // The end of the tree is known only once all nodes have been written, which is why the
            // bone section offset is filled in this late.
            out.PatchU32(hierarchy + 4, static_cast<std::uint32_t>(out.Here()));
            Bones(animation.bones);
        }

        // Writes a node's matrix, name and a child table to patch; returns the table's offset.
        std::size_t NodeHead(const test_node& node)
        {
            node_offsets.push_back(out.Here());
            out.Matrix(node.transform);
            out.Str(node.name);
            out.U16(static_cast<std::uint16_t>(node.children.size()));
            const std::size_t table = out.Here();
            child_tables.push_back(table);
            // Reserves 4 bytes per child, so that patching later does not move anything already
            // written.
            for (std::size_t i = 0; i < node.children.size(); ++i) out.U32(0);
            return table;
        }

        // Takes one offset per child, in child order; a longer list would overwrite what follows
        // the table.
        void PatchTable(std::size_t table, const std::vector<std::uint32_t>& children)
        {
            for (std::size_t i = 0; i < children.size(); ++i) out.PatchU32(table + 4 * i, children[i]);
        }

        // Returns the node's offset.
        std::uint32_t Node(const test_node& node)
        {
            std::vector<std::uint32_t> children;
            // Going down before writing the node itself puts the deepest one first: below Root the
            // order becomes Head, Spine, Root.
            if (m_model.children_first)
                for (const test_node& child : node.children) children.push_back(Node(child));
            // Taken after the branch above, because children written there have moved the current
            // position.
            const auto offset = static_cast<std::uint32_t>(out.Here());
            const std::size_t table = NodeHead(node);
            if (!m_model.children_first)
                for (const test_node& child : node.children) children.push_back(Node(child));
            PatchTable(table, children);
            return offset;
        }

        const test_model& m_model;
        byte_writer out;
    };

    // A temporary model may be passed, since it lives until the whole calling expression has
    // finished.
    inline std::vector<std::uint8_t> BuildNui(const test_model& model) { return nui_builder(model).Build(); }

    // A small skinned model: two meshes sharing a material, a bone table of three, and two
    // animations with channels and a node tree two levels deep.
    inline test_model SampleModel()
    {
        test_model model;
        test_mesh body;
        // Bone id -1 appears here with weight 0, so the sample covers the lowest id the reader
        // accepts.
        body.vertices = {MakeVertex(0, 0, 0, {0, 1, -1, -1}, {0.5f, 0.5f, 0, 0}), MakeVertex(1, 0, 0, {1, 0, 0, 0}, {1, 0, 0, 0}),
                         MakeVertex(0, 1, 0, {2, 0, 0, 0}, {1, 0, 0, 0})};
        body.indices = {0, 1, 2};
        body.material = "Body";
        body.textures = {"BodyAmbient", "textures/Body/ambient.dds", "BodyDiffuse", "textures/Body/diffuse.dds",
                         "BodyNormal",  "textures/Body/normal.dds",  "BodySpecular", "textures/Body/specular.dds"};
        test_mesh hat = body;
        // Bone id 99 is the highest one accepted. The fourth vertex is also what makes index 3
        // valid in the list below.
        hat.vertices.push_back(MakeVertex(1, 1, 0, {99, 0, 0, 0}, {1, 0, 0, 0}));
        hat.indices = {0, 1, 2, 2, 1, 3};
        model.meshes = {body, hat};
        model.bones = {{"Root", 0, glm::mat4(2.0f)}, {"Spine", 1}, {"Head", 2}};

        bone_channel spine;
        // Two positions, three rotations and one scale: different lengths reveal key arrays that
        // were mixed up.
        spine.positions = {{{0, 0, 0}, 0.0f}, {{0, 1, 0}, 5.0f}};
        spine.rotations = {{glm::quat(1, 0, 0, 0), 0.0f}, {glm::quat(0.7071f, 0.7071f, 0, 0), 5.0f}, {glm::quat(0, 0, 1, 0), 9.0f}};
        spine.scales = {{{1, 1, 1}, 0.0f}};
        spine.local_transform = glm::mat4(3.0f);
        spine.name = "Spine";
        spine.id = 1;
        bone_channel head = spine;
        head.name = "Head";
        head.id = 2;
        // Leaves a channel with an empty key array, so a byte count of zero is read as well.
        head.positions.clear();

        // Armature holds Root and Light, Root holds Spine, and Spine holds Head. Tests that pick
        // nodes by number depend on this shape.
        test_node tree{"Armature", {{"Root", {{"Spine", {{"Head", {}}}}}}, {"Light", {}}}};
        // The corruptions reach into these by index: the second channel of Idle and the first bone
        // of Walk have to exist.
        model.animations = {
            {"Armature|Idle", 20.0f, 24.0f, {spine, head}, tree, {{"Spine", 1}, {"Head", 2}}},
            {"Armature|Walk", 8.5f, 30.0f, {head}, tree, {{"Head", 2, glm::mat4(4.0f)}}},
        };
        return model;
    }
}
