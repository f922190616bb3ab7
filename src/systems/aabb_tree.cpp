#include "systems/aabb_tree.h"

#include "components/collision.h"
#include "components/hierarchy.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/ray_slabs.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <type_traits>

namespace corvane
{
    namespace
    {
        Vector3f Add(const Vector3f& a, const Vector3f& b) noexcept { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

        // Both drop a NaN operand, so one corrupt leaf cannot spread NaN through its ancestors'
        // boxes and hide whole subtrees from queries. (std::fmin does the same through a call.)
        f32 Min(f32 a, f32 b) noexcept { return (b < a || a != a) ? b : a; }
        f32 Max(f32 a, f32 b) noexcept { return (b > a || a != a) ? b : a; }

        // Refits take a union at every level they climb, so the common case is six plain
        // minimum and maximum instructions. Those keep a NaN only from `a`; any NaN in the
        // result (a sum of infinities may raise a false alarm) sends the pair through the
        // NaN-dropping form, which gives the same box whenever no NaN is involved.
        aabb_tree::box Union(const aabb_tree::box& a, const aabb_tree::box& b) noexcept
        {
            const aabb_tree::box plain{{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y), std::min(a.min.z, b.min.z)},
                                       {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y), std::max(a.max.z, b.max.z)}};
            const f32 sum = (plain.min.x + plain.max.x) + (plain.min.y + plain.max.y) + (plain.min.z + plain.max.z);
            if (sum == sum) [[likely]] return plain;
            return {{Min(a.min.x, b.min.x), Min(a.min.y, b.min.y), Min(a.min.z, b.min.z)},
                    {Max(a.max.x, b.max.x), Max(a.max.y, b.max.y), Max(a.max.z, b.max.z)}};
        }

        // The union's area for choosing a sibling, where no box is stored. Plain minimum and
        // maximum compile to single vector instructions; the NaN-dropping ones above go through
        // integer registers, and the sibling search takes three unions per level it descends.
        f32 UnionArea(const aabb_tree::box& a, const aabb_tree::box& b) noexcept
        {
            const f32 dx = std::max(a.max.x, b.max.x) - std::min(a.min.x, b.min.x);
            const f32 dy = std::max(a.max.y, b.max.y) - std::min(a.min.y, b.min.y);
            const f32 dz = std::max(a.max.z, b.max.z) - std::min(a.min.z, b.min.z);
            return 2.0f * (dx * dy + dy * dz + dz * dx);
        }

        // Touching boxes overlap. All six tests are made, joined without short cuts: one
        // well-predicted branch instead of six poorly predicted ones in the query walks.
        bool Apart(const aabb_tree::box& a, const aabb_tree::box& b) noexcept
        {
            return (a.min.x > b.max.x) | (b.min.x > a.max.x)
                 | (a.min.y > b.max.y) | (b.min.y > a.max.y)
                 | (a.min.z > b.max.z) | (b.min.z > a.max.z);
        }

        // Written so that a NaN coordinate counts as outside.
        bool Inside(const aabb_tree::box& inner, const aabb_tree::box& outer) noexcept
        {
            return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z
                && inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
        }

        aabb_tree::box WorldBox(const boundingbox& local, const Vector3f& origin) noexcept
        {
            return {Add(local.MinPoint, origin), Add(local.MaxPoint, origin)};
        }

        Vector3f Origin(const transform& place) noexcept { return Add(place.Offset, place.Position); }

        bool Contains(std::span<const u32> list, u32 value) noexcept
        {
            return std::find(list.begin(), list.end(), value) != list.end();
        }

        // A depth-first walk's stack: a few dozen entries cover any balanced tree, a vector
        // only takes over for a tree that is not. Entries stay in one run of memory, so the
        // walk's pushes and pops are a store or a load and a count.
        template <typename T>
        class walk_stack
        {
        public:
            walk_stack() = default;
            walk_stack(const walk_stack&) = delete;
            walk_stack& operator=(const walk_stack&) = delete;

            void Push(T entry)
            {
                if (m_size == m_capacity) [[unlikely]] MoveToHeap();
                m_data[m_size++] = entry;
            }
            bool Empty() const noexcept { return m_size == 0; }
            T Pop() noexcept { return m_data[--m_size]; }

        private:
            void MoveToHeap()
            {
                if (m_data == m_local.data()) m_heap.assign(m_local.begin(), m_local.end());
                m_heap.resize(2 * m_capacity);
                m_data = m_heap.data();
                m_capacity = m_heap.size();
            }

