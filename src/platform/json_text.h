#pragma once
#include "platform/json_limits.h"

#include <rapidjson/document.h>
#include <rapidjson/error/error.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace corvane::platform
{
    // The engine's files nest about ten deep.
    constexpr unsigned max_json_depth = 128;

    // Builds a document from the parser's events, refusing values nested past max_json_depth:
    // the parse itself is iterative, but a document that deep would still break any code that
    // walks it recursively, and no file of the engine's is anywhere near it.
    //
    // The document keeps every element of an open array on its stack and copies them out only
    // when the array closes, so one long array takes many times its file's size before anything
    // can look at it; many short ones take 16 bytes a value all the same, eight times the text of
    // a list of zeros. A reader's json_limits stop either at the value past them.
    struct limited_json_handler
    {
        using Ch = char;
        rapidjson::Document& document;
        json_limits limits;
        unsigned depth = 0;
        std::size_t values = 0;
        bool too_deep = false;
        bool too_many = false; // elements in one array or object
        bool too_many_values = false;
        std::array<std::size_t, max_json_depth + 1> elements{}; // of each open array or object, by depth

        // Every value is an element of the array or object it is in (the root of none).
        bool Count()
        {
            if (++values > limits.values)
            {
                too_many_values = true;
                return false;
            }
            if (depth != 0 && ++elements[depth] > limits.elements)
            {
                too_many = true;
                return false;
            }
            return true;
        }

        bool Enter()
        {
            if (!Count()) return false;
            if (++depth > max_json_depth)
            {
                too_deep = true;
                return false;
            }
            elements[depth] = 0;
            return true;
        }

        bool Null() { return Count() && document.Null(); }
        bool Bool(bool b) { return Count() && document.Bool(b); }
        bool Int(int i) { return Count() && document.Int(i); }
        bool Uint(unsigned i) { return Count() && document.Uint(i); }
        bool Int64(std::int64_t i) { return Count() && document.Int64(i); }
        bool Uint64(std::uint64_t i) { return Count() && document.Uint64(i); }
        bool Double(double d) { return Count() && document.Double(d); }
        bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) { return Count() && document.RawNumber(text, length, copy); }
        bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return Count() && document.String(text, length, copy); }
        bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return document.Key(text, length, copy); }
        bool StartObject() { return Enter() && document.StartObject(); }
        bool EndObject(rapidjson::SizeType count) { --depth; return document.EndObject(count); }
        bool StartArray() { return Enter() && document.StartArray(); }
        bool EndArray(rapidjson::SizeType count) { --depth; return document.EndArray(count); }
    };

    // Parses a small data file's text into `document`, iteratively and at most max_json_depth
    // deep; text that is not valid UTF-8 does not parse, as in every other file the engine
    // reads. Empty when it parsed; otherwise why not, with the byte where the parser stopped.
    std::string ParseJsonText(rapidjson::Document& document, std::string_view text);

    // Whether `text` can be written as a JSON string that ParseJsonText takes back: valid UTF-8.
    // A name from the file system need not be; written raw it would make a file that this engine,
    // and every other JSON tool, refuses.
    bool FitsJsonText(std::string_view text);

    // Why `text` did not parse, with the byte where the parser stopped. A text that starts with a
    // UTF-8 byte-order mark is refused as such: the engine's files never have one, and its
    // writers would not keep it.
    std::string ParseFault(const rapidjson::ParseResult& result, std::string_view text);
}
