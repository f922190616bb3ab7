#include "scripting/engine_calls.h"

#include "components/component_list.h"
#include "ecs/coordinator.h"
#include "scripting/entity_lookup.h"
#include "scripting/world_query.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <glm/glm.hpp>

#include <initializer_list>
#include <string>
#include <vector>

using namespace corvane;
using mono::ScriptWorld;

namespace
{
    constexpr u32 no_entity = entity::invalid_index;
    // How far an aimed card reaches from the camera.
    constexpr f32 aim_reach = 20.0f;

    // The first entity with every component of `required` (the entity component and `name`
    // among them) whose name is exactly `wanted`, in search order.
    u32 FindNamed(std::initializer_list<u64> required, const char* wanted)
    {
        const coordinator::instance* world = ScriptWorld();
        if (!world) return no_entity;
        const auto query = mono::BuildQuery(*world, required);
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

    template <typename Named>
    u32 FindNamed(const char* wanted)
    {
        return FindNamed({component::entity::typedef_v.guid, Named::typedef_v.guid, name::typedef_v.guid}, wanted);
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

u32 MONO_RAYCAST::rayaab(u32 camera_entity)
{
    coordinator::instance* world = ScriptWorld();
    const camera* view = mono::ComponentOf<camera>(camera_entity);
    if (!world || !view) return no_entity;
    // Scripts move platforms after the physics step has brought the tree up to date: a fast
    // one has left its leaf's grown box by now, and a ray would pass it where it is drawn.
    world->tree.Refresh();

    // The window's centre is (0, 0) in device coordinates whatever the window's size, so the
    // ray runs through the middle of the picture: unproject that point at the near plane and
    // turn it into world space with the inverse view.
    const glm::vec4 near_point = glm::inverse(view->Projection) * glm::vec4(0.0f, 0.0f, -1.0f, 1.0f);
    const glm::vec4 direction = glm::inverse(view->View) * glm::vec4(near_point.x, near_point.y, -1.0f, 0.0f);
    const Vector3f start = view->Eye;
    const Vector3f end{start.x + aim_reach * direction.x, start.y + aim_reach * direction.y, start.z + aim_reach * direction.z};

    // Nothing is excluded, the camera's own entity included: a box the eye lies inside is never
    // a hit, so a first-person camera sees past its unit, while one behind the unit sees it.
    // Only what lies within the aim's reach counts, so the walk stops at the segment's end.
    aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = {}, .allow_bounding_volume = true, .reach = 1.0f};
    world->tree.RayQuery({start, end}, filter);
    return filter.best.entity != aabb_tree::null_node ? filter.best.entity : no_entity;
}
