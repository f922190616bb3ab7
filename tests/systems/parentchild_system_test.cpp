/*
 * Checks how parentchild_system passes position, rotation and scale from a parent to the entities
 * listed in its ChildrenGID. Each test gets a new world from SetUp, creates entities by index,
 * links them with Adopt, runs OnUpdate once and reads the children back through Find. The link is
 * made on the parent's side only; these tests leave the child component as created. Results are
 * compared exactly, which works because the inputs are small whole numbers that floats hold
 * without rounding.
 */
#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/parentchild_system.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    using namespace corvane;
    using component::info;
    using component::info_v;

    struct parentchild_fixture : ::testing::Test
    {
        void SetUp() override
        {
            world = std::make_unique<coordinator::instance>();
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            system = world->system_manager.RegisterSystem<parentchild_system>(*world, world->component_manager);
        }

        u32 Create(std::vector<const info*> infos)
        {
            // Adds the entity component, so callers list only the parts their test is about. The
            // returned GlobalIndex is what Find and Adopt take.
            infos.push_back(&info_v<component::entity>);
            auto* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            return archetype->CreateEntity()->GlobalIndex;
        }

        // The index must name a live entity: a free record has a null archetype, and it is
        // dereferenced here unchecked.
        template <typename T>
        T* Find(u32 global_index)
        {
            const auto& record = world->archetype_manager.Entities()[global_index];
            return record.archetype->FindComponent<T>(record.PoolDetails);
        }

        u32 CreateParent(Vector3f position, Vector3f angles, Vector3f size, std::vector<const info*> extra = {})
        {
            // The lines below write through Find without a null check, so these parts must be
            // present whatever the caller passes in extra.
            extra.insert(extra.end(), {&info_v<parent>, &info_v<transform>, &info_v<rotation>, &info_v<scale>});
            const u32 index = Create(extra);
            Find<transform>(index)->Position = position;
            Find<rotation>(index)->Rotation = angles;
            Find<scale>(index)->Scale = size;
            return index;
        }

        void Adopt(u32 parent_index, u32 child_index) { Find<parent>(parent_index)->ChildrenGID.insert(child_index); }

        std::unique_ptr<coordinator::instance> world;
        parentchild_system* system = nullptr;
    };

    TEST_F(parentchild_fixture, ChildWithOffsetFollowsShiftedParent)
    {
        // Position adds up to 10 + 1, 0 + 2, 0 + 3, and the offset is not turned by the parent's
        // 45 degrees. Rotation adds, 45 + 90 = 135, while scale multiplies, giving 1 * 2, 2 * 2, 3
        // * 2.
        const u32 boss = CreateParent({10, 0, 0}, {0, 45, 0}, {1, 2, 3});
        const u32 kid = Create({&info_v<child>, &info_v<transform>, &info_v<rotation>, &info_v<scale>, &info_v<offset>});
        *Find<offset>(kid) = offset{{1, 2, 3}, {0, 90, 0}, {2, 2, 2}};
        Adopt(boss, kid);

        system->OnUpdate();

        EXPECT_EQ(Find<transform>(kid)->Position, (Vector3f{11, 2, 3}));
        EXPECT_EQ(Find<rotation>(kid)->Rotation, (Vector3f{0, 135, 0}));
        EXPECT_EQ(Find<scale>(kid)->Scale, (Vector3f{2, 4, 6}));
    }

    TEST_F(parentchild_fixture, ChildWithoutOffsetCopiesParentAndMissingPartsAreSkipped)
    {
        const u32 boss = CreateParent({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
        const u32 full = Create({&info_v<child>, &info_v<transform>, &info_v<rotation>, &info_v<scale>});
        // Has no rotation although the parent does: the update must leave that part out and still
        // write the other two.
        const u32 unrotated = Create({&info_v<child>, &info_v<transform>, &info_v<scale>});
        Adopt(boss, full);
        Adopt(boss, unrotated);

        system->OnUpdate();

        EXPECT_EQ(Find<transform>(full)->Position, (Vector3f{1, 2, 3}));
        EXPECT_EQ(Find<rotation>(full)->Rotation, (Vector3f{4, 5, 6}));
        EXPECT_EQ(Find<scale>(full)->Scale, (Vector3f{7, 8, 9}));
        EXPECT_EQ(Find<transform>(unrotated)->Position, (Vector3f{1, 2, 3}));
        EXPECT_EQ(Find<scale>(unrotated)->Scale, (Vector3f{7, 8, 9}));
    }

    TEST_F(parentchild_fixture, PrefabParentMovesNoChildren)
    {
        // The parent sits away from the origin, so a child that was moved by mistake would not
        // compare equal to the zero vector.
        const u32 boss = CreateParent({5, 5, 5}, {}, {1, 1, 1}, {&info_v<::prefab>});
        const u32 kid = Create({&info_v<child>, &info_v<transform>});
        Adopt(boss, kid);

        system->OnUpdate();

        EXPECT_EQ(Find<transform>(kid)->Position, (Vector3f{}));
    }

    TEST_F(parentchild_fixture, StaleChildIndicesAreSkipped)
    {
        const u32 boss = CreateParent({5, 5, 5}, {}, {1, 1, 1});
        const u32 kid = Create({&info_v<child>, &info_v<transform>});
        Adopt(boss, kid);
        // Both bad indices share the set with a good one, so the test also shows that skipping
        // them does not end the loop before the real child is moved.
        Adopt(boss, 4998);       // a free record
        Adopt(boss, 0xfffffff0); // past the table

        system->OnUpdate();

        EXPECT_EQ(Find<transform>(kid)->Position, (Vector3f{5, 5, 5}));
        EXPECT_EQ(world->archetype_manager.Entities()[4998].archetype, nullptr);
    }
}
