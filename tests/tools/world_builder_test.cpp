#include "world_builder.h"

#include "components/core.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace
{
    using namespace corvane;

    // A recipe that asks for a component its kind lacks, or for a name nobody has, stops the
    // build with an exception the tool reports, instead of writing through a null column.
    TEST(WorldBuilder, AskingForWhatAnEntityLacksThrows)
    {
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        authoring::world_builder build(*world);

        const u32 thing = build.Spawn(authoring::Kind<transform, name>("Thing"));
        build.Get<name>(thing).Name = "Lamp";
        EXPECT_EQ(build.Named("Lamp"), thing);
        EXPECT_THROW(build.Get<entityscript>(thing), std::runtime_error);
        EXPECT_THROW(build.Named("Nobody"), std::runtime_error);
        world->archetype_manager.DestroyAllEntities();
    }
}
