/*
 * Walks RTTR properties without knowing the component type. FillObject asks Distinct for a new
 * value for each property, and Distinct calls FillObject again for nested classes, so the two
 * descend together. ObjectDifference hands each pair of properties to Difference, which descends
 * in the same way and lengthens a path as it goes. Both directions strip wrappers with Unwrap
 * first. Values follow from the seed and the current value alone, so the same fill can be
 * repeated.
 */
#pragma once
#include "components/vector.h"
#include "ecs/bits.h"

#include <rttr/type>

#include <algorithm>
#include <string>
#include <vector>

// Fills every reflected member of an object with a value that differs from its default, and
// compares two objects member by member, so a round trip that loses any member shows where.
namespace serial_test
{
    // A property registered by reference arrives as a reference wrapper, whose type equals none of
    // the types tested below. Taking the value out first lets both ways of registering share the
    // same branches.
    inline rttr::variant Unwrap(const rttr::variant& value)
    {
        return value.get_type().is_wrapper() ? value.extract_wrapped_value() : value;
    }

    // A value of `type` made from `seed`, different from `current`; invalid when the type is
    // one no file can carry (a class without members).
    inline rttr::variant Distinct(const rttr::type& type, const rttr::variant& current, unsigned seed);

    inline void FillObject(rttr::instance object, unsigned seed)
    {
        for (const rttr::property& property : object.get_type().get_properties())
        {
            const rttr::variant current = Unwrap(property.get_value(object));
            // The seed moves on with every property, so two neighbouring numbers get different
            // values and a reader that swapped them would be noticed. When no value can be made,
            // the member keeps the one it has.
            rttr::variant next = Distinct(current.get_type(), current, seed++);
            if (next.is_valid()) property.set_value(object, next);
        }
    }

    // The order of the tests matters: bool, float and double also count as arithmetic, and would
    // get a plain whole number if the general branch came first.
    inline rttr::variant Distinct(const rttr::type& type, const rttr::variant& current, unsigned seed)
    {
        // Runs from 1 to 100 (seed 99 gives 100, seed 100 gives 1): never zero, and small enough
        // for a signed 8-bit integer.
        const unsigned small = seed % 100 + 1;
        if (type == rttr::type::get<bool>()) return !current.get_value<bool>();
        if (type == rttr::type::get<std::string>()) return std::string("text ") + std::to_string(seed);
        // Quarters and eighths are exact in binary, so equality after a trip through text is a
        // fair test, while the fraction reveals a value cut to an integer.
        if (type == rttr::type::get<float>()) return static_cast<float>(small) + 0.25f;
        if (type == rttr::type::get<double>()) return static_cast<double>(small) + 0.125;
        if (type == rttr::type::get<corvane::Vector4f>())
            return corvane::Vector4f{float(small), float(small) + 1, float(small) + 2, float(small) + 3};
        if (type == rttr::type::get<tools::bits>())
        {
            tools::bits bits;
            // The third word lies above 32 bits, so a path that narrows words would lose it. With
            // seed 4 the words are 5, 0, 5 << 40 and 1.
            bits.words = {u64{small}, 0, u64{small} << 40, 1};
            return bits;
        }
        if (type.is_enumeration())
        {
            const rttr::enumeration enumeration = type.get_enumeration();
            for (const rttr::variant& value : enumeration.get_values())
                if (value.to_int64() != current.to_int64()) return value;
            // Reached when no registered enumerator differs from the current value. A current
            // value of 1 becomes 2, anything else 1; if that cannot be converted, the invalid
            // result leaves the member alone.
            rttr::variant number = current.to_int64() == 1 ? 2 : 1;
            return number.convert(type) ? number : rttr::variant{};
        }
        if (type.is_arithmetic())
        {
            // Starts as unsigned and is converted in place to the member's own type, which is the
            // type set_value has to be given.
            rttr::variant number = small;
            return number.convert(type) ? number : rttr::variant{};
        }
        if (current.is_sequential_container())
        {
            rttr::variant container = current;
            // The view edits the copy held by `container`, so the caller's value stays as it was
            // and the copy is what gets returned.
            rttr::variant_sequential_view view = container.create_sequential_view();
            // Fixed-size arrays are not dynamic and keep their length; other sequences get two
            // elements.
            if (view.is_dynamic()) view.set_size(2);
            for (std::size_t i = 0; i < view.get_size(); ++i)
            {
                const rttr::variant element = Unwrap(view.get_value(i));
                // Elements are seven seeds apart: seed 10 gives the numbers 11 and 18, so a
                // changed order shows as well as a lost element.
                rttr::variant next = Distinct(element.get_type(), element, seed + static_cast<unsigned>(i) * 7);
                if (next.is_valid()) view.set_value(i, next);
            }
            return container;
        }
        if (current.is_associative_container())
        {
            rttr::variant container = current;
            rttr::variant_associative_view view = container.create_associative_view();
            // Default entries would otherwise mix with the three made here.
            view.clear();
            for (unsigned i = 0; i < 3; ++i)
            {
                // With seed 4 the keys are 65, 1065 and 2065, or "key 4" to "key 6" for strings.
                // If the key type cannot take such a number, the whole container is given up and
                // the member keeps its value.
                rttr::variant key = small * 13 + i * 1000;
                if (view.get_key_type() == rttr::type::get<std::string>()) key = std::string("key ") + std::to_string(seed + i);
                else if (!key.convert(view.get_key_type())) return {};
                if (view.is_key_only_type()) view.insert(key);
                else
                {
                    // Distinct needs a current value to differ from, so a default one is created
                    // first. An entry whose value cannot be made is left out.
                    rttr::variant mapped = view.get_value_type().create();
                    mapped = Distinct(view.get_value_type(), Unwrap(mapped), seed + i);
                    if (mapped.is_valid()) view.insert(key, mapped);
                }
            }
            return container;
        }
        if (!type.get_properties().empty())
        {
            rttr::variant object = current;
            FillObject(object, seed);
            return object;
        }
        return {};
    }

