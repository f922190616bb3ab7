/*
 * Exercises the reading half of the serializer with GoogleTest. JSON text is either parsed
 * straight into a rapidjson document and applied to a sample object by ReadJson, or written to a
 * temporary folder and opened through json_reader. The typed tests run the same bodies for
 * sample_values and sample_references, so both must give the same results. A refusal is judged by
 * its effects: what stays unchanged and what log_capture collected. Because the capture replaces
 * the default logger while it lives, a test creates it before the read whose messages it inspects.
 */
#include "log_capture.h"
#include "sample_types.h"
#include "temp_folder.h"

#include "platform/json_text.h"
#include "serialization/json_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include <sys/stat.h>

namespace
{
    using namespace serial_test;
    using namespace corvane::serial;

    // A live object whose every member differs from its default, so that a member the reader
    // touched by mistake shows up.
    template <class T>
    T Live()
    {
        return MakeFilled<T>();
    }

    // The object is taken by value and returned, so the caller's own copy stays as it was. By
    // default it starts filled, which makes a member that was wrongly reset visible; tests that
    // expect empty containers or defaults pass T{} instead.
    template <class T>
    T ReadJson(const std::string& json, T object = Live<T>())
    {
        rapidjson::Document document;
        document.Parse(json.c_str());
        // A fatal ASSERT_ needs a function returning void, so malformed test input is only
        // reported here and the read still runs.
        EXPECT_FALSE(document.HasParseError()) << json;
        ReadObject(object, document);
        return object;
    }

    struct unreadable_file
    {
        const char* name;
        std::optional<std::string> contents; // no file at all when empty
    };

    // The cases share one contract: an error naming the path, IsLoaded false, a null section, an
    // object left as it was and a section callback that is not called. A new kind of bad file
    // needs just a row in the table.
    TEST(JsonReader, UnreadableFilesLoadNothing)
    {
        // The "bytes" case passes its length because the text begins with a NUL; built from the
        // bare literal, the string would be empty and repeat the "empty" case. "Closed nesting too
        // deep" puts max_depth arrays inside the root object, which makes max_depth + 1 levels,
        // one more than NestingUpToTheLimitIsRead accepts.
        const unreadable_file cases[] = {
            {"missing", std::nullopt},
            {"empty", ""},
            {"blank", "  \n\t "},
            {"truncated", "{\"Flag\": false, \"Signed\": 1"},
            {"truncated string", "{\"Pushing Or Pulling?\": \"abc"},
            {"array root", "[{\"Signed\": 1}]"},
            {"string root", "\"Signed\""},
            {"number root", "5"},
            {"second root value", "{\"Signed\": 1} {\"Signed\": 2}"},
            {"comment", "// scene\n{\"Signed\": 1}"},
            {"trailing comma", "{\"Signed\": 1,}"},
            {"not json", "Signed = 1"},
            {"bytes", std::string("\0\xff\xfe{", 4)},
            // A recursive parse of this overflowed the stack.
            {"unclosed nesting", std::string(200000, '[')},
            {"closed nesting too deep", "{\"Guids\": " + std::string(json_reader::max_depth, '[') + std::string(json_reader::max_depth, ']') + "}"},
            // Taken raw, it would be written back raw, and other JSON tools reject such files.
            {"invalid UTF-8", "{\"Pushing Or Pulling?\": \"\xc3\x28\"}"},
            {"UTF-8 cut short", "{\"Pushing Or Pulling?\": \"ab\xe2\x82\"}"},
            {"byte-order mark", "\xef\xbb\xbf{\"Signed\": 1}"},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            // A new folder per case keeps a file written for one case from being found by another,
            // which matters for the case that writes none.
            temp_folder folder;
            const std::string path = folder.File("scene.json");
            if (test.contents) WriteText(path, *test.contents);

            // The json_reader constructor does the loading and the reporting, so the capture has
            // to be in place before it runs.
            log_capture log;
            json_reader file(path);
            EXPECT_NE(log.Text().find("error: Cannot read \"" + path + "\""), std::string::npos) << log.Text();
            EXPECT_FALSE(file.IsLoaded());
            EXPECT_EQ(file.FindSection("Signed"), nullptr);

            // The document of a failed load can still be handed to ReadObject and must change
            // nothing, even for texts such as "truncated" that hold well-formed members before the
            // error.
            auto object = Live<sample_values>();
            ReadObject(object, file.document);
            EXPECT_EQ(object, Live<sample_values>());

            bool called = false;
            file.ReadSection("Signed", [&](const rapidjson::Value&) { called = true; });
            EXPECT_FALSE(called);
        }
    }

