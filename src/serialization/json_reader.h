#pragma once
#include "platform/json_text.h"
#include "serialization/logger.h"
#include "serialization/parse_arena.h"

#include <rapidjson/document.h>
#include <rttr/type>

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::serial
{
    // One JSON file, opened and parsed completely at construction. A file that cannot be opened,
    // does not parse or whose root is not an object leaves `document` null, with a message in the
    // log: every section and member looked up in it is then missing, so nothing is read.
    //
    // Only regular files are opened (a FIFO or device would block or never end), files above
    // max_file_size are refused before they are read, the text must be valid UTF-8, and values
    // may nest at most max_depth deep; parsing itself never recurses. Warnings about the file
    // are summed up after the first few while the reader lives.
    //
    // A file near that size takes seconds to parse: a quit request stops the parse. Each kind of
    // file gives the limits its content can need (how long one array or object can be, how many
    // values the whole file can hold), and a file past one is refused as soon as the parse
    // reaches the element past it, long before the document outgrows the text.
    class json_reader
    {
    public:
        static constexpr std::size_t buffer_size = 65536;
        // The largest scene the engine writes (4999 entities) is about 11 MB.
        static constexpr std::size_t max_file_size = std::size_t{64} << 20;
        static constexpr unsigned max_depth = platform::max_json_depth;
        explicit json_reader(std::string path, platform::json_limits limits = {});

        json_reader(const json_reader&) = delete;
        json_reader& operator=(const json_reader&) = delete;

        bool IsLoaded() const noexcept { return document.IsObject(); }
        // A quit request stopped the parse (logged): the file was not loaded, but not found
        // wanting either.
        bool AskedToQuit() const noexcept { return m_asked_to_quit; }

        // The value of the first root member named `key`; null when there is none.
        const rapidjson::Value* FindSection(std::string_view key) const;

        // Hands the first root member named `key` to `load`, when there is one.
        template <class Loader>
        json_reader& ReadSection(std::string_view key, Loader&& load)
        {
            if (const rapidjson::Value* section = FindSection(key)) load(*section);
            return *this;
        }

    private:
        parse_arena_lease m_arena; // outlives the document built in it

    public:
        rapidjson::Document document;

    private:
        warning_budget m_warnings;
        bool m_asked_to_quit = false;
    };

    // Fills the properties of `object` from the members of `value` named like them; a property
    // without a member, or whose member does not fit its type, keeps its value.
    void ReadObject(rttr::instance object, const rapidjson::Value& value);

    // Reads one property of `object` through a copy of its value (or a reference wrapper to it),
    // for the kinds of member that have no shortcut: containers, codecs, enumerations.
    void ReadPropertyValue(const rttr::property& property, rttr::instance& object, const rapidjson::Value& json);

    // Warns (within the warning budget) that the member `what` was not read because `json`
    // does not fit `type`.
    void ReportPropertyMismatch(std::string_view what, const rttr::type& type, const rapidjson::Value& json);

    // A bool, std::string (all of it, embedded NUL characters included), int, double, unsigned
    // int, int64 or uint64 variant; empty for null, objects, arrays and texts longer than a path
    // may be.
    rttr::variant ReadBasicValue(const rapidjson::Value& value);

    // A value of `type` made from `value`; empty when it does not fit.
    rttr::variant ReadValue(const rapidjson::Value& value, const rttr::type& type);

    // Stores `basic` into the member that the reference wrapper `target` refers to. False, with
    // the member unchanged, when the value does not fit the member's type.
    bool ReadValueAs(rttr::variant& target, const rttr::variant& basic);

    void ReadArray(rttr::variant_sequential_view view, const rapidjson::Value& value);
    // Adds the elements to what the container holds.
    void ReadAssociative(rttr::variant_associative_view view, const rapidjson::Value& value);
}
