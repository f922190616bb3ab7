/*
 * Builds an in-memory entity world with the engine's component types registered, fills it with
 * repeatable values and compares two such worlds down to the entity table. A test asks for an
 * archetype, creates entities in it and keeps the global index each one gets, since filling and
 * finding both go by that index. Clearing empties the same world, so it can be used again. The
 * comparison returns the first difference as text, which lets a test expect an empty string and
 * still print what went wrong. A last helper edits JSON files in place.
 */
#pragma once
#include "ecs/coordinator.h"
#include "ecs/world_fixture.h"
#include "reflected_values.h"
#include "temp_folder.h"
#include "serialization/component_instance.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A world with the engine's real component types, for the file tests.
namespace serial_test
{
    namespace archetype = corvane::archetype;
    namespace component = corvane::component;
    namespace coordinator = corvane::coordinator;
    namespace entity = corvane::entity;
    namespace serial = corvane::serial;
    namespace vm = corvane::vm;

    struct scene_world
    {
        // The instance lives on the heap and world is a reference into it. Members are initialised
        // in the order they are declared, so storage has to stay above world.
        std::unique_ptr<coordinator::instance> storage = std::make_unique<coordinator::instance>();
        coordinator::instance& world = *storage;

        scene_world()
        {
            // Registration comes before Archetype is used, which looks types up by guid and takes
            // each uid as a signature bit.
            world.component_manager.RegisterComponents();
            world.archetype_manager.ThreadFreeList();
        }

        // The archetype of the entity component and the listed types, made with `name` when new.
        archetype::instance& Archetype(const std::vector<u64>& guids, const std::string& name)
        {
            // The entity component goes in first and takes bit 0, so callers leave it out of
            // guids. The other bits come from type->uid, so this holds as long as the entity
            // component's uid is 0.
            std::vector<const component::info*> infos{&component::info_v<component::entity>};
            tools::bits signature;
            signature.SetBit(0);
            for (const u64 guid : guids)
            {
                const component::info* type = world.component_manager.FindInfo(guid);
                EXPECT_NE(type, nullptr) << std::hex << guid;
                infos.push_back(type);
                signature.SetBit(type->uid);
            }
            // The signature alone decides: the same types in another order set the same bits and
            // give back the same archetype. The name it was made with stays, and the one passed
            // now is ignored.
            if (archetype::instance* found = world.archetype_manager.FindArchetype(signature)) return *found;
            archetype::instance* made = world.archetype_manager.CreateArchetype(infos, signature, name);
            EXPECT_NE(made, nullptr) << name;
            return *made;
        }

        // Every registered component type with a uid in [first, last].
        archetype::instance& UidRange(u32 first, u32 last, const std::string& name)
        {
            std::vector<u64> guids;
            // Both ends count: first 3 and last 5 give three guids. With first above last the list
            // stays empty and the archetype holds just the entity component.
            for (u32 uid = first; uid <= last; ++uid) guids.push_back(world.component_manager.GuidOfUid(uid));
            return Archetype(guids, name);
        }

        u32 Create(archetype::instance& archetype)
        {
            // A failed creation marks the test as failed but does not stop it; the caller then
            // gets invalid_index.
            const auto made = archetype.CreateEntity();
            EXPECT_TRUE(made.has_value());
            return made ? made->GlobalIndex : entity::invalid_index;
        }

        // Every member of every component except the entity's own gets a value of its own.
        void Fill(u32 global_index)
        {
            // Seeds start at 97 times the index and rise by 11 before each component filled, so
            // entity 2 uses 205, 216, 227. They depend on nothing else, so the same index and
            // component order give the same seeds in another world.
            const entity::info& record = world.archetype_manager.Entities()[global_index];
            unsigned seed = global_index * 97;
            for (const serial::component_instance& component : serial::GetEntityComponents(*record.archetype, record.PoolDetails))
                if (component.guid != component::entity::typedef_v.guid && component.instance.is_valid())
                    FillObject(component.instance, seed += 11);
        }

        template <typename T>
        T* Find(u32 global_index)
        {
            // A record without an archetype gives null, the same sign LiveCount reads as not in
            // use.
            const entity::info& record = world.archetype_manager.Entities()[global_index];
            return record.archetype ? record.archetype->FindComponent<T>(record.PoolDetails) : nullptr;
        }

