/*
 * Pins the bytes that EncodeModel makes of a model and the models it refuses. Small models built
 * by hand go through Encode, and byte_reader reads the result back at offsets worked out from the
 * layout. Strings vary in length, so the tests carry a running offset that String moves past the
 * text it reads, while the number reads leave it to be advanced by hand. The refusal table spoils
 * a good model in one respect at a time, and the last test carries refusal through to the file on
 * disk.
 */
#include "nui_writer.h"

#include "byte_reader.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
    using namespace corvane::authoring;
    using checks::byte_reader;

    // A refusal is reported with EXPECT, since gtest's ASSERT macros return without a value and
    // can't stand in a function that returns one. The caller then goes on with an empty vector.
    std::vector<u8> Encode(const nui_model& model)
    {
        auto bytes = EncodeModel(model);
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(std::vector<u8>{});
    }

    // Vertex i is bound wholly to bone i, so the indices 0, 1, 2 and the ids stay within what the
    // encoder accepts.
    nui_mesh Triangle()
    {
        nui_mesh mesh;
        for (int i = 0; i < 3; ++i)
        {
            nui_vertex v;
            // Vertex 1 comes out as (1, 2, 3) with u 0.25, so a swapped pair of position fields
            // shows when it is read back.
            v.position = {f32(i), 2.0f * i, 3.0f * i};
            v.normal = {0, 0, 1};
            v.uv = {0.25f * i, 0.5f};
            v.tangent = {1, 0, 0};
            v.bitangent = {0, 1, 0};
            v.bone_ids = {i, 0, 0, 0};
            v.bone_weights = {1, 0, 0, 0};
            mesh.vertices.push_back(v);
        }
        mesh.indices = {0, 1, 2};
        // Specular comes before normal here, but the encoded record holds them the other way
        // round. Distinct strings in every slot let the mesh test tell the two orders apart.
        mesh.material = {"Mat", "AmbKey", "amb.dds", "DifKey", "dif.dds", "SpecKey", "spec.dds", "NormKey", "norm.dds"};
        return mesh;
    }

    nui_node Node(std::string name, std::vector<nui_node> children = {})
    {
        nui_node node;
        node.name = std::move(name);
        // The x shift is the length of the name, 3 for "Hip" and 8 for "Armature", so that
        // transforms differ between most nodes. It must read node.name, as the parameter has been
        // moved from by now.
        node.transform = glm::translate(glm::mat4(1.0f), glm::vec3(float(node.name.size()), 0, 0));
        node.children = std::move(children);
        return node;
    }

    TEST(NuiWriter, EmptyModelIsThreeZeroCountsAndThePrimitiveMode)
    {
        // Three 16-bit counts take 6 bytes and the 32-bit mode 4 more. The lowest byte comes
        // first, so the default mode, triangles, begins with the 4.
        const std::vector<u8> bytes = Encode({});
        EXPECT_EQ(bytes, (std::vector<u8>{0, 0, 0, 0, 0, 0, 4, 0, 0, 0}));
    }

    TEST(NuiWriter, MeshRecordHoldsVerticesIndicesAndNineStringsNormalBeforeSpecular)
    {
        nui_model model;
        model.meshes.push_back(Triangle());
        model.primitive_mode = primitive_triangle_strip;
        const std::vector<u8> bytes = Encode(model);
        const byte_reader in{bytes};

        EXPECT_EQ(in.U16(0), 1);
        // The vertex array is prefixed by its size in bytes, not its count: 3 vertices of 88 bytes
        // make 264. A vertex is 12 + 12 + 8 + 12 + 12 bytes of floats, then four 4-byte bone ids
        // and four weights.
        EXPECT_EQ(in.U32(2), 3u * 88u);
        const std::size_t second = 6 + 88; // the second vertex, field by field
        EXPECT_EQ(in.F32(second + 0), 1.0f);
        EXPECT_EQ(in.F32(second + 4), 2.0f);
        EXPECT_EQ(in.F32(second + 8), 3.0f);
        EXPECT_EQ(in.F32(second + 20), 1.0f); // normal z
        EXPECT_EQ(in.F32(second + 24), 0.25f); // u
        EXPECT_EQ(in.F32(second + 32), 1.0f); // tangent x
        EXPECT_EQ(in.F32(second + 48), 1.0f); // bitangent y
        EXPECT_EQ(in.I32(second + 56), 1); // first bone id
        EXPECT_EQ(in.F32(second + 72), 1.0f); // first weight

        // The vertices end at 6 + 264 = 270. The index array also opens with a byte count, 6 for
        // three 16-bit indices, so the strings begin at 280.
        std::size_t at = 6 + 3 * 88;
        EXPECT_EQ(in.U32(at), 6u);
        EXPECT_EQ(in.U16(at + 4), 0);
        EXPECT_EQ(in.U16(at + 6), 1);
        EXPECT_EQ(in.U16(at + 8), 2);
        at += 10;
        for (const char* expected : {"Mat", "AmbKey", "amb.dds", "DifKey", "dif.dds", "NormKey", "norm.dds", "SpecKey", "spec.dds"})
            EXPECT_EQ(in.String(at), expected);
        EXPECT_EQ(in.U16(at), 0); // bones
        EXPECT_EQ(in.U16(at + 2), 0); // animations
        EXPECT_EQ(in.U32(at + 4), 5u);
        EXPECT_EQ(bytes.size(), at + 8);
    }

    TEST(NuiWriter, BoneRecordIsNameIdAndColumnMajorOffset)
    {
        nui_model model;
        glm::mat4 offset(1.0f);
        offset[3] = glm::vec4(7, 8, 9, 1); // translation: the fourth column
        model.bones.push_back({"Hip", 42, offset});
        const std::vector<u8> bytes = Encode(model);
        const byte_reader in{bytes};
        // Skips the mesh count, which is zero and has no records after it.
        std::size_t at = 2;
        EXPECT_EQ(in.U16(at), 1);
        at += 2;
        EXPECT_EQ(in.String(at), "Hip");
        EXPECT_EQ(in.U32(at), 42u);
        EXPECT_EQ(in.Matrix(at + 4), offset);
        // Columns are stored one after another, so the fourth starts 12 floats, or 48 bytes, into
        // the matrix.
        EXPECT_EQ(in.F32(at + 4 + 48), 7.0f);
        EXPECT_EQ(bytes.size(), at + 4 + 64 + 2 + 4);
    }

    // Walks the node record at the offset by the layout: transform, name, child count, then
    // child offsets; every child must begin exactly where its offset points.
    void ExpectNodeAt(const byte_reader& in, std::size_t offset, const nui_node& node, std::size_t& records)
    {
        // Counted across the whole recursion, so the caller can check that every node of the tree
        // was visited.
        ++records;
        EXPECT_EQ(in.Matrix(offset), node.transform) << node.name;
        std::size_t at = offset + 64;
        EXPECT_EQ(in.String(at), node.name);
        // The name's 16-bit length follows the 64-byte transform. For "Hip" the child count is
        // then at offset + 69 and the first child offset at offset + 71.
        ASSERT_EQ(at, offset + 66 + node.name.size());
        ASSERT_EQ(in.U16(at), node.children.size()) << node.name;
        for (std::size_t i = 0; i < node.children.size(); ++i)
        {
            const u32 child = in.U32(offset + 68 + node.name.size() + 4 * i);
            // Child offsets count from the start of the file, not from the parent. A wild one must
            // stop here, before the recursion reads through it.
            ASSERT_LT(child, in.bytes.size());
            ExpectNodeAt(in, child, node.children[i], records);
        }
    }

    TEST(NuiWriter, AnimationRecordPointsAtItsNodeTreeAndBoneSection)
    {
        nui_animation animation;
        animation.name = "Armature|Walk";
        animation.duration = 24.0f;
        animation.ticks_per_second = 30.0f;
        nui_channel channel;
        channel.name = "Leg";
        channel.id = 3;
        channel.positions = {{{1, 2, 3}, 0.0f}, {{4, 5, 6}, 12.0f}};
        // glm's constructor takes w first, so this is w 0.5 and x 0.1, which the file holds in the
        // opposite places.
        channel.rotations = {{glm::quat(0.5f, 0.1f, 0.2f, 0.3f), 6.0f}};
        channel.scales = {};
        animation.channels.push_back(channel);
        animation.root = Node("Armature", {Node("Hip", {Node("Leg"), Node("")}), Node("Head")});
        animation.bones = {{"Leg", 3, glm::mat4(2.0f)}, {"Hip", 1, glm::mat4(1.0f)}};
        nui_model model;
        model.animations.push_back(animation);
        // The same animation twice: offsets that were relative to their own record could pass for
        // the first but not for the second.
        model.animations.push_back(animation);
        model.animations.back().name = "Second";

        const std::vector<u8> bytes = Encode(model);
        const byte_reader in{bytes};
        std::size_t at = 4;
        EXPECT_EQ(in.U16(at), 2);
        at += 2;
        for (const char* name : {"Armature|Walk", "Second"})
        {
            EXPECT_EQ(in.String(at), name);
            EXPECT_EQ(in.F32(at), 24.0f);
            EXPECT_EQ(in.F32(at + 4), 30.0f);
            EXPECT_EQ(in.U16(at + 8), 1);
            // Steps over duration, rate and the channel count, 4 + 4 + 2 bytes.
            at += 10;
            // Channel: key arrays by byte count, quaternions stored x, y, z, w, then time.
            EXPECT_EQ(in.U32(at), 32u);
            EXPECT_EQ(in.F32(at + 4 + 16 + 12), 12.0f);
            at += 4 + 32;
            // One rotation key is four floats and its time, 20 bytes. A position key is three and
            // its time, so two of them made the 32 above.
            EXPECT_EQ(in.U32(at), 20u);
            EXPECT_EQ(in.F32(at + 4), 0.1f);
            EXPECT_EQ(in.F32(at + 16), 0.5f);
            EXPECT_EQ(in.F32(at + 20), 6.0f);
            at += 4 + 20;
            EXPECT_EQ(in.U32(at), 0u);
            // An empty key array is just its zero byte count. The 64 bytes after it are stepped
            // over to reach the channel's name.
            at += 4 + 64;
            EXPECT_EQ(in.String(at), "Leg");
            EXPECT_EQ(in.U32(at), 3u);
            at += 4;

            // The hierarchy offset names its own place; the root follows the two offsets.
            const u32 hierarchy = in.U32(at);
            EXPECT_EQ(hierarchy, at);
            const u32 bone_section = in.U32(at + 4);
            std::size_t records = 0;
            ExpectNodeAt(in, hierarchy + 8, animation.root, records);
            EXPECT_EQ(records, 5u);

            // Jumps by the stored offset instead of adding up node sizes. The next animation, or
            // the primitive mode after the last one, is read from where this section ends, so a
            // wrong offset fails there too.
            at = bone_section;
            EXPECT_EQ(in.U16(at), 2);
            at += 2;
            EXPECT_EQ(in.String(at), "Leg");
            EXPECT_EQ(in.U32(at), 3u);
            EXPECT_EQ(in.Matrix(at + 4), glm::mat4(2.0f));
            at += 4 + 64;
            EXPECT_EQ(in.String(at), "Hip");
            at += 4 + 64;
        }
        EXPECT_EQ(in.U32(at), 4u);
        EXPECT_EQ(bytes.size(), at + 4);
    }

    TEST(NuiWriter, NodeWithEmptyNameAndNoChildrenIs68Bytes)
    {
        nui_model model;
        model.animations.emplace_back();
        const std::vector<u8> bytes = Encode(model);
        // counts 6, name 2, duration and rate 8, channel count 2, offsets 8, node 68, bone count 2, mode 4
        EXPECT_EQ(bytes.size(), 6u + 2 + 8 + 2 + 8 + 68 + 2 + 4);
    }

    struct refusal
    {
        // Also becomes the test's name, so entries must still differ once punctuation and spaces
        // are replaced.
        const char* what;
        // A plain function pointer, so the lambdas in the table can't capture anything.
        void (*spoil)(nui_model&);
    };

    class NuiWriterRefuses : public ::testing::TestWithParam<refusal>
    {
    };

    TEST_P(NuiWriterRefuses, ModelsTheEngineCouldNotRead)
    {
        nui_model model;
        model.meshes.push_back(Triangle());
        model.bones.push_back({"Bone", 0, glm::mat4(1.0f)});
        model.animations.emplace_back();
        // The unspoiled model must encode, or the refusal below could come from something other
        // than the spoiling.
        ASSERT_TRUE(EncodeModel(model).has_value());
        GetParam().spoil(model);
        EXPECT_FALSE(EncodeModel(model).has_value());
    }

    // Size entries go one past the limit: a 16-bit count or length ends at 65535, while 16-bit
    // indices reach 65536 vertices, hence 65537. The negative id sits in a slot of weight zero and
    // is refused all the same.
    INSTANTIATE_TEST_SUITE_P(
        Table, NuiWriterRefuses,
        ::testing::Values(
            refusal{"index past the vertices", [](nui_model& m) { m.meshes[0].indices.push_back(3); }},
            refusal{"more vertices than 16-bit indices reach", [](nui_model& m) { m.meshes[0].vertices.resize(65537); }},
            refusal{"vertex bone id 100", [](nui_model& m) { m.meshes[0].vertices[1].bone_ids[0] = 100; }},
            refusal{"negative vertex bone id", [](nui_model& m) { m.meshes[0].vertices[1].bone_ids[2] = -1; }},
            refusal{"bone id 100", [](nui_model& m) { m.bones[0].id = 100; }},
            refusal{"animation bone id 100", [](nui_model& m) { m.animations[0].bones.push_back({"B", 100, glm::mat4(1.0f)}); }},
            refusal{"channel id 100", [](nui_model& m) { m.animations[0].channels.emplace_back().id = 100; }},
            refusal{"string past 16 bits", [](nui_model& m) { m.meshes[0].material.normal_path.assign(65536, 'a'); }},
            refusal{"node name past 16 bits", [](nui_model& m) { m.animations[0].root.name.assign(65536, 'a'); }},
            refusal{"children past 16 bits", [](nui_model& m) { m.animations[0].root.children.resize(65536); }},
            refusal{"meshes past 16 bits", [](nui_model& m) { m.meshes.resize(65536); }},
            refusal{"primitive mode lines", [](nui_model& m) { m.primitive_mode = 1; }}),
        [](const ::testing::TestParamInfo<refusal>& info) {
            // Gtest takes only letters, digits and underscores in these names, so "bone id 100"
            // becomes "bone_id_100".
            std::string name = info.param.what;
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
            return name;
        });

    // A vertex with no weight at all still needs ids in range, and zero serves as the filler. The
    // model has no bones either, so ids aren't required to match its bone list.
    TEST(NuiWriter, UnusedBoneSlotsMayHoldIdZero)
    {
        nui_model model;
        model.meshes.push_back(Triangle());
        model.meshes[0].vertices[0].bone_weights = glm::vec4(0.0f);
        model.meshes[0].vertices[0].bone_ids = glm::ivec4(0);
        EXPECT_TRUE(EncodeModel(model).has_value());
    }

    TEST(NuiWriter, RefusedModelLeavesTheOldFileInPlace)
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        const auto folder = std::filesystem::temp_directory_path() / ("corvane_nui_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto path = folder / "Model.nui";
        ASSERT_TRUE(WriteModelFile(path, {}));
        nui_model bad;
        bad.primitive_mode = 0;
        EXPECT_FALSE(WriteModelFile(path, bad));
        std::ifstream file(path, std::ios::binary);
        const std::vector<u8> kept{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // Ten bytes is the empty model written first.
        EXPECT_EQ(kept.size(), 10u);
        // Model.nui must be the sole entry, so a refused write may not leave a partial or
        // temporary file beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
        std::filesystem::remove_all(folder);
    }
}
