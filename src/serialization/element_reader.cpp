/*
 * Reads JSON into a component element, storing plain members straight into its bytes where that is
 * proven to equal the reflected read. The constructor turns the type's reader plan into steps, and
 * finds each plain member's offset by reading probe values through reflection into a scratch
 * element. Read then matches JSON members to steps and stores directly, descends into nested
 * classes, or falls back to reflection. ElementReaderFor builds one reader per persisted type and
 * shares it between threads, so the costly probing is done once.
 */
#include "serialization/element_reader.h"

#include "ecs/component_info.h"
#include "serialization/component_instance.h"
#include "serialization/json_decode.h"
#include "serialization/json_reader.h"
#include "serialization/reader_plan.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

namespace corvane::serial
{
    struct element_reader::step
    {
        enum class kind
        {
            direct,    // decoded and stored at `offset`
            object,    // a class whose members are all read directly
            reflected, // through reflection
        };

        // Points into the type's reader plan, which must outlive the step.
        const property_step* property; // its type, and the reflected way to read it
        std::string_view name;
        kind how = kind::reflected;
        // Also for members of nested classes, so a nested offset is not relative to its own class.
        u32 offset = 0; // from the start of the element
        // Gives false when the JSON does not decode as the member's type, and then leaves the
        // element as it was.
        bool (*store)(const rapidjson::Value& json, std::byte* at) = nullptr;
        std::vector<step> members; // an object's
        bool names_distinct = true;
    };

    namespace
    {
        using step = element_reader::step;

        template <class T>
        bool Store(const rapidjson::Value& json, std::byte* at)
        {
            // Decoding goes to a local first, so a value that fails to decode cannot leave a
            // half-written member behind.
            T value{};
            if (!DecodeJson(json, value)) return false;
            std::memcpy(at, &value, sizeof(T));
            return true;
        }

        // The component's type, zero-filled and constructed as a pool row is.
        class scratch_element
        {
        public:
            explicit scratch_element(const component::info& info)
                : m_info(info)
                , m_bytes(static_cast<std::byte*>(::operator new(info.size, alignment)))
            {
                // Zeroing first gives a defined value to bytes the constructor leaves alone, such
                // as padding, because Copy reads every byte.
                std::memset(m_bytes, 0, info.size);
                if (info.Constructor) info.Constructor(m_bytes);
            }
            ~scratch_element()
            {
                // Mirrors the constructor: the element is destroyed before its memory is released,
                // and the release passes the same alignment as the allocation.
                if (m_info.Destructor) m_info.Destructor(m_bytes);
                ::operator delete(m_bytes, alignment);
            }
            // The object owns its memory, and a copy would destroy and free the same element
            // twice.
            scratch_element(const scratch_element&) = delete;
            scratch_element& operator=(const scratch_element&) = delete;

            std::byte* Bytes() const noexcept { return m_bytes; }
            std::vector<std::byte> Copy() const { return {m_bytes, m_bytes + m_info.size}; }

        private:
            static constexpr std::align_val_t alignment{64};
            const component::info& m_info;
            std::byte* m_bytes;
        };

        // Two values whose bytes differ everywhere: read one after the other into a member, they
        // change every byte of it and nothing else.
        template <class T>
        std::pair<T, T> ProbeValues()
        {
            if constexpr (std::is_same_v<T, bool>)
                return {true, false};
            else
            {
                // Finite, in range and far from any default, whatever the type.
                T first;
                T second;
                // The patterns 0x5A and 0x25 differ in each byte and leave the sign bit clear, so
                // signed types get positive values: an int16 is probed with 23130 and then 9509.
                std::memset(&first, 0x5A, sizeof(T));
                std::memset(&second, 0x25, sizeof(T));
                return {first, second};
            }
        }

        template <class T>
        void SetJson(rapidjson::Value& json, T value)
        {
            // bool is tested first because it would otherwise fall through to SetUint64 and arrive
            // as a number instead of a JSON boolean. A float widens to double exactly, so
            // narrowing it back restores the probed bytes.
            if constexpr (std::is_same_v<T, bool>) json.SetBool(value);
            else if constexpr (std::is_floating_point_v<T>) json.SetDouble(static_cast<double>(value));
            else if constexpr (std::is_signed_v<T>) json.SetInt64(static_cast<std::int64_t>(value));
            else json.SetUint64(static_cast<std::uint64_t>(value));
        }

