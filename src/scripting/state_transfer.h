#pragma once
#include "ecs/types.h"
#include "scripting/mono_fwd.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane::mono
{
    // Carries the running scripts' objects over a hot reload, from the domain being retired
    // into the live one, so a level goes on as it was instead of starting its scripts again.
    //
    // An object becomes a new object of the class of the same name in the new assembly. Its
    // parameterless constructor runs first when it has one (so fields the new code added get
    // their initial values), then every instance field found under the same name in the old
    // class takes the old value: numbers, enums and pointers as they are, strings, arrays,
    // structs and objects copied the same way. An object met twice is copied once, so what
    // was shared stays shared. Static fields are not carried: they start as the new code
    // sets them up.
    //
    // What cannot cross domains is left as the constructor made it and logged once: a field
    // whose type changed, delegates, reflection and threading objects, generic script classes
    // and runtime library objects that hold native handles or script types.
    class state_transfer
    {
    public:
        // `from` is the script image of the retiring domain, `to` the live one; new objects
        // are made in `into`, which is current.
        state_transfer(MonoImage* from, MonoImage* to, MonoDomain* into);
        ~state_transfer();
        state_transfer(const state_transfer&) = delete;
        state_transfer& operator=(const state_transfer&) = delete;

        // The object's copy in the live domain, or null when it has none (null, or of a kind
        // that cannot be carried). Valid while this transfer exists: the caller keeps it alive
        // with a handle of its own.
        MonoObject* Copy(MonoObject* old);

    private:
        MonoObject* CopyArray(MonoObject* old, MonoClass* old_class);
        MonoObject* Remember(MonoObject* old, MonoObject* copy);
        // Field by field, from the old class's layout at `from_base` to the new one's at
        // `to_base` (an object's address, or a struct's data less the object header).
        void CopyFields(MonoClass* old_class, const char* from_base, MonoClass* new_class, char* to_base);
        bool CopyValue(MonoType* old_type, const char* from, MonoType* new_type, char* to);
        // The live class that stands for an old one; null when there is none.
        MonoClass* Map(MonoClass* old_class);
        MonoClass* MapScriptClass(MonoClass* old_class);
        // Whether objects of a live class other than a script class may be carried.
        bool Carryable(MonoClass* klass);
        void Report(MonoClass* owner, const char* field, const std::string& why);

        MonoImage* m_from;
        MonoImage* m_to;
        MonoDomain* m_into;
        // Every object visited or made is pinned until the transfer ends: the copies are
        // reachable from nothing yet, and the table of visited objects is keyed by address.
        std::vector<u32> m_pins;
        std::unordered_map<MonoObject*, MonoObject*> m_copies;
        std::unordered_map<MonoClass*, MonoClass*> m_classes;
        std::unordered_map<MonoClass*, bool> m_carryable;
        std::set<std::string> m_reported;
    };
}
