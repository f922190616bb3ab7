// What our writers make, read back by the engine's own readers.
#include "font_atlas.h"
#include "model_catalogue.h"
#include "nui_writer.h"
#include "texture_catalogue.h"

#include "assets/dds_reader.h"
#include "assets/glyph_table.h"
#include "assets/model_file.h"
#include "assets/texture_list.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
    using namespace corvane;
    using namespace corvane::authoring;
    namespace fs = std::filesystem;

    // Walks both trees in step, parent before children, and compares names and transforms exactly,
    // with no tolerance. Children are matched by position, so a reader that reordered siblings
    // fails here.
    void ExpectSameNode(const nui_node& written, const assets::node& read)
    {
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.transform, written.transform) << written.name;
        // A fatal check leaves only this call, so a differing child count skips this subtree and
        // keeps the loop below from indexing past the shorter list, while the callers go on.
        ASSERT_EQ(read.children.size(), written.children.size()) << written.name;
        for (std::size_t i = 0; i < written.children.size(); ++i) ExpectSameNode(written.children[i], read.children[i]);
    }

    // The writer holds bones as a list and the reader as a map keyed by name. Equal sizes plus a
    // hit for each written name mean the same set; two written bones of one name would fold into
    // one key and fail the size check.
    void ExpectSameBones(const std::vector<nui_bone>& written, const assets::bone_map& read)
    {
        ASSERT_EQ(read.size(), written.size());
        for (const nui_bone& bone : written)
        {
            // at() throws on a missing key, so the name has to be found before the two lines below
            // read through it.
            ASSERT_TRUE(read.count(bone.name)) << bone.name;
            EXPECT_EQ(read.at(bone.name).id, bone.id) << bone.name;
            EXPECT_EQ(read.at(bone.name).offset, bone.offset) << bone.name;
        }
    }

    // Every field the engine reads comes back as it was written.
    void ExpectSameModel(const nui_model& written, const assets::model_file& read)
    {
        const assets::model& model = read.contents;
        EXPECT_EQ(model.primitive_mode, written.primitive_mode);
        ASSERT_EQ(model.meshes.size(), written.meshes.size());
        // The reader keeps texture names apart from the meshes, in a list running parallel to
        // them: textures[m] belongs to meshes[m].
        ASSERT_EQ(read.textures.size(), written.meshes.size());
        for (std::size_t m = 0; m < written.meshes.size(); ++m)
        {
            const nui_mesh& mesh = written.meshes[m];
            ASSERT_EQ(model.meshes[m].vertices.size(), mesh.vertices.size());
            // Vertices are compared as raw bytes, so the engine's vertex must have the layout and
            // the stride of nui_vertex_size that the writer uses. The size check above keeps the
            // comparison inside both buffers.
            EXPECT_EQ(std::memcmp(model.meshes[m].vertices.data(), mesh.vertices.data(), mesh.vertices.size() * nui_vertex_size), 0);
            EXPECT_EQ(model.meshes[m].indices, mesh.indices);
            // The count is a field of its own beside the index vector, so equal vectors alone
            // would not prove it right.
            EXPECT_EQ(model.meshes[m].index_count, mesh.indices.size());
            EXPECT_EQ(model.meshes[m].material_name, mesh.material.name);
            const assets::material_textures& t = read.textures[m];
            EXPECT_EQ(t.ambient_key, mesh.material.ambient_key);
            EXPECT_EQ(t.ambient_path, mesh.material.ambient_path);
            EXPECT_EQ(t.diffuse_key, mesh.material.diffuse_key);
            EXPECT_EQ(t.diffuse_path, mesh.material.diffuse_path);
            EXPECT_EQ(t.specular_key, mesh.material.specular_key);
            EXPECT_EQ(t.specular_path, mesh.material.specular_path);
            EXPECT_EQ(t.normal_key, mesh.material.normal_key);
            EXPECT_EQ(t.normal_path, mesh.material.normal_path);
        }
        ExpectSameBones(written.bones, model.bones);
        ASSERT_EQ(model.animations.size(), written.animations.size());
        for (const nui_animation& animation : written.animations)
        {
            // Adds the animation's name to failures raised below, including those inside the node
            // and bone helpers, which know only their own names.
            SCOPED_TRACE(animation.name);
            ASSERT_TRUE(model.animations.count(animation.name));
            const assets::animation& back = model.animations.at(animation.name);
            EXPECT_EQ(back.duration, animation.duration);
            EXPECT_EQ(back.ticks_per_second, animation.ticks_per_second);
            ASSERT_EQ(back.channels.size(), animation.channels.size());
            // Channels are matched by position, and the name and id are then compared, so their
            // order in the file has to survive as well.
            for (std::size_t c = 0; c < animation.channels.size(); ++c)
            {
                const nui_channel& channel = animation.channels[c];
                const assets::bone_channel& got = back.channels[c];
                EXPECT_EQ(got.name, channel.name);
                EXPECT_EQ(got.id, channel.id);
                EXPECT_EQ(got.local_transform, channel.local_transform);
                // The three key lists have separate lengths, and each must match before its loop
                // indexes the read side by the written count.
                ASSERT_EQ(got.positions.size(), channel.positions.size());
                ASSERT_EQ(got.rotations.size(), channel.rotations.size());
                ASSERT_EQ(got.scales.size(), channel.scales.size());
                for (std::size_t k = 0; k < channel.positions.size(); ++k)
                {
                    EXPECT_EQ(got.positions[k].position, channel.positions[k].position);
                    EXPECT_EQ(got.positions[k].time, channel.positions[k].time);
                }
                for (std::size_t k = 0; k < channel.rotations.size(); ++k)
                {
                    EXPECT_EQ(got.rotations[k].rotation, channel.rotations[k].rotation);
                    EXPECT_EQ(got.rotations[k].time, channel.rotations[k].time);
                }
                for (std::size_t k = 0; k < channel.scales.size(); ++k) EXPECT_EQ(got.scales[k].scale, channel.scales[k].scale);
            }
            // Each animation carries its own node tree and bone map, so both are checked here as
            // well as the model's bones above.
            ExpectSameNode(animation.root, back.root);
            ExpectSameBones(animation.bones, back.bones);
        }
    }

    // Encodes in memory and parses the bytes straight away, with no file on disk. The name is only
    // passed on to the parser and to the failure message.
    assets::model_file ReadBack(const nui_model& model, const std::string& name)
    {
        const auto bytes = EncodeModel(model);
        // Gtest's fatal checks need a function returning void, so this one records the failure and
        // goes on; a failed encode then hands the parser an empty buffer.
        EXPECT_TRUE(bytes.has_value()) << name;
        return assets::ParseModelFile(bytes.value_or(std::vector<u8>{}), name);
    }

    TEST(RoundTrip, EveryGameModelReadsBackWhole)
    {
        for (const model_recipe& recipe : GameModels())
        {
            SCOPED_TRACE(recipe.key);
            // The model is built once and kept, because the same object is both encoded and used
            // as the expected result.
            const nui_model model = recipe.build();
            ExpectSameModel(model, ReadBack(model, recipe.file));
        }
    }

    // The shapes of file the game's models do not make: several meshes, a strip, nodes at
    // several depths with empty names, two animations of the same skeleton.
    TEST(RoundTrip, DeepNodeTreesAndSeveralAnimationsReadBack)
    {
        nui_model model;
        model.primitive_mode = primitive_triangle_strip;
        for (int m = 0; m < 3; ++m)
        {
            nui_mesh& mesh = model.meshes.emplace_back();
            // The meshes get 4, 5 and 6 vertices, so a reader using one mesh's count for another
            // would lose its place. The four indices below stay valid for the smallest.
            mesh.vertices.resize(4 + m);
            // x holds the vertex number and y the mesh number, which makes each vertex distinct
            // and a mix-up between meshes visible.
            for (std::size_t v = 0; v < mesh.vertices.size(); ++v) mesh.vertices[v].position = glm::vec3(f32(v), f32(m), 1.0f);
            mesh.indices = {0, 1, 2, 3};
            // Gives "Material0", "Material1" and an empty name, so a zero-length string is
            // followed by more data.
            mesh.material.name = m == 2 ? "" : "Material" + std::to_string(m);
            mesh.material.specular_key = "Spec";
            mesh.material.specular_path = "a path with blanks.dds";
        }
        nui_node chain;
        chain.name = "Leaf";
        // Each turn wraps the tree so far in a new parent, so the tree grows from the leaf
        // upwards. After 40 turns the root is the node made at depth 39 and "Leaf" lies 40 levels
        // below it.
        for (int depth = 0; depth < 40; ++depth)
        {
            nui_node parent;
            // Depths 0, 3, 6 and so on up to 39 get an empty name; the others become "Level1",
            // "Level2", "Level4" and so on.
            parent.name = depth % 3 == 0 ? "" : "Level" + std::to_string(depth);
            parent.transform = glm::translate(glm::mat4(1.0f), glm::vec3(f32(depth), 0, 0));
            // The tree is copied in as the first child, beside a blank sibling, before chain is
            // overwritten. The reader must therefore return from a deep branch and still find the
            // next child.
            parent.children = {chain, nui_node{}};
            chain = parent;
        }
        // The ids 99 and 0 do not follow the list order, so a reader that numbered bones by
        // position would be caught.
        model.bones = {{"Leaf", 99, glm::mat4(3.0f)}, {"Level1", 0, glm::mat4(1.0f)}};
        for (const char* name : {"First", "Second"})
        {
            // The reference stays valid only until the next emplace_back on the list, which comes
            // with the next turn.
            nui_animation& animation = model.animations.emplace_back();
            animation.name = name;
            animation.duration = 10.0f;
            animation.ticks_per_second = 25.0f;
            animation.root = chain;
            animation.bones = model.bones;
            nui_channel& channel = animation.channels.emplace_back();
            channel.name = "Leaf";
            channel.id = 99;
            // One position, two rotations and no scales: the key lists differ in length and one is
            // empty, so their counts cannot be swapped unnoticed.
            channel.positions = {{{1, 2, 3}, 0.0f}};
            channel.rotations = {{glm::angleAxis(0.5f, glm::vec3(0, 1, 0)), 0.0f}, {glm::quat(1, 0, 0, 0), 10.0f}};
        }
        ExpectSameModel(model, ReadBack(model, "deep"));
    }

    // Every texture, sky-box face and font atlas comes back as the engine's loaders want it:
    // a 2-D BC1, BC3 or BGRA file with every level in place.
    void ExpectReadableDDS(const std::vector<u8>& file, const rgba_image& top, dds_format format, bool mips, const std::string& what)
    {
        SCOPED_TRACE(what);
        dds_reader reader;
        // Fatal, because the fields read below are filled by a successful parse.
        ASSERT_EQ(reader.Parse(file), dds_result::loaded);
        EXPECT_EQ(reader.width, top.width);
        EXPECT_EQ(reader.height, top.height);
        EXPECT_EQ(reader.dimension, dds_reader::dimension_2d);
        EXPECT_FALSE(reader.cube);
        EXPECT_EQ(reader.array_size, 1u);
        // The plain unorm code is expected for sRGB images too, so the format field of these files
        // does not tell the two colour spaces apart.
        const u32 wanted = format == dds_format::bc1 ? dxgi::bc1_unorm : format == dds_format::bc3 ? dxgi::bc3_unorm : dxgi::b8g8r8a8_unorm;
        EXPECT_EQ(reader.format, wanted);
        EXPECT_EQ(reader.mip_count, mips ? MipCount(top.width, top.height) : 1u);
        ASSERT_EQ(reader.images.size(), reader.mip_count);
        const u8* end = reader.bytes.data() + reader.bytes.size();
        // The level data points into the reader's own byte buffer. The last level ending exactly
        // at the buffer's end shows that nothing is cut short or left over.
        EXPECT_EQ(reader.images.back().data + reader.images.back().slice_size, end) << "the last level ends the file";
        for (u32 level = 0; level < reader.mip_count; ++level)
        {
            // Each level halves the one before, rounded down and held at 1: 37 x 5 becomes 18 x 2,
            // then 9 x 1, then 4 x 1.
            EXPECT_EQ(reader.images[level].width, std::max(1u, top.width >> level));
            EXPECT_EQ(reader.images[level].height, std::max(1u, top.height >> level));
            EXPECT_EQ(reader.images[level].slice_size, DDSLevelSize(format, reader.images[level].width, reader.images[level].height));
        }
        // Only BGRA keeps pixels as they were, since block compression is lossy. The source is
        // RGBA, so stored byte 0 is source byte 2 and the reverse. The image must have at least 16
        // pixels.
        if (format == dds_format::bgra8)
            for (u32 i = 0; i < 16; ++i)
            {
                const u8* stored = reader.images[0].data + 4 * i;
                const u8* source = &top.pixels[4 * i];
                ASSERT_EQ(stored[0], source[2]);
                ASSERT_EQ(stored[2], source[0]);
            }
    }

    TEST(RoundTrip, EveryTextureReadsBackAsTheLoadersWantIt)
    {
        for (const texture_recipe& texture : GameTextures())
        {
            const rgba_image image = texture.paint(texture.width, texture.height);
            // value() throws when encoding gave no result, which gtest reports as a failure of
            // this test.
            ExpectReadableDDS(EncodeDDS(image, texture.format, texture.space).value(), image, texture.format, true, texture.name);
        }
        // Neither side is a multiple of four, so partial blocks must be rounded up: the top level
        // takes 10 x 2 blocks of 16 bytes, 320 bytes in BC3.
        rgba_image odd(37, 5);
        ExpectReadableDDS(EncodeDDS(odd, dds_format::bc3, colour_space::srgb).value(), odd, dds_format::bc3, true, "37 x 5");
    }

    TEST(RoundTrip, SkyBoxFacesShareSizeAndLevelsAsTheCubeMapNeeds)
    {
        for (int face = 0; face < 6; ++face)
        {
            // The six faces are painted with the same size argument, and each goes through the
            // same checks of size, format and levels as a texture.
            const rgba_image image = PaintSkyboxFace(face, 32);
            ExpectReadableDDS(EncodeDDS(image, dds_format::bc1, colour_space::srgb).value(), image, dds_format::bc1, true, skybox_faces[face]);
        }
    }

    TEST(RoundTrip, FontAtlasAndGlyphTableReadBack)
    {
        const game_font& font = game_fonts[0];
        // Baking needs the source font on this machine, so the test is skipped rather than failed
        // where it is absent.
        if (!fs::exists(font.source)) GTEST_SKIP() << font.source << " is not installed";
        const auto atlas = BakeGameFont(font);
        ASSERT_TRUE(atlas.has_value());
        // The last argument turns mip levels off, so the file must hold exactly one.
        ExpectReadableDDS(EncodeDDS(atlas->image, dds_format::bgra8, colour_space::linear, false).value(), atlas->image,
                          dds_format::bgra8, false, font.key);

        const assets::glyph_map glyphs = assets::ParseGlyphTable(GlyphTableJson(*atlas), font.key);
        // Two glyphs that landed on the same key would leave the map smaller than the baked list.
        ASSERT_EQ(glyphs.size(), atlas->glyphs.size());
        for (const baked_glyph& baked : atlas->glyphs)
        {
            // The engine's map is keyed by a signed byte, so ids above 127 wrap: 233 is looked up
            // as -23.
            const auto found = glyphs.find(static_cast<std::int8_t>(baked.id));
            ASSERT_NE(found, glyphs.end()) << baked.id;
            EXPECT_EQ(found->second.position, glm::vec2(baked.x, baked.y));
            EXPECT_EQ(found->second.size, glm::vec2(baked.width, baked.height));
            EXPECT_EQ(found->second.offset, glm::vec2(baked.xoffset, baked.yoffset));
            EXPECT_EQ(found->second.advance, baked.xadvance);
        }
    }

    TEST(RoundTrip, FirstLevelsTextureListReadsBackAsSrgbTexturesOfTheCatalogue)
    {
        std::ifstream file("../../resources/scenes/LevelOne.texture");
        std::stringstream text;
        text << file.rdbuf();
        const auto entries = assets::ParseTextureList(text.str(), "LevelOne.texture");
        // A file that cannot be opened leaves the text empty. Without this check an empty list
        // would pass, as the loop would have nothing to test.
        ASSERT_FALSE(entries.empty());
        for (const assets::texture_entry& entry : entries)
        {
            const texture_recipe* texture = FindTexture(entry.name);
            ASSERT_NE(texture, nullptr) << entry.name;
            EXPECT_EQ(entry.path, GameTexturePath(*texture));
            EXPECT_EQ(entry.srgb, 1);
        }
    }
}
