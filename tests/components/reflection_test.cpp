/*
 * Pins the names, property order, defaults and access modes that RTTR reports for the components
 * and the bookkeeping records. The tests look a type up, often by its display name, then list its
 * properties, create a value or read a property of one, and compare the result with the tables and
 * literals here. They depend on the registrations having run during static initialisation, before
 * the tests start. A small probe class is registered here in the same way, to show what a repeated
 * property name does.
 */
#include "component_test_support.h"
#include "components/bookkeeping.h"
#include "components/engine_config.h"
#include "components/kit_vectors.h"

#include <gtest/gtest.h>
#include <rttr/registration>

#include <string>
#include <vector>

namespace
{
    using namespace corvane::component;

    // RTTR returns a class's properties in the order they were registered, which lets callers
    // compare order as well as content. Each name is copied into a std::string, so the result does
    // not depend on RTTR's string views.
    std::vector<std::string> PropertyNames(const rttr::type& type)
    {
        std::vector<std::string> names;
        for (const rttr::property& property : type.get_properties()) names.emplace_back(property.get_name().to_string());
        return names;
    }

    struct property_order
    {
        const char* type;
        std::vector<std::string> properties;
    };

    // The types whose files list their fields in another order than the members are declared.
    const property_order reordered[] = {
        {"RigidForce", {"Static Friction", "Dynamic Friction", "Restitution", "Force", "Moment", "Threshold",
                        "Gravity Affected", "Collision Affected", "Gravity Active"}},
        {"Animator", {"Current Animation", "Play Once", "Pause Animation", "Current Time", "Pause At Time", "Reversed"}},
        {"Camera", {"Active", "Camera Offset", "Radius", "Max Radius", "Min Radius", "Zoom Rate", "Theta", "Azimuth",
                    "Min Theta", "Max Theta"}},
        {"Particle Emitter", {"Emitter Lifetime", "Emitter Timer", "Emission Interval", "Emission Rate", "Emission Cap",
                              "Particle Texture Name", "Generate Particle Lifetime", "Generate Particle Position",
                              "Generate Particle Velocity", "Generate Particle Rotation", "Generate Particle Opacity",
                              "Update Particle Velocity", "Generate Particle Scale", "Particle Affected by Gravity?",
                              "Particle Has Destination?", "Enable Emitter Prewarm?", "Particle Spawn Location"}},
        {"Cinematic", {"Cinematic Infos", "Index", "On Hold", "Timer"}},
        {"CinematicInfo", {"Hold Time", "Move Speed"}},
        {"Engine Config", {"Window", "Width", "Height"}},
        // Not reordered, but their misspelt names are what files hold.
        {"Offset", {"Postion Offset", "Rotation Offset", "Scale Offset"}},
        {"Socketed", {"Parent Socket", "Socket Postion Offset", "Socket Rotation Offset", "Socket Scale Offset",
                      "Sync Animation With Parent"}},
        {"Entity", {"Global Index"}},
        {"Entity Info", {"Archetype Guid", "PoolDetails", "Validation"}},
        {"Vector3", {"x", "y", "z", "w"}},
    };

    TEST(Reflection, PropertiesFollowTheFileOrder)
    {
        for (const property_order& expected : reordered)
        {
            SCOPED_TRACE(expected.type);
            rttr::type type = rttr::type::get_by_name(expected.type);
            // An ASSERT in the test body leaves the whole test, so a missing type hides the rows
            // after it. A wrong order is only an EXPECT, and the loop goes on.
            ASSERT_TRUE(type.is_valid());
            EXPECT_EQ(PropertyNames(type), expected.properties);
        }
    }

    TEST(Reflection, EveryComponentIsFoundByItsDisplayName)
    {
        test_support::ForEachType(registered_types{}, []<typename T>() {
            SCOPED_TRACE(T::typedef_v.name);
            // A failed lookup returns an invalid type, which does not equal a registered one. This
            // therefore catches both a missing name and a name that belongs to another type.
            EXPECT_EQ(rttr::type::get_by_name(T::typedef_v.name), rttr::type::get<T>());
        });
        // Checked apart because entity is not in registered_types.
        EXPECT_EQ(rttr::type::get_by_name("Entity"), rttr::type::get<entity>());
    }

    // The reader creates values through reflection and copies them into the columns, so a
    // created value must be the component itself with the component's defaults.
    TEST(Reflection, CreatedComponentsArePlainValues)
    {
        test_support::ForEachType(registered_types{}, []<typename T>() {
            SCOPED_TRACE(T::typedef_v.name);
            rttr::variant created = rttr::type::get<T>().create();
            // RTTR's default constructor policy wraps a new object in a std::shared_ptr, and
            // is_type<T>() would then be false. A component has to be registered with the policy
            // that creates it as a plain object.
            EXPECT_TRUE(created.is_type<T>());
        });
        // Name and Animator have defaults other than zero, so these two checks fail if create()
        // returns a value that was merely cleared.
        EXPECT_EQ(rttr::type::get_by_name("Name").create().get_value<name>().Name, "Unnamed Entity");
        EXPECT_EQ(rttr::type::get_by_name("Animator").create().get_value<animator>().Bones.size(), 100u);
    }

