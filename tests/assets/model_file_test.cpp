/*
 * Checks the model reader by round trip: nui_builder turns a described model into bytes, the
 * reader parses them, and the result is compared with the description. Faulty inputs start from
 * the same sample, either by changing the description before building or by overwriting bytes at
 * offsets the builder recorded. Two outcomes are kept apart: broken framing, a bad bone or channel
 * id or an unsupported primitive mode empties the whole model, while a mesh with bad contents is
 * dropped and the rest stays. Parsing is run on bytes in memory and on files on disk, and
 * log_capture shows whether a refusal named the file.
 */
#include "assets/model_file.h"

#include "assets/nui_builder.h"
#include "serialization/log_capture.h"
#include "serialization/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

namespace
{
    using namespace corvane::assets;
    using namespace assets_test;
    using bytes = std::vector<std::uint8_t>;

    // Labels bytes that are held in memory; the failure tests search the captured log for this
    // exact text.
    constexpr const char* file_name = "models/nui/Sample.nui";

    model_file Parse(const bytes& file) { return ParseModelFile(file, file_name); }

    // True for a refused file and also for a valid file that holds nothing, so tests of refusals
    // look at the log as well. The primitive mode is left out because an empty model still has
    // one, and textures sit in model_file, beside the model.
    bool IsEmpty(const model& read) { return read.meshes.empty() && read.bones.empty() && read.animations.empty(); }

