#pragma once
#include "components/vector.h"
#include "ecs/fwd.h"
#include "ecs/query.h"
#include "ecs/types.h"

#include <limits>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

struct boundingbox;
struct transform;

namespace corvane
{
    // The broad phase: a dynamic bounding-volume tree with one leaf per entity that has a
    // transform and a bounding box (prefabs excepted). Leaves hold the entity's world box
    // grown by a margin, so a body that moves a little keeps its leaf; only a body that
    // leaves its grown box is taken out and put back. Inserting picks the cheapest sibling
    // and every refit rotates unbalanced nodes, so the height stays logarithmic.
    //
    // Nodes live in one pool and are named by index: the pool may grow, so never keep a
    // reference to a node across anything that allocates one.
    class aabb_tree
    {
    public:
        static constexpr u32 null_node = 0xffffffffu;
        // A scene starts with this many nodes (room for half as many leaves); the pool
        // doubles when a scene holds more.
        static constexpr u32 initial_capacity = 2000;
        // Leaves are built and re-inserted this much larger than the entity's box on every
        // side; the ray query shrinks node boxes by the same amount before testing them.
        static constexpr f32 fat_margin = 0.5f;
        static constexpr f32 no_hit = std::numeric_limits<f32>::max();

        struct box
        {
            Vector3f min;
            Vector3f max;
        };

        // 40 bytes, what a walk reads first: the box, the children, the height.
        struct node
        {
            box fat;                // leaf: the entity's grown world box; internal: union of the children
            u32 child1 = null_node; // internal: first child. Leaf: the entity's global index
            u32 child2 = null_node; // internal: second child. Leaf: the entity's validation word
            i32 height = -1;        // -1 free, 0 leaf, else 1 + the taller child's height
            u32 parent = null_node; // the root's is null_node. Free: the next free node
        };

        // A ray segment. Hit distances are the entry parameter t along it: 0 at the start,
        // 1 at the end. The segment is not clipped unless the query's filter sets a reach, so a
        // box past the end is hit at t > 1: to ask "is there something within the segment",
        // compare t with 1, never with a length.
        struct segment
        {
            Vector3f start;
            Vector3f end;
        };

        struct ray_hit
        {
            u32 entity = null_node;
            f32 distance = no_hit;
        };

        struct slab_result
        {
            f32 distance;
            bool hit;
        };

        // What a ray query accepts and the best hit it has found. A caller starts `best` at
        // {null_node, no_hit} and receives the nearest accepted hit with a finite distance.
        struct ray_filter
        {
            ray_hit candidate;
            ray_hit best;
            std::span<const u32> excluded;     // entities never reported
            bool allow_bounding_volume = false; // whether trigger volumes count as hits
            // Hits entered past this parameter are neither reported nor searched for: 1 keeps
            // the query within the segment, which spares walking the rest of the line.
            f32 reach = no_hit;
        };

        explicit aabb_tree(coordinator::instance& world);

        // The smallest box holding both.
        static box MergeBoxes(const box& a, const box& b) noexcept;
        // The entity-relative box placed at `position` and grown by |margin| on every side.
        static box MakeFatBox(const boundingbox& source, const Vector3f& position, f32 margin) noexcept;
        // Slab test of the line through start and end. A start inside the box is a hit at
        // no_hit, so it never becomes the nearest hit. Axis-parallel rays are exact.
        static slab_result RayVsBox(const box& target, const Vector3f& start, const Vector3f& end) noexcept;
        static bool WithinSegment(f32 distance) noexcept { return distance <= 1.0f; }

        // Empties the tree and gives it a fresh pool of initial_capacity nodes.
        void Reset();
        // A leaf for the entity; false when it already has one (or no memory is left).
        bool AddLeaf(const component::entity& entity, const boundingbox& local_box, const transform& place);
        // Takes the entity's leaf out; false when it had none.
        bool RemoveLeaf(u32 global_index);
        // Follows the world: drops leaves of entities that are gone or lost their box, adds
        // leaves for entities that gained one, and moves every leaf its entity has left.
        void Refresh();
        // Re-inserts the entity's leaf when its box has left the leaf's grown box; true when
        // the leaf moved.
        bool UpdateProxy(const boundingbox& local_box, const transform& place, u32 global_index);

