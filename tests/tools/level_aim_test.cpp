// The first card of each later level can be used where it is picked up: a unit standing on
// the card's spot sees the card's target, and the aim ray reaches it rather than a trigger
// volume, a wall or the floor on the way.
#include "serialization/log_capture.h"

#include "components/core.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "physics_world.h"
#include "systems/aabb_tree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace
{
    using namespace corvane;

    // A unit standing on a floor has its centre 1 above it and aims from 1.5 higher; a card
    // floats 1 above the floor it lies on.
    constexpr f32 eye_above_card = 1.5f;
    // How far a card's aim reaches.
    constexpr f32 aim_reach = 20.0f;

    struct aim_case
    {
        const char* scene;
        const char* card;
        const char* target;
        // A target meant to be shot from one place only: where the unit's eye is then, and how
        // far along its trip the target is when shot.
        std::optional<Vector3f> eye = std::nullopt;
        Vector3f target_shift = {};
    };

    void PrintTo(const aim_case& aim, std::ostream* out) { *out << aim.scene << ": " << aim.card << " at " << aim.target; }

    const aim_case cases[] = {
        {"LevelTwo", "Freeze Card", "Train Platform 1"},
        // The sliding wagon, seen from the opening in the fence as it passes in front of it.
        {"LevelTwo", "Freeze Card", "Train Platform 2", Vector3f{0, 2.5f, -4.0f}, {6, 0, 0}},
        {"LevelThree", "Shrink Card", "Shrink Wall"},
        {"LevelThree", "Grow Card", "Grow Block"},
    };

    class level_aim : public ::testing::TestWithParam<aim_case>
    {
    protected:
        level_aim()
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            tools_test::RegisterPhysicsSystems(*world);
        }

        struct placed
        {
            u32 entity;
            Vector3f position;
            Vector3f centre; // of its box
        };

        std::optional<placed> Find(const std::string& label)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const name* n = pool.FindComponent<name>(row);
                    const transform* place = pool.FindComponent<transform>(row);
                    const boundingbox* box = pool.FindComponent<boundingbox>(row);
                    if (!n || n->Name != label || !place || !box) continue;
                    const Vector3f& p = place->Position;
                    return placed{pool.EntityAt(row).GlobalIndex, p,
                                  {p.x + (box->MinPoint.x + box->MaxPoint.x) / 2, p.y + (box->MinPoint.y + box->MaxPoint.y) / 2,
                                   p.z + (box->MinPoint.z + box->MaxPoint.z) / 2}};
                }
            }
            return std::nullopt;
        }

        std::string NameOf(u32 entity)
        {
            for (const auto& archetype : world->archetype_manager.Archetypes())
            {
                vm::instance& pool = archetype->Pool(0);
                for (u32 row = 0; row < pool.RowCount(); ++row)
                    if (pool.EntityAt(row).GlobalIndex == entity)
                        if (const name* n = pool.FindComponent<name>(row)) return n->Name;
            }
            return "entity " + std::to_string(entity);
        }

        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
    };

    TEST_P(level_aim, TheCardsTargetIsInSightFromWhereTheCardLies)
    {
        const aim_case& wanted = GetParam();
        {
            serial_test::log_capture log;
            ASSERT_TRUE(world->scene_manager.HasScene(wanted.scene));
            world->scene_manager.ChangeScene(wanted.scene);
            ASSERT_EQ(log.Text().find("error"), std::string::npos) << log.Text();
        }
        world->system_manager.OnUpdate.Fire(); // the tree takes in the scene's boxes

        const std::optional<placed> card = Find(wanted.card);
        const std::optional<placed> target = Find(wanted.target);
        ASSERT_TRUE(card && target);

        if (wanted.target_shift != Vector3f{})
        {
            const auto& record = world->archetype_manager.Entities()[target->entity];
            Vector3f& place = record.archetype->GetComponent<transform>(record.PoolDetails).Position;
            place = {place.x + wanted.target_shift.x, place.y + wanted.target_shift.y, place.z + wanted.target_shift.z};
            world->system_manager.OnUpdate.Fire(); // the tree follows it
        }
        const Vector3f eye = wanted.eye.value_or(Vector3f{card->position.x, card->position.y + eye_above_card, card->position.z});
        const Vector3f aimed{target->centre.x + wanted.target_shift.x, target->centre.y + wanted.target_shift.y, target->centre.z + wanted.target_shift.z};
        const Vector3f to{aimed.x - eye.x, aimed.y - eye.y, aimed.z - eye.z};
        const f32 distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        ASSERT_LT(distance, aim_reach) << wanted.target << " is out of the card's reach";
        const f32 k = aim_reach / distance;
        const Vector3f end{eye.x + to.x * k, eye.y + to.y * k, eye.z + to.z * k};

        // As the game's aim asks: trigger volumes count, invisible colliders do not.
        aabb_tree::ray_filter filter{.candidate = {}, .best = {}, .excluded = {}, .allow_bounding_volume = true};
        world->tree.RayQuery({eye, end}, filter);
        ASSERT_NE(filter.best.entity, aabb_tree::null_node) << "the aim hits nothing";
        EXPECT_EQ(filter.best.entity, target->entity) << "the aim at " << wanted.target << " stops at " << NameOf(filter.best.entity);
    }

    INSTANTIATE_TEST_SUITE_P(Game, level_aim, ::testing::ValuesIn(cases), [](const auto& info) {
        std::string label = std::string(info.param.scene) + "_" + info.param.target;
        for (char& c : label)
            if (c == ' ') c = '_';
        return label;
    });
}
