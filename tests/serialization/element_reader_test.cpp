/*
 * Checks that reading JSON straight into a component's memory gives the same element and the same
 * warnings as reading it by reflection. ReadBothWays is the core: it reads one parsed text into
 * two fresh elements, one through element_reader and one through ReadObject, and returns their
 * difference and both logs. It is fed the engine's components, looked up through a scene_world,
 * and sample types described by test_component. Other checks count the members read directly,
 * because equal results alone would also come from a reader that left everything to reflection.
 */
#include "log_capture.h"
#include "reflected_values.h"
#include "sample_types.h"
#include "scene_world.h"

#include "ecs/component_info.h"
#include "serialization/component_instance.h"
#include "serialization/element_reader.h"
#include "serialization/json_reader.h"

#include <rapidjson/document.h>
#include <rttr/registration>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>

namespace
{
    using namespace serial_test;

    // A class with one plain member and one behind a setter.
    struct guarded_pair
    {
        float plain = 0.0f;
        float clamped = 0.0f;

        float Clamped() const { return clamped; }
        void SetClamped(float value) { clamped = std::clamp(value, 0.0f, 1.0f); }
    };

    // Members behind accessors: a setter that keeps its value in range, one that writes two
    // members, a class that holds one, and a plain member beside them.
    struct guarded
    {
        guarded_pair pair;
        float clamped = 0.0f;
        i32 first = 0;
        i32 second = 0;
        float plain = 0.0f;

        float Clamped() const { return clamped; }
        void SetClamped(float value) { clamped = std::clamp(value, 0.0f, 1.0f); }
        i32 Both() const { return first; }
        // A reader that stored the number straight into first would leave second at 0, which is
        // how a bypassed setter shows.
        void SetBoth(i32 value) { first = second = value; }
    };
}

// A property given as a getter and a setter does not tell which member it touches, while one given
// as a member pointer does. Pair is handed out as a reference wrapper, so that reading its parts
// changes the member itself and not a copy.
RTTR_REGISTRATION
{
    rttr::registration::class_<guarded_pair>("Element Reader Guarded Pair")
        .constructor<>()(rttr::policy::ctor::as_object)
        .property("Plain", &guarded_pair::plain)
        .property("Clamped", &guarded_pair::Clamped, &guarded_pair::SetClamped);

    rttr::registration::class_<guarded>("Element Reader Guarded")
        .constructor<>()(rttr::policy::ctor::as_object)
        .property("Clamped", &guarded::Clamped, &guarded::SetClamped)
        .property("Both", &guarded::Both, &guarded::SetBoth)
        .property("Plain", &guarded::plain)
        .property("Pair", &guarded::pair)(rttr::policy::prop::as_reference_wrapper);
}

namespace
{
    // A type the tests read as a component, described by hand as the registry would.
    template <class T>
    struct test_component
    {
        serial::persisted_type type;
        component::info info{};

        // The last function wraps the raw memory as a T by reference, so values set through the
        // instance land in the element. Of info, only the size, constructor and destructor are
        // filled in; the rest stays value-initialized.
        explicit test_component(const char* name)
            : type{0x1234, rttr::type::get<T>(), name, false, [](void* element) { return rttr::instance(*static_cast<T*>(element)); }}
        {
            info.size = sizeof(T);
            info.Constructor = [](void* element) noexcept { new (element) T(); };
            info.Destructor = [](void* element) noexcept { static_cast<T*>(element)->~T(); };
        }
    };

    // A constructed element of a registered type, as a pool row holds it.
    class element
    {
    public:
        // The memory is raw and aligned to 64 bytes; the destructor has to release it with the
        // same alignment.
        explicit element(const component::info& info)
            : m_info(info)
            , m_bytes(static_cast<std::byte*>(::operator new(info.size, std::align_val_t{64})))
        {
            // Zeroed first, so bytes the constructor leaves unset are alike in two elements and
            // cannot pass for a difference. A type without a constructor simply stays zero.
            std::memset(m_bytes, 0, info.size);
            if (info.Constructor) info.Constructor(m_bytes);
        }
        ~element()
        {
            // Deleting raw bytes ends no object, so members that own memory, such as strings, have
            // to be destroyed here first.
            if (m_info.Destructor) m_info.Destructor(m_bytes);
            ::operator delete(m_bytes, std::align_val_t{64});
        }
        // A copy would point at the same bytes and release them a second time.
        element(const element&) = delete;
        element& operator=(const element&) = delete;

        void* Bytes() const { return m_bytes; }

    private:
        // Held by reference and used again in the destructor, so the info must outlive the
        // element.
        const component::info& m_info;
        std::byte* m_bytes;
    };

    struct read_result
    {
        std::string difference; // between the element read directly and the one read by reflection
        std::string direct_log;
        std::string reflected_log;
    };

