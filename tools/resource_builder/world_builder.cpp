/*
 * Turns a kind into entities and finds them again by name. Spawn gets the archetype through
 * ArchetypeOf, which makes it on first use, and returns a global index that Get and Named share.
 * Failures throw, so a recipe stops at once.
 */
#include "world_builder.h"

#include "components/core.h"

#include <stdexcept>

namespace corvane::authoring
{
    archetype::instance& world_builder::ArchetypeOf(const kind& of)
    {
        ::tools::bits signature;
        for (const component::info* type : of.infos) signature.SetBit(type->uid);
        // A known signature reuses its archetype, so the kind's name counts only when a new one is
        // made.
        if (archetype::instance* found = m_world.archetype_manager.FindArchetype(signature)) return *found;
        archetype::instance* made = m_world.archetype_manager.CreateArchetype(of.infos, signature, of.name);
        if (!made) throw std::runtime_error("archetype \"" + of.name + "\" was refused");
        return *made;
    }

    u32 world_builder::Named(const std::string& label) const
    {
        for (const auto& archetype : m_world.archetype_manager.Archetypes())
        {
            const vm::instance& pool = archetype->Pool(0);
            for (u32 row = 0; row < pool.RowCount(); ++row)
            {
                const ::name* found = pool.FindComponent<::name>(row);
                // With duplicate names the first match wins, in archetype and then row order.
                if (found && found->Name == label) return pool.EntityAt(row).GlobalIndex;
            }
        }
        throw std::runtime_error("no entity is named \"" + label + "\"");
    }

    u32 world_builder::Spawn(const kind& of)
    {
        auto created = ArchetypeOf(of).CreateEntity();
        if (!created) throw std::runtime_error("no room for another \"" + of.name + "\"");
        return created->GlobalIndex;
    }
}
