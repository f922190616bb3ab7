#pragma once
#include "ecs/system.h"
#include "components/core.h"

// Counts every timer down by the frame time, without a floor, so game logic can tell how long
// ago a timer ran out.
struct timer_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x438666deb805a674, .name = "timer_system"};

    using corvane::system::instance::instance;
    using all_of = corvane::type_list<timer>;

    void OnUpdate();
    void OnPause(const bool& pause) { paused = pause; }
};
