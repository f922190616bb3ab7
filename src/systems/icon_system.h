#pragma once
#include "ecs/system.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/entity.h"

// Keeps icons at their entities.
struct icon_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6530d55b243c7f61, .name = "icon_system"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<corvane::component::entity, icon, offset>;

    void OnUpdate() { if (paused) return; }
    void OnPause(const bool& pause) { paused = pause; }
};