    // Editors that save UTF-8 with a byte-order mark make files every reader refuses at byte 0:
    // the message says what is there, whichever reader meets it.
    TEST(JsonReader, ByteOrderMarkIsNamedAsSuch)
    {
        const std::string text = "\xef\xbb\xbf{\"Signed\": 1}";
        temp_folder folder;
        WriteText(folder.File("config.json"), text);
        log_capture log;
        json_reader file(folder.File("config.json"));
        EXPECT_NE(log.Text().find("it starts with a UTF-8 byte-order mark"), std::string::npos) << log.Text();

        // ParseJsonText returns its message instead of logging it, and an empty string means
        // success. Parsing the text directly shows that the wording does not depend on
        // json_reader.
        rapidjson::Document document;
        EXPECT_NE(corvane::platform::ParseJsonText(document, text).find("it starts with a UTF-8 byte-order mark"), std::string::npos);
        EXPECT_EQ(corvane::platform::ParseJsonText(document, "{\"Text\": \"\xef\xbb\xbf\"}"), "") << "the same character inside a text is a letter";
    }

    // What a writer asks of a name before it writes it is exactly what the reader takes back:
    // a name that passes parses as a JSON string, and one that fails would make the file refused.
    TEST(JsonText, WhatFitsAJsonTextIsWhatTheReaderTakesBack)
    {
        struct text_case
        {
            const char* label;
            std::string text;
            bool fits;
        };
        // The split in "a\x80" "b" is needed: a \x escape takes all the hex digits that follow,
        // and b is one. Decoded by hand, C0 AF would give 0x2F, a slash that has a one-byte form;
        // ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000, one above the highest
        // code point 0x10FFFF.
        const text_case cases[] = {
            {"empty", "", true},
            {"plain", "Walls/Stone", true},
            {"two-byte letters", "Gr\xc3\xbcn", true},
            {"three-byte letters", "\xe2\x82\xac", true},
            {"four-byte letters", "\xf0\x9f\x98\x80", true},
            {"a byte no character starts with", "Odd\xffName", false},
            {"a lone continuation byte", "a\x80" "b", false},
            {"cut short at the end", "Gr\xc3", false},
            {"three-byte letter cut short", "x\xe2\x82", false},
            {"an overlong slash", "\xc0\xaf", false},
            {"a surrogate half", "\xed\xa0\x80", false},
            {"past the last code point", "\xf4\x90\x80\x80", false},
        };
        for (const text_case& c : cases)
        {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(corvane::platform::FitsJsonText(c.text), c.fits);
            rapidjson::Document document;
            // The text goes between the quotes without escaping. That works as long as no case
            // contains a quote, a backslash or a control character, which would fail the parse for
            // a reason other than its encoding.
            EXPECT_EQ(corvane::platform::ParseJsonText(document, "\"" + c.text + "\"").empty(), c.fits);
        }
    }

    template <class T>
    class JsonReaderMembers : public ::testing::Test
    {
    };

    using access_modes = ::testing::Types<sample_values, sample_references>;
    // Each TYPED_TEST below is compiled once per type in this list, so a type added here must
    // offer the same C++ members and the same JSON names as the two present.
    TYPED_TEST_SUITE(JsonReaderMembers, access_modes);

