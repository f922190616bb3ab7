/*
 * Writes reflected C++ objects as JSON into one output file. WriteVariant is the dispatcher: it
 * chooses between scalars, containers, codecs and objects, and the container and object writers
 * lead back to it or to each other, so nesting follows the data. A text that is not valid UTF-8 or
 * an unfinished document marks the file as failed, and the outcome is known when the file is
 * committed. Close, or CloseTogether for two files, therefore comes last, after the root value has
 * been ended.
 */
#include "serialization/json_writer.h"

#include "platform/json_text.h"
#include "serialization/floating_point.h"
#include "serialization/logger.h"
#include "serialization/value_codec.h"
#include "serialization/variant_unwrap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvane::serial
{
    json_writer::json_writer(std::string path, std::span<const std::string> saved_with)
        : file(std::move(path), saved_with)
        , writer(file)
    {
    }

    // IsGood() is asked before Fail(), so a file that has already failed gets no further message
    // about another bad text.
    bool pretty_writer::Checked(const char* text, rapidjson::SizeType length)
    {
        if (platform::FitsJsonText({text, length})) return true;
        if (m_file.IsGood()) Logger().error("Cannot save \"{}\": it would hold a text that is not valid UTF-8", m_file.TargetPath());
        m_file.Fail();
        return false;
    }

    bool json_writer::Complete()
    {
        // RapidJSON calls a document complete once it has a root and all its arrays and objects
        // are closed. A missing EndObject() thus fails the file here instead of saving cut-off
        // JSON.
        if (writer.IsComplete()) return true;
        Logger().error("Cannot save \"{}\": the JSON document was not finished", file.TargetPath());
        file.Fail();
        return false;
    }

    bool json_writer::Close()
    {
        // The result can be dropped: an unfinished document has already failed the file, and
        // Commit() gives the answer for both.
        Complete();
        return file.Commit();
    }

    safe_file& json_writer::CompletedFile()
    {
        Complete();
        return file;
    }

    bool CloseTogether(json_writer& first, json_writer& second)
    {
        // Both arguments are evaluated before the call, so both documents have been checked before
        // either file is committed.
        return CommitTogether(first.CompletedFile(), second.CompletedFile());
    }

    namespace
    {
        bool IsAtomicType(const rttr::type& type)
        {
            return type.is_arithmetic() || type.is_enumeration() || type == rttr::type::get<std::string>();
        }

        // Gives keys an order that depends on their values alone. Keys of different types are
        // ordered by type name, since their values have no common comparison.
        bool KeyLess(const rttr::variant& a, const rttr::variant& b)
        {
            const rttr::type type = a.get_type();
            if (type != b.get_type()) return type.get_name() < b.get_type().get_name();
            if (type == rttr::type::get<std::string>()) return a.get_value<std::string>() < b.get_value<std::string>();
            // Comparing as integers would make 1.2 and 1.7 equal and leave their order to the
            // container.
            if (type == rttr::type::get<float>() || type == rttr::type::get<double>()) return a.to_double() < b.to_double();
            if (type.is_arithmetic())
            {
                // Unsigned keys need their own comparison, because a large one such as
                // 18446744073709551615 has no int64 form.
                if (type == rttr::type::get<std::uint64_t>() || type == rttr::type::get<std::uint32_t>()
                    || type == rttr::type::get<std::uint16_t>() || type == rttr::type::get<std::uint8_t>())
                    return a.to_uint64() < b.to_uint64();
                return a.to_int64() < b.to_int64();
            }
            return a < b;
        }
    }

    // The value must hold exactly the given type, since get_value() does not convert. WriteVariant
    // and WriteArray therefore remove a reference wrapper before calling.
    bool WriteAtomic(const rttr::type& type, const rttr::variant& value, pretty_writer& writer)
    {
        if (type == rttr::type::get<bool>())
            writer.Bool(value.get_value<bool>());
        else if (type == rttr::type::get<char>())
            writer.Bool(value.get_value<char>() != 0);
        else if (type == rttr::type::get<signed char>())
            writer.Int(value.get_value<signed char>());
        else if (type == rttr::type::get<short>())
            writer.Int(value.get_value<short>());
        else if (type == rttr::type::get<int>())
            writer.Int(value.get_value<int>());
        else if (type == rttr::type::get<std::int64_t>())
            writer.Int64(value.get_value<std::int64_t>());
        else if (type == rttr::type::get<unsigned char>())
            writer.Uint(value.get_value<unsigned char>());
        else if (type == rttr::type::get<unsigned short>())
            writer.Uint(value.get_value<unsigned short>());
        else if (type == rttr::type::get<unsigned int>())
            writer.Uint(value.get_value<unsigned int>());
        else if (type == rttr::type::get<std::uint64_t>())
            writer.Uint64(value.get_value<std::uint64_t>());
        else if (type == rttr::type::get<float>())
            WriteFloatingPoint(static_cast<double>(value.get_value<float>()), writer);
        else if (type == rttr::type::get<double>())
            WriteFloatingPoint(value.get_value<double>(), writer);
        else if (type.is_arithmetic())
            return true;
        else if (type.is_enumeration())
        {
            const rttr::enumeration enumeration = type.get_enumeration();
            // The name is empty for a value that is no registered enumerator. With enumerators 1
            // and 2, a combined 3 is written as the number 3; null is left for values that do not
            // convert.
            const rttr::string_view name = enumeration.is_valid() ? enumeration.value_to_name(value) : rttr::string_view{};
            bool converted = false;
            const std::uint64_t number = name.empty() ? value.convert<std::uint64_t>(&converted) : 0;
            if (!name.empty())
                writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
            else if (converted)
                writer.Uint64(number);
            else
                writer.Null();
        }
        else if (type == rttr::type::get<std::string>())
        {
            const auto& text = value.get_value<std::string>();
            writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
        }
        else
            return false;
        return true;
    }

    bool WriteVariant(const rttr::variant& value, pretty_writer& writer)
    {
        const rttr::type type = value.get_type();
        const rttr::type wrapped = type.is_wrapper() ? type.get_wrapped_type() : type;

        if (IsAtomicType(wrapped))
            return WriteAtomic(wrapped, Unwrapped(value), writer);
        if (value.is_sequential_container())
        {
            WriteArray(value.create_sequential_view(), writer);
            return true;
        }
        if (value.is_associative_container())
        {
            WriteAssociative(value.create_associative_view(), writer);
            return true;
        }
        // Codecs are asked before properties, so a type that has both is written in its codec's
        // form.
        if (const value_codec* codec = FindValueCodec(wrapped))
        {
            codec->Write(Unwrapped(value), writer);
            return true;
        }
        if (!wrapped.get_properties().empty())
        {
            WriteObject(value, writer);
            return true;
        }
        // A key has been written by now in an object, so some value must follow. A type without
        // text form gets "", which ReadInto passes over as blank, and the result is false.
        bool converted = false;
        const std::string text = value.to_string(&converted);
        writer.String(converted ? text.c_str() : "");
        return converted;
    }

    // Writes no braces, so a caller can put members of its own into the same object; WriteObject
    // adds them.
    void WriteProperties(rttr::instance object, pretty_writer& writer)
    {
        const rttr::instance target = object.get_type().get_raw_type().is_wrapper() ? object.get_wrapped_instance() : object;
        for (const rttr::property& property : target.get_derived_type().get_properties())
        {
            const rttr::variant value = property.get_value(target);
            // Skipped before the key is written, because a key without a value would break the
            // document.
            if (!value.is_valid()) continue;
            const rttr::string_view name = property.get_name();
            writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
            WriteVariant(value, writer);
        }
    }

    void WriteObject(rttr::instance object, pretty_writer& writer)
    {
        writer.StartObject();
        WriteProperties(object, writer);
        writer.EndObject();
    }

    // Values come without names, so the caller must have an array open, and a reader can tell them
    // apart only by position. A property that yields no value leaves no placeholder.
    void WritePropertyValues(rttr::instance object, pretty_writer& writer)
    {
        const rttr::instance target = object.get_type().get_raw_type().is_wrapper() ? object.get_wrapped_instance() : object;
        for (const rttr::property& property : target.get_derived_type().get_properties())
        {
            const rttr::variant value = property.get_value(target);
            if (value.is_valid()) WriteVariant(value, writer);
        }
    }

    void WriteArray(const rttr::variant_sequential_view& view, pretty_writer& writer)
    {
        writer.StartArray();
        for (std::size_t i = 0; i < view.get_size(); ++i)
        {
            const rttr::variant element = view.get_value(i);
            const rttr::variant value = Unwrapped(element);
            const rttr::type type = value.get_type();
            // Containers are recognised on the element as the view hands it out, the other kinds
            // on the unwrapped value. A type without properties ends as {} here, where
            // WriteVariant would try its text form; ReadInto accepts either blank.
            if (element.is_sequential_container())
                WriteArray(element.create_sequential_view(), writer);
            else if (element.is_associative_container())
                WriteAssociative(element.create_associative_view(), writer);
            else if (IsAtomicType(type))
                WriteAtomic(type, value, writer);
            else if (const value_codec* codec = FindValueCodec(type))
                codec->Write(value, writer);
            else
                WriteObject(value, writer);
        }
        writer.EndArray();
    }

    void WriteAssociative(const rttr::variant_associative_view& view, pretty_writer& writer)
    {
        // Hash containers iterate in an order that depends on their history; sorting by key makes
        // saving the same world twice give the same bytes.
        std::vector<std::pair<rttr::variant, rttr::variant>> items;
        items.reserve(view.get_size());
        // Keys are unwrapped because KeyLess compares the stored types and values; the mapped
        // value can stay wrapped, as WriteVariant deals with that.
        for (const auto& [key, value] : view)
            items.emplace_back(Unwrapped(key), value);
        // A stable sort keeps entries with equal keys, as in a std::multimap, in the container's
        // order.
        std::stable_sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return KeyLess(a.first, b.first); });

        writer.StartArray();
        if (view.is_key_only_type())
        {
            for (const auto& item : items) WriteVariant(item.first, writer);
        }
        else
        {
            // JSON member names must be strings, so a map becomes an array of pairs under the
            // names ReadAssociative looks up: {2: "b", 1: "a"} gives [{"key": 1, "value": "a"},
            // {"key": 2, "value": "b"}].
            for (const auto& item : items)
            {
                writer.StartObject();
                writer.Key("key");
                WriteVariant(item.first, writer);
                writer.Key("value");
                WriteVariant(item.second, writer);
                writer.EndObject();
            }
        }
        writer.EndArray();
    }
}
