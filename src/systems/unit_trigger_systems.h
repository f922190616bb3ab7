#pragma once
#include "ecs/coordinator.h"
#include "systems/collision_system.h"

struct health;

// Event systems of the unit triggers and capture points. Nothing raises the collision
// events they listen to, so their handlers stay quiet.
struct onevent_UnitTrigger_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x4e19621893dd365b, .name = "onevent_unittrigger_system"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<collision_system::OnCollisionEnter>(*this); }
    void OnEvent(corvane::component::entity&, corvane::component::entity&, rigidforce&, rigidforce&, bool&) {}
};

struct onevent_UnitTriggerStay_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xd4603c778333242c, .name = "onevent_unittriggerstay_system"};
    using corvane::system::instance::instance;

    struct PointCaptured : corvane::event::instance<const bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0x6d7456faae198b0d};
    };
    struct CapturePointDamaged : corvane::event::instance<corvane::component::entity&, health&, const bool&>
    {
        static constexpr corvane::event::type::info typedef_v{0x2469a653e15ab57c};
    };

    void OnSystemCreated() { coordinator.event_manager.Subscribe<collision_system::OnCollisionStay>(*this); }
    void OnEvent(corvane::component::entity&, corvane::component::entity&, rigidforce&, rigidforce&, boundingbox&, boundingbox&, bool&) {}
};

struct onevent_UnitTriggerExit_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xefbef20cb7093863, .name = "onevent_unittriggerexit_system"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<collision_system::OnCollisionExit>(*this); }
    void OnEvent(corvane::component::entity&, rigidforce&, bool&) {}
};

struct onevent_PointCaptured_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0x0b4bf9138ee62170, .name = "OnEvent Point Captured System"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<onevent_UnitTriggerStay_system::PointCaptured>(*this); }
    void OnEvent(const bool&) {}
};

struct onevent_CapturePointDamaged_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::event{.guid = 0xb4d598a5bc11f139, .name = "OnEvent Capture Point Damage System"};
    using corvane::system::instance::instance;

    void OnSystemCreated() { coordinator.event_manager.Subscribe<onevent_UnitTriggerStay_system::CapturePointDamaged>(*this); }
    void OnEvent(corvane::component::entity&, health&, const bool&) {}
};
