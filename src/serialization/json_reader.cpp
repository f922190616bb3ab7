/*
 * Loads one JSON document into an arena and fills reflected C++ objects from it. The constructor
 * reads the text, parses it through a handler that watches the limits, and leaves the document
 * null after a failure, so later lookups find nothing. From ReadObject and ReadPropertyValue a
 * value reaches ReadInto, which picks a codec, object, container or scalar and calls back into the
 * public functions for nested values. Scalars pass through an intermediate variant and a table
 * searched by exact type. A value that does not fit is reported while the warning budget lasts,
 * and the member keeps what it held.
 */
#include "serialization/json_reader.h"
#include "platform/folder_path.h"
#include "platform/json_text.h"
#include "platform/quit_request.h"
#include "platform/regular_file.h"
#include "serialization/floating_point.h"
#include "serialization/logger.h"
#include "serialization/reader_plan.h"
#include "serialization/reading_place.h"
#include "serialization/text_stream.h"
#include "serialization/value_codec.h"
#include "serialization/variant_unwrap.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

#include <unistd.h>

namespace corvane::serial
{
    namespace
    {
        std::string_view KindName(const rapidjson::Value& json)
        {
            switch (json.GetType())
            {
            case rapidjson::kNullType: return "null";
            case rapidjson::kFalseType:
            case rapidjson::kTrueType: return "a boolean";
            case rapidjson::kObjectType: return "an object";
            case rapidjson::kArrayType: return "an array";
            case rapidjson::kStringType: return "a string";
            case rapidjson::kNumberType: return "a number";
            }
            return "an unknown value";
        }

        // The file, and the entity and component within it, a value lies in, for a message
        // about it: "\"Level1.json\", entity 7, component \"Name\": "; empty where neither is known.
        std::string WhereRead()
        {
            std::string where(WarningSubject());
            if (const std::string place = ShownPlace(); !place.empty()) where += (where.empty() ? "" : ", ") + place;
            return where.empty() ? where : where + ": ";
        }

        void ReportMismatch(std::string_view what, const rttr::type& type, const rapidjson::Value& json)
        {
            // The budget is asked before any text is put together, so a file with thousands of
            // misfits does not pay for messages that are never logged.
            if (!TakeWarning()) return;
            if (json.IsString())
            {
                // ReadBasicValue turns an overlong text into an empty variant, like any other
                // misfit. "A string does not fit std::string" would mislead, so the length is
                // named as the cause.
                if (const std::string fault = platform::PathLimitFault("its text", json.GetStringLength()); !fault.empty())
                {
                    Logger().warn("{}JSON member \"{}\" not read: {}", WhereRead(), what, fault);
                    return;
                }
            }
            const auto type_name = type.get_name();
            Logger().warn("{}JSON member \"{}\" not read: {} does not fit {}", WhereRead(), what, KindName(json),
                std::string_view{type_name.data(), type_name.size()});
        }

        // The file's bytes, followed by a NUL, at the start of the arena's text; their count, or
        // nothing (logged) when the file cannot be read or has grown past max_file_size.
        std::optional<std::size_t> ReadIntoArena(int fd, const std::string& path, std::size_t expected, parse_arena_lease& arena)
        {
            // One byte beyond the size shows whether the file has grown since it was measured,
            // and one more holds the NUL.
            std::size_t room = expected + 2;
            // A file measured at 100 bytes gets room for 102, of which reads may fill 101.
            // Unchanged, it ends at length 100 with a read of 0; grown, it fills byte 101, reaches
            // length + 1 == room and gets a bigger buffer.
            char* text = arena.Text(room);
            std::size_t length = 0;
            for (;;)
            {
                if (!text)
                {
                    Logger().error("Cannot read \"{}\": no memory for its text", path);
                    return std::nullopt;
                }
                if (length + 1 == room)
                {
                    // The caller has refused larger sizes, so room stays within max_file_size + 2.
                    // A buffer full at that size holds max_file_size + 1 bytes, enough to know the
                    // file is too large. Below it, doubling gains room, and the second argument
                    // tells the arena how many bytes must be kept.
                    if (length > json_reader::max_file_size) break;
                    room = std::min(room * 2, json_reader::max_file_size + 2);
                    text = arena.Text(room, length);
                    continue;
                }
                const ssize_t got = ::read(fd, text + length, room - 1 - length);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0)
                {
                    // Copied before the logger runs, since calls made there may change errno.
                    const int error = errno;
                    Logger().error("Cannot read \"{}\": read error ({})", path, std::strerror(error));
                    return std::nullopt;
                }
                if (got == 0) break;
                length += static_cast<std::size_t>(got);
            }
            if (length > json_reader::max_file_size)
            {
                Logger().error("Cannot read \"{}\": it holds more than {} bytes, files above that are refused", path,
                    GroupedCount(json_reader::max_file_size));
                return std::nullopt;
            }
            // The loop reads at most room - 1 bytes, so the terminator fits even when the last
            // read filled the buffer.
            text[length] = '\0';
            return length;
        }

