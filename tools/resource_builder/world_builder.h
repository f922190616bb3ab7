#pragma once
#include "ecs/coordinator.h"
#include "ecs/entity.h"

#include <stdexcept>
#include <string>
#include <vector>

// Builds worlds in code for the game's scene files: entities are made in named archetypes
// and filled through typed accessors, then saved with the engine's own writer.
namespace corvane::authoring
{
    class world_builder
    {
    public:
        explicit world_builder(coordinator::instance& world) : m_world(world) {}

        // Types of one archetype; the name is its key in the scene file.
        struct kind
        {
            std::string name;
            std::vector<const component::info*> infos;
        };

        // A new entity of the given kind; its components hold their defaults.
        u32 Spawn(const kind& of);

        // The entity whose `name` component says `label`; throws when there is none.
        u32 Named(const std::string& label) const;

        // The entity's T; throws when the entity is gone or its kind has no T, so a recipe
        // that asks for a component its kind lacks stops the build with the names at fault.
        template <typename T>
        T& Get(u32 global_index)
        {
            const auto& record = m_world.archetype_manager.Entities()[global_index];
            T* found = record.archetype ? record.archetype->FindComponent<T>(record.PoolDetails) : nullptr;
            if (!found)
                throw std::runtime_error("entity " + std::to_string(global_index) + " has no \"" + T::typedef_v.name + "\" component");
            return *found;
        }

    private:
        archetype::instance& ArchetypeOf(const kind& of);

        coordinator::instance& m_world;
    };

    template <typename... T>
    world_builder::kind Kind(std::string name)
    {
        return {std::move(name), {&component::info_v<component::entity>, &component::info_v<T>...}};
    }
}
