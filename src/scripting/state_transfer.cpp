/*
 * Copies a graph of managed objects into another domain while swapping the classes of one script
 * image for their namesakes in another. Copy drives the recursion: it remembers each copy before
 * filling it, then CopyFields and CopyArray hand single values to CopyValue, which calls Copy
 * again for references. Map finds the class to create and Carryable decides whether a class may
 * cross; what may not is logged through Report. The table of copies is keyed by raw object
 * address, so the objects stay pinned until the transfer is destroyed.
 */
#include "scripting/state_transfer.h"

#include "scripting/invoke.h"
#include "scripting/script_log.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/blob.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstring>

namespace corvane::mono
{
    namespace
    {
        // A struct's fields are laid out as in its boxed form, after the object header.
        constexpr std::ptrdiff_t header = sizeof(MonoObject);

        // Values whose bytes can be copied as they are: bool, char, the integer and floating-point
        // types, and raw pointers. An enum is not among them, because its type code is that of a
        // value type; callers test for it separately.
        bool IsPlainValue(int type) noexcept
        {
            return (type >= MONO_TYPE_BOOLEAN && type <= MONO_TYPE_R8) || type == MONO_TYPE_I || type == MONO_TYPE_U ||
                   type == MONO_TYPE_PTR || type == MONO_TYPE_FNPTR;
        }

        int Kind(MonoType* type) noexcept { return mono_type_get_type(type); }
        int Kind(MonoClass* klass) noexcept { return Kind(mono_class_get_type(klass)); }

        // A static field has no place inside an object, so the offset arithmetic in CopyFields
        // does not apply to it.
        bool IsStatic(MonoClassField* field) noexcept { return (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0; }

        std::string FullName(MonoClass* klass)
        {
            char* name = mono_type_get_name(mono_class_get_type(klass));
            std::string text = name ? name : "?";
            // Mono allocates the name for the caller, so it is freed once its text has been
            // copied.
            mono_free(name);
            return text;
        }

        // Runtime library classes whose objects hold what belongs to one domain or to the
        // process: code, types, threads, native handles.
        bool IsBlocked(MonoClass* klass)
        {
            static const std::pair<const char*, const char*> bases[] = {
                {"System", "Delegate"},
                {"System.Reflection", "MemberInfo"},
                {"System", "MarshalByRefObject"},
                {"System.Runtime.ConstrainedExecution", "CriticalFinalizerObject"},
                {"System.Threading.Tasks", "Task"},
                {"System", "Exception"},
            };
            // A class is blocked when it is one of the bases or derives from one, so an Action is
            // caught through Delegate and a Task<T> through Task. A base that the core library
            // does not have is skipped.
            for (const auto& [space, name] : bases)
            {
                MonoClass* base = mono_class_from_name(mono_get_corlib(), space, name);
                if (base && (klass == base || mono_class_is_subclass_of(klass, base, false))) return true;
            }
            return false;
        }

        // Runs the parameterless constructor of a new object, when its class has one.
        void Construct(MonoObject* object, MonoClass* klass)
        {
            MonoMethod* constructor = mono_class_get_method_from_name(klass, ".ctor", 0);
            if (!constructor) return;
            // An exception is only logged. The object stays in use and still receives the old
            // field values afterwards.
            MonoObject* thrown = nullptr;
            mono_runtime_invoke(constructor, object, nullptr, &thrown);
            if (thrown) Logger().warn("Hot reload: the constructor of {} threw: {}", FullName(klass), DescribeException(thrown));
        }
    }

    state_transfer::state_transfer(MonoImage* from, MonoImage* to, MonoDomain* into)
        : m_from(from)
        , m_to(to)
        , m_into(into)
    {
    }

    // Once the pins are gone, a copy lives only as long as something else refers to it, so results
    // must be stored where the collector sees them before this runs.
    state_transfer::~state_transfer()
    {
        for (const u32 pin : m_pins) mono_gchandle_free(pin);
    }