        // Conversions of a basic value to a member type. Only values that the writer would have
        // produced for that type are taken: a string is no number, a negative or fractional number
        // is no unsigned integer, and nothing is narrowed out of range.
        bool Decode(const rttr::variant& basic, bool& out)
        {
            if (!basic.is_type<bool>()) return false;
            out = basic.get_value<bool>();
            return true;
        }

        bool Decode(const rttr::variant& basic, std::string& out)
        {
            if (!basic.is_type<std::string>()) return false;
            out = basic.get_value<std::string>();
            return true;
        }

        template <class T>
            requires std::is_integral_v<T>
        bool Decode(const rttr::variant& basic, T& out)
        {
            // std::in_range compares by mathematical value: 300 is refused for std::uint8_t, and
            // -1 is refused for an unsigned T instead of wrapping to a huge number.
            auto fit = [&out](auto value) {
                if (!std::in_range<T>(value)) return false;
                out = static_cast<T>(value);
                return true;
            };
            if (basic.is_type<int>()) return fit(basic.get_value<int>());
            if (basic.is_type<unsigned int>()) return fit(basic.get_value<unsigned int>());
            if (basic.is_type<std::int64_t>()) return fit(basic.get_value<std::int64_t>());
            if (basic.is_type<std::uint64_t>()) return fit(basic.get_value<std::uint64_t>());
            if (basic.is_type<double>())
            {
                // "3.0" is an integer written by hand; "3.5" is not one.
                const double value = basic.get_value<double>();
                if (!std::isfinite(value) || std::trunc(value) != value) return false;
                if (value < static_cast<double>(std::numeric_limits<T>::min())) return false;
                // The bound is max + 1 with >=, because max may have no exact double. For
                // std::int64_t it rounds up to 2^63 and adding 1.0 changes nothing, so 2^63 itself
                // is refused. For std::uint8_t the bound is 256: 255.0 passes, 256.0 does not.
                if (value >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) return false;
                out = static_cast<T>(value);
                return true;
            }
            return false;
        }

        template <class T>
            requires std::is_floating_point_v<T>
        bool Decode(const rttr::variant& basic, T& out)
        {
            double value = 0.0;
            // A whole number arrives as one of the integer types, so 2 must do for a float member
            // as well as 2.0. 64-bit integers beyond 2^53 may be rounded here. Text is taken only
            // when ParseNonFinite recognises it.
            if (basic.is_type<double>()) value = basic.get_value<double>();
            else if (basic.is_type<int>()) value = basic.get_value<int>();
            else if (basic.is_type<unsigned int>()) value = basic.get_value<unsigned int>();
            else if (basic.is_type<std::int64_t>()) value = static_cast<double>(basic.get_value<std::int64_t>());
            else if (basic.is_type<std::uint64_t>()) value = static_cast<double>(basic.get_value<std::uint64_t>());
            else if (!basic.is_type<std::string>() || !ParseNonFinite(basic.get_value<std::string>(), value)) return false;

            // 1e39 is finite as a double but beyond the largest float, where the cast would be
            // undefined. Infinities and NaN skip the test, as both types can hold them.
            if (std::isfinite(value) && std::abs(value) > std::numeric_limits<T>::max()) return false;
            out = static_cast<T>(value);
            return true;
        }

