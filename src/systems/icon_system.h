#pragma once
#include "ecs/system.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "ecs/entity.h"

// Spins icons about the vertical axis, one degree per frame whatever the frame time. The turn is
// held in the icon's offset, so the icon keeps following its parent.
struct icon_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6530d55b243c7f61, .name = "icon_system"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<corvane::component::entity, icon, offset>;

    void OnUpdate();
    void OnPause(const bool& pause) { paused = pause; }

    // One frame's turn: up to one full turn and past it by one degree, then back to 0.
    static void Turn(offset& spin) noexcept;
};