        // Where a plain member sits in the element: the same value is read through reflection into
        // a scratch element, and the member is where its bytes appeared and nothing else changed.
        class member_finder
        {
        public:
            member_finder(const persisted_type& type, const component::info& info) : m_type(type), m_info(info) {}

            // Gives the offset only when a direct store is a full substitute for the reflected
            // read. A setter that clamps or converts the value, or a member kept outside the
            // element's own bytes, does not leave the probe pattern behind, and the result is
            // empty.
            template <class T>
            std::optional<u32> Find(const std::vector<const property_step*>& path)
            {
                const auto [first, second] = ProbeValues<T>();
                scratch_element scratch(m_info);
                const std::vector<std::byte> before = scratch.Copy();
                // Both reads go into the same scratch element, so the second must overwrite what
                // the first left.
                ReadThrough(scratch, path, first);
                const std::vector<std::byte> after_first = scratch.Copy();
                ReadThrough(scratch, path, second);
                const std::vector<std::byte> after_second = scratch.Copy();

                std::optional<u32> found;
                // For an int32 at offset 8 of a 16-byte element, offsets 0, 4, 8 and 12 are tried;
                // bytes 8 to 11 hold 0x5A after the first read and 0x25 after the second, so 8 is
                // found. Stepping by alignof(T) skips places where a T cannot sit, and the bound
                // keeps memcmp inside the copy.
                for (u32 at = 0; at + sizeof(T) <= m_info.size; at += alignof(T))
                {
                    if (std::memcmp(after_first.data() + at, &first, sizeof(T)) != 0) continue;
                    // One pattern could be there by chance, for instance as a default; a byte
                    // range that no read changes cannot match both values.
                    if (std::memcmp(after_second.data() + at, &second, sizeof(T)) != 0) continue;
                    // A second match means one read wrote the value in two places, and a single
                    // store would miss one of them.
                    if (found) return std::nullopt;
                    found = at;
                }
                if (!found) return std::nullopt;
                for (u32 at = 0; at < m_info.size; ++at)
                {
                    if (at >= *found && at < *found + sizeof(T)) continue;
                    // A change elsewhere, such as a flag raised by a setter, is a side effect that
                    // a direct store would lose, so the member stays with reflection.
                    if (after_first[at] != before[at] || after_second[at] != before[at]) return std::nullopt;
                }
                return found;
            }

        private:
            // Builds a document naming just the probed member, so a path of `a` then `b` gives
            // {"a":{"b":value}}, and reads it as real input would be read. The path must not be
            // empty, because the root has to become an object.
            template <class T>
            void ReadThrough(const scratch_element& scratch, const std::vector<const property_step*>& path, T value)
            {
                rapidjson::Document document;
                rapidjson::Value* level = &document;
                for (const property_step* property : path)
                {
                    level->SetObject();
                    // StringRef borrows the name instead of copying it; the names belong to the
                    // plan and outlive this document.
                    level->AddMember(rapidjson::StringRef(property->name.data(), static_cast<rapidjson::SizeType>(property->name.size())),
                        rapidjson::Value{}, document.GetAllocator());
                    // Moves to the null value just added, which becomes the next object or, at the
                    // end of the path, receives the probe.
                    level = &level->MemberBegin()->value;
                }
                SetJson(*level, value);
                rttr::instance object = m_type.At(scratch.Bytes());
                ReadObjectByPlan(object, m_type.type, document);
            }

            const persisted_type& m_type;
            const component::info& m_info;
        };

        // Changes `out` only on success, so a failed probe leaves the step in its reflected state.
        template <class T>
        bool FindPlain(member_finder& finder, const std::vector<const property_step*>& path, step& out)
        {
            const std::optional<u32> offset = finder.Find<T>(path);
            if (!offset) return false;
            out.how = step::kind::direct;
            out.offset = *offset;
            out.store = &Store<T>;
            return true;
        }

