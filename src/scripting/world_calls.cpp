#include "scripting/engine_calls.h"

#include "components/component_list.h"
#include "scripting/entity_lookup.h"
#include "scripting/world_query.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <vector>

using namespace corvane;
using mono::ScriptWorld;

namespace
{
    constexpr u32 no_entity = entity::invalid_index;

    // The first entity with `Named` whose name is exactly `wanted`, in search order.
    template <typename Named>
    u32 FindNamed(const char* wanted)
    {
        const coordinator::instance* world = ScriptWorld();
        if (!world) return no_entity;
        const auto query = mono::BuildQuery(*world, {component::entity::typedef_v.guid, Named::typedef_v.guid, name::typedef_v.guid});
        if (!query) return no_entity;
        u32 found = no_entity;
        mono::ForEachRow(*world, *query, [&](u32 global_index, const archetype::instance& archetype, u32 key, u32 row) {
            const name* label = archetype.Pool(key).FindComponent<name>(row);
            if (!label || label->Name != wanted) return false;
            found = global_index;
            return true;
        });
        return found;
    }

    // The global indices of every entity with T, as a new array of uint.
    template <typename T>
    MonoArray* AllWith()
    {
        std::vector<u32> indices;
        if (const coordinator::instance* world = ScriptWorld())
        {
            if (const auto query = mono::BuildQuery(*world, {component::entity::typedef_v.guid, T::typedef_v.guid}))
            {
                mono::ForEachRow(*world, *query, [&](u32 global_index, const archetype::instance&, u32, u32) {
                    indices.push_back(global_index);
                    return false;
                });
            }
        }
        MonoArray* array = mono_array_new(mono_domain_get(), mono_get_uint32_class(), indices.size());
        if (!array) return nullptr;
        for (std::size_t i = 0; i < indices.size(); ++i)
            *reinterpret_cast<u32*>(mono_array_addr_with_size(array, sizeof(u32), i)) = indices[i];
        return array;
    }
}

u32 MONO_PLAYER::GetJumpUnitID() { return FindNamed<player_controller>("Jump Unit"); }
u32 MONO_PLAYER::GetPushUnitID() { return FindNamed<player_controller>("Push Unit"); }
u32 MONO_PLAYER::GetDialogueTextID() { return FindNamed<dialogue_text>("Dialogue Text"); }
void MONO_PLAYER::TogglePlayers() {}
MonoArray* MONO_PLAYER::GetAllFreezeable() { return AllWith<freezable>(); }
MonoArray* MONO_PLAYER::GetAllPushable() { return AllWith<pushable>(); }

bool MONO_TAG::IsPushable(u32 entity) { return mono::ComponentOf<pushable>(entity) != nullptr; }
bool MONO_TAG::IsFreezable(u32 entity) { return mono::ComponentOf<freezable>(entity) != nullptr; }

u32 MONO_RAYCAST::rayaab(u32)
{
    return no_entity;
}
