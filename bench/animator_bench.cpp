/*
 * Times one animator update for 1, 10 and 100 characters, and beside it a bare loop with the same
 * number of bones and four matrix products for each. The model is built in memory: a table of
 * parents becomes a node tree, and every bone gets a channel of keys and an offset matrix. Strings
 * tie the parts together, so bone names must match between nodes, channels and the bone map, and
 * the model and animation names must match what the entities' components ask for.
 */
#include "assets/model.h"
#include "components/animation.h"
#include "components/rendering.h"
#include "ecs/coordinator.h"
#include "systems/animator_system.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

// One frame of the animator for a crowd of characters shaped like the game's (eight bones:
// root, body, head, two arms, two legs and the wind-up key; a key every tick), against the
// floor of the matrix products the skeleton walk cannot avoid: per bone T x R x S, the
// parent's matrix times that, and the bone's offset.
namespace
{
    using namespace corvane;

    constexpr int bone_count = 8;
    constexpr f32 duration = 48.0f;
    constexpr int products_per_bone = 4;

    // Parent of each bone, -1 for the root.
    constexpr std::array<int, bone_count> bone_parent{-1, 0, 1, 1, 1, 0, 0, 1};

    // Builds the bone and, by recursion, everything below it: bone 1 gets 2, 3, 4 and 7 as
    // children. The recursion ends because each parent in the table has a lower number than its
    // children; a loop in the table would never return.
    assets::node MakeNode(int bone)
    {
        assets::node node;
        node.name = "Bone" + std::to_string(bone);
        for (int child = 0; child < bone_count; ++child)
            if (bone_parent[child] == bone) node.children.push_back(MakeNode(child));
        return node;
    }

    assets::model MakeCharacter()
    {
        assets::animation walk;
        walk.duration = duration;
        walk.ticks_per_second = 24.0f;
        walk.root.name = "Armature";
        walk.root.children.push_back(MakeNode(0));
        for (u32 bone = 0; bone < bone_count; ++bone)
        {
            assets::bone_channel channel;
            channel.name = "Bone" + std::to_string(bone);
            // Runs from tick 0 to 49, one past the duration, so that even time 48 has a key after
            // it to blend towards.
            for (int tick = 0; tick <= static_cast<int>(duration) + 1; ++tick)
            {
                const f32 t = static_cast<f32>(tick);
                channel.positions.push_back({glm::vec3(0.0f, 0.1f * bone, 0.01f * t), t});
                // angleAxis needs a unit axis. The fixed 1 in x keeps the vector from being zero,
                // so normalize is well defined for bone 0 too.
                channel.rotations.push_back({glm::angleAxis(0.05f * t + bone, glm::normalize(glm::vec3(1.0f, bone, 0.5f))), t});
                channel.scales.push_back({glm::vec3(1.0f), t});
            }
            walk.channels.push_back(std::move(channel));
            // The channel has just been moved from, so its name is taken from the stored copy. The
            // entry pairs the bone's index with its offset matrix.
            walk.bones[walk.channels.back().name] = {bone, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, -0.1f * bone, 0.0f))};
        }
        assets::model character;
        character.animations["Armature|Walk"] = std::move(walk);
        return character;
    }

    void BM_AnimatorUpdate(benchmark::State& state)
    {
        const int characters = static_cast<int>(state.range(0));
        auto world = std::make_unique<coordinator::instance>();
        world->component_manager.RegisterComponents();
        world->archetype_manager.ThreadFreeList();
        animator_system::model_table models;
        models["Character"] = MakeCharacter();
        auto* system = world->system_manager.RegisterSystem<animator_system>(*world, world->component_manager);
        // The system holds only a pointer to the table, so models must stay alive and in place for
        // as long as updates run.
        system->models = &models;
        // Set once by hand, so each update advances by the same step: at 24 ticks a second, 1/60 s
        // is 0.4 ticks, and the 48 ticks last 120 updates.
        world->frame_clock.dt = 1.0f / 60.0f;

        const std::vector<const component::info*> infos{&component::info_v<component::entity>, &component::info_v<animator>, &component::info_v<mesh>};
        archetype::instance* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
        for (int i = 0; i < characters; ++i)
        {
            const auto created = archetype->CreateEntity();
            if (!created)
            {
                state.SkipWithError("no entity");
                return;
            }
            auto& record = world->archetype_manager.Entities()[created->GlobalIndex];
            archetype->GetComponent<mesh>(record.PoolDetails).Model = "Character";
            auto& pose = archetype->GetComponent<animator>(record.PoolDetails);
            pose.CurrentAnimation = "Armature|Walk";
            // The start times repeat after 48 characters: with 100 of them, numbers 0, 48 and 96
            // begin at the same tick.
            pose.CurrentTime = static_cast<f32>(i % 48); // spread over the animation
        }

        for (auto _ : state)
        {
            system->OnUpdate();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * characters);
    }
    BENCHMARK(BM_AnimatorUpdate)->Arg(1)->Arg(10)->Arg(100);

    void BM_AnimatorFloorMatrixProducts(benchmark::State& state)
    {
        const int characters = static_cast<int>(state.range(0));
        std::vector<glm::mat4> inputs(products_per_bone + 1);
        for (std::size_t i = 0; i < inputs.size(); ++i)
            inputs[i] = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0.1f * i)), 0.3f * i, glm::vec3(0, 1, 0));
        std::vector<std::array<glm::mat4, bone_count>> out(characters);
        for (auto _ : state)
        {
            for (int c = 0; c < characters; ++c)
            {
                for (int bone = 0; bone < bone_count; ++bone)
                {
                    // Makes the compiler assume the inputs may have changed. Without it the
                    // products, which are equal for each bone, could be computed once outside the
                    // loops.
                    benchmark::DoNotOptimize(inputs.data());
                    // Two products here, one for global and one for the stored result: the four of
                    // products_per_bone, which is why there are five inputs.
                    const glm::mat4 local = inputs[0] * inputs[1] * inputs[2];
                    const glm::mat4 global = inputs[3] * local;
                    out[c][bone] = global * inputs[4];
                }
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * characters);
    }
    BENCHMARK(BM_AnimatorFloorMatrixProducts)->Arg(1)->Arg(10)->Arg(100);
}
