/*
 * Runs the editor's entity operations (attaching, unparenting, adding and removing components,
 * deleting, making prefabs) on a scene world without a window, then checks a few helpers for point
 * lists and name lists. The fixture hands out global indices, and the tests pass these to the
 * editor functions, read components back through Find and ask WorldIsConsistent about the whole
 * world. Components are looked up afresh after an edit, because adding or removing one puts the
 * entity in a different archetype.
 */
#include "editor_world.h"

#include "components/component_list.h"
#include "editor/component_editors.h"
#include "editor/entity_edits.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
    namespace editor = corvane::editor;
    using corvane::test::WorldIsConsistent;
    using editor_test::editor_world;

    constexpr u32 none = corvane::entity::invalid_index;

    // A scene with the world's deletion subscribers, so links are repaired as in the editor.
    struct entity_edits : ::testing::Test
    {
        editor_world w;
        // Bound to a member of w, so w has to stay declared above it: members are initialised in
        // order of declaration.
        corvane::coordinator::instance& world = w.world;

        entity_edits() { world.system_manager.RegisterEventSystems(world); }

        // Returns the new entity's global index. `extra` is taken by value because the name and
        // transform are appended to it, so callers list only what comes on top of those two.
        u32 Entity(const std::string& text, std::vector<u64> extra = {})
        {
            extra.push_back(name::typedef_v.guid);
            extra.push_back(transform::typedef_v.guid);
            const u32 made = w.Create(w.Archetype(extra, "Scene"));
            w.Find<name>(made)->Name = text;
            return made;
        }

        // The parent component starts without children; it is what makes AttachChild accept the
        // entity as a parent.
        u32 Parent(const std::string& text) { return Entity(text, {parent::typedef_v.guid}); }

        // A failed ASSERT returns from this helper only, so the calling test is marked as failed
        // but carries on with its next line.
        void Attach(u32 child_index, u32 parent_index) { ASSERT_TRUE(editor::AttachChild(world, child_index, parent_index)); }

        // Copies the links into a set, so comparisons ignore their order. An entity without a
        // parent component gives the same empty set as one without children; a test that must tell
        // them apart has to use Find.
        std::set<u32> ChildrenOf(u32 parent_index)
        {
            const parent* links = w.Find<parent>(parent_index);
            return links ? std::set<u32>(links->ChildrenGID.begin(), links->ChildrenGID.end()) : std::set<u32>{};
        }

        // A prefab with a transform and `count` instances.
        std::pair<u32, std::vector<u32>> PrefabWithInstances(int count)
        {
            const u32 source = world.CreateBlankPrefab()->GlobalIndex;
            std::vector<u32> instances;
            for (int k = 0; k < count; ++k)
            {
                // The record is fetched again on each pass instead of being held across
                // InstantiatePrefab, which adds an entity to the world. That call takes the
                // prefab's index in its pool, not its global index.
                const auto& record = world.archetype_manager.Entities()[source];
                instances.push_back(record.archetype->InstantiatePrefab(record.PoolDetails.PoolIndex));
            }
            return {source, instances};
        }
    };

    TEST_F(entity_edits, AttachingAChildMovesItBetweenParents)
    {
        const u32 first = Parent("First");
        const u32 second = Parent("Second");
        const u32 crate = Entity("Crate");

        Attach(crate, first);
        EXPECT_EQ(ChildrenOf(first), std::set<u32>{crate});
        EXPECT_EQ(w.Find<child>(crate)->ParentGID, first);
        ASSERT_TRUE(WorldIsConsistent(world));

        // There is no Unparent in between: AttachChild itself has to take the crate out of the
        // first parent's children before the second gets it, or the crate would be listed under
        // both.
        Attach(crate, second);
        EXPECT_TRUE(ChildrenOf(first).empty());
        EXPECT_EQ(ChildrenOf(second), std::set<u32>{crate});
        EXPECT_EQ(w.Find<child>(crate)->ParentGID, second);
        EXPECT_EQ(editor::NameOf(world, crate), "Crate") << "the move kept the entity's values";
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(entity_edits, AdoptingAnAncestorOrItselfIsRefused)
    {
        const u32 top = Parent("Top");
        const u32 middle = Parent("Middle");
        const u32 bottom = Parent("Bottom");
        Attach(middle, top);
        Attach(bottom, middle);

        // The child comes first and the new parent second. With Top > Middle > Bottom in place,
        // putting Top or Middle under Bottom would close a loop, and Bottom under itself is the
        // shortest loop.
        EXPECT_FALSE(editor::AttachChild(world, top, bottom));
        EXPECT_FALSE(editor::AttachChild(world, middle, bottom));
        EXPECT_FALSE(editor::AttachChild(world, bottom, bottom));
        EXPECT_TRUE(ChildrenOf(bottom).empty());
        // A refusal must leave nothing half done: Top has not gained a child component, just as
        // Bottom has gained no children.
        EXPECT_EQ(w.Find<child>(top), nullptr);
        // An entity without a parent component takes no children.
        EXPECT_FALSE(editor::AttachChild(world, top, Entity("Leaf")));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(entity_edits, PotentialChildrenStayOnTheirSideOfThePrefabLine)
    {
        const u32 top = Parent("Top");
        const u32 selected = Parent("Selected");
        Attach(selected, top);
        const u32 already = Entity("Already");
        Attach(already, selected);
        const u32 free_entity = Entity("Free");
        auto [source, instances] = PrefabWithInstances(1);

        // The world now holds one entity for each reason to be left out: the selection itself, its
        // ancestor Top, its child Already, a prefab and an instance. Only Free remains.
        const std::vector<u32> offered = editor::PotentialChildren(world, selected);
        EXPECT_EQ(std::set<u32>(offered.begin(), offered.end()), std::set<u32>{free_entity})
            << "not itself, its ancestor, its child, a prefab or an instance";

        const u32 other_prefab = world.CreateBlankPrefab()->GlobalIndex;
        EXPECT_TRUE(editor::PotentialChildren(world, other_prefab).empty()) << "no parent component, no children";
        // Added by a direct call, which works on a prefab although AddableComponents does not
        // offer Parent for one. With the component in place the prefab can adopt, and the list
        // goes from empty to the one other prefab, still without Free or the instance.
        ASSERT_TRUE(editor::AddComponent(world, other_prefab, *world.component_manager.FindInfo(parent::typedef_v.guid)));
        const std::vector<u32> for_prefab = editor::PotentialChildren(world, other_prefab);
        EXPECT_EQ(std::set<u32>(for_prefab.begin(), for_prefab.end()), std::set<u32>{source}) << "prefabs adopt only prefabs";
    }

    TEST_F(entity_edits, UnparentTakesTheChildOutOfBothEnds)
    {
        const u32 holder = Parent("Holder");
        const u32 crate = Entity("Crate");
        Attach(crate, holder);

        // The parent comes first here and the child second, the reverse of AttachChild; both are
        // plain u32 indices, so the compiler will not notice a swap.
        editor::Unparent(world, holder, crate);
        EXPECT_TRUE(ChildrenOf(holder).empty());
        // The child component is gone altogether rather than left with an invalid parent, so a
        // null Find is how a top-level entity is recognised.
        EXPECT_EQ(w.Find<child>(crate), nullptr);
        EXPECT_EQ(editor::NameOf(world, crate), "Crate");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(entity_edits, CreateAsPrefabTurnsTheWholeTreeIntoPrefabsButNeverAnInstance)
    {
        const u32 top = Parent("Top");
        const u32 middle = Parent("Middle");
        const u32 leaf = Entity("Leaf");
        Attach(middle, top);
        Attach(leaf, middle);

        // Called on the root alone. Leaf can only be reached through Middle, so the conversion has
        // to follow the links all the way down, and it has to keep them, as the two ChildrenOf
        // checks confirm.
        ASSERT_TRUE(editor::CreateAsPrefab(world, top));
        for (const u32 member : {top, middle, leaf}) EXPECT_NE(w.Find<prefab>(member), nullptr) << editor::NameOf(world, member);
        EXPECT_EQ(ChildrenOf(top), std::set<u32>{middle});
        EXPECT_EQ(ChildrenOf(middle), std::set<u32>{leaf});
        EXPECT_TRUE(WorldIsConsistent(world));

        auto [source, instances] = PrefabWithInstances(1);
        // An instance already follows another prefab, so the call returns false and adds no prefab
        // component to it.
        EXPECT_FALSE(editor::CreateAsPrefab(world, instances[0]));
        EXPECT_EQ(w.Find<prefab>(instances[0]), nullptr);
    }

    // Values are written straight into the component and ApplyPrefabEditRule is called afterwards,
    // naming the entity and the component type. On an instance the rule records that type as
    // overridden; on the prefab it copies the value to the instances that have not overridden it.
    TEST_F(entity_edits, PrefabEditsReachInstancesThatDoNotOverrideThem)
    {
        auto [source, instances] = PrefabWithInstances(2);
        const u64 transform_guid = transform::typedef_v.guid;

        // The second instance overrides its transform: an edit made on it marks it, once.
        w.Find<transform>(instances[1])->Position = {9.0f, 9.0f, 9.0f};
        editor::ApplyPrefabEditRule(world, instances[1], transform_guid);
        editor::ApplyPrefabEditRule(world, instances[1], transform_guid);
        EXPECT_EQ(w.Find<reference_prefab>(instances[1])->ModifiedComponents, std::unordered_set<u64>{transform_guid});

        // The prefab moves to (1, 2, 3). The first instance has no override and follows; the
        // second listed its transform above and stays at (9, 9, 9).
        w.Find<transform>(source)->Position = {1.0f, 2.0f, 3.0f};
        editor::ApplyPrefabEditRule(world, source, transform_guid);
        EXPECT_EQ(w.Find<transform>(instances[0])->Position, (corvane::Vector3f{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(w.Find<transform>(instances[1])->Position, (corvane::Vector3f{9.0f, 9.0f, 9.0f}));
        // Receiving a value from the prefab must not count as an override, or the first instance
        // would stop following after a single edit.
        EXPECT_TRUE(w.Find<reference_prefab>(instances[0])->ModifiedComponents.empty());

        // Links are the prefab's own: an edit of them marks nothing.
        editor::ApplyPrefabEditRule(world, instances[0], reference_prefab::typedef_v.guid);
        EXPECT_TRUE(w.Find<reference_prefab>(instances[0])->ModifiedComponents.empty());
    }

    TEST_F(entity_edits, RemovingOneEndOfALinkRemovesTheOther)
    {
        const u32 holder = Parent("Holder");
        const u32 first = Entity("First");
        const u32 second = Entity("Second");
        Attach(first, holder);
        Attach(second, holder);
        const auto& registry = world.component_manager;

        // Three links are cut in turn, each by removing a component from one end: the child's end,
        // the parent's end, then the prefab's end.
        ASSERT_TRUE(editor::RemoveComponent(world, first, *registry.FindInfo(child::typedef_v.guid)));
        EXPECT_EQ(ChildrenOf(holder), std::set<u32>{second});
        ASSERT_TRUE(WorldIsConsistent(world));

        ASSERT_TRUE(editor::RemoveComponent(world, holder, *registry.FindInfo(parent::typedef_v.guid)));
        EXPECT_EQ(w.Find<child>(second), nullptr) << "the released child is a top-level entity";
        // Holder, First and Second all live on: removing the parent component frees the children,
        // whereas DeleteEntity on a parent deletes them too.
        EXPECT_EQ(w.LiveCount(), 3u);
        ASSERT_TRUE(WorldIsConsistent(world));

        auto [source, instances] = PrefabWithInstances(3);
        ASSERT_TRUE(editor::RemoveComponent(world, source, *registry.FindInfo(prefab::typedef_v.guid)));
        // Removing the prefab component from the source also has to strip reference_prefab from
        // all three instances, since there is no longer a prefab for them to refer to.
        for (const u32 former : {source, instances[0], instances[1], instances[2]})
        {
            EXPECT_EQ(w.Find<prefab>(former), nullptr);
            EXPECT_EQ(w.Find<reference_prefab>(former), nullptr);
        }
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(entity_edits, RemovePrefabLeavesOrdinaryEntities)
    {
        auto [source, instances] = PrefabWithInstances(3);
        editor::RemovePrefab(world, source);
        // One source and three instances make four: nothing is deleted, and each keeps its
        // transform while losing its prefab link.
        EXPECT_EQ(w.LiveCount(), 4u);
        for (const u32 former : {source, instances[0], instances[1], instances[2]})
        {
            EXPECT_EQ(w.Find<prefab>(former), nullptr);
            EXPECT_EQ(w.Find<reference_prefab>(former), nullptr);
            EXPECT_NE(w.Find<transform>(former), nullptr);
        }
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(entity_edits, DeletingAPrefabFreesItsInstancesAndAParentTakesItsChildren)
    {
        auto [source, instances] = PrefabWithInstances(2);
        // The two kinds of link end differently on deletion. Instances outlive their prefab and
        // merely lose the reference to it, while a parent's children are deleted along with it.
        editor::DeleteEntity(world, source);
        EXPECT_FALSE(editor::IsAlive(world, source));
        for (const u32 former : instances) EXPECT_EQ(w.Find<reference_prefab>(former), nullptr) << "no instance names a freed record";

        const u32 holder = Parent("Holder");
        const u32 crate = Entity("Crate");
        Attach(crate, holder);
        editor::DeleteEntity(world, holder);
        EXPECT_FALSE(editor::IsAlive(world, crate));
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    TEST_F(entity_edits, UnnamedEntitiesGetTheDefaultNameOnce)
    {
        const u32 bare = w.Create(w.Archetype({transform::typedef_v.guid}, "Bare"));
        // NameOf gives an empty string for an entity without a name component. EnsureName returns
        // true only when it had to add one, so the second call returns false and leaves the name
        // alone.
        EXPECT_EQ(editor::NameOf(world, bare), "");
        EXPECT_TRUE(editor::EnsureName(world, bare));
        EXPECT_FALSE(editor::EnsureName(world, bare));
        EXPECT_EQ(editor::NameOf(world, bare), "Unnamed Entity");
        EXPECT_TRUE(WorldIsConsistent(world));
    }

    // Every type the Add list offers can be added and removed again, on a plain entity, on a
    // child and on a prefab whose instances follow, and the storage stays whole after each step.
    TEST_F(entity_edits, EveryComponentTypeCanBeAddedAndRemoved)
    {
        const u32 holder = Parent("Holder");
        const u32 plain = Entity("Plain");
        const u32 linked = Entity("Linked");
        Attach(linked, holder);
        auto [source, instances] = PrefabWithInstances(2);

        for (const u32 target : {plain, linked, source})
        {
            // Taken once per target. The list stays right throughout the loop because each type is
            // removed again before the next one is added.
            const std::vector<const corvane::component::info*> offered = editor::AddableComponents(world, target);
            // Guards the loop below: with an empty or much shortened list it would pass while
            // testing next to nothing.
            ASSERT_GT(offered.size(), 60u);
            for (const corvane::component::info* type : offered)
            {
                // Puts the type and the entity into any failure message, which would otherwise not
                // say which of the many passes went wrong.
                SCOPED_TRACE(std::string(type->name) + " on " + editor::NameOf(world, target));
                ASSERT_TRUE(editor::AddComponent(world, target, *type));
                ASSERT_TRUE(WorldIsConsistent(world));
                // Fetched after the add, since the entity now belongs to an archetype that
                // includes the new type; the check after the removal looks it up again for the
                // same reason. The archetype's bits are indexed by uid, not by guid.
                const auto& record = world.archetype_manager.Entities()[target];
                EXPECT_TRUE(record.archetype->Bits().GetBit(type->uid));
                if (target == source)
                    for (const u32 instance : instances)
                        EXPECT_TRUE(world.archetype_manager.Entities()[instance].archetype->Bits().GetBit(type->uid));

                ASSERT_TRUE(editor::RemoveComponent(world, target, *type));
                ASSERT_TRUE(WorldIsConsistent(world));
                EXPECT_FALSE(world.archetype_manager.Entities()[target].archetype->Bits().GetBit(type->uid));
            }
        }
        // After all those moves between archetypes the links made at the start must still hold:
        // Linked under Holder from both ends, and two instances on the prefab.
        EXPECT_EQ(ChildrenOf(holder), std::set<u32>{linked});
        EXPECT_EQ(w.Find<child>(linked)->ParentGID, holder);
        EXPECT_EQ(w.Find<prefab>(source)->PrefabInstancesGID.size(), 2u);
    }

    TEST_F(entity_edits, TheAddListOffersNoLinksAndNothingTheEntityHas)
    {
        const u32 plain = Entity("Plain");
        std::set<std::string> offered;
        for (const auto* type : editor::AddableComponents(world, plain)) offered.insert(type->name);
        // Name and Transform are missing because the entity has them already. Child and
        // ReferencePrefab are links, which need a matching entry on another entity. Parent is
        // offered because one without children is valid.
        for (const char* hidden : {"Child", "ReferencePrefab", "Entity", "Name", "Transform"}) EXPECT_FALSE(offered.contains(hidden)) << hidden;
        EXPECT_TRUE(offered.contains("Parent"));

        auto [source, instances] = PrefabWithInstances(1);
        std::set<std::string> for_prefab;
        for (const auto* type : editor::AddableComponents(world, source)) for_prefab.insert(type->name);
        EXPECT_FALSE(for_prefab.contains("Parent")) << "instances would get parents without children";

        std::set<std::string> removable;
        for (const auto* type : editor::RemovableComponents(world, plain)) removable.insert(type->name);
        // Compares the exact set, so Entity, which the Add list hides, is not offered for removal
        // either.
        EXPECT_EQ(removable, (std::set<std::string>{"Name", "Transform"}));
    }

    TEST(PointLists, DuplicateAndEraseKeepTheSelectionOnItsPoint)
    {
        const corvane::Vector3f a{1, 0, 0}, b{2, 0, 0}, c{3, 0, 0}, d{4, 0, 0};
        std::vector<corvane::Vector3f> points{a, b, c, d};
        // The copy goes right beside its original and the later points move up by one. Index 9
        // below is past the end of the five points and changes nothing.
        editor::DuplicatePoint(points, 1);
        EXPECT_EQ(points, (std::vector<corvane::Vector3f>{a, b, b, c, d}));
        editor::DuplicatePoint(points, 9);
        EXPECT_EQ(points.size(), 5u);

        // A selection of -1 means that no point is selected.
        struct erase_case { std::size_t erased; i32 selected_before; i32 selected_after; };
        const erase_case cases[] = {
            {2, 2, -1}, // the selected point went
            {1, 3, 2},  // a point before it went: it follows its point
            {3, 1, 1},  // a point after it went
            {4, 4, -1}, // the last point went
            {0, -1, -1},
            {7, 2, 2},  // nothing to erase
        };
        for (const erase_case& test : cases)
        {
            // Each case starts from a new list of five. Take the case {1, 3, 2}: d is selected at
            // index 3, erasing b leaves a, c, d, a, and d is now at index 2, so the selection has
            // to drop by one.
            std::vector<corvane::Vector3f> list{a, b, c, d, a};
            i32 selected = test.selected_before;
            editor::ErasePoint(list, test.erased, selected);
            EXPECT_EQ(selected, test.selected_after) << "erasing " << test.erased << " with " << test.selected_before << " selected";
            EXPECT_EQ(list.size(), test.erased < 5 ? 4u : 5u);
        }

        std::vector<corvane::Vector3f> empty;
        // A list with no points is given four, each equal to a value-initialised Vector3f.
        editor::AddStartingPoints(empty);
        EXPECT_EQ(empty, std::vector<corvane::Vector3f>(4));
    }

    TEST(PickerNames, SortedByBytesWithoutTheCurrentName)
    {
        const std::map<std::string, int> table{{"crate", 0}, {"Zed", 0}, {"apple", 0}, {"Barrel", 0}};
        // Plain byte order puts capitals before small letters: 'B' is 66, 'Z' is 90 and 'a' is 97,
        // so Zed comes before apple. The current name, crate, is left out.
        EXPECT_EQ(editor::SortedNamesExcept(table, "crate"), (std::vector<std::string>{"Barrel", "Zed", "apple"}));
        EXPECT_EQ(editor::SortedNamesExcept(std::map<std::string, int>{}, "x"), std::vector<std::string>{});
    }
}