    // A null copy is recorded too: it marks an object that cannot cross, so meeting it again gives
    // null at once. The copy is pinned because m_copies holds a bare pointer, which the collector
    // neither follows nor updates.
    MonoObject* state_transfer::Remember(MonoObject* old, MonoObject* copy)
    {
        if (copy) m_pins.push_back(mono_gchandle_new(copy, true));
        m_copies.emplace(old, copy);
        return copy;
    }

    // Returns the counterpart of an object in the new domain, or null when there is none. An
    // object reached by several paths gets one copy, so shared references stay shared.
    MonoObject* state_transfer::Copy(MonoObject* old)
    {
        if (!old) return nullptr;
        // This also ends cycles: if A refers to B and B back to A, copying B finds the copy of A
        // already recorded.
        if (const auto found = m_copies.find(old); found != m_copies.end()) return found->second;
        // Pinned before anything is allocated, so its address stays its key.
        m_pins.push_back(mono_gchandle_new(old, true));

        MonoClass* old_class = mono_object_get_class(old);
        if (old_class == mono_get_string_class())
        {
            auto* text = reinterpret_cast<MonoString*>(old);
            // The length is passed along, so a string with zero characters inside is copied whole.
            return Remember(old, reinterpret_cast<MonoObject*>(mono_string_new_utf16(m_into, mono_string_chars(text), mono_string_length(text))));
        }
        // Arrays are handled before Map, since their class follows from the element class rather
        // than from a name in the script image.
        if (mono_class_get_rank(old_class) > 0) return CopyArray(old, old_class);

        MonoClass* new_class = Map(old_class);
        if (!new_class || !Carryable(new_class))
        {
            Report(old_class, nullptr, "an object of this class cannot be carried over");
            return Remember(old, nullptr);
        }
        // Recorded before the constructor and the fields run, so a reference back to this object
        // finds the copy instead of starting another.
        MonoObject* copy = Remember(old, mono_object_new(m_into, new_class));
        if (!copy) return nullptr;
        // mono_object_new gives zeroed memory and runs no constructor. Script classes need theirs
        // for fields the old code did not have; library objects and boxed structs are filled from
        // the old fields alone.
        if (mono_class_get_image(new_class) == m_to && !mono_class_is_valuetype(new_class)) Construct(copy, new_class);
        CopyFields(old_class, reinterpret_cast<const char*>(old), new_class, reinterpret_cast<char*>(copy));
        return copy;
    }

    MonoObject* state_transfer::CopyArray(MonoObject* old, MonoClass* old_class)
    {
        MonoClass* old_element = mono_class_get_element_class(old_class);
        // Only one-dimensional, zero-based arrays pass: int[] does, int[,] does not.
        MonoClass* new_element = Kind(old_class) == MONO_TYPE_SZARRAY ? Map(old_element) : nullptr;
        // Script elements are let through here, because each object is checked when Copy reaches
        // it.
        if (!new_element || (mono_class_get_image(new_element) != m_to && !Carryable(new_element)))
        {
            Report(old_class, nullptr, "arrays of this kind cannot be carried over");
            return Remember(old, nullptr);
        }
        auto* from = reinterpret_cast<MonoArray*>(old);
        const uintptr_t length = mono_array_length(from);
        auto* to = mono_array_new(m_into, new_element, length);
        Remember(old, reinterpret_cast<MonoObject*>(to));
        if (!to) return nullptr;

        // The sizes are asked for separately, since a script struct may have gained or lost fields
        // between the two images.
        const int from_size = mono_class_array_element_size(old_element);
        const int to_size = mono_class_array_element_size(new_element);
        MonoType* old_type = mono_class_get_type(old_element);
        MonoType* new_type = mono_class_get_type(new_element);
        for (uintptr_t i = 0; i < length; ++i)
        {
            // The new array starts zeroed, so an element that cannot be carried stays null or zero
            // while the rest are still copied.
            const char* element = mono_array_addr_with_size(from, from_size, i);
            char* target = mono_array_addr_with_size(to, to_size, i);
            if (mono_class_is_valuetype(new_element) && !IsPlainValue(Kind(new_type)) && !mono_class_is_enum(new_element))
                CopyFields(old_element, element - header, new_element, target - header);
            else
                CopyValue(old_type, element, new_type, target);
        }
        return reinterpret_cast<MonoObject*>(to);
    }