        // One row per scalar type. The C++ type is known only while the row is built, so the
        // function pointers carry it for callers that have nothing but an rttr::type.
        struct scalar_entry
        {
            rttr::type type;
            rttr::variant (*Convert)(const rttr::variant& basic);
            bool (*Assign)(rttr::variant& target, const rttr::variant& basic);
        };

        template <class T>
        rttr::variant Convert(const rttr::variant& basic)
        {
            T value{};
            if (!Decode(basic, value)) return {};
            return value;
        }

        // The target must hold a reference wrapper to exactly T. Decoding goes to a local first,
        // so a misfit leaves the member as it was.
        template <class T>
        bool Assign(rttr::variant& target, const rttr::variant& basic)
        {
            T value{};
            if (!Decode(basic, value)) return false;
            target.get_value<std::reference_wrapper<T>>().get() = std::move(value);
            return true;
        }

        template <class T>
        scalar_entry Entry()
        {
            return {rttr::type::get<T>(), &Convert<T>, &Assign<T>};
        }

        // Types are matched exactly: plain char is not std::int8_t and finds no row, nor does an
        // enumeration or a class. The table is static, so a returned row stays valid after the
        // call.
        const scalar_entry* FindScalar(const rttr::type& type)
        {
            static const scalar_entry entries[] = {
                Entry<bool>(), Entry<std::string>(), Entry<std::int8_t>(), Entry<std::uint8_t>(),
                Entry<std::int16_t>(), Entry<std::uint16_t>(), Entry<std::int32_t>(), Entry<std::uint32_t>(),
                Entry<std::int64_t>(), Entry<std::uint64_t>(), Entry<float>(), Entry<double>(),
            };
            const auto found = std::find_if(std::begin(entries), std::end(entries),
                [&type](const scalar_entry& entry) { return entry.type == type; });
            return found == std::end(entries) ? nullptr : found;
        }

        // Accepts the two forms WriteAtomic gives an enumeration that has registered names: the
        // name, or a number for a value without one. An unknown name comes back from RTTR as an
        // invalid variant.
        rttr::variant ConvertEnumeration(const rttr::variant& basic, const rttr::type& type)
        {
            const rttr::enumeration enumeration = type.get_enumeration();
            if (!enumeration.is_valid())
            {
                // Without registered names only the number the writer fell back to can come back.
                if (basic.is_type<std::string>() || basic.is_type<bool>() || basic.is_type<double>()) return {};
                rttr::variant value = basic;
                return value.convert(type) ? value : rttr::variant{};
            }
            if (basic.is_type<std::string>()) return enumeration.name_to_value(basic.get_value<std::string>());
            std::int64_t number = 0;
            if (!Decode(basic, number)) return {};
            // A number counts only if a registered enumerator has it. With enumerators 0, 1 and 4,
            // input 4 is found and 3 gives nothing; of two enumerators with one number, the first
            // listed is taken.
            for (const rttr::variant& value : enumeration.get_values())
                if (value.to_int64() == number) return value;
            return {};
        }

        // An empty basic value stands for null, an object, an array or an overlong text. The
        // result is also empty for types that are neither scalar nor enumeration, which tells
        // ReadValue to build them another way.
        rttr::variant ConvertBasic(const rttr::variant& basic, const rttr::type& type)
        {
            if (!basic.is_valid()) return {};
            if (const scalar_entry* scalar = FindScalar(type)) return scalar->Convert(basic);
            if (type.is_enumeration()) return ConvertEnumeration(basic, type);
            return {};
        }

        bool HasProperties(const rttr::type& type)
        {
            return type.is_class() && !type.get_properties().empty();
        }

        // Containers and std::string may have no properties either, but a blank is a real value or
        // a real mismatch for them, so they are kept out of the case that ignores blanks.
        bool IsEmptyClass(const rttr::type& type)
        {
            return type.is_class() && !type.is_sequential_container() && !type.is_associative_container()
                && type != rttr::type::get<std::string>() && type.get_properties().empty();
        }

