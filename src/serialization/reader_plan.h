#pragma once
#include "serialization/json_members.h"

#include <rapidjson/document.h>
#include <rttr/type>

#include <string_view>
#include <vector>

namespace corvane::serial
{
    struct reader_plan;

    // How one property is read: worked out once per type and kept.
    struct property_step
    {
        enum class kind
        {
            scalar, // decoded straight from JSON and stored through the property
            object, // a class with properties, read in place by its own plan
            other,  // containers, codecs, enumerations and the rest: the general reader
        };

        property_step(const rttr::property& reflected, const rttr::type& declared)
            : property(reflected)
            , name(reflected.get_name().data(), reflected.get_name().size())
            , wrapped(declared.is_wrapper() ? declared.get_wrapped_type() : declared)
            , by_reference(declared.is_wrapper())
        {
        }

        rttr::property property;
        std::string_view name;
        rttr::type wrapped; // the member's own type, behind any reference wrapper
        bool by_reference;
        kind how = kind::other;
        bool (*read_scalar)(const property_step& step, rttr::instance& object, const rapidjson::Value& json) = nullptr;
        const reader_plan* nested = nullptr;
    };

    struct reader_plan
    {
        std::vector<property_step> steps;
        // Files the engine writes list the members in property order; with distinct names the
        // next member can be tried before searching the object.
        bool names_distinct = true;

        void Read(rttr::instance& object, const rapidjson::Value& value) const;
    };

    // The plan of `type`, made on first use and kept for the whole program.
    const reader_plan& PlanFor(const rttr::type& type);

    // Reads one member into the property of `object` that `step` describes.
    void ReadStep(const property_step& step, rttr::instance& object, const rapidjson::Value& json);

    // Calls `read(step, json)` for each step that has a member in the JSON object `value`, with
    // the first member of the step's name, in step order.
    template <class Step, class Read>
    void MatchMembers(const std::vector<Step>& steps, bool names_distinct, const rapidjson::Value& value, Read&& read)
    {
        auto next = value.MemberBegin();
        bool in_order = names_distinct;
        for (const Step& step : steps)
        {
            // Every member before `next` was taken by an earlier step of another name, so a
            // match at `next` is the first member of this name, as a search would find.
            const rapidjson::Value* json = nullptr;
            if (in_order && next != value.MemberEnd() && KeyOf(next->name) == step.name)
            {
                json = &next->value;
                ++next;
            }
            else if ((json = FindMember(value, step.name)))
                in_order = false;
            if (json) read(step, *json);
        }
    }

    // Fills the properties of `object` (an instance of `type` itself, not a wrapper) from the
    // members of the JSON object `value` named like them. What to do with each property (its
    // kind, how its value is decoded and stored) is worked out once per type and kept, so a scene
    // of thousands of entities asks reflection about each component type only once.
    void ReadObjectByPlan(rttr::instance& object, const rttr::type& type, const rapidjson::Value& value);
}