    // Both bases point to where the object header would start, because field offsets count from
    // there. For a struct lying bare in memory callers pass its address minus the header: with a
    // 16-byte header, a first field at offset 16 then lands on the struct's first byte.
    void state_transfer::CopyFields(MonoClass* old_class, const char* from_base, MonoClass* new_class, char* to_base)
    {
        // Fields are listed per class, so the walk goes up through the parents to reach inherited
        // ones.
        for (MonoClass* level = new_class; level; level = mono_class_get_parent(level))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(level, &iterator))
            {
                if (IsStatic(field)) continue;
                const char* name = mono_field_get_name(field);
                // A library class is the same class on both sides: its fields match one to one,
                // also where a base class has a private field of the same name.
                MonoClassField* old_field = old_class == new_class ? field : mono_class_get_field_from_name(old_class, name);
                // A field the new code added keeps what its constructor gave it.
                if (!old_field || IsStatic(old_field)) continue;
                const char* from = from_base + mono_field_get_offset(old_field);
                char* to = to_base + mono_field_get_offset(field);
                if (!CopyValue(mono_field_get_type(old_field), from, mono_field_get_type(field), to))
                    Report(new_class, name, "its type changed or its value cannot be carried over");
            }
        }
    }

    // Returns false without having written to the target when the value cannot be carried, so a
    // field then keeps what it already held.
    bool state_transfer::CopyValue(MonoType* old_type, const char* from, MonoType* new_type, char* to)
    {
        if (mono_type_is_reference(new_type))
        {
            if (!mono_type_is_reference(old_type)) return false;
            MonoObject* old = *reinterpret_cast<MonoObject* const*>(from);
            if (!old) return true;
            MonoObject* copy = Copy(old);
            // The field's type may have changed in the new code. Storing an object that is not an
            // instance of it would break the type rules compiled code relies on.
            if (!copy || !mono_object_isinst(copy, mono_class_from_mono_type(new_type))) return false;
            // A reference written from native code has to go through the write barrier, or a
            // generational collector could miss it.
            mono_gc_wbarrier_generic_store(to, copy);
            return true;
        }
        // Nothing is converted: an int field holding 3 that has become a float is not carried over
        // as 3.0.
        if (Kind(old_type) != Kind(new_type)) return false;
        if (IsPlainValue(Kind(new_type)))
        {
            int alignment = 0;
            std::memcpy(to, from, static_cast<std::size_t>(mono_type_size(new_type, &alignment)));
            return true;
        }
        MonoClass* old_class = mono_class_from_mono_type(old_type);
        MonoClass* new_class = mono_class_from_mono_type(new_type);
        // A struct passes only if its old class maps to exactly the class the new field has.
        if (!mono_class_is_valuetype(new_class) || Map(old_class) != new_class) return false;
        if (mono_class_is_enum(new_class))
        {
            // Enum values are carried by number, not by name: a stored 1 takes whatever name the
            // new code gives to 1.
            std::memcpy(to, from, mono_class_value_size(new_class, nullptr));
            return true;
        }
        if (mono_class_get_image(new_class) != m_to && !Carryable(new_class)) return false;
        CopyFields(old_class, from - header, new_class, to - header);
        return true;
    }

    MonoClass* state_transfer::Map(MonoClass* old_class)
    {
        // Classes outside the old script image are the same on both sides and map to themselves.
        if (mono_class_get_image(old_class) != m_from) return old_class;
        if (const auto found = m_classes.find(old_class); found != m_classes.end()) return found->second;
        MonoClass* mapped = MapScriptClass(old_class);
        // A null result is kept as well, so a class that is gone is searched for only once.
        m_classes.emplace(old_class, mapped);
        return mapped;
    }

    MonoClass* state_transfer::MapScriptClass(MonoClass* old_class)
    {
        // A generic script class would need its arguments mapped too.
        if (Kind(old_class) == MONO_TYPE_GENERICINST) return nullptr;
        const char* name = mono_class_get_name(old_class);
        MonoClass* outer = mono_class_get_nesting_type(old_class);
        // Matching goes by namespace and name, so a class that was renamed or moved to another
        // namespace has no counterpart.
        if (!outer) return mono_class_from_name(m_to, mono_class_get_namespace(old_class), name);
        // A nested class is found through its outer class, which may be nested itself: for A/B/C
        // first A is mapped, then B within it, then C.
        MonoClass* new_outer = Map(outer);
        if (!new_outer) return nullptr;
        void* iterator = nullptr;
        while (MonoClass* nested = mono_class_get_nested_types(new_outer, &iterator))
            if (std::strcmp(mono_class_get_name(nested), name) == 0) return nested;
        return nullptr;
    }

    bool state_transfer::Carryable(MonoClass* klass)
    {
        // A script class's own fields are matched one by one as they are copied; only what
        // it derives from can stand in the way.
        if (mono_class_get_image(klass) == m_to) return !IsBlocked(klass);
        if (const auto found = m_carryable.find(klass); found != m_carryable.end()) return found->second;
        // Taken as carryable while its own fields are looked at, so a class that refers to
        // itself ends the walk.
        m_carryable[klass] = true;
        // Of the library classes only those of the core library can pass; one from another
        // assembly is refused whatever its fields are.
        bool carryable = mono_class_get_image(klass) == mono_get_corlib() && !IsBlocked(klass);
        for (MonoClass* level = klass; carryable && level; level = mono_class_get_parent(level))
        {
            void* iterator = nullptr;
            while (MonoClassField* field = mono_class_get_fields(level, &iterator))
            {
                if (IsStatic(field)) continue;
                MonoType* type = mono_field_get_type(field);
                const int kind = Kind(type);
                // A native handle means something outside the runtime's heap.
                if (kind == MONO_TYPE_I || kind == MONO_TYPE_U || kind == MONO_TYPE_PTR || kind == MONO_TYPE_FNPTR || kind == MONO_TYPE_VAR)
                    carryable = false;
                else if (!IsPlainValue(kind) && kind != MONO_TYPE_STRING && kind != MONO_TYPE_OBJECT)
                {
                    // Arrays are stripped down to what they hold in the end, so int[][] is judged
                    // by int. Embedded structs are walked in turn, but a reference to another
                    // library class is not, because Copy checks the actual object when it gets
                    // there.
                    MonoClass* held = mono_class_from_mono_type(type);
                    while (held && mono_class_get_rank(held) > 0) held = mono_class_get_element_class(held);
                    // A library class that holds a script type (a list of script objects)
                    // would keep the retired class alive in the new domain.
                    if (!held || mono_class_get_image(held) == m_from) carryable = false;
                    else if (mono_class_is_valuetype(held) && held != klass && !mono_class_is_enum(held)) carryable = Carryable(held);
                }
                if (!carryable) break;
            }
        }
        // Replaces the provisional answer with the final one, which later questions about this
        // class get from the table.
        m_carryable[klass] = carryable;
        return carryable;
    }

    void state_transfer::Report(MonoClass* owner, const char* field, const std::string& why)
    {
        const std::string what = field ? FullName(owner) + "." + field : FullName(owner);
        // Logged once per class or field in a transfer: two hundred objects with the same unusable
        // field give one line. The reason is not part of the key, so a second reason for the same
        // name is not logged.
        if (!m_reported.insert(what).second) return;
        Logger().warn("Hot reload: {}: {}; it starts anew", what, why);
    }
}
