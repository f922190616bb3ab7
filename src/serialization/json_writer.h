#pragma once
#include "serialization/safe_file.h"

#include <rapidjson/prettywriter.h>
#include <rttr/type>

#include <string>

namespace corvane::serial
{
    using pretty_writer = rapidjson::PrettyWriter<safe_file>;

    // One JSON file being written. Nothing reaches `path` until Close() succeeds: a writer that is
    // destroyed unclosed, or whose document is incomplete, leaves the old file untouched.
    class json_writer
    {
    public:
        explicit json_writer(std::string path);

        json_writer(const json_writer&) = delete;
        json_writer& operator=(const json_writer&) = delete;

        // True when the complete document now stands at the path.
        bool Close();
        // Both files replace their targets, or neither does (a scene and its entity table).
        friend bool CloseTogether(json_writer& first, json_writer& second);

        safe_file file;
        pretty_writer writer;

    private:
        bool Complete();
    };

    bool CloseTogether(json_writer& first, json_writer& second);

    void WriteObject(rttr::instance object, pretty_writer& writer);
    void WriteProperties(rttr::instance object, pretty_writer& writer);
    void WritePropertyValues(rttr::instance object, pretty_writer& writer);
    bool WriteVariant(const rttr::variant& value, pretty_writer& writer);
    bool WriteAtomic(const rttr::type& type, const rttr::variant& value, pretty_writer& writer);
    void WriteArray(const rttr::variant_sequential_view& view, pretty_writer& writer);
    void WriteAssociative(const rttr::variant_associative_view& view, pretty_writer& writer);
}