    TEST(Reflection, LookupByNameIsExact)
    {
        // Lookup does not fold case or spaces: "RigidForce" is registered, while "Rigid Force" and
        // "Rigidforce" find nothing. Names held in files have to match character for character.
        for (const char* near_miss : {"transform", "TRANSFORM", "Rigid Force", "Rigidforce", "Unit state", "UnitState",
                                      "Player controller", "PlayerController", "Bulksound", "Position Offset"})
        {
            EXPECT_FALSE(rttr::type::get_by_name(near_miss).is_valid()) << near_miss;
        }
        EXPECT_FALSE(rttr::type::get<transform>().get_property("position").is_valid());
        EXPECT_TRUE(rttr::type::get<transform>().get_property("Position").is_valid());
    }

    TEST(Reflection, GuidHasOneUnnamedProperty)
    {
        rttr::type guid = rttr::type::get_by_name("Guid");
        ASSERT_EQ(guid, rttr::type::get<temp_guid>());
        EXPECT_EQ(PropertyNames(guid), std::vector<std::string>{""});

        temp_guid value{0xec09cf0448c621a5};
        // The literal uses the full 64 bits, so a property narrowed to 32 bits would not return
        // it.
        EXPECT_EQ(guid.get_property("").get_value(value).get_value<u64>(), 0xec09cf0448c621a5u);
    }

    TEST(Reflection, AabbIsNotReflected)
    {
        EXPECT_FALSE(rttr::type::get_by_name("AABB").is_valid());
        // RTTR supplies a type object for a C++ type requested as a template argument even if it
        // was not registered. So get<aabb>() works and simply has no properties, while the lookup
        // by display name finds nothing.
        EXPECT_TRUE(rttr::type::get<aabb>().get_properties().empty());
    }

    TEST(Reflection, TagsAndListenerHaveNoProperties)
    {
        test_support::ForEachType(registered_types{}, []<typename T>() {
            if constexpr (details::is_tag_v<T> || std::is_same_v<T, listener>)
            {
                SCOPED_TRACE(T::typedef_v.name);
                rttr::type type = rttr::type::get_by_name(T::typedef_v.name);
                // Inside the lambda an ASSERT ends only the call for this type; ForEachType still
                // goes on to the next one.
                ASSERT_TRUE(type.is_valid());
                EXPECT_TRUE(type.get_properties().empty());
            }
        });
    }

    TEST(Reflection, ValidCannotBeCreatedOnItsOwn)
    {
        rttr::type valid = rttr::type::get_by_name("Valid");
        ASSERT_EQ(valid, rttr::type::get<entity::Validation>());
        // An invalid variant means that RTTR found no constructor to call without arguments. A
        // Validation is instead set as a member of a record that already exists, as shown below.
        EXPECT_FALSE(valid.create().is_valid());
        EXPECT_EQ(PropertyNames(valid), std::vector<std::string>{"Validation ID"});

        // It is read and written inside an entity record.
        corvane::entity::TempInfo record;
        rttr::property validation = rttr::type::get_by_name("Entity Info").get_property("Validation");
        entity::Validation word{0x80000005u};
        // set_value writes into record itself and returns false if it refuses the value, so both
        // the return value and the stored field are checked.
        EXPECT_TRUE(validation.set_value(record, word));
        EXPECT_EQ(record.Validation.Value, 0x80000005u);
    }

    TEST(Reflection, BookkeepingRecordsHaveTheirDefaults)
    {
        auto info = rttr::type::get_by_name("Entity Info").create().get_value<corvane::entity::TempInfo>();
        EXPECT_EQ(info.ArchetypeGuid, 0u);
        EXPECT_EQ(info.PoolDetails, corvane::vm::PoolDetails{});
        // Written as a literal in addition to the comparison with PoolDetails{}, because a changed
        // default would alter both sides of that comparison and go unnoticed.
        EXPECT_EQ(info.PoolDetails.PoolKey, 0xffffffffu);
        EXPECT_EQ(info.Validation.Value, 0u);
        EXPECT_EQ(rttr::type::get_by_name("Archetype Manager").create().get_value<corvane::archetype::TempMgr>().EntityHead, 0u);
        EXPECT_EQ(rttr::type::get_by_name("Guid").create().get_value<temp_guid>().Value, 0u);

        auto config = rttr::type::get_by_name("Engine Config").create().get_value<engine>();
        EXPECT_EQ(config.Coordinator, nullptr);
        EXPECT_EQ(config.Width, 0);
        EXPECT_EQ(config.Height, 0);
        EXPECT_TRUE(config.Window.empty());
    }

