/*
 * Fills reflected objects from JSON by a cached list of steps, one per property. ReadObjectByPlan
 * gets the list from PlanFor, which asks the thread's own map first and the shared plan_table on a
 * miss. reader_plan::Read pairs steps with members and hands each pair to ReadStep, which decodes
 * a scalar, recurses through a nested plan or falls back to ReadPropertyValue. A plan is filled
 * under the table's lock before PlanFor hands it out and stays unchanged afterwards, so threads
 * can share it.
 */
#include "serialization/reader_plan.h"

#include "serialization/json_decode.h"
#include "serialization/json_members.h"
#include "serialization/json_reader.h"
#include "serialization/value_codec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace corvane::serial
{
    namespace
    {
        // Decodes into a local first, so JSON that does not decode returns false with the property
        // untouched.
        template <class T>
        bool ReadScalar(const property_step& step, rttr::instance& object, const rapidjson::Value& json)
        {
            T value{};
            if (!DecodeJson(json, value)) return false;
            // rttr compares the argument's type with the property's declared one, so a property
            // behind a reference wrapper needs std::ref rather than a plain T.
            if (step.by_reference) step.property.set_value(object, std::ref(value));
            else step.property.set_value(object, value);
            return true;
        }

        template <class T>
        std::pair<rttr::type, bool (*)(const property_step&, rttr::instance&, const rapidjson::Value&)> Scalar()
        {
            return {rttr::type::get<T>(), &ReadScalar<T>};
        }

        auto ScalarReaderOf(const rttr::type& type)
        {
            static const std::pair<rttr::type, bool (*)(const property_step&, rttr::instance&, const rapidjson::Value&)> scalars[] = {
                Scalar<bool>(), Scalar<std::string>(), Scalar<std::int8_t>(), Scalar<std::uint8_t>(),
                Scalar<std::int16_t>(), Scalar<std::uint16_t>(), Scalar<std::int32_t>(), Scalar<std::uint32_t>(),
                Scalar<std::int64_t>(), Scalar<std::uint64_t>(), Scalar<float>(), Scalar<double>(),
            };
            // Types must be equal: an enumeration does not match its underlying integer, gets null
            // and is left to the general reader.
            for (const auto& [scalar, read] : scalars)
                if (scalar == type) return read;
            // The cast gives both returns one type; a bare nullptr would break the deduction of
            // auto.
            return static_cast<bool (*)(const property_step&, rttr::instance&, const rapidjson::Value&)>(nullptr);
        }

        bool IsContainer(const rttr::type& type)
        {
            return type.is_sequential_container() || type.is_associative_container();
        }

        // Plans live for the whole program; a plan is in the table (and so findable by the
        // types it contains) before its steps are filled, so a type that holds itself ends.
        class plan_table
        {
        public:
            const reader_plan& For(const rttr::type& type)
            {
                std::lock_guard lock(m_mutex);
                return Build(type);
            }

        private:
            const reader_plan& Build(const rttr::type& type)
            {
                auto& slot = m_plans[type.get_id()];
                // For a type that contains itself this plan may still be filling further up the
                // recursion; the nested call only stores its address.
                if (slot) return *slot;
                slot = std::make_unique<reader_plan>();
                reader_plan& plan = *slot;

                std::unordered_set<std::string_view> names;
                for (const rttr::property& property : type.get_properties())
                {
                    property_step step(property, property.get_type());
                    // With two properties "x" and members x=1, x=2, taking members in order would
                    // give the second property 2, where a search gives both 1. A repeated name
                    // therefore turns the shortcut off.
                    if (!names.insert(step.name).second) plan.names_distinct = false;
                    // Read-only properties, containers and types with a codec keep kind::other,
                    // even if a scalar reader or a nested plan would fit their type.
                    const bool plain = !property.is_readonly() && !IsContainer(step.wrapped) && !FindValueCodec(step.wrapped);
                    if (plain && (step.read_scalar = ScalarReaderOf(step.wrapped)))
                        step.how = property_step::kind::scalar;
                    else if (plain && step.wrapped.is_class() && !step.wrapped.get_properties().empty())
                    {
                        step.how = property_step::kind::object;
                        step.nested = &Build(step.wrapped);
                    }
                    plan.steps.push_back(step);
                }
                return plan;
            }

            std::recursive_mutex m_mutex;
            std::unordered_map<rttr::type::type_id, std::unique_ptr<reader_plan>> m_plans;
        };

    }

    const reader_plan& PlanFor(const rttr::type& type)
    {
        // Each thread remembers the plans it has used, so finding one takes no lock.
        thread_local std::unordered_map<rttr::type::type_id, const reader_plan*> known;
        const rttr::type::type_id id = type.get_id();
        if (const auto found = known.find(id); found != known.end()) return *found->second;
        static plan_table table;
        const reader_plan& plan = table.For(type);
        // The pointer stays good because the table holds each plan by unique_ptr and never erases
        // one.
        known.emplace(id, &plan);
        return plan;
    }

    void ReadStep(const property_step& step, rttr::instance& object, const rapidjson::Value& json)
    {
        if (step.how == property_step::kind::scalar)
        {
            if (!step.read_scalar(step, object, json)) ReportPropertyMismatch(step.name, step.wrapped, json);
            return;
        }
        if (step.how == property_step::kind::object && json.IsObject())
        {
            // Starts from the present value, so nested properties that the JSON does not mention
            // keep what they hold.
            rttr::variant current = step.property.get_value(object);
            if (!current.is_valid()) return;
            rttr::instance held(current);
            rttr::instance member = step.by_reference ? held.get_wrapped_instance() : held;
            step.nested->Read(member, json);
            // A reference wrapper wrote into the member itself; a copy goes back.
            if (!step.by_reference) step.property.set_value(object, current);
            return;
        }
        ReadPropertyValue(step.property, object, json);
    }

    void reader_plan::Read(rttr::instance& object, const rapidjson::Value& value) const
    {
        MatchMembers(steps, names_distinct, value, [&object](const property_step& step, const rapidjson::Value& json) {
            ReadStep(step, object, json);
        });
    }

    // `value` must be a JSON object, since its members are iterated unchecked; ReadStep tests this
    // itself before it recurses.
    void ReadObjectByPlan(rttr::instance& object, const rttr::type& type, const rapidjson::Value& value)
    {
        PlanFor(type).Read(object, value);
    }
}