    // An empty difference means the two elements agree. A text that does not parse fails the test
    // here, with the text in the message.
    read_result ReadBothWays(const serial::element_reader& reader, const serial::persisted_type& type, const component::info& info,
                             const std::string& json)
    {
        rapidjson::Document document;
        document.Parse(json.c_str());
        EXPECT_FALSE(document.HasParseError()) << json;

        // Both start as freshly constructed elements, so members the JSON does not mention must
        // come out equal too.
        element direct(info);
        element reflected(info);
        read_result result;
        {
            // Each capture lives in a block of its own and ends before the other begins, so the
            // warnings of the two ways stay apart.
            log_capture log;
            reader.Read(direct.Bytes(), document);
            result.direct_log = log.Text();
        }
        {
            log_capture log;
            serial::ReadObject(type.At(reflected.Bytes()), document);
            result.reflected_log = log.Text();
        }
        // Both elements are compared through reflection, whichever way they were read, so the
        // comparison does not rest on the offsets the direct reader uses.
        result.difference = ObjectDifference(type.At(direct.Bytes()), type.At(reflected.Bytes()), std::string(type.name));
        return result;
    }

    struct read_case
    {
        const char* component;
        const char* json;
    };

    // GoogleTest finds this by argument-dependent lookup and prints it for a failing case; without
    // it the parameter would be shown as the bytes of two pointers.
    void PrintTo(const read_case& c, std::ostream* out) { *out << c.component << " " << c.json; }