    inline std::string Text(const rttr::variant& value)
    {
        // Enumerations are given as numbers, because a value without a registered enumerator, such
        // as the one Distinct falls back to, has no name to print.
        if (value.get_type().is_enumeration()) return std::to_string(value.to_int64());
        bool ok = false;
        std::string text = value.to_string(&ok);
        return ok ? text : "(" + std::string(value.get_type().get_name()) + ")";
    }

    // Empty when equal; otherwise the path of the first difference.
    inline std::string Difference(const rttr::variant& a, const rttr::variant& b, const std::string& path)
    {
        // Checked first because the branches below look only at the type of `a` and then read `b`
        // as the same type.
        const rttr::type type = a.get_type();
        if (type != b.get_type()) return path + ": types differ";
        if (type == rttr::type::get<corvane::Vector4f>())
            return a.get_value<corvane::Vector4f>() == b.get_value<corvane::Vector4f>() ? "" : path;
        if (type == rttr::type::get<tools::bits>())
            return a.get_value<tools::bits>() == b.get_value<tools::bits>() ? "" : path;
        if (a.is_sequential_container())
        {
            const auto va = a.create_sequential_view();
            const auto vb = b.create_sequential_view();
            // Must come before the loop, which uses one index for both views.
            if (va.get_size() != vb.get_size()) return path + ": sizes differ";
            for (std::size_t i = 0; i < va.get_size(); ++i)
                if (std::string d = Difference(Unwrap(va.get_value(i)), Unwrap(vb.get_value(i)), path + "[" + std::to_string(i) + "]"); !d.empty())
                    return d;
            return {};
        }
        if (a.is_associative_container())
        {
            // Unordered containers with equal contents may iterate in different orders, so entries
            // are turned into "key=value" texts and sorted. A set has no mapped value and gives
            // texts such as "65=".
            auto items = [](const rttr::variant& container) {
                std::vector<std::string> texts;
                for (const auto& [key, value] : container.create_associative_view())
                    texts.push_back(Text(Unwrap(key)) + "=" + (value.is_valid() ? Text(Unwrap(value)) : ""));
                std::sort(texts.begin(), texts.end());
                return texts;
            };
            return items(a) == items(b) ? "" : path + ": elements differ";
        }
        // std::string is a class too but has no reflected properties: without the exception the
        // loop would find nothing to compare and call any two strings equal.
        if (type.is_class() && type != rttr::type::get<std::string>())
        {
            for (const rttr::property& property : type.get_properties())
            {
                const std::string name(property.get_name());
                if (std::string d = Difference(Unwrap(property.get_value(a)), Unwrap(property.get_value(b)), path + "." + name); !d.empty())
                    return d;
            }
            return {};
        }
        return Text(a) == Text(b) ? "" : path + ": " + Text(a) + " != " + Text(b);
    }

    // Member by member, through the objects' reflected properties.
    inline std::string ObjectDifference(rttr::instance a, rttr::instance b, const std::string& path)
    {
        // Asks for the most derived type, so an object passed through a base reference is compared
        // with its own members as well. The properties come from `a` and are read from both, so
        // `b` has to be of the same type.
        for (const rttr::property& property : a.get_derived_type().get_properties())
        {
            const std::string name(property.get_name());
            if (std::string d = Difference(Unwrap(property.get_value(a)), Unwrap(property.get_value(b)), path + "." + name); !d.empty())
                return d;
        }
        return {};
    }
}