        // Nested classes deeper than this are read through reflection.
        constexpr std::size_t max_depth = 8;

        // Declared ahead because MakeStep and MakeSteps call each other, one level of nesting at a
        // time.
        bool MakeSteps(member_finder& finder, const reader_plan& plan, std::vector<const property_step*>& path,
                       std::vector<step>& out, unsigned& direct_members);

        // Fills `out` for the property at the end of `path`; false when it must be read through
        // reflection.
        bool MakeStep(member_finder& finder, std::vector<const property_step*>& path, step& out, unsigned& direct_members)
        {
            const property_step& property = *path.back();
            if (property.how == property_step::kind::object)
            {
                // The path counts the component's own property as 1, so a class at level 7 may
                // still have plain members at level 8, but a class at level 8 is refused. This
                // also ends the recursion for deeply nested plans.
                if (path.size() >= max_depth) return false;
                if (!MakeSteps(finder, *property.nested, path, out.members, direct_members)) return false;
                out.how = step::kind::object;
                out.names_distinct = property.nested->names_distinct;
                return true;
            }
            if (property.how != property_step::kind::scalar) return false;
            const rttr::type& type = property.wrapped;
            bool found = false;
            // The type must match exactly, since it fixes both the width probed and the decoder
            // stored. A scalar type that is not in this chain leaves `found` false and is read
            // through reflection.
            if (type == rttr::type::get<bool>()) found = FindPlain<bool>(finder, path, out);
            else if (type == rttr::type::get<std::int8_t>()) found = FindPlain<std::int8_t>(finder, path, out);
            else if (type == rttr::type::get<std::uint8_t>()) found = FindPlain<std::uint8_t>(finder, path, out);
            else if (type == rttr::type::get<std::int16_t>()) found = FindPlain<std::int16_t>(finder, path, out);
            else if (type == rttr::type::get<std::uint16_t>()) found = FindPlain<std::uint16_t>(finder, path, out);
            else if (type == rttr::type::get<std::int32_t>()) found = FindPlain<std::int32_t>(finder, path, out);
            else if (type == rttr::type::get<std::uint32_t>()) found = FindPlain<std::uint32_t>(finder, path, out);
            else if (type == rttr::type::get<std::int64_t>()) found = FindPlain<std::int64_t>(finder, path, out);
            else if (type == rttr::type::get<std::uint64_t>()) found = FindPlain<std::uint64_t>(finder, path, out);
            else if (type == rttr::type::get<float>()) found = FindPlain<float>(finder, path, out);
            else if (type == rttr::type::get<double>()) found = FindPlain<double>(finder, path, out);
            if (found) ++direct_members;
            return found;
        }

        // The steps of one class; false when one of them must be read through reflection (then
        // the class as a whole is, since reflection needs the class's own instance).
        bool MakeSteps(member_finder& finder, const reader_plan& plan, std::vector<const property_step*>& path,
                       std::vector<step>& out, unsigned& direct_members)
        {
            // Room for all steps up front keeps them from being moved while the vector grows.
            out.reserve(plan.steps.size());
            bool all_direct = true;
            for (const property_step& property : plan.steps)
            {
                step& made = out.emplace_back();
                made.property = &property;
                made.name = property.name;
                // The path is shared by the whole recursion, so this push must be paired with the
                // pop below on success and failure alike.
                path.push_back(&property);
                const unsigned before = direct_members;
                if (!MakeStep(finder, path, made, direct_members))
                {
                    // A class partly read through reflection is read through it entirely.
                    made = step{&property, property.name};
                    // Takes back what nested members added before the failure. Successful siblings
                    // stay counted until the caller sees false and resets to its own mark: with
                    // two ints and one unsupported member, the count rises by 2 and the caller
                    // undoes it.
                    direct_members = before;
                    all_direct = false;
                }
                path.pop_back();
            }
            return all_direct;
        }