    // Each member is paired with "Signed": 5, which must still be read.
    TYPED_TEST(JsonReaderMembers, ValuesThatDoNotFitLeaveTheMemberUnchanged)
    {
        // Numeric cases sit at or beyond a type's edge: 4294967296 is 2^32, one above the largest
        // 32-bit unsigned value, 256 is one above a byte, 1e30 exceeds 64 bits and 1e300 exceeds a
        // float. Types are not converted into each other either, so "5" is no number and 1 is no
        // Flag. A compound value is refused as a whole: in [1, 2, 3, -4] the three good words must
        // not reach the signature.
        const char* members[] = {
            R"("Unsigned": -1)",
            R"("Unsigned": 1.5)",
            R"("Unsigned": 4294967296)",
            R"("Unsigned": "5")",
            R"("Unsigned": true)",
            R"("Unsigned": null)",
            R"("Unsigned": {})",
            R"("Unsigned": [1])",
            R"("Small Number": 256)",
            R"("Small Number": -1)",
            R"("Big Guid": -1)",
            R"("Big Guid": 1e30)",
            R"("Flag": 1)",
            R"("Flag": "true")",
            R"("Pushing Or Pulling?": 5)",
            R"("Pushing Or Pulling?": null)",
            R"("Real": "abc")",
            R"("Real": "nan")",
            R"("Real": 1e300)",
            R"("Real": false)",
            R"("Position": 3)",
            R"("Position": [1, 2, 3])",
            R"("Feeling": "Furious")",
            R"("Feeling": 1)",
            R"("Triple": {})",
            R"("Triple": 7)",
            R"("Guids": "x")",
            R"("Ids32": 3)",
            R"("Signature": [1, 2, 3])",
            R"("Signature": [1, 2, 3, -4])",
            R"("Signature": "")",
            R"("Plane Point": [1, 2, 3, 4])",
            R"("Plane Point": {"x": "one"})",
            R"("Plane Point": "")",
        };
        for (const char* member : members)
        {
            SCOPED_TRACE(member);
            // Comparing the whole object, with just signed_number changed, covers both the refused
            // member and its neighbours. The bad member stands first in the text, so the 5 arrives
            // only if reading goes on after the refusal.
            auto expected = Live<TypeParam>();
            expected.signed_number = 5;
            log_capture log;
            EXPECT_EQ(ReadJson<TypeParam>(std::string("{") + member + R"(, "Signed": 5})"), expected);
            // Cutting at the first colon keeps the quotes, so "Unsigned": -1 yields "Unsigned"
            // with them, as the warning prints it. A member name containing a colon would be cut
            // short here.
            const std::string name = std::string(member).substr(0, std::string(member).find(':'));
            EXPECT_NE(log.Text().find("warning: JSON member " + name + " not read"), std::string::npos) << log.Text();
        }
    }

    TYPED_TEST(JsonReaderMembers, ElementsThatDoNotFitAreSkipped)
    {
        // The two containers treat a bad element differently. The set drops it, leaving 2 alone,
        // while the vector keeps its place with a 0, so that 3 stays at index 2 and later elements
        // do not shift.
        const auto object = ReadJson<TypeParam>(R"({"Ids32": [-1, 2, "3", 4.5], "Guids": [1, -1, 3]})", TypeParam{});
        EXPECT_EQ(object.ids32, (std::unordered_set<u32>{2}));
        EXPECT_EQ(object.guids, (std::vector<u64>{1, 0, 3}));
    }

    TYPED_TEST(JsonReaderMembers, MissingAndMisspelledMembersLeavePropertiesAsTheyWere)
    {
        // Keys match exactly: different letter case or a trailing space makes another name, and an
        // unknown name is passed over without touching the object.
        const auto object = ReadJson<TypeParam>(R"({"pushing or pulling?": "x", "Signed ": 1, "Unknown": 2, "Flag": false})");
        auto expected = Live<TypeParam>();
        expected.flag = false;
        EXPECT_EQ(object, expected);
    }

