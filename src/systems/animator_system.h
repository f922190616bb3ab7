#pragma once
#include "ecs/query.h"
#include "ecs/system.h"

#include <glm/mat4x4.hpp>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct animator;
struct mesh;
struct parent;
struct socketed;

namespace corvane::assets
{
    struct model;
    struct animation;
    struct node;
}

// Plays skeletal animations. Every frame each animated mesh's clock moves by its animation's
// ticks per second, the skeleton is walked from the root node and the animator's bone matrices
// receive the final matrix of every bone, which the renderer uploads when it draws the mesh.
// Registered after the render system, so a pose written in one frame is drawn in the next.
//
// While walking a skeleton the system also places the children that hang on one of its bones
// (`socketed`) and can run a child's clock in step with its parent's.
struct animator_system : corvane::system::instance
{
    static constexpr auto typedef_v = corvane::system::type::update{.guid = 0x6e9ff7852613a7d9, .name = "animator_system"};

    // A parent and its synchronised children may name each other in a broken scene; a
    // chain of synchronised children deeper than this is cut there. A child is advanced once
    // per bone of its parent, so the work of a cycle grows as bones to this power.
    static constexpr u32 max_sync_depth = 4;

    using model_table = std::unordered_map<std::string, corvane::assets::model>;

    // The components of one child of an animated entity; null where its archetype has none.
    struct child_record
    {
        parent* family = nullptr;
        mesh* look = nullptr;
        animator* pose = nullptr;
        socketed* socket = nullptr;
    };

    using corvane::system::instance::instance;

    void OnSystemCreated();
    void OnPreUpdate() {}
    void OnUpdate();
    void OnPause(const bool& pause) { paused = pause; }

    // Moves one animator's clock by the frame time and re-evaluates its pose; `family` lists
    // the children whose sockets and clocks follow it.
    void Advance(animator& pose, const mesh& look, const parent* family, u32 depth = 0);

    // Writes the final matrices of `node` and everything below it.
    void EvaluateBones(const corvane::assets::node& node, const glm::mat4& parent_matrix, const corvane::assets::animation& clip,
                       animator& pose, const std::vector<child_record>& children, u32 depth = 0);

    // The animation the animator names in the mesh's model, or null. An unknown model name
    // leaves an empty model under that name, as every lookup of the model table does.
    const corvane::assets::animation* FindAnimation(const animator& pose, const mesh& look);

    // The model table animations are looked up in: the asset manager's unless a caller (a
    // test, a tool) hands in its own before the first update.
    model_table* models = nullptr;

private:
    model_table& Models();

    std::optional<corvane::query::instance> m_query;
};
