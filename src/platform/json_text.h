#pragma once
#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::platform
{
    // The engine's files nest about ten deep.
    constexpr unsigned max_json_depth = 128;

    // Builds a document from the parser's events, refusing values nested past max_json_depth:
    // the parse itself is iterative, but a document that deep would still break any code that
    // walks it recursively, and no file of the engine's is anywhere near it.
    struct depth_limited_handler
    {
        using Ch = char;
        rapidjson::Document& document;
        unsigned depth = 0;
        bool too_deep = false;

        bool Enter()
        {
            if (++depth <= max_json_depth) return true;
            too_deep = true;
            return false;
        }

        bool Null() { return document.Null(); }
        bool Bool(bool b) { return document.Bool(b); }
        bool Int(int i) { return document.Int(i); }
        bool Uint(unsigned i) { return document.Uint(i); }
        bool Int64(std::int64_t i) { return document.Int64(i); }
        bool Uint64(std::uint64_t i) { return document.Uint64(i); }
        bool Double(double d) { return document.Double(d); }
        bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) { return document.RawNumber(text, length, copy); }
        bool String(const Ch* text, rapidjson::SizeType length, bool copy) { return document.String(text, length, copy); }
        bool Key(const Ch* text, rapidjson::SizeType length, bool copy) { return document.Key(text, length, copy); }
        bool StartObject() { return Enter() && document.StartObject(); }
        bool EndObject(rapidjson::SizeType count) { --depth; return document.EndObject(count); }
        bool StartArray() { return Enter() && document.StartArray(); }
        bool EndArray(rapidjson::SizeType count) { --depth; return document.EndArray(count); }
    };

    // Parses a small data file's text into `document`, iteratively and at most max_json_depth
    // deep. Empty when it parsed; otherwise why not, with the byte where the parser stopped.
    std::string ParseJsonText(rapidjson::Document& document, std::string_view text);
}