    TYPED_TEST(JsonReaderMembers, IntegralNumbersWrittenWithAFractionAreAccepted)
    {
        // rapidjson holds 3.0 and 1e3 as doubles, so its integer checks alone would refuse them.
        // What counts is whether the value is whole: 3.0 becomes 3 here, while 1.5 is refused in
        // the table of values that do not fit.
        const auto object = ReadJson<TypeParam>(R"({"Unsigned": 3.0, "Big Guid": 1e3, "Real": 2})");
        EXPECT_EQ(object.unsigned_number, 3u);
        EXPECT_EQ(object.big, 1000u);
        EXPECT_EQ(object.real, 2.0f);
    }

    TYPED_TEST(JsonReaderMembers, GrowableArraysTakeTheLengthOfTheFileFixedOnesKeepTheirs)
    {
        // Guids shrinks or grows to the one element given, whereas Triple has room for three and
        // ignores the 4 and the 5.
        const auto longer = ReadJson<TypeParam>(R"({"Guids": [4], "Triple": [1, 2, 3, 4, 5], "Items": [{"ID": 9}]})");
        EXPECT_EQ(longer.guids, (std::vector<u64>{4}));
        EXPECT_EQ(longer.triple, (std::array<u32, 3>{1, 2, 3}));
        ASSERT_EQ(longer.items.size(), 1u);
        // A new element starts from its type's default, not from the element it replaced.
        EXPECT_EQ(longer.items[0], (sample_item{9, "one"}));

        // With fewer elements than the array holds, just the leading ones are overwritten: 1
        // replaces the first, and 8 and 9 remain from the filled object.
        const auto shorter = ReadJson<TypeParam>(R"({"Triple": [1]})");
        EXPECT_EQ(shorter.triple, (std::array<u32, 3>{1, 8, 9}));
    }

    TYPED_TEST(JsonReaderMembers, SetElementsAreAddedToWhatTheSetHolds)
    {
        // Unlike a vector, a set is not replaced: 7 survives, and the repeated 3 is absorbed. A
        // caller who wants exactly the ids of the file has to start with an empty set.
        TypeParam object;
        object.ids32 = {7};
        object = ReadJson<TypeParam>(R"({"Ids32": [3, 1, 3]})", object);
        EXPECT_EQ(object.ids32, (std::unordered_set<u32>{1, 3, 7}));
    }

    TYPED_TEST(JsonReaderMembers, MapPairsNeedBothKeyAndValue)
    {
        // A pair is added whole or not at all. Key 6 without a value does not create an entry with
        // an empty string, and -1 is refused because the key is unsigned; the bad entries do not
        // cost the good one before them.
        const auto object = ReadJson<TypeParam>(
            R"({"Names": [{"key": 5, "value": "five"}, {"key": 6}, {"value": "x"}, {"key": -1, "value": "neg"}, 7]})",
            TypeParam{});
        EXPECT_EQ(object.names, (std::unordered_map<u32, std::string>{{5, "five"}}));
    }

    TYPED_TEST(JsonReaderMembers, EnumerationsAreReadByNameOrValue)
    {
        // Each read starts from an object chosen to differ from the expected result: the filled
        // one where the default Calm is expected, a default one for the numeric value 3. A read
        // that did nothing would otherwise pass.
        EXPECT_EQ(ReadJson<TypeParam>(R"({"Feeling": "Calm"})").feeling, mood::calm);
        EXPECT_EQ(ReadJson<TypeParam>(R"({"Feeling": 3})", TypeParam{}).feeling, mood::angry);
    }

