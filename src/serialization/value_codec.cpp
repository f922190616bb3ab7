/*
 * Gives three types, component signatures, four-float vectors and one enumeration, a JSON form
 * through small tables of function pointers. A caller passes a reflected type to FindValueCodec
 * and, if the answer is not null, calls the table's Write, Read or MakeDefault. Each reader checks
 * the JSON completely before it assigns through Target, so a refused value leaves the destination
 * as it was. Nothing here keeps state between calls.
 */
#include "serialization/value_codec.h"
#include "serialization/floating_point.h"

#include "components/dialogue.h"
#include "components/vector.h"
#include "ecs/bits.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace corvane::serial
{
    namespace
    {
        // Gives a reference to the T to fill: the member behind a reference wrapper, or the
        // variant's own storage. Assigning to it therefore changes the original, not a copy. T
        // must be exactly the type held.
        template <class T>
        T& Target(rttr::variant& target)
        {
            if (target.get_type().is_wrapper()) return target.get_value<std::reference_wrapper<T>>().get();
            return target.get_value<T>();
        }

        // T{} value-initialises, so an enumeration starts as 0 whether or not an enumerator has
        // that value.
        template <class T>
        rttr::variant MakeDefault()
        {
            return T{};
        }

        // A signature is its four words, lowest uids first.
        void WriteBits(const rttr::variant& value, pretty_writer& writer)
        {
            const auto& signature = value.get_value<tools::bits>();
            writer.StartArray();
            for (u64 word : signature.words) writer.Uint64(word);
            writer.EndArray();
        }

        bool ReadBits(const rapidjson::Value& json, rttr::variant& target)
        {
            // Filled apart from the target: [1, 0, -1, 0] fails at its third word, and the two
            // words already read are dropped.
            tools::bits signature;
            if (!json.IsArray() || json.Size() != signature.words.size()) return false;
            for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
            {
                if (!json[i].IsUint64()) return false;
                signature.words[i] = json[i].GetUint64();
            }
            Target<tools::bits>(target) = signature;
            return true;
        }

        // Written like the reflected three-float vector, as an object keyed by component.
        constexpr std::array<const char*, 4> vector4f_keys = {"x", "y", "z", "w"};

        void WriteVector4f(const rttr::variant& value, pretty_writer& writer)
        {
            const auto& vector = value.get_value<Vector4f>();
            const std::array<float, 4> components = {vector.x, vector.y, vector.z, vector.w};
            writer.StartObject();
            for (std::size_t i = 0; i < components.size(); ++i)
            {
                writer.Key(vector4f_keys[i]);
                WriteFloatingPoint(components[i], writer);
            }
            writer.EndObject();
        }

        bool ReadVector4f(const rapidjson::Value& json, rttr::variant& target)
        {
            if (!json.IsObject()) return false;
            Vector4f& destination = Target<Vector4f>(target);
            // Starting from the present components lets a missing key keep its value: {"y": 2}
            // read into (1, 1, 1, 1) gives (1, 2, 1, 1), and an empty object succeeds without a
            // change.
            std::array<float, 4> components = {destination.x, destination.y, destination.z, destination.w};
            for (std::size_t i = 0; i < components.size(); ++i)
            {
                const auto member = json.FindMember(vector4f_keys[i]);
                if (member == json.MemberEnd()) continue;
                double value = 0.0;
                if (!ReadFloatingPoint(member->value, value)) return false;
                // A finite double such as 1e39 does not fit a float and is refused; an infinity or
                // NaN that ReadFloatingPoint yields passes, as a float can hold it.
                if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max()) return false;
                components[i] = static_cast<float>(value);
            }
            destination = {components[0], components[1], components[2], components[3]};
            return true;
        }

        // An enumeration registered without value names is written as its number, and reflection
        // cannot turn a number back into it without knowing the type.
        template <class E>
        void WriteNumberedEnum(const rttr::variant& value, pretty_writer& writer)
        {
            writer.Int64(static_cast<std::int64_t>(value.get_value<E>()));
        }

        template <class E>
        bool ReadNumberedEnum(const rapidjson::Value& json, rttr::variant& target)
        {
            // The range is checked before the cast, which would otherwise wrap: with an unsigned
            // 8-bit underlying type, 256 would become 0. Only the range counts, so a number
            // without an enumerator is accepted.
            if (!json.IsInt64() || !std::in_range<std::underlying_type_t<E>>(json.GetInt64())) return false;
            Target<E>(target) = static_cast<E>(json.GetInt64());
            return true;
        }

        constexpr value_codec bits_codec = {&WriteBits, &ReadBits, &MakeDefault<tools::bits>};
        constexpr value_codec vector4f_codec = {&WriteVector4f, &ReadVector4f, &MakeDefault<Vector4f>};
        using transition_state = transition::TransitionState;
        constexpr value_codec transition_state_codec = {&WriteNumberedEnum<transition_state>, &ReadNumberedEnum<transition_state>, &MakeDefault<transition_state>};
    }

    // Types are compared exactly, so a reference wrapper's type finds nothing: look up the wrapped
    // type. The tables are constants with static storage, so the returned pointer stays valid for
    // the whole run.
    const value_codec* FindValueCodec(const rttr::type& type)
    {
        if (type == rttr::type::get<tools::bits>()) return &bits_codec;
        if (type == rttr::type::get<Vector4f>()) return &vector4f_codec;
        if (type == rttr::type::get<transition::TransitionState>()) return &transition_state_codec;
        return nullptr;
    }
}