        bool IsBlank(const rapidjson::Value& json)
        {
            return (json.IsString() && json.GetStringLength() == 0) || (json.IsObject() && json.MemberCount() == 0);
        }

        // Fills `target` (a value, or a reference wrapper to the member itself) from `json`.
        bool ReadInto(rttr::variant& target, const rapidjson::Value& json, std::string_view what)
        {
            // A property may hand out its value or a reference wrapper around it. Type tests and
            // messages need the type behind the wrapper, while the target stays wrapped so that
            // writes reach the member.
            const rttr::type type = target.get_type();
            const rttr::type wrapped = type.is_wrapper() ? type.get_wrapped_type() : type;

            if (const value_codec* codec = FindValueCodec(wrapped))
            {
                if (codec->Read(json, target)) return true;
                ReportMismatch(what, wrapped, json);
                return false;
            }
            if (IsEmptyClass(wrapped) && IsBlank(json))
            {
                // The writer gives a type without properties or text form "" (or {}): there is
                // nothing to read back, and nothing wrong.
                return false;
            }
            if (json.IsObject() && HasProperties(wrapped))
            {
                // The result is true even if members inside were refused, because the caller must
                // still store those that were read.
                ReadObject(target, json);
                return true;
            }
            if (json.IsArray() && target.is_sequential_container())
            {
                ReadArray(target.create_sequential_view(), json);
                return true;
            }
            if (json.IsArray() && target.is_associative_container())
            {
                ReadAssociative(target.create_associative_view(), json);
                return true;
            }

            const rttr::variant basic = ReadBasicValue(json);
            if (type.is_wrapper())
            {
                if (ReadValueAs(target, basic)) return true;
                if (wrapped.is_enumeration())
                {
                    // Reflection gives no way to store into an enumeration member whose type is
                    // only known at run time; such members must be registered by value.
                    const auto type_name = wrapped.get_name();
                    Warn("JSON member \"{}\" not read: {} is held by reference", what,
                        std::string_view{type_name.data(), type_name.size()});
                    return false;
                }
            }
            else if (rttr::variant converted = ConvertBasic(basic, type); converted.is_valid())
            {
                // Here the target is a detached copy: the new value reaches its owner only when
                // the caller stores it, which is what a true result asks for.
                target = std::move(converted);
                return true;
            }
            ReportMismatch(what, wrapped, json);
            return false;
        }

