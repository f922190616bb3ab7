/*
 * Compares the text produced by the JSON writing functions with expected output, character for
 * character or by fragments. Most tests hand a callback to WriteToText, which lends it the writer
 * of a json_writer, closes the file and returns what reached the disk. The expected strings fix
 * the four-space indentation, the number formats and the order of sets and maps, so a deliberate
 * layout change has to be repeated here.
 */
#include "sample_types.h"
#include "temp_folder.h"

#include "serialization/json_writer.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using namespace serial_test;
    using namespace corvane::serial;

    // The callback must write one complete JSON value. Close comes before ReadText so that the
    // finished file is read, and because the result is a copy, a second call may reuse the folder
    // and the name out.json.
    template <class Write>
    std::string WriteToText(const temp_folder& folder, Write&& write)
    {
        const std::string path = folder.File("out.json");
        json_writer file(path);
        write(file.writer);
        EXPECT_TRUE(file.Close());
        return ReadText(path);
    }

    TEST(JsonWriter, NumberFormatsAndLayout)
    {
        temp_folder folder;
        sample_numbers numbers;
        numbers.not_a_number = std::numeric_limits<float>::quiet_NaN();
        numbers.infinite = std::numeric_limits<float>::infinity();
        numbers.negative_infinite = -std::numeric_limits<float>::infinity();

        const std::string text = WriteToText(folder, [&](pretty_writer& writer) { WriteObject(numbers, writer); });

        // Floats are printed as doubles, hence 0.10000000149011612 for a tenth, and whole ones
        // keep a .0. JSON has no literals for NaN and the infinities, so they become strings. Byte
        // must appear as the number 200, not as a character.
        EXPECT_EQ(text,
            "{\n"
            "    \"One\": 1.0,\n"
            "    \"Half\": 0.5,\n"
            "    \"Tenth\": 0.10000000149011612,\n"
            "    \"Zero\": 0.0,\n"
            "    \"Huge\": 1.0000000150474662e30,\n"
            "    \"NaN\": \"NaN\",\n"
            "    \"Inf\": \"Infinity\",\n"
            "    \"Minus Inf\": \"-Infinity\",\n"
            "    \"Negative\": -7,\n"
            "    \"Byte\": 200,\n"
            "    \"Guid\": 18446744073709551615,\n"
            "    \"Yes\": true,\n"
            "    \"Quoted\": \"a\\\"b\\\\c\\n\"\n"
            "}");
    }

    TEST(JsonWriter, EmptyNamedPropertyIsWrittenAsBareValue)
    {
        temp_folder folder;
        const std::string text = WriteToText(folder, [](pretty_writer& writer) {
            writer.StartObject();
            writer.Key("Guid");
            writer.StartArray();
            for (u64 guid : {5ull, 0ull})
            {
                const sample_guid record{guid};
                // Adds the value alone, with no braces or key, so the caller has to open the
                // surrounding array first. A guid of 0 is written like any other.
                WritePropertyValues(record, writer);
            }
            writer.EndArray();
            writer.EndObject();
        });
        EXPECT_EQ(text, "{\n    \"Guid\": [\n        5,\n        0\n    ]\n}");
    }

    TEST(JsonWriter, OpaqueMembersAreWrittenInReadableForm)
    {
        temp_folder folder;
        sample_references sample;
        // Bits are stored in 64-bit words, lowest first: bit 1 gives 2 in word 0, and bit 200 is 3
        // * 64 + 8, which gives 1 << 8 = 256 in word 3.
        sample.signature.SetBit(1);
        sample.signature.SetBit(200);
        sample.plane = {1.0f, 0.5f, 0.0f, -2.0f};
        const std::string text = WriteToText(folder, [&](pretty_writer& writer) { WriteObject(sample, writer); });

        EXPECT_NE(text.find("\"Signature\": [\n        2,\n        0,\n        0,\n        256\n    ]"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Plane Point\": {\n        \"x\": 1.0,\n        \"y\": 0.5,\n        \"z\": 0.0,\n        \"w\": -2.0\n    }"),
            std::string::npos) << text;
        // The comma in the searched text marks the end of the value; without it, 0 would also
        // match the start of a longer number such as 0.5.
        EXPECT_NE(text.find("\"Small Number\": 0,"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Guids\": [],"), std::string::npos) << text;
        EXPECT_NE(text.find("\"Feeling\": \"Calm\","), std::string::npos) << text;
    }

    // Hash sets iterate in an order that depends on insertion history and bucket count.
    TEST(JsonWriter, SetsAndMapsAreWrittenInKeyOrder)
    {
        temp_folder folder;
        sample_values forwards;
        sample_values backwards;
        // Reserving space changes the bucket count, and the second loop inserts in reverse, so the
        // two objects hold equal contents with different iteration orders.
        backwards.ids64.reserve(1000);
        backwards.ids32.reserve(1000);
        for (u32 i = 0; i < 100; ++i)
        {
            forwards.ids64.insert(u64{i} * 7919 + (u64{1} << 40));
            forwards.ids32.insert(i * 104729u);
            forwards.names.emplace(i * 31u, std::to_string(i));
        }
        // Testing before decrementing visits 99 down to 0; with an unsigned counter, a condition
        // of i >= 0 would never end.
        for (u32 i = 100; i-- > 0;)
        {
            backwards.ids64.insert(u64{i} * 7919 + (u64{1} << 40));
            backwards.ids32.insert(i * 104729u);
            backwards.names.emplace(i * 31u, std::to_string(i));
        }

        const std::string first = WriteToText(folder, [&](pretty_writer& writer) { WriteObject(forwards, writer); });
        const std::string second = WriteToText(folder, [&](pretty_writer& writer) { WriteObject(backwards, writer); });
        EXPECT_EQ(first, second);

        rapidjson::Document document;
        document.Parse(first.c_str());
        ASSERT_TRUE(document.IsObject());
        // Equal texts prove only that the order is stable. This part demands ascending numbers:
        // sorted as text, name key 124 would come before 31.
        const auto& ids = document["Ids64"];
        for (rapidjson::SizeType i = 1; i < ids.Size(); ++i)
            EXPECT_LT(ids[i - 1].GetUint64(), ids[i].GetUint64());
        const auto& names = document["Names"];
        for (rapidjson::SizeType i = 1; i < names.Size(); ++i)
            EXPECT_LT(names[i - 1]["key"].GetUint(), names[i]["key"].GetUint());
    }

    TEST(JsonWriter, AtomicRefusesNonScalarTypes)
    {
        temp_folder folder;
        const std::string path = folder.File("out.json");
        json_writer file(path);
        file.writer.StartArray();
        // A refused type must return false and leave the output untouched, so the array ends up
        // holding the 3 alone.
        EXPECT_FALSE(WriteAtomic(rttr::type::get<sample_vec3>(), sample_vec3{}, file.writer));
        EXPECT_TRUE(WriteAtomic(rttr::type::get<u32>(), u32{3}, file.writer));
        file.writer.EndArray();
        ASSERT_TRUE(file.Close());
        EXPECT_EQ(ReadText(path), "[\n    3\n]");
    }
}