        // Handles classes whose steps are all direct or object, so no reflection instance is
        // needed. A mismatch is reported and leaves just that member unread.
        void ReadDirect(const std::vector<step>& steps, bool names_distinct, std::byte* element, const rapidjson::Value& json)
        {
            MatchMembers(steps, names_distinct, json, [element](const step& member, const rapidjson::Value& value) {
                if (member.how == step::kind::direct)
                {
                    if (!member.store(value, element + member.offset)) ReportPropertyMismatch(member.name, member.property->wrapped, value);
                }
                else if (value.IsObject())
                    ReadDirect(member.members, member.names_distinct, element, value);
                else
                    ReportPropertyMismatch(member.name, member.property->wrapped, value);
            });
        }
    }

    element_reader::element_reader(const persisted_type& type, const component::info& info) : m_type(type)
    {
        const reader_plan& plan = PlanFor(type.type);
        m_names_distinct = plan.names_distinct;
        // With no bytes there is nothing to probe, so the steps keep their default kind,
        // reflected.
        if (info.size == 0)
        {
            for (const property_step& property : plan.steps) m_steps.push_back(step{&property, property.name});
            return;
        }
        member_finder finder(type, info);
        m_steps.reserve(plan.steps.size());
        std::vector<const property_step*> path;
        for (const property_step& property : plan.steps)
        {
            step& made = m_steps.emplace_back();
            made.property = &property;
            made.name = property.name;
            // Starts a fresh path of one entry for each of the component's own properties.
            path.assign(1, &property);
            const unsigned before = m_direct_members;
            // Unlike in MakeSteps, a failure here affects this property alone: Read can make the
            // component's own instance, so direct and reflected members can be mixed at this
            // level.
            if (!MakeStep(finder, path, made, m_direct_members))
            {
                made = step{&property, property.name};
                m_direct_members = before;
            }
        }
    }

    // Defined here because destroying the steps needs the full definition of step.
    element_reader::~element_reader() = default;

    void element_reader::Read(void* element, const rapidjson::Value& json) const
    {
        // There are no members to match in other JSON, so the whole value is left to ReadObject.
        if (!json.IsObject())
        {
            ReadObject(m_type.At(element), json);
            return;
        }
        std::byte* bytes = static_cast<std::byte*>(element);
        std::optional<rttr::instance> object; // made only when a member is read through reflection
        MatchMembers(m_steps, m_names_distinct, json, [&](const step& member, const rapidjson::Value& value) {
            switch (member.how)
            {
            case step::kind::direct:
                if (!member.store(value, bytes + member.offset)) ReportPropertyMismatch(member.name, member.property->wrapped, value);
                break;
            case step::kind::object:
                if (value.IsObject()) ReadDirect(member.members, member.names_distinct, bytes, value);
                else ReportPropertyMismatch(member.name, member.property->wrapped, value);
                break;
            case step::kind::reflected:
                // Made at most once per call and shared by the remaining reflected members; an
                // element read entirely by direct stores skips this cost.
                if (!object) object.emplace(m_type.At(element));
                ReadStep(*member.property, *object, value);
                break;
            }
        });
    }

    // Readers are keyed by the address of `type`, so callers must pass a lasting entry, not a
    // temporary copy. `info` matters only on the call that builds the reader; later calls for the
    // same type get that reader whatever `info` they pass.
    const element_reader& ElementReaderFor(const persisted_type& type, const component::info& info)
    {
        // Each thread remembers the readers it has used, so finding one takes no lock.
        thread_local std::unordered_map<const persisted_type*, const element_reader*> known;
        if (const auto found = known.find(&type); found != known.end()) return *found->second;

        static std::mutex mutex;
        static std::unordered_map<const persisted_type*, std::unique_ptr<element_reader>> readers;
        // Held while the reader is built, so two threads cannot build the same one. The mutex is
        // not recursive, so nothing called during construction may come back to this point.
        std::lock_guard lock(mutex);
        // The map owns readers through unique_ptr, so their addresses survive rehashing, and
        // entries are not erased; the pointers remembered by each thread depend on both. If
        // construction throws, the slot stays null and the next call tries again.
        auto& slot = readers[&type];
        if (!slot) slot = std::make_unique<element_reader>(type, info);
        known.emplace(&type, slot.get());
        return *slot;
    }
}
