#pragma once
#include "ecs/event.h"
#include "ecs/system.h"

namespace corvane::component { struct entity; }
struct rigidforce;
struct boundingbox;

// Resolves overlapping bodies and tells scripts about contacts.
struct collision_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x53ad2a78a95ec4c5, .name = "collision_system"};

    using corvane::system::instance::instance;

    using entity = corvane::component::entity;
    struct OnCollisionEnter : corvane::event::instance<entity&, entity&, rigidforce&, rigidforce&, bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0xf65b6dc03f8081e6};
    };
    struct OnCollisionStay : corvane::event::instance<entity&, entity&, rigidforce&, rigidforce&, boundingbox&, boundingbox&, bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0x8b02c8f2dd21a763};
    };
    struct OnCollisionExit : corvane::event::instance<entity&, rigidforce&, bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0x998ebcf008623ae1};
    };

    void OnSystemCreated() {}
    void OnUpdate() { if (paused) return; }
    void OnSceneLoadBegin() {}
    void OnSceneLoadEnd() {}
    void OnPause(const bool& pause) { paused = pause; }
};
