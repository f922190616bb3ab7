/*
 * Checks how units fight, stop for each other and take capture points, by placing entities in a
 * test world and broadcasting collision events to the systems. The first two tests call the damage
 * and bar formulas directly from tables. The rest share a fixture that registers the systems,
 * builds units and sends the stay event. No physics step runs, so a test has to mark contacts by
 * hand before it sends an event that should clear them.
 */
#include "components/animation.h"
#include "components/audio.h"
#include "components/core.h"
#include "components/interface.h"
#include "components/rendering.h"
#include "components/units.h"
#include "physics_world.h"
#include "systems/unit_trigger_systems.h"

#include <gtest/gtest.h>

namespace
{
    using namespace corvane;
    using test::V;

    // Types 0, 1 and 2 form a ring: 0 beats 2, 2 beats 1 and 1 beats 0. From a base of 5 the
    // strong side deals 10, equal types deal 5 and the weak side deals 2, as half of 5 is cut to a
    // whole number.
    TEST(unit_damage, EachTypeIsStrongAgainstOneAndWeakAgainstAnother)
    {
        // The rows with 7 cover a type outside the ring: it deals the plain 5 to its own kind and
        // nothing across kinds, whichever side strikes.
        const struct
        {
            u32 attacker;
            u32 defender;
            i64 dealt;
        } cases[] = {
            {0, 0, 5}, {0, 1, 2}, {0, 2, 10}, {1, 0, 10}, {1, 1, 5}, {1, 2, 2},
            {2, 0, 2}, {2, 1, 10}, {2, 2, 5}, {7, 7, 5}, {7, 1, 0}, {1, 7, 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ(onevent_UnitTriggerStay_system::DamageDealt(c.attacker, c.defender, 5), c.dealt) << c.attacker << " on " << c.defender;
    }

    // Half health is neutral, and the distance from half, divided by half, fills one of the bars:
    // 25 of 100 is 25 below 50, so the friendly bar shows 25 / 50 = 0.5.
    TEST(capture_bars, FillTowardTheSideThePointLeansTo)
    {
        // Health beyond either end is held to a full bar, as with -5 and 120. A maximum of 0 has
        // to give two empty bars, not a division by zero.
        const struct
        {
            i32 health;
            i32 maximum;
            f32 friendly_bar;
            f32 enemy_bar;
        } cases[] = {
            {50, 100, 0.0f, 0.0f}, {25, 100, 0.5f, 0.0f}, {75, 100, 0.0f, 0.5f}, {0, 100, 1.0f, 0.0f},
            {100, 100, 0.0f, 1.0f}, {-5, 100, 1.0f, 0.0f}, {120, 100, 0.0f, 1.0f}, {0, 0, 0.0f, 0.0f},
        };
        for (const auto& c : cases)
        {
            EXPECT_FLOAT_EQ(onevent_CapturePointDamaged_system::FriendlyBar(c.health, c.maximum), c.friendly_bar) << c.health << "/" << c.maximum;
            EXPECT_FLOAT_EQ(onevent_CapturePointDamaged_system::EnemyBar(c.health, c.maximum), c.enemy_bar) << c.health << "/" << c.maximum;
        }
    }

    struct unit_fixture : test::physics_world
    {
        unit_fixture()
        {
            auto& systems = world.system_manager;
            // Tests that send just a stay event still expect decks refilled, bars moved and
            // contacts dropped, so the systems for those follow-up events must be registered too.
            enter = systems.RegisterSystem<onevent_UnitTrigger_system>(world, world.component_manager);
            stay = systems.RegisterSystem<onevent_UnitTriggerStay_system>(world, world.component_manager);
            exit = systems.RegisterSystem<onevent_UnitTriggerExit_system>(world, world.component_manager);
            captured = systems.RegisterSystem<onevent_PointCaptured_system>(world, world.component_manager);
            damaged = systems.RegisterSystem<onevent_CapturePointDamaged_system>(world, world.component_manager);
        }

        // A unit of side Side with health 12, damage type `type` of 5, ready to strike.
        template <typename Side>
        u32 Soldier(u32 type)
        {
            const u32 index = Create<transform, boundingbox, rigidforce, unitstate, animator, health, damage, timer, Side>();
            Get<unitstate>(index).CurrentState = unit_states::walking;
            // Twelve outlasts one strong blow of 10 but not a second one.
            Get<health>(index) = {12, 12};
            Get<damage>(index) = {type, 5};
            // The countdown starts at 0, so the first stay event can strike at once; the strike
            // then sets it to the 1.5 given here.
            Get<timer>(index) = {1.5f, 0.0f};
            Get<animator>(index).FinishedAnimating = true;
            return index;
        }

        // The order matters: the tests pass the unit expected to act as a, and the one it meets as
        // b.
        bool Stay(u32 a, u32 b)
        {
            bool handled = false;
            component::entity ea = Entity(a);
            component::entity eb = Entity(b);
            world.event_manager.BroadcastEvent<collision_system::OnCollisionStay>(ea, eb, Get<rigidforce>(a), Get<rigidforce>(b),
                                                                                Get<boundingbox>(a), Get<boundingbox>(b), handled);
            return handled;
        }

        // Sets the flag both ways, so each side lists the other. The fight and capture tests then
        // expect the flag to be cleared on the unit that lives on.
        void Touch(u32 a, u32 b)
        {
            Get<boundingbox>(a).Contacts[b] = true;
            Get<boundingbox>(b).Contacts[a] = true;
        }

        onevent_UnitTrigger_system* enter = nullptr;
        onevent_UnitTriggerStay_system* stay = nullptr;
        onevent_UnitTriggerExit_system* exit = nullptr;
        onevent_PointCaptured_system* captured = nullptr;
        onevent_CapturePointDamaged_system* damaged = nullptr;
    };

    // Three stay events take the defender's health through 12, 2, 2 and -8: a blow, a wait and the
    // killing blow.
    TEST_F(unit_fixture, OpponentsInContactFightUntilOneDies)
    {
        const u32 attacker = Soldier<friendly>(0);
        const u32 defender = Soldier<enemy>(2);
        Touch(attacker, defender);
        // Starts from a moving unit, so the zero force checked below must come from the system.
        Get<rigidforce>(attacker).Force = V(3, 0, 0);

        Stay(attacker, defender);
        EXPECT_EQ(Get<rigidforce>(attacker).Force, V(0, 0, 0)) << "both stop";
        EXPECT_EQ(Get<unitstate>(attacker).CurrentState, unit_states::attacking);
        EXPECT_EQ(Get<animator>(attacker).CurrentAnimation, "Armature|Attack");
        EXPECT_EQ(Get<health>(defender).CurrentHealth, 2) << "type 0 is strong against type 2";
        EXPECT_FLOAT_EQ(Get<timer>(attacker).Timer, 1.5f);

        Stay(attacker, defender);
        EXPECT_EQ(Get<health>(defender).CurrentHealth, 2) << "the next blow waits for the cooldown";

        // No time passes in this test, so the countdown is cleared by hand to let the next blow
        // through.
        Get<timer>(attacker).Timer = 0.0f;
        Stay(attacker, defender);
        // Health is not held at zero: 2 - 10 leaves -8.
        EXPECT_EQ(Get<health>(defender).CurrentHealth, -8);
        EXPECT_EQ(Get<unitstate>(defender).CurrentState, unit_states::dead);
        EXPECT_EQ(Get<animator>(defender).CurrentAnimation, "Armature|Death");
        EXPECT_TRUE(Get<animator>(defender).PlayOnce);
        // The attacker hears that its contact ended and walks on; it forgets the fallen unit.
        EXPECT_EQ(Get<unitstate>(attacker).CurrentState, unit_states::walking);
        EXPECT_EQ(Get<animator>(attacker).CurrentAnimation, "Armature|Walk");
        EXPECT_FALSE(Get<boundingbox>(attacker).Contacts.at(defender));
    }

    TEST_F(unit_fixture, TeammatesStopAndWalkOnPastAFightingFriend)
    {
        const u32 behind = Soldier<friendly>(0);
        const u32 ahead = Soldier<friendly>(1);
        Get<unitstate>(ahead).CurrentState = unit_states::attacking;
        // One direction is enough here, as the rear unit is the one that must forget its friend
        // and walk on.
        Get<boundingbox>(behind).Contacts[ahead] = true;
        Stay(behind, ahead);
        EXPECT_EQ(Get<animator>(behind).CurrentAnimation, "Armature|Walk");
        EXPECT_FALSE(Get<boundingbox>(behind).Contacts.at(ahead));
        // A blow of type 0 on type 1 would have taken 2 and left 10.
        EXPECT_EQ(Get<health>(ahead).CurrentHealth, 12) << "no friendly fire";
    }

    TEST_F(unit_fixture, ACapturedPointRefillsTheWinnersDecksAndMovesItsBars)
    {
        const u32 point = Create<transform, boundingbox, rigidforce, health, capture_point, parent, scale>();
        // Less than one plain blow of 5, so a single stay event captures the point and leaves 3 -
        // 5 = -2.
        Get<health>(point) = {3, 100};
        const u32 friendly_bar = Create<offset, friendly>();
        const u32 enemy_bar = Create<offset, enemy>();
        // 4999 is neither of the bars made above; updating the bars has to get past such a child
        // without failing.
        Get<parent>(point).ChildrenGID = {friendly_bar, enemy_bar, 4999};
        const u32 friendly_deck = Create<deck, friendly>();
        const u32 friendly_count = Create<text, friendly>();
        const u32 enemy_deck = Create<deck, enemy>();

        const u32 attacker = Soldier<friendly>(0);
        const u32 bystander = Soldier<friendly>(1);
        Touch(attacker, point);
        Touch(bystander, point);
        // Soldier leaves units walking, so this state is changed first; otherwise the last check
        // would pass even if nothing released the bystander.
        Get<unitstate>(bystander).CurrentState = unit_states::attacking;

        Stay(attacker, point);
        EXPECT_TRUE(Get<capture_point>(point).Captured);
        EXPECT_EQ(Get<health>(point).CurrentHealth, -2);
        for (const CardDetails& card : Get<deck>(friendly_deck).DeckDetails) EXPECT_EQ(card.Count, 10);
        EXPECT_EQ(Get<text>(friendly_count).Text, "30");
        // The refill goes by side: the losers' cards must stay at 0.
        for (const CardDetails& card : Get<deck>(enemy_deck).DeckDetails) EXPECT_EQ(card.Count, 0);
        // Health of -2 lies below the range, so the friendly bar is full, like the -5 row of the
        // bar table.
        EXPECT_FLOAT_EQ(Get<offset>(friendly_bar).PositionOffset.y, 1.0f);
        EXPECT_FLOAT_EQ(Get<offset>(enemy_bar).PositionOffset.y, 0.0f);
        // Everything touching the point is released and walks on.
        EXPECT_FALSE(Get<boundingbox>(bystander).Contacts.at(point));
        EXPECT_EQ(Get<unitstate>(bystander).CurrentState, unit_states::walking);
    }

    // All three units have type 0, so side alone tells the teammate from the opponent. The same
    // unit meets both in turn, and the attack has to replace the walk.
    TEST_F(unit_fixture, MeetingATeammateWalksAndMeetingAnOpponentAttacks)
    {
        const u32 a = Soldier<friendly>(0);
        const u32 mate = Soldier<friendly>(0);
        const u32 foe = Soldier<enemy>(0);
        bool handled = false;
        component::entity ea = Entity(a), em = Entity(mate), ef = Entity(foe);
        world.event_manager.BroadcastEvent<collision_system::OnCollisionEnter>(ea, em, Get<rigidforce>(a), Get<rigidforce>(mate), handled);
        EXPECT_EQ(Get<animator>(a).CurrentAnimation, "Armature|Walk");
        world.event_manager.BroadcastEvent<collision_system::OnCollisionEnter>(ea, ef, Get<rigidforce>(a), Get<rigidforce>(foe), handled);
        EXPECT_EQ(Get<unitstate>(a).CurrentState, unit_states::attacking);
        EXPECT_EQ(Get<animator>(a).CurrentAnimation, "Armature|Attack");
    }
}