            std::array<T, 64> m_local;
            T* m_data = m_local.data();
            std::size_t m_size = 0;
            std::size_t m_capacity = m_local.size();
            std::vector<T> m_heap;
        };

        // A node waiting in a ray walk, with where the ray enters it.
        struct ray_step
        {
            u32 index;
            f32 enter;
        };
    }

    aabb_tree::aabb_tree(coordinator::instance& world) : m_coordinator(world) {}

    aabb_tree::box aabb_tree::MergeBoxes(const box& a, const box& b) noexcept
    {
        return Union(a, b);
    }

    aabb_tree::box aabb_tree::MakeFatBox(const boundingbox& source, const Vector3f& position, f32 margin) noexcept
    {
        const f32 grow = std::fabs(margin);
        return {{source.MinPoint.x - grow + position.x, source.MinPoint.y - grow + position.y, source.MinPoint.z - grow + position.z},
                {source.MaxPoint.x + grow + position.x, source.MaxPoint.y + grow + position.y, source.MaxPoint.z + grow + position.z}};
    }

    aabb_tree::slab_result aabb_tree::RayVsBox(const box& target, const Vector3f& start, const Vector3f& end) noexcept
    {
        const ray_slabs::interval slab = ray_slabs::line(start, end).Through(target);
        return {slab.enter < 0.0f ? no_hit : slab.enter, slab.leave > slab.enter};
    }

    f32 aabb_tree::Area(const box& b) noexcept
    {
        const f32 dx = b.max.x - b.min.x;
        const f32 dy = b.max.y - b.min.y;
        const f32 dz = b.max.z - b.min.z;
        return 2.0f * (dx * dy + dy * dz + dz * dx);
    }

    void aabb_tree::Reset()
    {
        m_nodes.assign(initial_capacity, node{});
        for (u32 i = 0; i < initial_capacity; ++i) m_nodes[i].parent = i + 1;
        m_nodes.back().parent = null_node;
        m_leaves.clear();
        m_free_head = 0;
        m_node_count = 0;
        m_root = null_node;
    }

    void aabb_tree::Grow()
    {
        const u32 old_size = Capacity();
        const u32 new_size = std::max(old_size * 2, initial_capacity);
        m_nodes.resize(new_size);
        for (u32 i = old_size; i < new_size; ++i)
        {
            m_nodes[i].parent = i + 1;
            m_nodes[i].height = -1;
        }
        m_nodes.back().parent = m_free_head;
        m_free_head = old_size;
    }

    u32 aabb_tree::AllocateNode()
    {
        if (m_free_head == null_node)
        {
            try
            {
                Grow();
            }
            catch (const std::bad_alloc&)
            {
                return null_node;
            }
        }
        const u32 index = m_free_head;
        node& fresh = m_nodes[index];
        m_free_head = fresh.parent;
        fresh = node{};
        fresh.height = 0;
        ++m_node_count;
        return index;
    }

    void aabb_tree::FreeNode(u32 index) noexcept
    {
        node& freed = m_nodes[index];
        freed.parent = m_free_head;
        freed.height = -1;
        m_free_head = index;
        --m_node_count;
    }

    u32 aabb_tree::FindBestSibling(const box& leaf_box) const
    {
        u32 index = m_root;
        while (m_nodes[index].height != 0)
        {
            const node& current = m_nodes[index];
            const f32 area = Area(current.fat);
            const f32 combined_area = UnionArea(leaf_box, current.fat);
            const f32 cost = 2.0f * combined_area;
            const f32 inherited = 2.0f * (combined_area - area);

            auto descend_cost = [&](u32 child_index) {
                const node& child = m_nodes[child_index];
                f32 child_cost = inherited + UnionArea(leaf_box, child.fat);
                if (child.height != 0) child_cost -= Area(child.fat);
                return child_cost;
            };
            const f32 cost1 = descend_cost(current.child1);
            const f32 cost2 = descend_cost(current.child2);

            if (cost1 > cost && cost2 > cost) break;
            index = cost2 > cost1 ? current.child1 : current.child2;
        }
        return index;
    }

    bool aabb_tree::InsertLeaf(u32 leaf)
    {
        if (m_root == null_node)
        {
            m_root = leaf;
            m_nodes[leaf].parent = null_node;
            return true;
        }

        const u32 sibling = FindBestSibling(m_nodes[leaf].fat);
        const u32 new_parent = AllocateNode();
        if (new_parent == null_node) return false;

        // Allocation may have grown the pool: take references only now.
        node& joined = m_nodes[new_parent];
        node& sibling_node = m_nodes[sibling];
        node& leaf_node = m_nodes[leaf];
        const u32 old_parent = sibling_node.parent;
        joined.parent = old_parent;
        joined.height = sibling_node.height + 1;
        joined.fat = Union(leaf_node.fat, sibling_node.fat);

        if (old_parent == null_node)
        {
            m_root = new_parent;
        }
        else
        {
            node& above = m_nodes[old_parent];
            if (above.child1 == sibling)
                above.child1 = new_parent;
            else
                above.child2 = new_parent;
        }
        joined.child1 = sibling;
        joined.child2 = leaf;
        sibling_node.parent = new_parent;
        leaf_node.parent = new_parent;

        FixUpwards(new_parent);
        return true;
    }

    void aabb_tree::FixUpwards(u32 index)
    {
        bool first_step = true;
        while (index != null_node)
        {
            const u32 before = index;
            index = Balance(index);
            // A rotation has already rewritten what it moved, so its result is no measure.
            if (index != before) first_step = true;
            node& current = m_nodes[index];
            const node& first = m_nodes[current.child1];
            const node& second = m_nodes[current.child2];
            const i32 height = 1 + std::max(first.height, second.height);
            const box merged = Union(first.fat, second.fat);
            // Above a node whose height and box did not change nothing changes either. The
            // starting node is always passed on: its caller may have set it already.
            const bool unchanged = height == current.height && merged.min == current.fat.min && merged.max == current.fat.max;
            if (unchanged && !first_step) return;
            first_step = false;
            current.height = height;
            current.fat = merged;
            index = current.parent;
        }
    }

    u32 aabb_tree::Balance(u32 index_a)
    {
        node& a = m_nodes[index_a];
        if (a.height < 2) return index_a;

        const u32 index_b = a.child1;
        const u32 index_c = a.child2;
        node& b = m_nodes[index_b];
        node& c = m_nodes[index_c];
        const i32 balance = c.height - b.height;

        // The raised node takes A's place under A's parent.
        auto take_place_of_a = [&](u32 raised) {
            node& lifted = m_nodes[raised];
            lifted.parent = a.parent;
            a.parent = raised;
            if (lifted.parent == null_node)
            {
                m_root = raised;
            }
            else
            {
                node& above = m_nodes[lifted.parent];
                if (above.child1 == index_a)
                    above.child1 = raised;
                else
                    above.child2 = raised;
            }
        };

        if (balance > 1)
        {
            const u32 index_f = c.child1;
            const u32 index_g = c.child2;
            node& f = m_nodes[index_f];
            node& g = m_nodes[index_g];
            c.child1 = index_a;
            take_place_of_a(index_c);

            // The taller grandchild stays under C, the shorter one moves under A.
            const bool f_taller = f.height > g.height;
            const u32 kept = f_taller ? index_f : index_g;
            const u32 moved = f_taller ? index_g : index_f;
            c.child2 = kept;
            a.child2 = moved;
            m_nodes[moved].parent = index_a;
            a.fat = Union(b.fat, m_nodes[moved].fat);
            c.fat = Union(a.fat, m_nodes[kept].fat);
            a.height = 1 + std::max(b.height, m_nodes[moved].height);
            c.height = 1 + std::max(a.height, m_nodes[kept].height);
            return index_c;
        }

        if (balance < -1)
        {
            const u32 index_d = b.child1;
            const u32 index_e = b.child2;
            node& d = m_nodes[index_d];
            node& e = m_nodes[index_e];
            b.child1 = index_a;
            take_place_of_a(index_b);

            const bool d_taller = d.height > e.height;
            const u32 kept = d_taller ? index_d : index_e;
            const u32 moved = d_taller ? index_e : index_d;
            b.child2 = kept;
            a.child1 = moved;
            m_nodes[moved].parent = index_a;
            a.fat = Union(c.fat, m_nodes[moved].fat);
            b.fat = Union(a.fat, m_nodes[kept].fat);
            a.height = 1 + std::max(c.height, m_nodes[moved].height);
            b.height = 1 + std::max(a.height, m_nodes[kept].height);
            return index_b;
        }

        return index_a;
    }

    void aabb_tree::Detach(u32 leaf)
    {
        if (leaf == m_root)
        {
            m_root = null_node;
            return;
        }
        const u32 above = m_nodes[leaf].parent;
        const node& parent_node = m_nodes[above];
        const u32 sibling = parent_node.child1 == leaf ? parent_node.child2 : parent_node.child1;
        const u32 grand = parent_node.parent;
        if (grand == null_node)
        {
            m_root = sibling;
            m_nodes[sibling].parent = null_node;
        }
        else
        {
            node& grand_node = m_nodes[grand];
            if (grand_node.child1 == above)
                grand_node.child1 = sibling;
            else
                grand_node.child2 = sibling;
            m_nodes[sibling].parent = grand;
        }
        m_nodes[leaf].parent = null_node;
        FreeNode(above);
        if (grand != null_node) FixUpwards(grand);
    }

    bool aabb_tree::AddLeaf(const component::entity& entity, const boundingbox& local_box, const transform& place)
    {
        if (m_leaves.contains(entity.GlobalIndex)) return false;
        const u32 leaf = AllocateNode();
        if (leaf == null_node)
        {
            spdlog::error("No tree leaf for entity {}: out of memory for tree nodes", entity.GlobalIndex);
            return false;
        }
        node& made = m_nodes[leaf];
        made.fat = MakeFatBox(local_box, Origin(place), fat_margin);
        made.child1 = entity.GlobalIndex;
        made.child2 = entity.validation.Value;
        made.height = 0;
        if (!InsertLeaf(leaf))
        {
            FreeNode(leaf);
            spdlog::error("No tree leaf for entity {}: out of memory for tree nodes", entity.GlobalIndex);
            return false;
        }
        m_leaves.emplace(entity.GlobalIndex, leaf);
        return true;
    }

    bool aabb_tree::RemoveLeaf(u32 global_index)
    {
        const auto found = m_leaves.find(global_index);
        if (found == m_leaves.end()) return false;
        const u32 leaf = found->second;
        m_leaves.erase(found);
        Detach(leaf);
        FreeNode(leaf);
        return true;
    }

    u32 aabb_tree::LeafOf(u32 global_index) const
    {
        const auto found = m_leaves.find(global_index);
        return found == m_leaves.end() ? null_node : found->second;
    }

    bool aabb_tree::UpdateProxy(const boundingbox& local_box, const transform& place, u32 global_index)
    {
        const auto found = m_leaves.find(global_index);
        if (found == m_leaves.end()) return false;
        const u32 leaf = found->second;

        const Vector3f origin = Origin(place);
        if (Inside(WorldBox(local_box, origin), m_nodes[leaf].fat)) return false;

        Detach(leaf);
        node& moved = m_nodes[leaf];
        moved.fat = MakeFatBox(local_box, origin, fat_margin);
        // Detaching freed a node, so putting the leaf back cannot run out of them.
        InsertLeaf(leaf);
        return true;
    }

    std::optional<query::instance> aabb_tree::LeafQuery() const
    {
        const component::manager& registry = m_coordinator.component_manager;
        const component::info* place = registry.FindInfo(transform::typedef_v.guid);
        const component::info* local_box = registry.FindInfo(boundingbox::typedef_v.guid);
        if (!place || !local_box) return std::nullopt;
        query::instance query;
        query.all_of.SetBit(0);
        query.all_of.SetBit(place->uid);
        query.all_of.SetBit(local_box->uid);
        if (const component::info* template_type = registry.FindInfo(::prefab::typedef_v.guid)) query.none_of.SetBit(template_type->uid);
        return query;
    }

    void aabb_tree::Refresh()
    {
        const std::optional<query::instance> query = LeafQuery();
        if (!query) return;
        const entity::table& entities = m_coordinator.archetype_manager.Entities();

        std::vector<u32> gone;
        for (const auto& [global_index, leaf] : m_leaves)
        {
            const entity::info& record = entities[global_index];
            if (!record.archetype || record.Validation.IsZombie() || !query->Matches(record.archetype->Bits()))
                gone.push_back(global_index);
        }
        for (const u32 global_index : gone) RemoveLeaf(global_index);

        for (archetype::instance* archetype : m_coordinator.Search(*query))
        {
            archetype->Lock();
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                const vm::instance& pool = archetype->Pool(key);
                const auto* local_boxes = pool.Column<boundingbox>();
                const auto* places = pool.Column<transform>();
                for (u32 row = 0; row < pool.RowCount(); ++row)
                {
                    const component::entity& entity = pool.EntityAt(row);
                    if (entity.validation.IsZombie()) continue;
                    const auto found = m_leaves.find(entity.GlobalIndex);
                    if (found == m_leaves.end())
                    {
                        AddLeaf(entity, local_boxes[row], places[row]);
                        continue;
                    }
                    // Also moves the leaf of a record reused since the last refresh to its new entity.
                    UpdateProxy(local_boxes[row], places[row], entity.GlobalIndex);
                }
            }
            archetype->Unlock();
        }
    }

    bool aabb_tree::LeafAnswers(const node& leaf) const noexcept
    {
        if (leaf.child1 >= entity::max_entities) return false;
        const entity::info& record = m_coordinator.archetype_manager.Entities()[leaf.child1];
        return record.archetype && record.Validation.Value == leaf.child2;
    }

    std::optional<aabb_tree::box> aabb_tree::CurrentBox(const node& leaf) const
    {
        const entity::info& record = m_coordinator.archetype_manager.Entities()[leaf.child1];
        const boundingbox* local_box = record.archetype->FindComponent<boundingbox>(record.PoolDetails);
        const transform* place = record.archetype->FindComponent<transform>(record.PoolDetails);
        if (!local_box || !place) return std::nullopt;
        const box now = WorldBox(*local_box, Origin(*place));
        if (!Inside(now, leaf.fat)) return std::nullopt;
        return now;
    }

    std::vector<u32> aabb_tree::QueryOverlaps(const boundingbox& local_box, const transform& place, f32 margin) const
    {
        std::vector<u32> found;
        QueryOverlaps(local_box, place, margin, found);
        return found;
    }

    void aabb_tree::QueryOverlaps(const boundingbox& local_box, const transform& place, f32 margin, std::vector<u32>& out) const
    {
        out.clear();
        if (m_root == null_node) return;
        const box query = MakeFatBox(local_box, Origin(place), margin);
        // Children are tested before they are pushed, so the stack only holds nodes that
        // overlap; the order of the answers is that of a walk taking the second child first.
        std::vector<u32>& pending = m_walk;
        pending.clear();
        if (!Apart(query, m_nodes[m_root].fat)) pending.push_back(m_root);
        while (!pending.empty())
        {
            const node& current = m_nodes[pending.back()];
            pending.pop_back();
            if (current.height == 0)
            {
                if (LeafAnswers(current)) out.push_back(current.child1);
                continue;
            }
            if (!Apart(query, m_nodes[current.child1].fat)) pending.push_back(current.child1);
            if (!Apart(query, m_nodes[current.child2].fat)) pending.push_back(current.child2);
        }
    }

    void aabb_tree::RayQuery(const segment& ray, ray_filter& filter) const
    {
        if (m_root == null_node) return;
        const ray_slabs::line exact_line(ray.start, ray.end);
        const ray_slabs::shrunk_line path(exact_line, 0.0f);
        // Node boxes are tested whole: an entity may have moved anywhere inside its leaf's
        // grown box, and rays meet its box where it is now. Children lie inside their parent,
        // so the ray enters them no earlier: a subtree wholly behind the start, or
        // entered no nearer than the best hit so far or past the reach, cannot hold a hit the
        // filter would take. Visiting the nearer child first finds the best hit early, so most
        // of the tree is never entered. Entering at the reach itself still counts.
        const f32 reach_bound = filter.reach < no_hit ? std::nextafter(filter.reach, ray_slabs::infinity) : ray_slabs::infinity;
        auto limit_now = [&] { return std::min(std::max(0.0f, filter.best.distance), reach_bound); };

        auto walk = [&](auto with_parallel, const auto& children) {
            constexpr bool parallel_axes = decltype(with_parallel)::value;
            const node* nodes = m_nodes.data();
            f32 limit = limit_now();
            const ray_slabs::interval root_slab = path.template Through<parallel_axes>(nodes[m_root].fat);
            if (!ray_slabs::Reachable(root_slab, limit)) return;
            walk_stack<ray_step> pending;
            ray_step step{m_root, root_slab.enter};
            for (;;)
            {
                const node& current = nodes[step.index];
                if (current.height != 0)
                {
                    // The nearer reachable child is visited next, the other waits.
                    const ray_slabs::child_pair both = children.Test(nodes[current.child1].fat, nodes[current.child2].fat, limit);
                    const ray_step first{current.child1, both.enter_first};
                    const ray_step second{current.child2, both.enter_second};
                    if (both.reachable == 3)
                    {
                        const bool first_nearer = first.enter <= second.enter;
                        pending.Push(first_nearer ? second : first);
                        step = first_nearer ? first : second;
                        continue;
                    }
                    if (both.reachable != 0)
                    {
                        step = both.reachable == 1 ? first : second;
                        continue;
                    }
                }
                else if (const std::optional<box> own = LeafAnswers(current) ? CurrentBox(current) : std::nullopt)
                {
                    // A start inside the box is no hit the filter would take (a start inside the
                    // leaf's grown box may still be outside the entity's own). The walk's folded
                    // bias may round the last bit differently: a hit is reported at the distance
                    // the entity's own box gives, as RayVsBox would report it. The box is the
                    // entity's box now: one that shrank stays inside its leaf, which keeps the
                    // size it had when it was made.
                    const ray_slabs::interval exact = exact_line.template Through<parallel_axes>(*own);
                    if (exact.leave > exact.enter && exact.enter >= 0.0f)
                    {
                        filter.candidate = {current.child1, exact.enter};
                        RayHitFilter(filter);
                        limit = limit_now();
                    }
                }

                do
                {
                    if (pending.Empty()) return;
                    step = pending.Pop();
                } while (!(step.enter < limit));
            }
        };
        if (path.any_parallel)
            walk(std::true_type{}, ray_slabs::children_one_by_one<true>{path});
        else
#if defined(__SSE2__)
            walk(std::false_type{}, ray_slabs::children_together(path));
#else
            walk(std::false_type{}, ray_slabs::children_one_by_one<false>{path});
#endif
    }

    void aabb_tree::RayHitFilter(ray_filter& filter) const
    {
        const ray_hit& candidate = filter.candidate;
        if (!(filter.best.distance > candidate.distance) || !(candidate.distance <= filter.reach)) return;
        if (Contains(filter.excluded, candidate.entity)) return;
        if (candidate.entity >= entity::max_entities) return;
        const entity::info& record = m_coordinator.archetype_manager.Entities()[candidate.entity];
        if (!record.archetype) return;
        const vm::instance& pool = record.archetype->Pool(record.PoolDetails.PoolKey);
        if (pool.FindColumn(pure_collider_tag::typedef_v.guid) >= 0) return;
        if (!filter.allow_bounding_volume && pool.FindColumn(bounding_volume::typedef_v.guid) >= 0) return;
        filter.best = candidate;
    }

    std::vector<u32> aabb_tree::EntitiesAround(u32 global_index, const transform& place, f32 margin) const
    {
        if (global_index >= entity::max_entities) return {};
        const entity::info& record = m_coordinator.archetype_manager.Entities()[global_index];
        if (!record.archetype) return {};

        boundingbox around;
        if (const boundingbox* own = record.archetype->FindComponent<boundingbox>(record.PoolDetails))
        {
            around.MinPoint = own->MinPoint;
            around.MaxPoint = own->MaxPoint;
        }
        return QueryOverlaps(around, place, margin);
    }

    aabb_tree::ray_hit aabb_tree::RaycastFromEntity(std::span<const segment> segments, u32 global_index, const transform& place, f32 margin, std::span<const u32> excluded)
    {
        ray_hit best;
        const std::vector<u32> candidates = EntitiesAround(global_index, place, margin);
        m_coordinator.ForEach(candidates, [&](const component::entity& entity, const transform& other_place, const boundingbox& other_box) {
            NearestRayHit(segments, excluded, best, entity.GlobalIndex, other_place, other_box);
        });
        return best;
    }

    void aabb_tree::RaycastFromEntity(std::span<const segment> segments, u32 global_index, const transform& place, f32 margin, ray_filter& filter)
    {
        const std::vector<u32> candidates = EntitiesAround(global_index, place, margin);
        m_coordinator.ForEach(candidates, [&](const component::entity& entity, const transform& other_place, const boundingbox& other_box) {
            const box world = WorldBox(other_box, Origin(other_place));
            for (const segment& ray : segments)
            {
                const slab_result hit = RayVsBox(world, ray.start, ray.end);
                if (!hit.hit) continue;
                filter.candidate = {entity.GlobalIndex, hit.distance};
                RayHitFilter(filter);
            }
        });
    }

    void aabb_tree::NearestRayHit(std::span<const segment> segments, std::span<const u32> excluded, ray_hit& best, u32 global_index, const transform& place, const boundingbox& local_box) const
    {
        const box world = WorldBox(local_box, Origin(place));
        for (const segment& ray : segments)
        {
            const slab_result hit = RayVsBox(world, ray.start, ray.end);
            if (hit.hit && best.distance > hit.distance && !Contains(excluded, global_index))
                best = {global_index, hit.distance};
        }
    }
}
