#pragma once
#include "components/animation.h"
#include "components/audio.h"
#include "components/collision.h"
#include "components/core.h"
#include "components/dialogue.h"
#include "components/hierarchy.h"
#include "components/interface.h"
#include "components/particles.h"
#include "components/path.h"
#include "components/physics.h"
#include "components/player.h"
#include "components/rendering.h"
#include "components/spatial.h"
#include "components/spawners.h"
#include "components/units.h"
#include "components/waypoints.h"
#include "ecs/type_list.h"

namespace corvane::component
{
    using corvane::type_list;

    // Every component type the world registers at start-up, in registration order: the
    // position in this list plus one is the type's uid (the entity component, uid 0, is
    // registered by the coordinator itself). Uids are bits of archetype signatures, whose
    // hashes are stored in entity-info files, so this order must never change; new types
    // go at the end.
    using registered_types = type_list<
        mesh, scale, timer, sound, child, parent, offset, ::prefab, sphere, listener,                                 // 1..10
        rotation, animator, rigidbody, transform, rigidforce, entityscript, boundingbox, reference_prefab,          // 11..18
        collidable, waypoint, waypointv1, unitstate, selected, health, damage, currency, cost, socketed,            // 19..28
        name, counter, shield, friendly, enemy, friendly_spawner, enemy_spawner, player, base, healthbar,           // 29..38
        unit, waypoint_tag, text, button, card, deck, path, path_follower, spawner, mass,                           // 39..48
        capture_point, Frustum, LineSegment, Plane, Ray, Triangle, spawner_details, icon, ui, camera,               // 49..58
        player_controller, slope, bounding_volume, elevator, player_interaction, pushable, crosshair, light,        // 59..66
        bulksound, cinematic, ability_collectible, particle_emitter, ::particle, dialogue_text, dialogue_collider,    // 67..73
        freezable, pure_collider_tag, transition>;                                                                  // 74..76

    static_assert(registered_types::size == 76, "uids 1 to 76");
}