        // An empty variant means the type cannot be made without arguments. Codecs are asked
        // first, in line with ReadInto, which then hands the value to the same codec.
        rttr::variant MakeDefault(const rttr::type& type)
        {
            if (const value_codec* codec = FindValueCodec(type)) return codec->MakeDefault();
            // A type can have a constructor that hands out pointers beside the one that makes values.
            for (const rttr::constructor& constructor : type.get_constructors())
                if (constructor.get_instantiated_type() == type && constructor.get_parameter_infos().empty())
                    return constructor.invoke();
            return {};
        }
    }

    // The document allocates from the arena, so the arena must be built before it and destroyed
    // after it. Each early return leaves the document null and IsLoaded() false.
    json_reader::json_reader(std::string path, platform::json_limits limits)
        : document(&m_arena.Allocator())
        , m_warnings("\"" + Printable(path) + "\"")
    {
        const std::string shown = Printable(path);
        const platform::regular_file file(path);
        if (!file.IsOpen())
        {
            Logger().error("Cannot read \"{}\": {}", shown, file.Error());
            return;
        }
        if (file.Size() > max_file_size)
        {
            Logger().error("Cannot read \"{}\": it holds {} bytes, files above {} are refused", shown,
                GroupedCount(file.Size()), GroupedCount(max_file_size));
            return;
        }

        // The whole text is read before parsing: from memory the parser skips the indentation of
        // pretty-printed files far faster than through a buffered file stream.
        const std::optional<std::size_t> length = ReadIntoArena(file.Descriptor(), shown, file.Size(), m_arena);
        if (!length) return;
        // The buffer may have moved while it grew, so its address is asked for again. The extra
        // byte is the NUL.
        const char* text = m_arena.Text(*length + 1);
        text_stream stream{text, text, text + *length, &platform::QuitRequested};
        platform::limited_json_handler handler{.document = document, .limits = limits};
        rapidjson::ParseResult result;
        // Populate() moves the finished root into the document only when this returns true. The
        // handler already refers to the document, so the argument goes unused.
        auto parse = [&](rapidjson::Document&) {
            rapidjson::Reader reader;
            // The iterative parser keeps its nesting state off the call stack, so deep input
            // cannot exhaust that stack. Validation turns malformed UTF-8 into a parse error.
            result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(stream, handler);
            return !result.IsError();
        };
        document.Populate(parse);

        // The specific causes are tested before the general parse error, which could otherwise be
        // logged in their place without naming the limit. A quit request goes first and is no
        // error, because it says nothing about the file.
        if (stream.stopped)
        {
            Logger().info("Reading \"{}\" stopped at byte {}: asked to quit", shown, stream.stopped_at);
            document.SetNull();
            m_asked_to_quit = true;
        }
        else if (handler.too_many)
        {
            Logger().error("Cannot read \"{}\": an array or object holds more than {} elements (at byte {})", shown,
                GroupedCount(limits.elements), result.Offset());
            document.SetNull();
        }
        else if (handler.too_many_values)
        {
            Logger().error("Cannot read \"{}\": it holds more than {} values (at byte {})", shown, GroupedCount(limits.values),
                result.Offset());
            document.SetNull();
        }
        else if (handler.too_deep)
        {
            Logger().error("Cannot read \"{}\": values nest deeper than {} levels (at byte {})", shown, max_depth, result.Offset());
            document.SetNull();
        }
        else if (result.IsError())
        {
            Logger().error("Cannot read \"{}\": {}", shown, platform::ParseFault(result, {text, *length}));
            document.SetNull();
        }
        else if (!document.IsObject())
        {
            Logger().error("Cannot read \"{}\": the root is {}, not an object", shown, KindName(document));
            document.SetNull();
        }
    }

    // The key's characters are borrowed and its length passed along, so it need not end in a NUL.
    // The result points into the document and must not outlive it. FindMember() requires an
    // object, hence the first test.
    const rapidjson::Value* json_reader::FindSection(std::string_view key) const
    {
        if (!document.IsObject()) return nullptr;
        const rapidjson::Value name(rapidjson::StringRef(key.data(), key.size()));
        const auto member = document.FindMember(name);
        return member == document.MemberEnd() ? nullptr : &member->value;
    }

    rttr::variant ReadBasicValue(const rapidjson::Value& value)
    {
        switch (value.GetType())
        {
        case rapidjson::kFalseType:
        case rapidjson::kTrueType: return value.GetBool();
        case rapidjson::kStringType:
            if (!platform::FitsPathLimit(value.GetStringLength())) return {};
            return std::string{value.GetString(), value.GetStringLength()};
        case rapidjson::kNumberType:
            // RapidJSON marks a number with each integer type it fits, so the order of the tests
            // decides the variant's type: 5 becomes an int, 3000000000 an unsigned int,
            // -3000000000 an int64 and 18446744073709551615 a uint64.
            if (value.IsInt()) return value.GetInt();
            if (value.IsDouble()) return value.GetDouble();
            if (value.IsUint()) return value.GetUint();
            if (value.IsInt64()) return value.GetInt64();
            return value.GetUint64();
        default: return {};
        }
    }

    bool ReadValueAs(rttr::variant& target, const rttr::variant& basic)
    {
        const rttr::type type = target.get_type();
        if (!type.is_wrapper()) return false;
        const scalar_entry* scalar = FindScalar(type.get_wrapped_type());
        return scalar && basic.is_valid() && scalar->Assign(target, basic);
    }

    void ReadObject(rttr::instance object, const rapidjson::Value& value)
    {
        // Properties are looked up on the object itself and by its derived type, so a wrapper or a
        // base reference still leads to the members of the actual object.
        rttr::instance target = object.get_type().get_raw_type().is_wrapper() ? object.get_wrapped_instance() : object;
        if (!value.IsObject())
        {
            // A null document has been reported when its file failed to load.
            if (!value.IsNull()) ReportMismatch("(object)", target.get_derived_type(), value);
            return;
        }
        ReadObjectByPlan(target, target.get_derived_type(), value);
    }

    void ReadPropertyValue(const rttr::property& property, rttr::instance& object, const rapidjson::Value& json)
    {
        // Starting from the current value lets nested objects keep the parts the JSON omits.
        // Storing back matters for a property held by value, where ReadInto changed only a copy.
        rttr::variant current = property.get_value(object);
        if (!current.is_valid()) return;
        const rttr::string_view name = property.get_name();
        if (ReadInto(current, json, {name.data(), name.size()}))
            property.set_value(object, current);
    }

    void ReportPropertyMismatch(std::string_view what, const rttr::type& type, const rapidjson::Value& json)
    {
        ReportMismatch(what, type, json);
    }

    // Scalars and enumerations convert directly. Other types start from a default-made value that
    // ReadInto fills, so members absent from the JSON keep what the constructor gave them.
    rttr::variant ReadValue(const rapidjson::Value& value, const rttr::type& type)
    {
        if (rttr::variant converted = ConvertBasic(ReadBasicValue(value), type); converted.is_valid())
            return converted;
        rttr::variant made = MakeDefault(type);
        if (!made.is_valid() || !ReadInto(made, value, "(value)")) return {};
        return made;
    }

    void ReadArray(rttr::variant_sequential_view view, const rapidjson::Value& value)
    {
        if (!value.IsArray())
        {
            ReportMismatch("(array)", view.get_type(), value);
            return;
        }
        // A fixed-size container keeps its size; elements beyond it are ignored.
        view.set_size(value.Size());
        // The size is asked for after resizing, because a fixed-size view does not follow. Five
        // JSON elements for a std::array of three give a count of 3; two give 2, and the third
        // slot keeps its value.
        const std::size_t count = std::min<std::size_t>(view.get_size(), value.Size());
        for (std::size_t i = 0; i < count; ++i)
        {
            // Unwrapping gives a value that can be replaced whole, enumerations included, and then
            // stored back. An element that does not fit leaves its slot as it was after the
            // resize.
            rttr::variant element = Unwrapped(view.get_value(i));
            if (ReadInto(element, value[static_cast<rapidjson::SizeType>(i)], "(element)"))
                view.set_value(i, element);
        }
    }

    void ReadAssociative(rttr::variant_associative_view view, const rapidjson::Value& value)
    {
        if (!value.IsArray())
        {
            ReportMismatch("(array)", view.get_type(), value);
            return;
        }
        for (const rapidjson::Value& element : value.GetArray())
        {
            if (view.is_key_only_type())
            {
                const rttr::variant key = ReadValue(element, view.get_key_type());
                if (key.is_valid())
                    view.insert(key);
                else
                    ReportMismatch("(key)", view.get_key_type(), element);
                continue;
            }
            if (!element.IsObject())
            {
                ReportMismatch("(pair)", view.get_type(), element);
                continue;
            }
            // A pair without one of the two names is passed over without a message, and further
            // members are ignored.
            const auto key_member = element.FindMember("key");
            const auto value_member = element.FindMember("value");
            if (key_member == element.MemberEnd() || value_member == element.MemberEnd()) continue;
            const rttr::variant key = ReadValue(key_member->value, view.get_key_type());
            const rttr::variant mapped = ReadValue(value_member->value, view.get_value_type());
            // Both halves must be readable, so no key goes in with a made-up value. Insertion into
            // a std::map does not overwrite: of two pairs with one key the first stays, as does an
            // entry held before reading.
            if (key.is_valid() && mapped.is_valid()) view.insert(key, mapped);
        }
    }
}
