#pragma once
#include "ecs/event.h"
#include "ecs/query.h"
#include "ecs/system.h"
#include "systems/collision_script_calls.h"

#include <optional>
#include <vector>

namespace corvane::component { struct entity; }
struct transform;
struct rigidforce;
struct boundingbox;
struct mass;
struct slope;

// Finds the bodies whose boxes overlap, keeps each box's set of partners, tells the scripts
// of both entities when a contact begins, lasts and ends, and pushes the bodies apart.
// Spheres only get an overlap flag.
struct collision_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x53ad2a78a95ec4c5, .name = "collision_system"};

    using corvane::system::instance::instance;

    using entity = corvane::component::entity;
    // Declared for the unit-trigger event systems; contacts reach the game through scripts.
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

    // A trigger volume looks for partners this much further out.
    static constexpr f32 bounding_volume_margin = 2.0f;
    // Added to every push, so resolved boxes end a hair apart rather than exactly touching.
    static constexpr f32 separation_slack = 0.001f;

    // One side of a pair as the resolvers see it.
    struct body
    {
        const boundingbox& box;
        rigidforce& force;
        transform& place;
        const mass* weight = nullptr; // null when the entity has none
        const slope* ramp = nullptr;  // null when the entity has none
        // Something other than the partner is right under the body's middle: resting with its
        // middle past the partner's top, the body stands on that, not on the partner.
        bool held_elsewhere = false;
    };

    // One side of a pair as the pair check sees it; absent components are null.
    struct collider
    {
        entity& self;
        transform& place;
        rigidforce* force = nullptr;
        boundingbox* box = nullptr;
        const mass* weight = nullptr;
        const slope* ramp = nullptr;
        bool bounding_volume = false;
        bool pushable = false;
    };

    void OnSystemCreated();
    void OnUpdate();
    void OnSceneLoadBegin();
    void OnSceneLoadEnd();
    void OnPause(const bool& pause) { paused = pause; }

    // Where contacts are told to scripts; null tells nobody.
    void SetScriptCalls(corvane::collision::script_calls* calls) noexcept { m_script_calls = calls; }
    corvane::collision::script_calls* ScriptCalls() const noexcept { return m_script_calls; }
    // The character that pushes crates in the loaded scene, or 0xffffffff.
    u32 PlayerInteractionEntity() const noexcept { return m_player_interaction; }

    // Mover a against partner b: contact bookkeeping, script calls and resolution.
    void CheckPair(collider& a, collider& b);

    // Contact resolvers: the ramp resolver first, the box resolver when it declines.
    static bool ResolvePair(body a, body b);
    // Separates the pair along its contact axis and exchanges momentum; always true.
    static bool ResolveBoxCollision(body a, body b);
    // Handles a pair of which exactly one body is a ramp; false when it declines the pair.
    static bool ResolveSlopeCollision(body a, body b);

private:
    void Call(u32 entity_index, corvane::collision::script_call call, u32 other_index) const;
    // Whether a solid box other than `partner` lies just under the middle of `upper`'s bottom.
    bool HeldElsewhere(const collider& upper, const collider& partner) const;
    void CheckBoxMover(collider& mover);
    void CheckSphereMover(u32 mover_index, const transform& place, f32 radius);
    void ClearSphereFlags();

    corvane::collision::script_calls* m_script_calls = nullptr;
    std::optional<corvane::query::instance> m_spheres;
    std::optional<corvane::query::instance> m_player_interaction_query;
    std::optional<corvane::query::instance> m_movers;
    std::optional<corvane::query::instance> m_partners;
    std::optional<corvane::query::instance> m_all_spheres;
    u32 m_player_interaction = 0xffffffffu;
    std::vector<u32> m_candidates;
    std::vector<u32> m_lost;
};