        u32 LiveCount() const
        {
            u32 live = 0;
            for (u32 g = 0; g < entity::max_entities; ++g)
                if (world.archetype_manager.Entities()[g].archetype) ++live;
            return live;
        }

        // What the scene manager does before every load.
        void Clear()
        {
            // The list is threaded after the reset, so that it is made over the emptied table.
            world.ResetAllEntities();
            world.archetype_manager.ThreadFreeList();
        }
    };

    // Empty when both worlds hold the same rows with the same values and the same entity table.
    inline std::string WorldDifference(const coordinator::instance& a, const coordinator::instance& b)
    {
        const auto& am = a.archetype_manager;
        const auto& bm = b.archetype_manager;
        std::size_t filled_a = 0, filled_b = 0;
        // Rows in b are counted up front because the loop below starts from a's archetypes. If a
        // has rows in X and b in X and Y, that loop finds no difference, and 1 against 2 reports
        // it.
        for (const auto& archetype : bm.Archetypes()) filled_b += archetype->Pool(0).RowCount() > 0;
        for (const auto& archetype : am.Archetypes())
        {
            if (archetype->Pool(0).RowCount() == 0) continue;
            ++filled_a;
            // Matched by signature, so the two worlds may have made their archetypes in a
            // different order.
            const archetype::instance* other = bm.FindArchetype(archetype->Bits());
            if (!other) return "no archetype \"" + archetype->Name() + "\"";
            if (other->Name() != archetype->Name()) return "name \"" + other->Name() + "\" for \"" + archetype->Name() + "\"";
            for (u32 key = 0; key < archetype::pool_count; ++key)
            {
                const vm::instance& pa = archetype->Pool(key);
                const vm::instance& pb = other->Pool(key);
                // Has to come before the row loop, which reads the same row number from both
                // pools.
                if (pa.RowCount() != pb.RowCount()) return "row count of \"" + archetype->Name() + "\"";
                for (u32 row = 0; row < pa.RowCount(); ++row)
                {
                    const std::string where = archetype->Name() + " row " + std::to_string(row);
                    // Row order counts: the same two entities in swapped rows are a difference.
                    if (pa.EntityAt(row).GlobalIndex != pb.EntityAt(row).GlobalIndex) return where + ": global index";
                    const auto ca = serial::GetEntityComponents(*archetype, {key, row});
                    const auto cb = serial::GetEntityComponents(*other, {key, row});
                    for (std::size_t c = 0; c < ca.size(); ++c)
                    {
                        // An instance that is not valid has no value to compare, and Fill passes
                        // over it too.
                        if (!ca[c].instance.is_valid()) continue;
                        const std::string name(ca[c].instance.get_derived_type().get_name());
                        if (std::string d = ObjectDifference(ca[c].instance, cb[c].instance, where + " " + name); !d.empty()) return d;
                    }
                }
            }
        }
        if (filled_a != filled_b) return "different numbers of archetypes with rows";

        for (u32 g = 0; g < entity::max_entities; ++g)
        {
            const entity::info& ra = am.Entities()[g];
            const entity::info& rb = bm.Entities()[g];
            // Each world has its own archetype objects, so guids are compared instead of pointers,
            // with 0 for a record that has none. Free records are compared too, validation value
            // included, although no row leads to them.
            const u64 ga = ra.archetype ? ra.archetype->Guid() : 0;
            const u64 gb = rb.archetype ? rb.archetype->Guid() : 0;
            if (ga != gb || !(ra.PoolDetails == rb.PoolDetails) || ra.Validation.Value != rb.Validation.Value)
                return "record " + std::to_string(g);
        }
        if (am.Entities().EntityHead != bm.Entities().EntityHead) return "free-list head";
        return {};
    }

    // Parses a JSON file, lets `change` edit it and writes it back.
    template <typename F>
    void EditJson(const std::string& path, F&& change)
    {
        rapidjson::Document document;
        document.Parse(ReadText(path).c_str());
        // On a parse error this leaves EditJson before anything is written, so the file keeps its
        // text. The calling test goes on. A missing file reads as empty text, which the parser
        // rejects as well.
        ASSERT_FALSE(document.HasParseError()) << path;
        // New members or copied strings need the allocator of this document, which change can take
        // from its argument.
        change(document);
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(text);
        document.Accept(writer);
        WriteText(path, text.GetString());
    }
}
