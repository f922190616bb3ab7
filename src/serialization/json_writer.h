#pragma once
#include "serialization/safe_file.h"

#include <rapidjson/prettywriter.h>
#include <rttr/type>

#include <cstring>
#include <string>

namespace corvane::serial
{
    // RapidJSON's pretty writer into a safe file, refusing text that is not valid UTF-8: written
    // raw it would make a file that this engine's reader, and every other JSON tool, rejects. Such
    // a text fails the file, so the save keeps the old one.
    class pretty_writer : public rapidjson::PrettyWriter<safe_file>
    {
        using base = rapidjson::PrettyWriter<safe_file>;

    public:
        explicit pretty_writer(safe_file& file)
            : base(file)
            , m_file(file)
        {
        }

        // A refused text is written as "" so the document keeps its shape; the file is failed.
        bool String(const char* text, rapidjson::SizeType length, bool copy = false)
        {
            if (!Checked(text, length)) return base::String("", 0) && false;
            return base::String(text, length, copy);
        }
        bool String(const char* text) { return String(text, static_cast<rapidjson::SizeType>(std::strlen(text))); }
        bool String(const std::string& text) { return String(text.data(), static_cast<rapidjson::SizeType>(text.size())); }
        bool Key(const char* text, rapidjson::SizeType length, bool copy = false)
        {
            if (!Checked(text, length)) return base::Key("", 0) && false;
            return base::Key(text, length, copy);
        }
        bool Key(const char* text) { return Key(text, static_cast<rapidjson::SizeType>(std::strlen(text))); }
        bool Key(const std::string& text) { return Key(text.data(), static_cast<rapidjson::SizeType>(text.size())); }

    private:
        // False, with the file failed, when the text is not valid UTF-8.
        bool Checked(const char* text, rapidjson::SizeType length);

        safe_file& m_file;
    };

    // One JSON file being written. Nothing reaches `path` until Close() succeeds: a writer that is
    // destroyed unclosed, or whose document is incomplete, leaves the old file untouched.
    class json_writer
    {
    public:
        // `saved_with`: the files saved together with this one (see safe_file).
        explicit json_writer(std::string path, std::span<const std::string> saved_with = {});

        json_writer(const json_writer&) = delete;
        json_writer& operator=(const json_writer&) = delete;

        // True when the complete document now stands at the path.
        bool Close();
        // Both files replace their targets, or neither does (a scene and its entity table).
        friend bool CloseTogether(json_writer& first, json_writer& second);
        // The file, to be committed together with others; failed when the document is unfinished.
        safe_file& CompletedFile();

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