    // Files written by hand or by other tools list members in any order and may repeat one; the
    // first member of a name counts wherever it stands.
    struct member_order_case
    {
        const char* name;
        const char* json;
        i32 signed_number;
        float real;
        sample_vec3 position;
    };

    TYPED_TEST(JsonReaderMembers, MembersAreFoundInAnyOrderAndTheFirstOfANameCounts)
    {
        // Members a case does not mention are expected at their Live value, such as Position in
        // the first two repeated cases. "Repeated nested" applies the rule one level down, where x
        // stays 1 and y stays 2 although a 9 follows for both. In "unknown between", names like
        // Sgned must not stop the search for the members after them.
        const member_order_case cases[] = {
            {"property order", R"({"Signed": 1, "Real": 2.5, "Position": {"x": 1, "y": 2, "z": 3}})", 1, 2.5f, {1, 2, 3}},
            {"reversed", R"({"Position": {"z": 3, "y": 2, "x": 1}, "Real": 2.5, "Signed": 1})", 1, 2.5f, {1, 2, 3}},
            {"repeated in order", R"({"Signed": 1, "Signed": 9, "Real": 2.5, "Real": 9})", 1, 2.5f, Live<TypeParam>().position},
            {"repeated after a later member", R"({"Real": 2.5, "Signed": 1, "Real": 9})", 1, 2.5f, Live<TypeParam>().position},
            {"repeated nested", R"({"Position": {"x": 1, "x": 9, "y": 2, "z": 3, "y": 9}})", Live<TypeParam>().signed_number, Live<TypeParam>().real, {1, 2, 3}},
            {"unknown between", R"({"Signed": 1, "Sgned": 9, "Real": 2.5, "Extra": {}, "Position": {"q": 0, "x": 1, "y": 2, "z": 3}})", 1, 2.5f, {1, 2, 3}},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.name);
            const auto object = ReadJson<TypeParam>(test.json);
            EXPECT_EQ(object.signed_number, test.signed_number);
            EXPECT_EQ(object.real, test.real);
            EXPECT_EQ(object.position, test.position);
        }
    }

    // A small file after a large one, and a file read while another is open: each document is
    // whole, whatever memory the earlier parses kept.
    TEST(JsonReader, FilesReadTogetherOrInTurnKeepTheirOwnValues)
    {
        temp_folder folder;
        const std::string large = folder.File("large.json");
        std::string text = "{\"Items\": [";
        // The separator is put before every element but the first, giving "0", "1" and so on up to
        // "19999", so an element's text tells its index.
        for (int i = 0; i < 20000; ++i) text += (i ? ", \"" : "\"") + std::to_string(i) + "\"";
        WriteText(large, text + "]}");
        const std::string small = folder.File("small.json");
        WriteText(small, R"({"Items": ["small"]})");

        // FindSection gives a pointer that is null when nothing was loaded, which is why IsLoaded
        // is asserted before this result is dereferenced.
        auto items = [](const json_reader& file) { return file.FindSection("Items"); };
        // Large, small, large covers both directions: leftovers of a big parse showing up in a
        // small document, and a big parse following a small one.
        for (const std::string& path : {large, small, large})
        {
            json_reader file(path);
            ASSERT_TRUE(file.IsLoaded()) << path;
            const bool is_large = path == large;
            EXPECT_EQ(items(file)->Size(), is_large ? 20000u : 1u);
            EXPECT_STREQ((*items(file))[0].GetString(), is_large ? "0" : "small");
        }
        {
            // The outer file is examined after the inner one has been parsed. Checking its size,
            // its first and its last element would reveal memory that the second parse had taken
            // over.
            json_reader outer(large);
            json_reader inner(small);
            ASSERT_TRUE(outer.IsLoaded() && inner.IsLoaded());
            EXPECT_EQ(items(outer)->Size(), 20000u);
            EXPECT_STREQ((*items(outer))[0].GetString(), "0");
            EXPECT_STREQ((*items(outer))[19999].GetString(), "19999");
            EXPECT_EQ(items(inner)->Size(), 1u);
            EXPECT_STREQ((*items(inner))[0].GetString(), "small");
        }
    }

    TEST(JsonReader, EmptyPropertyNameMatchesEmptyKey)
    {
        const auto record = ReadJson<sample_guid>(R"({"": 42})", sample_guid{});
        EXPECT_EQ(record.value, 42u);
    }

    // Cut at the NUL, "LevelOne.json\u0000junk" would quietly become "LevelOne.json".
    TEST(JsonReader, StringWithEscapedNulIsReadWhole)
    {
        // The expected string needs its length of 5, since the constructor that takes a plain
        // literal would stop at the NUL and compare against "ab".
        const auto object = ReadJson<sample_values>(R"({"Pushing Or Pulling?": "ab\u0000cd"})");
        EXPECT_EQ(object.text, std::string("ab\0cd", 5));
    }

    TEST(JsonReader, NestingUpToTheLimitIsRead)
    {
        temp_folder folder;
        const std::string path = folder.File("deep.json");
        const unsigned depth = json_reader::max_depth - 1; // the root object is one level
        WriteText(path, "{\"Deep\": " + std::string(depth, '[') + std::string(depth, ']') + "}");
        json_reader file(path);
        EXPECT_TRUE(file.IsLoaded());
    }

    // Anything but a regular file (a FIFO would block the open for ever, a device never ends) and
    // files above the size limit are refused before a byte is read.
    TEST(JsonReader, OnlyRegularFilesUpToTheSizeLimitAreRead)
    {
        temp_folder folder;
        const std::string fifo = folder.File("fifo.json");
        // Nobody writes to this FIFO, so a reader that simply opened it would hang the test
        // instead of failing it.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const std::string huge = folder.File("huge.json");
        // The comma expression creates the file first and then yields its path, because
        // resize_file works on existing files only.
        std::filesystem::resize_file((WriteText(huge, "{}"), huge), json_reader::max_file_size + 1); // sparse: nothing is written
        const std::string just_fits = folder.File("fits.json");
        WriteText(just_fits, "{}");
        // Growing the file fills it with NUL bytes after the closing brace. The load at the end of
        // the test must still succeed, so such padding does not count as a second root value.
        std::filesystem::resize_file(just_fits, json_reader::max_file_size);

        const std::pair<std::string, std::string> refused[] = {
            {fifo, "not a regular file"},
            {folder.path.string(), "not a regular file"},
            {huge, "files above"},
        };
        for (const auto& [path, reason] : refused)
        {
            log_capture log;
            json_reader file(path);
            EXPECT_FALSE(file.IsLoaded()) << path;
            EXPECT_NE(log.Text().find(reason), std::string::npos) << log.Text();
        }
        // A file of exactly max_file_size is accepted and one byte more is refused, so the limit
        // is inclusive.
        EXPECT_TRUE(json_reader(just_fits).IsLoaded());
    }

    // Two thousand bad elements give ten lines and a count, not two thousand lines.
    TEST(JsonReader, RepeatedWarningsAboutAFileAreSummedUp)
    {
        temp_folder folder;
        const std::string path = folder.File("noisy.json");
        std::string elements;
        for (int i = 0; i < 2000; ++i) elements += std::string(i ? "," : "") + "\"x\"";
        WriteText(path, "{\"Guids\": [" + elements + "], \"Signed\": 5}");

        log_capture log;
        {
            json_reader file(path);
            auto object = Live<sample_values>();
            ReadObject(object, file.document);
            EXPECT_EQ(object.signed_number, 5);
        }
        const std::string text = log.Text();
        std::size_t lines = 0;
        // Each refused element is recognised by the words "not read", so the summary line must not
        // contain them or the count would be one too high. With ten lines shown, 2000 - 10 gives
        // the 1,990 expected below; a change of default_shown changes that number too.
        for (std::size_t at = text.find("not read"); at != std::string::npos; at = text.find("not read", at + 1)) ++lines;
        EXPECT_EQ(lines, warning_budget::default_shown);
        EXPECT_NE(text.find("… and 1,990 more warnings about \"" + path + "\""), std::string::npos) << text;
    }

    TEST(JsonReader, BasicValueKinds)
    {
        struct basic_case
        {
            const char* json;
            rttr::type expected;
        };
        // A whole number gets the first type that holds it, in the order int, unsigned int, int64,
        // uint64. So 2147483648, which is 2^31, becomes unsigned, 2^32 moves on to int64, and 2^64
        // - 1 needs uint64. A fraction or an exponent makes a double, even for the whole value
        // 1e3.
        const basic_case cases[] = {
            {"true", rttr::type::get<bool>()},
            {"\"x\"", rttr::type::get<std::string>()},
            {"-5", rttr::type::get<int>()},
            {"2147483647", rttr::type::get<int>()},
            {"1.0", rttr::type::get<double>()},
            {"1e3", rttr::type::get<double>()},
            {"2147483648", rttr::type::get<unsigned int>()},
            {"-2147483649", rttr::type::get<std::int64_t>()},
            {"4294967296", rttr::type::get<std::int64_t>()},
            {"18446744073709551615", rttr::type::get<std::uint64_t>()},
        };
        for (const auto& test : cases)
        {
            SCOPED_TRACE(test.json);
            rapidjson::Document document;
            document.Parse(test.json);
            EXPECT_EQ(ReadBasicValue(document).get_type(), test.expected);
        }
        // Null, objects and arrays have no basic value; the invalid variant is how a caller tells
        // them from a real result.
        for (const char* empty : {"null", "{}", "[]"})
        {
            rapidjson::Document document;
            document.Parse(empty);
            EXPECT_FALSE(ReadBasicValue(document).is_valid()) << empty;
        }
    }

    TEST(JsonReader, ReadSectionHandsOverTheFirstMemberWithTheKey)
    {
        temp_folder folder;
        const std::string path = folder.File("scene.json");
        WriteText(path, R"({"Entities": [1], "Entities": [2], "Other": 3})");

        json_reader file(path);
        ASSERT_TRUE(file.IsLoaded());
        std::vector<int> seen;
        // ReadSection returns the reader itself, so calls can be chained, and an absent key
        // neither calls its function nor breaks the chain. The -1 would show up in seen if it did.
        auto& same = file.ReadSection("Entities", [&](const rapidjson::Value& section) { seen.push_back(section[0].GetInt()); })
                         .ReadSection("Absent", [&](const rapidjson::Value&) { seen.push_back(-1); });
        EXPECT_EQ(&same, &file);
        EXPECT_EQ(seen, (std::vector<int>{1}));
    }

    TEST(JsonReader, ReadValueBuildsObjectsAndScalars)
    {
        rapidjson::Document document;
        document.Parse(R"([{"x": 1, "z": 3}, 7, "7", -1])");
        const rttr::variant vector = ReadValue(document[0], rttr::type::get<sample_vec3>());
        // Asserted before use, because get_value expects the variant to hold exactly the requested
        // type. The missing y comes out as 0, so the object is built from its default and then
        // filled in.
        ASSERT_TRUE(vector.is_type<sample_vec3>());
        EXPECT_EQ(vector.get_value<sample_vec3>(), (sample_vec3{1, 0, 3}));
        EXPECT_EQ(ReadValue(document[1], rttr::type::get<u64>()).get_value<u64>(), 7u);
        // A value that does not fit yields an invalid variant instead of a 0, which could not be
        // told from a 0 in the file.
        EXPECT_FALSE(ReadValue(document[2], rttr::type::get<u64>()).is_valid());
        EXPECT_FALSE(ReadValue(document[3], rttr::type::get<u64>()).is_valid());
    }
}
