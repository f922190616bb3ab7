#pragma once
#include "components/vector.h"
#include "ecs/bits.h"
#include "ecs/types.h"

#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Reflected only by this test program (registration in sample_types_test.cpp), so the tests do not
// depend on the engine's component registrations.
namespace serial_test
{
    enum class mood : u32
    {
        calm = 0,
        angry = 3,
    };

    struct sample_vec3
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        bool operator==(const sample_vec3&) const = default;
    };

    // A member type reflection knows but cannot describe (like a particle generator without data).
    struct sample_empty
    {
        bool operator==(const sample_empty&) const = default;
    };

    struct sample_item
    {
        u32 id = 0;
        std::string label;
        bool operator==(const sample_item&) const = default;
    };

    // One member of every kind a component can hold. Registered twice: as "Sample Values" with
    // every property by value and as "Sample References" with every property by reference.
    struct by_value {};
    struct by_reference {};

    template <class access>
    struct sample_members
    {
        bool flag = false;
        u8 small = 0;
        i32 signed_number = 0;
        u32 unsigned_number = 0;
        u64 big = 0;
        float real = 0.0f;
        std::string text;
        sample_vec3 position;
        mood feeling = mood::calm;
        std::array<u32, 3> triple{};
        std::array<sample_vec3, 2> corners{};
        std::vector<u64> guids;
        std::vector<sample_item> items;
        std::unordered_set<u32> ids32;
        std::unordered_set<u64> ids64;
        std::unordered_map<u32, std::string> names;
        tools::bits signature;
        corvane::Vector4f plane;
        sample_empty nothing;

        bool operator==(const sample_members&) const = default;
    };

    using sample_values = sample_members<by_value>;
    using sample_references = sample_members<by_reference>;

    // A record whose only property has the empty name, written as a bare value.
    struct sample_guid
    {
        u64 value = 0;
    };

    // Number formats of the writer.
    struct sample_numbers
    {
        float one = 1.0f;
        float half = 0.5f;
        float tenth = 0.1f;
        float zero = 0.0f;
        float huge = 1e30f;
        float not_a_number = 0.0f;
        float infinite = 0.0f;
        float negative_infinite = 0.0f;
        i32 negative = -7;
        u8 byte = 200;
        u64 guid = 18446744073709551615ull;
        bool yes = true;
        std::string quoted = "a\"b\\c\n";
    };

    template <class T>
    T MakeFilled()
    {
        T sample;
        sample.flag = true;
        sample.small = 250;
        sample.signed_number = -123456;
        sample.unsigned_number = 4000000000u;
        sample.big = 18446744073709551615ull;
        sample.real = 0.1f;
        sample.text = "Postion \"Offset\"\t\\ ünï";
        sample.position = {1.5f, -2.25f, 1e-7f};
        sample.feeling = mood::angry;
        sample.triple = {7, 8, 9};
        sample.corners = {sample_vec3{1, 2, 3}, sample_vec3{4, 5, 6}};
        sample.guids = {0, 1, 9876543210123456789ull};
        sample.items = {{1, "one"}, {2, ""}};
        sample.ids32 = {5, 1, 4000000000u};
        sample.ids64 = {18446744073709551615ull, 3};
        sample.names = {{2, "two"}, {1, "one"}};
        sample.signature.SetBit(0);
        sample.signature.SetBit(77);
        sample.signature.SetBit(255);
        sample.plane = {0.25f, -1.0f, 3.0f, 1e30f};
        return sample;
    }
}
