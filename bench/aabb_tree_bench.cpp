// The bounding-volume tree against Bullet's btDbvt on the same boxes and rays, and against
// testing every box. Each case runs the same work on all three: building the tree, every
// moving body refreshing its leaf and asking for its overlaps, and a batch of ray queries.
#include "components/collision.h"
#include "components/core.h"
#include "components/spatial.h"
#include "ecs/coordinator.h"
#include "systems/aabb_tree.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
    using namespace corvane;
    using tree_t = aabb_tree;

    // Bullet's leaves are grown by the engine's own margin constant, on insert and on update, so
    // both trees work with the same slack. nearest_policy takes the same amount off again, so the
    // three uses must stay equal.
    constexpr f32 margin = aabb_tree::fat_margin;
    constexpr int ray_count = 1000;

    struct body
    {
        Vector3f home;   // where it oscillates around
        Vector3f half;   // half size of its box
        f32 phase;
    };

    // The same random scene for every contender: boxes of a level's sizes spread over a floor
    // area with some height, movers wandering around their starting points, and rays crossing it.
    struct scene
    {
        std::vector<body> bodies;
        std::vector<tree_t::segment> rays;
        f32 side = 0;

        // The seed is fixed, so each case that builds a scene of the same count gets the same
        // bodies and rays. The draws come from one generator in sequence: adding, removing or
        // reordering one changes everything drawn after it.
        explicit scene(int count)
        {
            std::mt19937 random(2024);
            // The side grows with the root of the count, so the density stays at one body per 36
            // square units of floor: 100 bodies get a side of 60, 1000 bodies about 190. Larger
            // cases then test the size of the tree and not a more crowded scene.
            side = 6.0f * std::sqrt(static_cast<f32>(count));
            std::uniform_real_distribution<f32> across(0.0f, side);
            std::uniform_real_distribution<f32> up(0.0f, 8.0f);
            std::uniform_real_distribution<f32> size(0.25f, 1.5f);
            std::uniform_real_distribution<f32> turn(0.0f, 6.2831853f);
            // Braced lists evaluate their elements from left to right, which fixes the order of
            // the draws. As arguments of an ordinary function call the order would be up to the
            // compiler, and the scene with it.
            for (int i = 0; i < count; ++i)
                bodies.push_back({{across(random), up(random), across(random)}, {size(random), size(random), size(random)}, turn(random)});
            for (int i = 0; i < ray_count; ++i)
            {
                const Vector3f start{across(random), up(random), across(random)};
                const f32 angle = turn(random);
                const f32 length = 20.0f;
                // Each ray runs 20 units across the floor and drops by 2, so a segment is about
                // 20.1 units long. Starts lie anywhere on the floor, so some rays leave the area.
                rays.push_back({start, {start.x + std::cos(angle) * length, start.y - 2.0f, start.z + std::sin(angle) * length}});
            }
        }

        // Where body i is in the given frame of the motion.
        Vector3f At(std::size_t i, int frame) const
        {
            // The body circles its home at radius 2 and constant height, 0.05 radians or about 0.1
            // units a frame, and comes round after roughly 126 frames. The result depends on i and
            // frame alone, so contenders at the same frame see the same boxes. Frame 0 is already
            // 2 units away from home.
            const body& b = bodies[i];
            const f32 t = b.phase + 0.05f * static_cast<f32>(frame);
            return {b.home.x + 2.0f * std::sin(t), b.home.y, b.home.z + 2.0f * std::cos(t)};
        }

        // Picks movers by index, evenly through the scene: with 10 percent, bodies 0 to 9, 100 to
        // 109 and so on. The share is exact only when the body count is a multiple of 100.
        bool Moves(std::size_t i, int percent) const { return static_cast<int>(i % 100) < percent; }
    };

    // ---- ours ---------------------------------------------------------------------------------

    struct engine_world
    {
        std::unique_ptr<coordinator::instance> world = std::make_unique<coordinator::instance>();
        // Global indices in body order: entities[i] stands for s.bodies[i]. Movers_Ours uses one i
        // for both.
        std::vector<u32> entities;

        // Creates one entity per body, at its place in frame 0, but leaves the tree empty; Build
        // has to run before any query or proxy update.
        explicit engine_world(const scene& s)
        {
            world->component_manager.RegisterComponents();
            world->archetype_manager.ThreadFreeList();
            const std::vector<const component::info*> infos{&component::info_v<component::entity>, &component::info_v<transform>, &component::info_v<boundingbox>};
            archetype::instance* archetype = world->archetype_manager.GetOrCreateArchetype(infos);
            for (std::size_t i = 0; i < s.bodies.size(); ++i)
            {
                const component::entity made = *archetype->CreateEntity();
                entities.push_back(made.GlobalIndex);
                Place(made.GlobalIndex).Position = s.At(i, 0);
                boundingbox& box = Box(made.GlobalIndex);
                const Vector3f& h = s.bodies[i].half;
                // The stored box is centred on the origin and the transform's Position carries the
                // place. Moving a body therefore changes only the transform, and the box can be
                // kept as const.
                box.MinPoint = {-h.x, -h.y, -h.z};
                box.MaxPoint = {h.x, h.y, h.z};
            }
        }

        transform& Place(u32 index) { return Component<transform>(index); }
        boundingbox& Box(u32 index) { return Component<boundingbox>(index); }

        // Goes from the global index through the entity table to the archetype and row that hold
        // the component. The reference points into the archetype's storage, so it should not be
        // kept across changes that move or remove the row.
        template <typename T>
        T& Component(u32 index)
        {
            const entity::info& record = world->archetype_manager.Entities()[index];
            return record.archetype->GetComponent<T>(record.PoolDetails);
        }

        // Empties the tree first, so repeated calls do the same work on the same frame 0 poses.
        // The time of a build thus includes dropping the previous tree.
        void Build()
        {
            world->tree.Reset();
            for (const u32 index : entities)
            {
                const entity::info& record = world->archetype_manager.Entities()[index];
                // AddLeaf is given the whole entity, while only its global index was kept, so the
                // entity is read back from its row in the pool.
                world->tree.AddLeaf(record.archetype->Pool(0).EntityAt(record.PoolDetails.PoolIndex), Box(index), Place(index));
            }
        }
    };

    void Build_Ours(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        engine_world engine(s);
        // Scene and world are made before the loop, so only clearing and filling the tree is
        // timed.
        for (auto _ : state)
        {
            engine.Build();
            benchmark::DoNotOptimize(engine.world->tree.Root());
        }
    }

    // The first argument is the number of bodies, the second the percentage that moves. The frame
    // number keeps rising across iterations, so the bodies go on along their circles instead of
    // repeating one step.
    void Movers_Ours(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        const int percent = static_cast<int>(state.range(1));
        engine_world engine(s);
        engine.Build();
        aabb_tree& tree = engine.world->tree;
        // The physics system walks its rows with the components in hand; look them up once
        // here too, so the case times the tree and not the entity table.
        std::vector<transform*> places;
        std::vector<const boundingbox*> boxes;
        for (const u32 index : engine.entities)
        {
            // These pointers are kept for the whole run, which holds because nothing below
            // creates, removes or changes the components of an entity.
            places.push_back(&engine.Place(index));
            boxes.push_back(&engine.Box(index));
        }
        // Shared by all queries, so its memory is reused. There is no clear before the query,
        // unlike in Movers_Dbvt: the count relies on QueryOverlaps replacing what the last call
        // left.
        std::vector<u32> found;
        std::size_t pairs = 0;
        int frame = 0;
        for (auto _ : state)
        {
            ++frame;
            for (std::size_t i = 0; i < engine.entities.size(); ++i)
            {
                if (!s.Moves(i, percent)) continue;
                places[i]->Position = s.At(i, frame);
                tree.UpdateProxy(*boxes[i], *places[i], engine.entities[i]);
            }
            // A separate pass, so that every query sees all movers at their new places. Querying
            // inside the first loop would mix bodies of two frames.
            for (std::size_t i = 0; i < engine.entities.size(); ++i)
            {
                if (!s.Moves(i, percent)) continue;
                tree.QueryOverlaps(*boxes[i], *places[i], 0.0f, found);
                pairs += found.size();
            }
        }
        benchmark::DoNotOptimize(pairs);
    }

    // Common body of the two engine ray cases, which differ only in reach, a distance in segment
    // lengths: 1 ends at the segment's end.
    void RaysOurs(benchmark::State& state, f32 reach)
    {
        const scene s(static_cast<int>(state.range(0)));
        engine_world engine(s);
        engine.Build();
        u32 hits = 0;
        for (auto _ : state)
        {
            for (const tree_t::segment& ray : s.rays)
            {
                // The query leaves its answer in filter.best, so each ray needs a fresh filter; a
                // reused one would carry the previous ray's hit along.
                tree_t::ray_filter filter;
                filter.reach = reach;
                engine.world->tree.RayQuery(ray, filter);
                hits += filter.best.entity != tree_t::null_node;
            }
        }
        benchmark::DoNotOptimize(hits);
        // Shown as the average per iteration, so out of 1000 rays. Cases that ask the same
        // question should agree here, which shows that they are being timed on equal work.
        state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
    }

    // The reach is read from a default filter, so this case follows the engine's default if that
    // changes.
    void Rays_Ours(benchmark::State& state) { RaysOurs(state, tree_t::ray_filter{}.reach); }
    // The same rays asking only for what lies within each segment, as btDbvt's rayTest does.
    void Rays_OursWithinSegment(benchmark::State& state) { RaysOurs(state, 1.0f); }

    // ---- btDbvt -------------------------------------------------------------------------------

    btDbvtVolume Volume(const scene& s, std::size_t i, int frame)
    {
        // The body's exact world box, without margin. Build grows it by hand, and the mover case
        // lets btDbvt's update do so.
        const Vector3f p = s.At(i, frame);
        const Vector3f& h = s.bodies[i].half;
        return btDbvtVolume::FromMM(btVector3(p.x - h.x, p.y - h.y, p.z - h.z), btVector3(p.x + h.x, p.y + h.y, p.z + h.z));
    }

    struct dbvt_world
    {
        btDbvt tree;
        // leaves[i] is the node of body i, which update needs to find it. The nodes belong to the
        // tree and die with its clear, so both are emptied together.
        std::vector<btDbvtNode*> leaves;
        const scene& s;

        explicit dbvt_world(const scene& from) : s(from) {}

        void Build()
        {
            tree.clear();
            leaves.clear();
            for (std::size_t i = 0; i < s.bodies.size(); ++i)
            {
                btDbvtVolume volume = Volume(s, i, 0);
                volume.Expand(btVector3(margin, margin, margin));
                // The body's index itself is stored in the data pointer, and the policies cast it
                // back. It is no address and must not be dereferenced; body 0 is stored as a null
                // pointer.
                leaves.push_back(tree.insert(volume, reinterpret_cast<void*>(i)));
            }
        }
    };

    // btDbvt calls Process for each leaf whose volume meets the query. It only appends, so the
    // caller sets found beforehand and clears it between queries. Leaf volumes include the margin,
    // so near misses are collected too, and so is the querying body itself.
    struct collect_policy : btDbvt::ICollide
    {
        std::vector<std::size_t>* found = nullptr;
        void Process(const btDbvtNode* leaf) override { found->push_back(reinterpret_cast<std::size_t>(leaf->data)); }
    };

    // Keeps the nearest leaf the ray enters, measured on the leaf's box without its margin:
    // the same answer the engine's ray query gives.
    struct nearest_policy : btDbvt::ICollide
    {
        const tree_t::segment* ray = nullptr;
        // Starts at the value for no hit, so a ray that meets nothing can be told apart
        // afterwards. One policy serves one ray, since best is not reset.
        f32 best = tree_t::no_hit;
        std::size_t entity = ~std::size_t{0};
        void Process(const btDbvtNode* leaf) override
        {
            const btVector3& low = leaf->volume.Mins();
            const btVector3& high = leaf->volume.Maxs();
            // Undoes the growth from Build: a box from 9.5 to 10.5 is stored as 9.5 - margin to
            // 10.5 + margin and comes back as it was. This holds because the ray cases never call
            // update, which leaves a leaf alone while the body is still inside it.
            const tree_t::box shrunk{{low.x() + margin, low.y() + margin, low.z() + margin}, {high.x() - margin, high.y() - margin, high.z() - margin}};
            const auto hit = tree_t::RayVsBox(shrunk, ray->start, ray->end);
            // Leaves do not arrive in order of distance, so each one is compared with the best so
            // far. On a tie the first stays.
            if (hit.hit && hit.distance < best)
            {
                best = hit.distance;
                entity = reinterpret_cast<std::size_t>(leaf->data);
            }
        }
    };

    void Build_Dbvt(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        dbvt_world bt(s);
        for (auto _ : state)
        {
            bt.Build();
            benchmark::DoNotOptimize(bt.tree.m_root);
        }
    }

    void Movers_Dbvt(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        const int percent = static_cast<int>(state.range(1));
        dbvt_world bt(s);
        bt.Build();
        std::vector<std::size_t> found;
        collect_policy policy;
        policy.found = &found;
        std::size_t pairs = 0;
        int frame = 0;
        for (auto _ : state)
        {
            ++frame;
            for (std::size_t i = 0; i < s.bodies.size(); ++i)
            {
                if (!s.Moves(i, percent)) continue;
                btDbvtVolume volume = Volume(s, i, frame);
                // update returns early while the leaf still contains the exact box; otherwise it
                // grows the box by the margin and reinserts the leaf. It changes the volume it is
                // given, hence the local copy.
                bt.tree.update(bt.leaves[i], volume, margin);
            }
            for (std::size_t i = 0; i < s.bodies.size(); ++i)
            {
                if (!s.Moves(i, percent)) continue;
                found.clear();
                // The query box is the exact one, tested against grown leaves.
                bt.tree.collideTV(bt.tree.m_root, Volume(s, i, frame), policy);
                pairs += found.size();
            }
        }
        benchmark::DoNotOptimize(pairs);
    }

    void Rays_Dbvt(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        dbvt_world bt(s);
        bt.Build();
        u32 hits = 0;
        for (auto _ : state)
        {
            for (const tree_t::segment& ray : s.rays)
            {
                nearest_policy policy;
                policy.ray = &ray;
                bt.tree.rayTest(bt.tree.m_root, btVector3(ray.start.x, ray.start.y, ray.start.z), btVector3(ray.end.x, ray.end.y, ray.end.z), policy);
                // A leaf's grown box may touch the segment while the box itself lies just past its end.
                hits += tree_t::WithinSegment(policy.best);
            }
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
    }

    // btDbvt stops at the end of the segment; the engine's ray query by default also reports
    // what lies past it (the camera relies on that). Given a ray long enough to cross the
    // whole scene, btDbvt answers the engine's question.
    void Rays_DbvtWholeRay(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        dbvt_world bt(s);
        bt.Build();
        // With 100 bodies the side is 60 and the reach 120 segments, about 2400 units, against a
        // floor diagonal of about 85.
        const f32 reach = 2.0f * s.side; // in segment lengths: far past the scene
        u32 hits = 0;
        for (auto _ : state)
        {
            for (const tree_t::segment& ray : s.rays)
            {
                nearest_policy policy;
                policy.ray = &ray;
                const btVector3 from(ray.start.x, ray.start.y, ray.start.z);
                const btVector3 to(ray.end.x, ray.end.y, ray.end.z);
                // Only the tree walk gets the lengthened ray. The policy still measures along the
                // original segment, so distances stay in segment lengths and compare with the
                // engine's.
                bt.tree.rayTest(bt.tree.m_root, from, from + (to - from) * reach, policy);
                hits += policy.best != tree_t::no_hit;
            }
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
    }

    // ---- every box ----------------------------------------------------------------------------

    struct flat_world
    {
        std::vector<tree_t::box> boxes;
        const scene& s;

        explicit flat_world(const scene& from) : s(from) {}

        tree_t::box BoxAt(std::size_t i, int frame) const
        {
            const Vector3f p = s.At(i, frame);
            const Vector3f& h = s.bodies[i].half;
            return {{p.x - h.x, p.y - h.y, p.z - h.z}, {p.x + h.x, p.y + h.y, p.z + h.z}};
        }

        // clear keeps the capacity, so after the first iteration this times writing the boxes and
        // no allocation.
        void Build()
        {
            boxes.clear();
            for (std::size_t i = 0; i < s.bodies.size(); ++i) boxes.push_back(BoxAt(i, 0));
        }
    };

    bool Overlap(const tree_t::box& a, const tree_t::box& b)
    {
        // The comparisons include equality, so boxes that only touch count as overlapping: 0 to 1
        // and 1 to 2 meet at 1.
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y && a.min.z <= b.max.z && b.min.z <= a.max.z;
    }

    void Build_Brute(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        flat_world flat(s);
        for (auto _ : state)
        {
            flat.Build();
            benchmark::DoNotOptimize(flat.boxes.data());
        }
    }

    void Movers_Brute(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        const int percent = static_cast<int>(state.range(1));
        flat_world flat(s);
        flat.Build();
        std::size_t pairs = 0;
        int frame = 0;
        for (auto _ : state)
        {
            ++frame;
            for (std::size_t i = 0; i < flat.boxes.size(); ++i)
                if (s.Moves(i, percent)) flat.boxes[i] = flat.BoxAt(i, frame);
            for (std::size_t i = 0; i < flat.boxes.size(); ++i)
            {
                if (!s.Moves(i, percent)) continue;
                // Each mover is tested against every box, itself included, so it adds at least
                // one, and two movers that overlap are counted from both sides. With 1000 bodies
                // all moving, that is a million tests per iteration.
                for (const tree_t::box& other : flat.boxes) pairs += Overlap(flat.boxes[i], other);
            }
        }
        benchmark::DoNotOptimize(pairs);
    }

    void Rays_Brute(benchmark::State& state)
    {
        const scene s(static_cast<int>(state.range(0)));
        flat_world flat(s);
        flat.Build();
        u32 hits = 0;
        for (auto _ : state)
        {
            for (const tree_t::segment& ray : s.rays)
            {
                f32 best = tree_t::no_hit;
                // No early end and no limit to the segment, so this answers the same question as
                // Rays_Ours and Rays_DbvtWholeRay.
                for (const tree_t::box& b : flat.boxes)
                {
                    const auto hit = tree_t::RayVsBox(b, ray.start, ray.end);
                    if (hit.hit) best = std::min(best, hit.distance);
                }
                hits += best != tree_t::no_hit;
            }
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hits"] = benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
    }

    void Sizes(benchmark::internal::Benchmark* b) { b->Arg(100)->Arg(1000); }
    void MoverCases(benchmark::internal::Benchmark* b)
    {
        // Gives four cases: 100 and 1000 bodies, each with 10 and 100 percent moving. The order in
        // Args matters, as the cases read the count from range(0) and the percentage from
        // range(1).
        for (const int count : {100, 1000})
            for (const int percent : {10, 100}) b->Args({count, percent});
    }

    BENCHMARK(Build_Ours)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Build_Dbvt)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Build_Brute)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Movers_Ours)->Apply(MoverCases)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Movers_Dbvt)->Apply(MoverCases)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Movers_Brute)->Apply(MoverCases)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Rays_Ours)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Rays_OursWithinSegment)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Rays_Dbvt)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Rays_DbvtWholeRay)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
    BENCHMARK(Rays_Brute)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
}