        // Entities whose leaves overlap the entity-relative box placed at the transform's
        // Offset + Position and grown by the margin (touching counts). May hold the asking
        // entity itself. Only live entities are reported.
        std::vector<u32> QueryOverlaps(const boundingbox& local_box, const transform& place, f32 margin) const;
        void QueryOverlaps(const boundingbox& local_box, const transform& place, f32 margin, std::vector<u32>& out) const;

        // The nearest leaf the segment enters that the filter accepts, left in filter.best.
        void RayQuery(const segment& ray, ray_filter& filter) const;
        // Replaces filter.best with filter.candidate when it is nearer and acceptable: within
        // the reach, not excluded, alive, no pure collider, and no trigger volume unless those
        // are allowed.
        void RayHitFilter(ray_filter& filter) const;
        // The nearest hit of any segment on the entities around the given one (its box, or a
        // point when it has none, at its transform grown by the margin). {null_node, no_hit}
        // when nothing is hit or the entity does not exist.
        ray_hit RaycastFromEntity(std::span<const segment> segments, u32 global_index, const transform& place, f32 margin, std::span<const u32> excluded);
        // The same search, with every hit on the entities' current boxes put to the filter
        // (RayHitFilter): the nearest one it accepts is left in filter.best.
        void RaycastFromEntity(std::span<const segment> segments, u32 global_index, const transform& place, f32 margin, ray_filter& filter);

        // Building blocks of insertion, public so their choices can be checked. A node from
        // AllocateNode is null_node only when the pool cannot grow.
        u32 AllocateNode();
        bool InsertLeaf(u32 leaf);
        void FixUpwards(u32 index);
        u32 Balance(u32 index);
        u32 FindBestSibling(const box& leaf_box) const;
        // The cost measure that guides FindBestSibling.
        static f32 Area(const box& b) noexcept;

        u32 Root() const noexcept { return m_root; }
        u32 FreeHead() const noexcept { return m_free_head; }
        u32 NodeCount() const noexcept { return m_node_count; }
        u32 Capacity() const noexcept { return static_cast<u32>(m_nodes.size()); }
        u32 LeafCount() const noexcept { return static_cast<u32>(m_leaves.size()); }
        const node& Node(u32 index) const { return m_nodes[index]; }
        node& Node(u32 index) { return m_nodes[index]; }
        // The entity's leaf, or null_node.
        u32 LeafOf(u32 global_index) const;
        const std::unordered_map<u32, u32>& Leaves() const noexcept { return m_leaves; }

        // The entities that get leaves: {entity, transform, boundingbox}, no prefab. Nothing
        // when those types are not registered.
        std::optional<query::instance> LeafQuery() const;

    private:
        void Grow();
        void FreeNode(u32 index) noexcept;
        // Unlinks a leaf from the tree and frees its parent; the leaf itself stays allocated.
        void Detach(u32 leaf);
        // The leaf's entity is alive and is the one the leaf was made for.
        bool LeafAnswers(const node& leaf) const noexcept;
        // The leaf's entity's box in the world now, while it is still inside the leaf: a leaf left
        // behind by a teleport or by a record reused since the last refresh does not answer rays.
        std::optional<box> CurrentBox(const node& leaf) const;
        void NearestRayHit(std::span<const segment> segments, std::span<const u32> excluded, ray_hit& best, u32 global_index, const transform& place, const boundingbox& local_box) const;
        // The entities whose leaves overlap the entity's own box (a point when it has none) at
        // `place`, grown by the margin; none when the entity does not exist.
        std::vector<u32> EntitiesAround(u32 global_index, const transform& place, f32 margin) const;

        std::vector<node> m_nodes;
        // The box query's walk, kept between calls so a query allocates nothing. Queries run on
        // the main thread and never inside one another.
        mutable std::vector<u32> m_walk;
        std::unordered_map<u32, u32> m_leaves; // entity global index -> leaf node
        u32 m_node_count = 0;                 // nodes handed out and not given back
        u32 m_root = null_node;
        u32 m_free_head = null_node;
        coordinator::instance& m_coordinator;
    };
}
