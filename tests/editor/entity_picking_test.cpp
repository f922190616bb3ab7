/*
 * Checks how a click becomes an entity, first the ray and box arithmetic alone, then the search
 * through a world. RayBoxDistance is run over a table of rays against one fixed box. The picking
 * fixture then places boxes in a scene world, and PickNearestEntity has to return the global index
 * of the nearest one ahead of the ray, or nothing.
 */
#include "editor/entity_picking.h"

#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "serialization/scene_world.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace
{
    namespace editor = corvane::editor;

    TEST(EntityPicking, RayBoxDistanceCoversHitsMissesAndParallelRays)
    {
        struct ray_case
        {
            const char* what;
            glm::vec3 origin, direction;
            // Empty means a miss, which has to stay distinct from 0, the answer for a ray that
            // starts inside the box.
            std::optional<float> expected;
        };
        const glm::vec3 low(-1.0f), high(1.0f);
        // The distance is counted in lengths of the direction vector. From z = 5 to the face at z
        // = 1 is 4 units, so a direction of length 1 gives 4 and one of length 2 gives 2. In the
        // last case x reaches the box only at 10, while the ray is within its z range from 4 to 6;
        // the spans never overlap, so it misses.
        const ray_case cases[] = {
            {"straight on", {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 4.0f},
            {"unnormalised direction", {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, -2.0f}, 2.0f},
            {"from inside", {0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f},
            {"diagonal", {3.0f, 3.0f, 0.0f}, {-1.0f, -1.0f, 0.0f}, 2.0f},
            {"passes beside", {0.0f, 3.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, std::nullopt},
            {"box behind", {0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}, std::nullopt},
            {"parallel within the slab", {0.9f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, 4.0f},
            {"parallel outside the slab", {1.1f, 0.0f, 5.0f}, {0.0f, 0.0f, -1.0f}, std::nullopt},
            {"grazes a corner past it", {2.0f, 0.0f, 5.0f}, {-0.1f, 0.0f, -1.0f}, std::nullopt},
        };
        for (const ray_case& c : cases)
        {
            const std::optional<float> found = editor::RayBoxDistance(c.origin, c.direction, low, high);
            // Must be an ASSERT: past it, a found distance means an expected one as well, so both
            // can be dereferenced.
            ASSERT_EQ(found.has_value(), c.expected.has_value()) << c.what;
            if (found)
            {
                EXPECT_NEAR(*found, *c.expected, 1e-5f) << c.what;
            }
        }
    }

    struct picking : ::testing::Test
    {
        serial_test::scene_world w;

        // Makes a unit cube around `at` plus `offset`; its corners are stored relative to that
        // place. The archetype's name carries the number of components, so plain boxes and boxes
        // with one extra type get different names.
        u32 Box(glm::vec3 at, std::vector<u64> extra = {}, glm::vec3 offset = glm::vec3(0.0f))
        {
            extra.push_back(transform::typedef_v.guid);
            extra.push_back(boundingbox::typedef_v.guid);
            const u32 made = w.Create(w.Archetype(extra, "Boxes" + std::to_string(extra.size())));
            w.Find<transform>(made)->Position = {at.x, at.y, at.z};
            w.Find<transform>(made)->Offset = {offset.x, offset.y, offset.z};
            w.Find<boundingbox>(made)->MinPoint = {-0.5f, -0.5f, -0.5f};
            w.Find<boundingbox>(made)->MaxPoint = {0.5f, 0.5f, 0.5f};
            return made;
        }
    };

    TEST_F(picking, TheNearestBoxWinsWhateverTheOrderOfCreation)
    {
        const u32 far_box = Box({0.0f, 0.0f, -10.0f});
        const u32 near_box = Box({0.0f, 0.0f, -3.0f});
        Box({0.0f, 0.0f, -6.0f});
        // Along this ray the boxes are entered at 2.5, 5.5 and 9.5. The near one was created
        // second of the three, so neither the first nor the last found may simply win. The next
        // ray comes from behind, where the far box is nearest.
        EXPECT_EQ(editor::PickNearestEntity(w.world, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}), near_box);
        EXPECT_EQ(editor::PickNearestEntity(w.world, {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 1.0f}), far_box);
        EXPECT_EQ(editor::PickNearestEntity(w.world, {5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}), std::nullopt);
    }

    TEST_F(picking, BoxesSitAtOffsetPlusPositionAndPrefabsAreNeverPicked)
    {
        const u32 shifted = Box({0.0f, 0.0f, -3.0f}, {}, {4.0f, 0.0f, 0.0f});
        // Offset 4 plus position 0 puts the box at x from 3.5 to 4.5. The ray at x = 4 hits it,
        // and the one at x = 0 would hit only if the offset were ignored.
        EXPECT_EQ(editor::PickNearestEntity(w.world, {4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}), shifted);
        EXPECT_EQ(editor::PickNearestEntity(w.world, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}), std::nullopt);

        Box({-4.0f, 0.0f, -3.0f}, {prefab::typedef_v.guid});
        const u32 no_place = w.Create(w.Archetype({boundingbox::typedef_v.guid}, "Unplaced"));
        w.Find<boundingbox>(no_place)->MinPoint = {-100.0f, -100.0f, -100.0f};
        w.Find<boundingbox>(no_place)->MaxPoint = {100.0f, 100.0f, 100.0f};
        EXPECT_EQ(editor::PickNearestEntity(w.world, {-4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}), std::nullopt);
    }

    // The editor camera starts on the ground's top face; a box around (or under) the eye would
    // take every click, so the click goes through it to what lies beyond, or to nothing.
    TEST_F(picking, BoxesHoldingTheRaysOriginArePassedThrough)
    {
        // Centred at y = -0.5 and reaching 0.5 up, the ground has its top face at exactly y = 0,
        // the height of the eye, so a ray that starts on a face counts as starting inside.
        // RayBoxDistance reports 0 for such a box, and the picker has to pass it over rather than
        // take it as nearest.
        const u32 ground = Box({0.0f, -0.5f, 0.0f});
        w.Find<boundingbox>(ground)->MinPoint = {-20.0f, -0.5f, -20.0f};
        w.Find<boundingbox>(ground)->MaxPoint = {20.0f, 0.5f, 20.0f};
        const u32 crate = Box({0.0f, 2.0f, -4.0f});
        const glm::vec3 eye(0.0f, 0.0f, 1.0f);
        // The direction is the crate's centre minus the eye: (0, 2, -4) - (0, 0, 1) = (0, 2, -5).
        EXPECT_EQ(editor::PickNearestEntity(w.world, eye, glm::normalize(glm::vec3(0.0f, 2.0f, -5.0f))), crate);
        EXPECT_EQ(editor::PickNearestEntity(w.world, eye, glm::normalize(glm::vec3(-1.0f, 0.6f, -1.0f))), std::nullopt) << "the sky";
        EXPECT_EQ(editor::PickNearestEntity(w.world, eye, {0.0f, -1.0f, 0.0f}), std::nullopt) << "straight down through the ground";
        // The ground is skipped only for rays that start in it: from y = 5 the same downward ray
        // enters through the top face and picks it.
        EXPECT_EQ(editor::PickNearestEntity(w.world, {0.0f, 5.0f, 1.0f}, {0.0f, -1.0f, 0.0f}), ground) << "from above, the ground itself";
        EXPECT_EQ(editor::PickNearestEntity(w.world, {0.0f, 2.0f, -4.0f}, {0.0f, 0.0f, 1.0f}), std::nullopt) << "from inside the crate";
    }
}