    struct access_case
    {
        const char* type;
        const char* property;
        // True if reading the property gives a std::reference_wrapper to the member, false if it
        // gives a copy.
        bool by_reference;
    };

    // Editors change by-reference properties in place; by-value ones come back as copies.
    const access_case access_cases[] = {
        {"RigidForce", "Threshold", true},
        {"RigidForce", "Gravity Active", false},
        {"Mesh", "Model", false},
        {"Mesh", "Shadow Bias", true},
        {"Sound", "Sound Event ID", false},
        {"Sound", "3D Sound", true},
        {"Sound", "Trigger", false},
        {"Name", "Name", true},
        {"Parent", "Children GID", false},
        {"BoundingBox", "Min Point", true},
        {"BoundingBox", "Is Collide", false},
        {"Player Controller", "Camera Radius", false},
        {"Player Controller", "Player Grow Available", true},
        {"Button", "Layer Grouping", true},
        {"Button", "Script Guid", false},
        {"Card", "Unit GID", true},
        {"Card", "Card State", false},
        {"Waypointv1", "Destination", false},
        {"Waypointv1", "Speed", true},
        {"DialogueText", "Elapsed Time", false},
        {"DialogueText", "State", true},
        {"Particle Emitter", "Generate Particle Position", true},
        {"Particle", "Particle Opacity", false},
        {"Shield", "Shield", false},
        {"Cost", "Cost", true},
        {"Transition", "State", false},
        {"Generate Scale", "Min Scale", false},
        {"Pool Details", "Pool Key", false},
    };

    TEST(Reflection, PropertiesUseTheirAccessMode)
    {
        for (const access_case& c : access_cases)
        {
            SCOPED_TRACE(std::string(c.type) + " / " + c.property);
            rttr::type type = rttr::type::get_by_name(c.type);
            // Must outlive the value read below, since a by-reference property returns a wrapper
            // that points into this object.
            rttr::variant object = type.create();
            ASSERT_TRUE(object.is_valid());
            rttr::property property = type.get_property(c.property);
            ASSERT_TRUE(property.is_valid());
            // The wrapper shows in the type of the returned variant: "Shadow Bias" of Mesh comes
            // back wrapped, while "Model" comes back as a plain value.
            EXPECT_EQ(property.get_value(object).get_type().is_wrapper(), c.by_reference);
        }
    }

    TEST(Reflection, DataLessMemberTypesAreKnownWithoutProperties)
    {
        rttr::type position = rttr::type::get<particle_emitter>().get_property("Generate Particle Position").get_type();
        // The property is bound by reference, so its own type is the wrapper and has to be
        // unwrapped before it can equal Generate_Position.
        EXPECT_EQ(position.get_wrapped_type(), rttr::type::get<Generate_Position>());
        EXPECT_TRUE(rttr::type::get<Generate_Position>().get_properties().empty());
        EXPECT_TRUE(rttr::type::get<corvane::Vector4f>().get_properties().empty());
        EXPECT_TRUE(rttr::type::get<tools::bits>().get_properties().empty());
    }

    TEST(Reflection, TransitionStateIsANumber)
    {
        transition value;
        // Closing is not the default, which is Idle, so the number read back must come from this
        // assignment.
        value.State = transition::TransitionState::Closing;
        rttr::variant state = rttr::type::get<transition>().get_property("State").get_value(value);
        EXPECT_TRUE(state.get_type().is_enumeration());
        bool ok = false;
        // The variant holds the enum, and to_int converts it to its number, 2 for Closing. On
        // failure to_int returns 0 and clears ok, which the next line checks.
        EXPECT_EQ(state.to_int(&ok), 2);
        EXPECT_TRUE(ok);
    }

    struct probe
    {
        // The two members hold different values so that a read through "Value" shows which of them
        // the name is bound to.
        int first = 1;
        int second = 2;
    };
}

// A second registration under a name the class already has changes nothing.
RTTR_REGISTRATION
{
    rttr::registration::class_<probe>("Reflection Test Probe")
        .property("Value", &probe::first)
        .property("Value", &probe::second)
        .property("Other", &probe::second);
}

namespace
{
    TEST(Reflection, RepeatedPropertyNameKeepsTheFirst)
    {
        rttr::type type = rttr::type::get_by_name("Reflection Test Probe");
        // Three property calls leave two names: the second "Value" is dropped, and the "Other"
        // registered after it is still added.
        EXPECT_EQ(PropertyNames(type), (std::vector<std::string>{"Value", "Other"}));
        probe value;
        // Reads 1, the value of first; 2 would mean that the later registration had replaced the
        // earlier one.
        EXPECT_EQ(type.get_property("Value").get_value(value).get_value<int>(), 1);
    }
}
