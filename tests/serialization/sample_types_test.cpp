/*
 * Describes the sample types to RTTR and pins down the behaviour of that library which the
 * serialization tests build on. RTTR runs the registration block during static initialization, so
 * the tests can already look types up by name. One helper lists the members of the shared template
 * once and is instantiated for both of its variants, with a compile-time flag choosing how each
 * property hands out its member. The tests at the end then check the reference variant and the
 * types that expose no properties.
 */
#include "sample_types.h"

#include <rttr/registration>

#include <gtest/gtest.h>

namespace
{
    using namespace serial_test;

    // The flag comes first because it is the one argument a caller must spell out; T and M are
    // deduced from the member pointer, so one helper serves members of different types.
    template <bool reference_access, class T, class M>
    void Property(rttr::registration::class_<T>& registration, const char* name, M T::*member)
    {
        // Without the policy, reading a property yields a copy of the member; with it, the variant
        // holds a std::reference_wrapper to the member inside the object.
        if constexpr (reference_access)
            registration.property(name, member)(rttr::policy::prop::as_reference_wrapper);
        else
            registration.property(name, member);
    }

    // T must be a different C++ type for each call, since RTTR keys a registration by type and not
    // by name. The otherwise unused tag parameter of sample_members provides that.
    template <class T, bool reference_access>
    void RegisterMembers(const char* name)
    {
        rttr::registration::class_<T> registration(name);
        // RTTR's default policy would wrap a created object in a std::shared_ptr; as_object puts
        // the object itself in the variant.
        registration.template constructor<>()(rttr::policy::ctor::as_object);
        Property<reference_access>(registration, "Flag", &T::flag);
        Property<reference_access>(registration, "Small Number", &T::small);
        Property<reference_access>(registration, "Signed", &T::signed_number);
        Property<reference_access>(registration, "Unsigned", &T::unsigned_number);
        Property<reference_access>(registration, "Big Guid", &T::big);
        Property<reference_access>(registration, "Real", &T::real);
        Property<reference_access>(registration, "Pushing Or Pulling?", &T::text);
        Property<reference_access>(registration, "Position", &T::position);
        // An enumeration member can only be read back when it is registered by value.
        Property<false>(registration, "Feeling", &T::feeling);
        Property<reference_access>(registration, "Triple", &T::triple);
        Property<reference_access>(registration, "Corners", &T::corners);
        Property<reference_access>(registration, "Guids", &T::guids);
        Property<reference_access>(registration, "Items", &T::items);
        // RTTR views the sets and the map as associative containers, while the arrays and vectors
        // above are sequential ones.
        Property<reference_access>(registration, "Ids32", &T::ids32);
        Property<reference_access>(registration, "Ids64", &T::ids64);
        Property<reference_access>(registration, "Names", &T::names);
        Property<reference_access>(registration, "Signature", &T::signature);
        Property<reference_access>(registration, "Plane Point", &T::plane);
        Property<reference_access>(registration, "Nothing", &T::nothing);
    }
}

// The macro defines a function with a fixed name, so it can appear only once in a source file.
RTTR_REGISTRATION
{
    using namespace rttr;
    using namespace serial_test;

    registration::enumeration<mood>("Mood")(value("Calm", mood::calm), value("Angry", mood::angry));

    registration::class_<sample_vec3>("Sample Vec3")
        .constructor<>()(policy::ctor::as_object)
        .property("x", &sample_vec3::x)
        .property("y", &sample_vec3::y)
        .property("z", &sample_vec3::z);

    registration::class_<sample_item>("Sample Item")
        .constructor<>()(policy::ctor::as_object)
        .property("ID", &sample_item::id)
        .property("Label", &sample_item::label);

    RegisterMembers<sample_values, false>("Sample Values");
    RegisterMembers<sample_references, true>("Sample References");

    registration::class_<sample_guid>("Sample Guid")
        .constructor<>()(policy::ctor::as_object)
        .property("", &sample_guid::value);

    registration::class_<sample_numbers>("Sample Numbers")
        .constructor<>()(policy::ctor::as_object)
        .property("One", &sample_numbers::one)
        .property("Half", &sample_numbers::half)
        .property("Tenth", &sample_numbers::tenth)
        .property("Zero", &sample_numbers::zero)
        .property("Huge", &sample_numbers::huge)
        .property("NaN", &sample_numbers::not_a_number)
        .property("Inf", &sample_numbers::infinite)
        .property("Minus Inf", &sample_numbers::negative_infinite)
        .property("Negative", &sample_numbers::negative)
        .property("Byte", &sample_numbers::byte)
        .property("Guid", &sample_numbers::guid)
        .property("Yes", &sample_numbers::yes)
        .property("Quoted", &sample_numbers::quoted);
}

namespace
{
    // The reader and writer rely on these facts about reference properties: the property's type
    // is the wrapper, and a container seen through it is the member itself.
    TEST(SampleTypes, ReferencePropertiesExposeTheMemberThroughAWrapper)
    {
        const rttr::type type = rttr::type::get_by_name("Sample References");
        ASSERT_TRUE(type.is_valid());
        const rttr::property guids = type.get_property("Guids");
        ASSERT_TRUE(guids.get_type().is_wrapper());

        sample_references sample;
        // The variant refers into sample, so sample must outlive it and the view made from it.
        rttr::variant value = guids.get_value(sample);
        ASSERT_TRUE(value.is_sequential_container());
        auto view = value.create_sequential_view();
        // The vector starts empty. Growing the view to 2 must make sample.guids hold 2 elements;
        // had the variant held a copy, the member would still have 0.
        ASSERT_TRUE(view.set_size(2));
        EXPECT_EQ(sample.guids.size(), 2u);
    }

    TEST(SampleTypes, OpaqueMembersHaveNoProperties)
    {
        // type::get also gives a valid type for a class that was never registered, so an empty
        // property list is an answer here and not a failed lookup.
        EXPECT_TRUE(rttr::type::get<corvane::Vector4f>().get_properties().empty());
        EXPECT_TRUE(rttr::type::get<tools::bits>().get_properties().empty());
    }
}