    // Walks both trees in step, so children must come back in the order they were written. The
    // transform and child count checks print the node's name, which locates a mismatch inside the
    // recursion.
    void ExpectSameTree(const node& read, const test_node& written)
    {
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.transform, written.transform) << written.name;
        // Has to be an ASSERT, since the loop below indexes read.children by the written count. It
        // leaves only this call; the callers carry on with the next sibling.
        ASSERT_EQ(read.children.size(), written.children.size()) << written.name;
        for (std::size_t i = 0; i < written.children.size(); ++i) ExpectSameTree(read.children[i], written.children[i]);
    }

    // memcmp must not be handed the null data of an empty vector, even for zero bytes.
    bool SameBytes(const void* a, const void* b, std::size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

    // Compares keys as raw memory, which works because the builder writes key arrays as raw memory
    // too. The three size checks come first so that memcmp cannot run past the end of a shorter
    // array.
    void ExpectSameKeys(const bone_channel& read, const bone_channel& written)
    {
        ASSERT_EQ(read.positions.size(), written.positions.size());
        ASSERT_EQ(read.rotations.size(), written.rotations.size());
        ASSERT_EQ(read.scales.size(), written.scales.size());
        EXPECT_TRUE(SameBytes(read.positions.data(), written.positions.data(), written.positions.size() * sizeof(position_key)));
        EXPECT_TRUE(SameBytes(read.rotations.data(), written.rotations.data(), written.rotations.size() * sizeof(rotation_key)));
        EXPECT_TRUE(SameBytes(read.scales.data(), written.scales.data(), written.scales.size() * sizeof(scale_key)));
        EXPECT_EQ(read.local_transform, written.local_transform);
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.id, written.id);
    }

    TEST(ModelFile, ReadsEveryRecordAsWritten)
    {
        // Kept in a variable because the builder's input is also the expected result for
        // everything below.
        const test_model written = SampleModel();
        const model_file file = Parse(BuildNui(written));
        const model& read = file.contents;

        ASSERT_EQ(read.meshes.size(), 2u);
        // Textures run parallel to the meshes: entry m belongs to mesh m, so both lists must have
        // the same length.
        ASSERT_EQ(file.textures.size(), 2u);
        for (std::size_t m = 0; m < 2; ++m)
        {
            const test_mesh& source = written.meshes[m];
            const mesh& mesh = read.meshes[m];
            ASSERT_EQ(mesh.vertices.size(), source.vertices.size());
            EXPECT_TRUE(SameBytes(mesh.vertices.data(), source.vertices.data(), source.vertices.size() * sizeof(vertex)));
            EXPECT_EQ(mesh.indices, source.indices);
            // The count is in indices, not bytes: 3 for the first mesh and 6 for the second.
            EXPECT_EQ(mesh.index_count, source.indices.size());
            EXPECT_EQ(mesh.material_name, "Body");
            EXPECT_EQ(mesh.vertex_buffer, 0u) << "parsing makes no GL objects";
        }
        // The file lists normal before specular; materials list specular first.
        const material_textures& t = file.textures[0];
        EXPECT_EQ(t.ambient_key, "BodyAmbient");
        EXPECT_EQ(t.ambient_path, "textures/Body/ambient.dds");
        EXPECT_EQ(t.diffuse_key, "BodyDiffuse");
        EXPECT_EQ(t.diffuse_path, "textures/Body/diffuse.dds");
        EXPECT_EQ(t.specular_key, "BodySpecular");
        EXPECT_EQ(t.specular_path, "textures/Body/specular.dds");
        EXPECT_EQ(t.normal_key, "BodyNormal");
        EXPECT_EQ(t.normal_path, "textures/Body/normal.dds");

        ASSERT_EQ(read.bones.size(), 3u);
        // Root is the one bone in the table with an offset other than identity, so this shows that
        // the matrix was read and not left at a default.
        EXPECT_EQ(read.bones.at("Root").offset, glm::mat4(2.0f));
        EXPECT_EQ(read.bones.at("Head").id, 2u);

        ASSERT_EQ(read.animations.size(), 2u);
        // Animations are looked up by name, not by position. If one is missing, at() throws, which
        // the test framework reports as a failure under the traced name.
        for (const test_animation& source : written.animations)
        {
            SCOPED_TRACE(source.name);
            const animation& animation = read.animations.at(source.name);
            EXPECT_EQ(animation.duration, source.duration);
            EXPECT_EQ(animation.ticks_per_second, source.ticks_per_second);
            ASSERT_EQ(animation.channels.size(), source.channels.size());
            for (std::size_t c = 0; c < source.channels.size(); ++c) ExpectSameKeys(animation.channels[c], source.channels[c]);
            ExpectSameTree(animation.root, source.root);
            // Each animation carries its own bone table, separate from the model's: three bones in
            // the model, two in Idle, one in Walk.
            ASSERT_EQ(animation.bones.size(), source.bones.size());
            for (const test_bone& bone : source.bones)
            {
                EXPECT_EQ(animation.bones.at(bone.name).id, bone.id);
                EXPECT_EQ(animation.bones.at(bone.name).offset, bone.offset);
            }
        }
        EXPECT_EQ(read.primitive_mode, primitive_triangles);
    }

    TEST(ModelFile, QuaternionsKeepTheirComponentOrder)
    {
        test_model written = SampleModel();
        // The glm::quat constructor takes w first, so this is w 0.4, x 0.1, y 0.2, z 0.3. Four
        // different values make any swap of components visible in the checks below.
        written.animations[0].channels[0].rotations = {{glm::quat(0.4f, 0.1f, 0.2f, 0.3f), 2.0f}};
        const model read = Parse(BuildNui(written)).contents;
        const rotation_key& key = read.animations.at("Armature|Idle").channels[0].rotations[0];
        EXPECT_EQ(key.rotation.x, 0.1f);
        EXPECT_EQ(key.rotation.y, 0.2f);
        EXPECT_EQ(key.rotation.z, 0.3f);
        EXPECT_EQ(key.rotation.w, 0.4f);
        EXPECT_EQ(key.time, 2.0f);
    }

    TEST(ModelFile, EmptyModelIsTenBytes)
    {
        const bytes file = BuildNui(test_model{.primitive_mode = 5});
        // Three 16-bit counts of zero (meshes, bones, animations) take 6 bytes, and the 32-bit
        // primitive mode takes 4.
        ASSERT_EQ(file.size(), 10u);
        const model read = Parse(file).contents;
        EXPECT_TRUE(IsEmpty(read));
        // The file stores the GL value itself: the 5 written above is a triangle strip.
        EXPECT_EQ(read.primitive_mode, primitive_triangle_strip);
    }

    TEST(ModelFile, LeafNodeWithEmptyNameIs68Bytes)
    {
        test_model written;
        written.animations = {{"Pose", 1.0f, 1.0f, {}, test_node{}, {}}};
        nui_builder builder(written);
        const bytes file = builder.Build();
        // Root node, then the bone section right after it.
        std::uint32_t bones_offset;
        // The hierarchy field is a pair of 32-bit offsets: its own position, then that of the bone
        // section. Adding 4 picks the second. memcpy is used because file offsets need not be
        // aligned.
        std::memcpy(&bones_offset, file.data() + builder.hierarchy_fields[0] + 4, 4);
        // The matrix takes 64 bytes, the length of the empty name 2 and the child count 2. A leaf
        // has no child table, so the bone section follows directly.
        EXPECT_EQ(bones_offset - builder.node_offsets[0], 68u);
        const model read = Parse(file).contents;
        ASSERT_TRUE(read.animations.contains("Pose"));
        EXPECT_TRUE(read.animations.at("Pose").root.children.empty());
    }

    TEST(ModelFile, FirstOfTwoSameNamedAnimationsOrBonesStays)
    {
        test_model written = SampleModel();
        // Both animations are now "Armature|Idle". Their durations differ, 20 and 8.5, which tells
        // below which one was kept.
        written.animations[1].name = written.animations[0].name;
        // A second Spine with id 7 follows the one with id 1, and the next line does the same for
        // Head inside an animation. The rule is thus checked for the model's table and the
        // animation's table alike.
        written.bones.push_back({"Spine", 7});
        written.animations[0].bones.push_back({"Head", 9});
        const model read = Parse(BuildNui(written)).contents;
        ASSERT_EQ(read.animations.size(), 1u);
        const animation& kept = read.animations.at("Armature|Idle");
        EXPECT_EQ(kept.duration, 20.0f);
        EXPECT_EQ(kept.bones.at("Head").id, 2u);
        EXPECT_EQ(read.bones.at("Spine").id, 1u);
    }

    TEST(ModelFile, ChildOffsetsMayPointBackwards)
    {
        test_model written = SampleModel();
        written.children_first = true;
        nui_builder builder(written);
        const bytes file = builder.Build();
        // "Head" is written before "Spine", its parent.
        ASSERT_LT(builder.node_offsets[1], builder.node_offsets[2]);
        const model read = Parse(file).contents;
        // Comparing the whole tree shows that the reader follows the stored offsets and does not
        // assume that nodes lie in reading order.
        ExpectSameTree(read.animations.at("Armature|Idle").root, written.animations[0].root);
    }

    TEST(ModelFile, EveryTruncationLoadsEmpty)
    {
        const bytes whole = BuildNui(SampleModel());
        serial_test::log_capture log;
        // Stops short of the full size, which would load. Even the longest cut loses a byte of the
        // primitive mode, the last field, so every prefix is incomplete.
        for (std::size_t size = 0; size < whole.size(); ++size)
        {
            const bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_TRUE(IsEmpty(Parse(cut).contents)) << "cut at " << size;
        }
        EXPECT_NE(log.Text().find(file_name), std::string::npos);
    }

    // A sample file with one thing broken; the reader must refuse the whole file.
    struct corruption
    {
        const char* fault;
        // Runs before the build, for values the builder writes as given, such as ids and the
        // primitive mode. Null when unused.
        std::function<void(test_model&)> change_model;
        // Runs on the finished bytes, for counts and offsets the builder works out by itself and
        // so cannot be told to get wrong. It needs the builder to find where a record went.
        std::function<void(bytes&, const nui_builder&)> change_bytes;
    };

    // Overwrites in place, so the file keeps its length and the records after it stay where they
    // were. The position is not checked against the size; callers pass offsets of records that
    // exist.
    void PutU32(bytes& file, std::size_t at, std::uint32_t value) { std::memcpy(file.data() + at, &value, 4); }
    void PutU16(bytes& file, std::size_t at, std::uint16_t value) { std::memcpy(file.data() + at, &value, 2); }

    // Node offsets of the first animation in writing order: Armature, Root, Spine, Head, Light.
    const std::vector<corruption> corruptions = {
        {"a child offset naming an ancestor", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.child_tables[2], static_cast<std::uint32_t>(b.node_offsets[0])); }},
        {"a child offset naming its own node", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.child_tables[1], static_cast<std::uint32_t>(b.node_offsets[1])); }},
        {"two children at one offset", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.child_tables[0] + 4, static_cast<std::uint32_t>(b.node_offsets[1])); }},
        {"a child offset past the end", nullptr, [](bytes& f, const nui_builder& b) { PutU32(f, b.child_tables[0], 0xFFFFFFF0u); }},
        {"a child offset at the last byte", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.child_tables[0], static_cast<std::uint32_t>(f.size() - 1)); }},
        {"a child count beyond the file", nullptr, [](bytes& f, const nui_builder& b) { PutU16(f, b.child_tables[3] - 2, 0xFFFF); }},
        {"more meshes than written", nullptr, [](bytes& f, const nui_builder&) { PutU16(f, 0, 0xFFFF); }},
        {"a vertex byte count past the end", nullptr, [](bytes& f, const nui_builder& b) { PutU32(f, b.mesh_offsets[0], 0xFFFFFFB0u); }},
        {"a material name longer than the rest", nullptr,
         [](bytes& f, const nui_builder& b) { PutU16(f, b.material_offsets[1], 0xFFFF); }},
        {"position keys that are not whole", nullptr, [](bytes& f, const nui_builder& b) { PutU32(f, b.channel_offsets[0], 17); }},
        {"rotation keys past the end", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.channel_offsets[0] + 4 + 32, 0xFFFFFFECu); }},
        {"a hierarchy offset that is not its own", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.hierarchy_fields[0], static_cast<std::uint32_t>(b.hierarchy_fields[0] + 4)); }},
        {"a bone section before the root node", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.hierarchy_fields[0] + 4, static_cast<std::uint32_t>(b.hierarchy_fields[0])); }},
        {"a bone section past the end", nullptr,
         [](bytes& f, const nui_builder& b) { PutU32(f, b.hierarchy_fields[1] + 4, static_cast<std::uint32_t>(f.size() + 8)); }},
        {"more animations than written", nullptr,
         [](bytes& f, const nui_builder& b) { PutU16(f, b.animation_count_offset, 0xFFFF); }},
        {"a model bone id of 100", [](test_model& m) { m.bones[1].id = 100; }, nullptr},
        {"an animation bone id of 100", [](test_model& m) { m.animations[1].bones[0].id = 100; }, nullptr},
        {"a channel id of 100", [](test_model& m) { m.animations[0].channels[1].id = 100; }, nullptr},
        {"primitive mode 1 (lines)", [](test_model& m) { m.primitive_mode = 1; }, nullptr},
        {"primitive mode 6 (triangle fan)", [](test_model& m) { m.primitive_mode = 6; }, nullptr},
        {"a node tree deeper than the limit",
         [](test_model& m) {
             // Starts at one level and wraps max_node_depth times, giving max_node_depth + 1
             // levels, the smallest depth that must be refused.
             test_node chain{"Leaf"};
             for (std::size_t depth = 0; depth < max_node_depth; ++depth) chain = test_node{"Link", {std::move(chain)}};
             m.animations[0].root = std::move(chain);
         },
         nullptr},
    };

    TEST(ModelFile, CorruptFileLoadsEmptyNamingTheFile)
    {
        for (const corruption& c : corruptions)
        {
            SCOPED_TRACE(c.fault);
            // Each case starts from a new sample, so no fault carries over into the next one.
            test_model written = SampleModel();
            // An empty std::function tests false and calling one throws, hence the check here and
            // before change_bytes.
            if (c.change_model) c.change_model(written);
            nui_builder builder(written);
            bytes file = builder.Build();
            if (c.change_bytes) c.change_bytes(file, builder);

            // Created inside the loop so that the file name found below was logged for this fault
            // and not for an earlier one.
            serial_test::log_capture log;
            const model_file read = Parse(file);
            EXPECT_TRUE(IsEmpty(read.contents));
            EXPECT_TRUE(read.textures.empty());
            EXPECT_NE(log.Text().find(file_name), std::string::npos) << log.Text();
        }
    }

    TEST(ModelFile, NodeTreeAtTheDepthLimitLoads)
    {
        test_model written = SampleModel();
        test_node chain{"Leaf"};
        // Starts at 1 because the leaf is already one level. The tree ends up exactly
        // max_node_depth levels deep, one less than in the corruption that must fail.
        for (std::size_t depth = 1; depth < max_node_depth; ++depth) chain = test_node{"Link", {std::move(chain)}};
        written.animations[0].root = chain;
        const model read = Parse(BuildNui(written)).contents;
        ASSERT_TRUE(read.animations.contains("Armature|Idle"));
        const node* deepest = &read.animations.at("Armature|Idle").root;
        std::size_t levels = 1;
        // Each link has a single child, so following the first child reaches the leaf. Levels
        // starts at 1 for the root and grows by one per step down.
        for (; !deepest->children.empty(); ++levels) deepest = &deepest->children[0];
        EXPECT_EQ(levels, max_node_depth);
        EXPECT_EQ(deepest->name, "Leaf");
    }

    // A mesh that cannot be drawn safely is dropped alone: the file's framing is still sound.
    struct mesh_fault
    {
        const char* fault;
        // Receives the first mesh alone; the second stays intact to show that its neighbour's
        // fault does not spread.
        std::function<void(test_mesh&)> change;
    };

    // Vertex bone ids from -1 to 99 are accepted, since the sample uses both ends, so -2 and 100
    // lie one step outside. The two 32-bit extremes catch a range check whose own arithmetic would
    // overflow. The extra byte counts are included in the written sizes, so the reader can still
    // find the next record: 3 vertices of 88 bytes plus 40 make 304, which is not a multiple of
    // 88.
    const std::vector<mesh_fault> mesh_faults = {
        {"vertex bytes that are not whole vertices", [](test_mesh& m) { m.extra_vertex_bytes = 40; }},
        {"index bytes that are not whole indices", [](test_mesh& m) { m.extra_index_bytes = 1; }},
        {"an index one past the last vertex", [](test_mesh& m) { m.indices.back() = static_cast<std::uint16_t>(m.vertices.size()); }},
        {"a vertex bone id of 100", [](test_mesh& m) { m.vertices[1].bone_ids.w = 100; }},
        {"a vertex bone id of -2", [](test_mesh& m) { m.vertices[0].bone_ids.x = -2; }},
        {"the largest vertex bone id", [](test_mesh& m) { m.vertices[0].bone_ids.y = std::numeric_limits<std::int32_t>::max(); }},
        {"the smallest vertex bone id", [](test_mesh& m) { m.vertices[1].bone_ids.z = std::numeric_limits<std::int32_t>::min(); }},
    };

    TEST(ModelFile, FaultyMeshIsDroppedAlone)
    {
        for (const mesh_fault& f : mesh_faults)
        {
            SCOPED_TRACE(f.fault);
            test_model written = SampleModel();
            f.change(written.meshes[0]);
            serial_test::log_capture log;
            const model_file read = Parse(BuildNui(written));
            ASSERT_EQ(read.contents.meshes.size(), 1u);
            // The textures of the dropped mesh must go with it, or the remaining entry would no
            // longer match its mesh.
            EXPECT_EQ(read.textures.size(), 1u);
            // The second mesh moves up to position 0. It has six indices and the faulty one three,
            // so the two cannot be confused.
            EXPECT_EQ(read.contents.meshes[0].indices, written.meshes[1].indices) << "the second mesh stays";
            EXPECT_EQ(read.contents.bones.size(), 3u);
            EXPECT_EQ(read.contents.animations.size(), 2u);
            EXPECT_NE(log.Text().find(file_name), std::string::npos);
            // The log counts meshes by their place in the file, not by their place among those
            // kept.
            EXPECT_NE(log.Text().find("mesh 0"), std::string::npos) << log.Text();
        }
    }

    TEST(ModelFile, MeshWithoutVerticesOrIndicesStays)
    {
        test_model written;
        // Both byte counts are zero and all nine strings are empty. With no index there is none
        // out of range, so nothing is at fault and the mesh must be kept.
        written.meshes = {test_mesh{}};
        const model read = Parse(BuildNui(written)).contents;
        ASSERT_EQ(read.meshes.size(), 1u);
        EXPECT_EQ(read.meshes[0].index_count, 0u);
    }

    // A model whose vertex array is larger than the file reader's window, so reading it from the
    // file mixes reads straight into the arrays with reads through the window.
    test_model LargeModel()
    {
        test_model model = SampleModel();
        test_mesh& big = model.meshes[0];
        // Added to the sample's 3 vertices this makes 5003, or 440264 bytes. The remainder by 100
        // keeps the first bone id at 99 or below, within the accepted range.
        for (int v = 0; v < 5000; ++v) big.vertices.push_back(MakeVertex(float(v), 1, 2, {v % 100, -1, 0, 0}));
        // The remainder by 5003 keeps each index at 5002 or below, the last vertex, and so within
        // 16 bits. A larger value would get the mesh dropped.
        for (int i = 0; i < 30000; ++i) big.indices.push_back(static_cast<std::uint16_t>(i % 5003));
        return model;
    }

    // Indexes both texture lists by mesh, so it relies on one texture entry per mesh. Bones are
    // compared by number alone.
    void ExpectSameModel(const model_file& a, const model_file& b)
    {
        ASSERT_EQ(a.contents.meshes.size(), b.contents.meshes.size());
        for (std::size_t m = 0; m < a.contents.meshes.size(); ++m)
        {
            const mesh& x = a.contents.meshes[m];
            const mesh& y = b.contents.meshes[m];
            ASSERT_EQ(x.vertices.size(), y.vertices.size());
            EXPECT_TRUE(SameBytes(x.vertices.data(), y.vertices.data(), x.vertices.size() * sizeof(vertex)));
            EXPECT_EQ(x.indices, y.indices);
            EXPECT_EQ(a.textures[m].specular_path, b.textures[m].specular_path);
        }
        EXPECT_EQ(a.contents.bones.size(), b.contents.bones.size());
        ASSERT_EQ(a.contents.animations.size(), b.contents.animations.size());
        // With equal counts, finding each name of a in b is enough to show that both hold the same
        // set of names.
        for (const auto& [name, read] : a.contents.animations)
        {
            const animation& other = b.contents.animations.at(name);
            ASSERT_EQ(read.channels.size(), other.channels.size());
            for (std::size_t c = 0; c < read.channels.size(); ++c) ExpectSameKeys(read.channels[c], other.channels[c]);
        }
    }

    TEST(ModelFile, FileIsReadLikeItsBytes)
    {
        serial_test::temp_folder folder;
        const bytes whole = BuildNui(LargeModel());
        const std::string path = folder.File("Large.nui");
        // Building the string from two iterators keeps zero bytes, which a C string would end at.
        serial_test::WriteText(path, std::string(whole.begin(), whole.end()));
        const model_file from_file = ParseModelFile(path);
        // Two empty models would compare as equal, so the file must first be shown to have loaded.
        ASSERT_EQ(from_file.contents.meshes.size(), 2u);
        ExpectSameModel(from_file, Parse(whole));
    }

    TEST(ModelFile, TruncatedFileLoadsEmpty)
    {
        serial_test::temp_folder folder;
        const test_model written = LargeModel();
        nui_builder builder(written);
        const bytes whole = builder.Build();
        // Cuts inside and at the edges of every kind of read: in the large vertex array, in the
        // small records after it, in the nodes, and one byte short of the end.
        std::vector<std::size_t> cuts = {0, 1, 2, 5, 6 + 88 * 3000, builder.material_offsets[0] + 1, builder.mesh_offsets[1] + 3,
                                         builder.channel_offsets[0] + 10, builder.node_offsets[2] + 64, whole.size() - 1};
        const std::string path = folder.File("Cut.nui");
        serial_test::log_capture log;
        for (const std::size_t cut : cuts)
        {
            serial_test::WriteText(path, std::string(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_TRUE(IsEmpty(ParseModelFile(path).contents)) << "cut at " << cut;
        }
        // A path that cannot be read as a file gives the same empty result as a cut file, and no
        // exception reaches the caller.
        EXPECT_TRUE(IsEmpty(ParseModelFile(folder.File("missing.nui")).contents));
        EXPECT_TRUE(IsEmpty(ParseModelFile(folder.path.string()).contents)) << "a folder";
        EXPECT_NE(log.Text().find("missing.nui"), std::string::npos);
    }

    // A hostile file's counts could make the reader fill gigabytes from a huge sparse file, so
    // a file past the limit is refused before anything is read; bytes past the model are never
    // read, so up to the limit a long tail is harmless.
    TEST(ModelFile, FileLongerThanTheLimitLoadsEmptyNamingTheFile)
    {
        serial_test::temp_folder folder;
        const bytes whole = BuildNui(SampleModel());
        const struct
        {
            std::uintmax_t size;
            // Whether the model must come back. The first two sizes sit on either side of the
            // limit. The third is 2 to the power of 40, which would turn into 0 if the size were
            // narrowed to 32 bits and so pass as small.
            bool loads;
        } cases[] = {{max_model_file_bytes, true}, {max_model_file_bytes + 1, false}, {std::uintmax_t{1} << 40, false}};
        for (const auto& c : cases)
        {
            const std::string path = folder.File("Long.nui");
            serial_test::WriteText(path, std::string(whole.begin(), whole.end()));
            // Growing a file this way fills the new part with zeros and leaves the model at the
            // front as it was.
            std::filesystem::resize_file(path, c.size);
            serial_test::log_capture log;
            // The sample is not empty, so an empty result can be told from a loaded one.
            EXPECT_EQ(IsEmpty(ParseModelFile(path).contents), !c.loads) << c.size;
            if (!c.loads) EXPECT_NE(log.Text().find("\"" + path + "\" is refused, it loads empty: it is"), std::string::npos) << log.Text();
        }
    }
}