    // Besides plain values, the cases cover repeated names ("x" twice, "Position" twice), unknown
    // names, null and wrong types. They also cover numbers out of range: 1e39 is beyond a float's
    // largest, about 3.4e38, and 3000000000 is beyond a signed 32-bit integer's 2147483647.
    const read_case read_cases[] = {
        {"Transform", R"({"Offset": {"x": 1.5, "y": -2, "z": 3e2}, "Position": {"z": 7}})"},
        {"Transform", R"({"Position": {"y": 1}, "Offset": {"x": 4}})"},
        {"Transform", R"({"Position": {"x": 1, "x": 2}, "Position": {"y": 3}})"},
        {"Transform", R"({"Position": 5, "Offset": null})"},
        {"Transform", R"({"Position": {"x": "a", "y": true, "z": "Infinity"}, "Offset": {"x": 1e39}})"},
        {"Transform", R"({"Unknown": 1, "Position": {"w": 2}})"},
        {"Mesh", R"({"Model": "crate.nui", "Texture": "crate.dds", "Shadow Bias": -3, "Cast Shadow": false, "Active": false})"},
        {"Mesh", R"({"Shadow Bias": 2.5, "Cast Shadow": 1, "Active": "yes"})"},
        {"Mesh", R"({"Shadow Bias": 4.0, "Model": 3})"},
        {"Mesh", R"({"Shadow Bias": 3000000000})"},
        {"RigidForce", R"({"Static Friction": 0.5, "Dynamic Friction": 0.25, "Restitution": 1, "Force": {"x": 1, "y": 2, "z": 3},
                          "Moment": {"x": -1}, "Threshold": 0.75, "Gravity Affected": true, "Collision Affected": false, "Gravity Active": true})"},
        {"BoundingBox", R"({"Min Point": {"x": -1, "y": -1, "z": -1}, "Max Point": {"x": 1}, "Is Collide": true})"},
        {"Light", R"({"Light Offset": {"y": 2}, "Ambient": {"x": 0.1, "y": 0.2, "z": 0.3}, "Diffuse": [1, 2, 3], "Specular": {}})"},
        {"Name", R"({"Name": "Crate"})"},
        {"Mass", R"({"Mass": 2, "Inv Mass": 0.5})"},
    };

    class ElementReaderComponents : public ::testing::TestWithParam<read_case>
    {
    };

    // Whichever way a member is read, the element and the warnings come out as reflection
    // gives them, mismatches, repeated names and members out of order included.
    TEST_P(ElementReaderComponents, ReadsAsReflectionDoes)
    {
        // The info pointer below comes from this world's component manager, so the world has to
        // stay alive until the reading is done.
        scene_world w;
        const serial::persisted_type* type = serial::FindPersistedType(GetParam().component);
        ASSERT_NE(type, nullptr);
        const component::info* info = w.world.component_manager.FindInfo(type->guid);
        ASSERT_NE(info, nullptr);

        const read_result result = ReadBothWays(serial::ElementReaderFor(*type, *info), *type, *info, GetParam().json);
        EXPECT_EQ(result.difference, "");
        EXPECT_EQ(result.direct_log, result.reflected_log);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, ElementReaderComponents, ::testing::ValuesIn(read_cases));

    // Plain members of the engine's components are found in their elements; strings are not
    // plain and go through reflection.
    TEST(ElementReader, PlainMembersOfComponentsAreReadDirectly)
    {
        // Single numbers and flags are counted, not properties. Transform's two vectors give 6.
        // RigidForce gives 13: three coefficients, two vectors of three, a threshold and three
        // flags. Mesh gives 3, because its Model and Texture strings are left out.
        const struct
        {
            const char* component;
            unsigned direct;
        } expected[] = {
            {"Transform", 6}, {"Mesh", 3}, {"RigidForce", 13}, {"BoundingBox", 7}, {"Light", 12}, {"Mass", 2}, {"Name", 0},
        };
        scene_world w;
        for (const auto& [name, direct] : expected)
        {
            const serial::persisted_type* type = serial::FindPersistedType(name);
            ASSERT_NE(type, nullptr) << name;
            const component::info* info = w.world.component_manager.FindInfo(type->guid);
            ASSERT_NE(info, nullptr) << name;
            EXPECT_EQ(serial::ElementReaderFor(*type, *info).DirectMembers(), direct) << name;
        }
    }

    // Every kind of member, by value and by reference.
    template <class T>
    class ElementReaderSamples : public ::testing::Test
    {
    };

    using access_modes = ::testing::Types<sample_values, sample_references>;
    // Runs the test below once for each type, with TypeParam standing for it.
    TYPED_TEST_SUITE(ElementReaderSamples, access_modes);

    TYPED_TEST(ElementReaderSamples, ReadAsReflectionDoes)
    {
        const test_component<TypeParam> sample(rttr::type::get<TypeParam>().get_name().data());
        const serial::element_reader reader(sample.type, sample.info);
        // The flag, the three numbers, the guid, the real and the vector's three floats.
        EXPECT_EQ(reader.DirectMembers(), 9u);

        // The first text gives every member a value, some at the edge: 18446744073709551615 is the
        // largest unsigned 64-bit number. The second goes wrong on purpose: 256 is one past an
        // unsigned byte and 2147483648 one past the largest signed 32-bit number. The third
        // repeats a name and gives z before x.
        const char* const cases[] = {
            R"({"Flag": true, "Small Number": 250, "Signed": -5, "Unsigned": 4000000000, "Big Guid": 18446744073709551615, "Real": 0.1,
                "Pushing Or Pulling?": "pull", "Position": {"x": 1, "y": 2, "z": 3}, "Feeling": "Angry", "Triple": [1, 2, 3],
                "Corners": [{"x": 1}, {"y": 2}], "Guids": [5], "Items": [{"ID": 1, "Label": "one"}], "Ids32": [4], "Ids64": [8],
                "Names": [{"key": 1, "value": "one"}], "Signature": [1, 2, 3, 4], "Plane Point": {"x": 1, "y": 2, "z": 3, "w": 4}, "Nothing": ""})",
            R"({"Small Number": 256, "Signed": 2147483648, "Unsigned": -1, "Big Guid": 1.5, "Flag": 0, "Real": "NaN", "Position": [1]})",
            R"({"Real": 2, "Real": 3, "Position": {"z": -1, "x": 4}, "Flag": true})",
        };
        for (const char* json : cases)
        {
            const read_result result = ReadBothWays(reader, sample.type, sample.info, json);
            EXPECT_EQ(result.difference, "") << json;
            EXPECT_EQ(result.direct_log, result.reflected_log) << json;
        }
    }

    // A setter may change the value or write more than its member: such members, and classes
    // holding one, are read through reflection, so the setter still runs.
    TEST(ElementReader, MembersBehindSettersAreReadThroughTheSetter)
    {
        const test_component<guarded> sample("Element Reader Guarded");
        const serial::element_reader reader(sample.type, sample.info);
        // Only the outer Plain counts. The one inside Pair is a plain member as well, but its
        // class also has a setter, so the whole of Pair goes through reflection.
        EXPECT_EQ(reader.DirectMembers(), 1u);

        element read(sample.info);
        rapidjson::Document document;
        // The setters limit values to 0 through 1, so 7.5 has to arrive as 1 and the inner -2 as
        // 0; stored directly, they would stay 7.5 and -2. The one number for Both has to reach two
        // members.
        document.Parse(R"({"Clamped": 7.5, "Both": 4, "Plain": 2.5, "Pair": {"Plain": 3, "Clamped": -2}})");
        reader.Read(read.Bytes(), document);
        // The cast holds because the element's constructor built a guarded at the start of these
        // bytes.
        const guarded& value = *static_cast<const guarded*>(read.Bytes());
        EXPECT_EQ(value.clamped, 1.0f);
        EXPECT_EQ(value.first, 4);
        EXPECT_EQ(value.second, 4);
        EXPECT_EQ(value.plain, 2.5f);
        EXPECT_EQ(value.pair.plain, 3.0f);
        EXPECT_EQ(value.pair.clamped, 0.0f);
    }
}
