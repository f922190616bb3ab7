/*
 * Writes archetypes and their entities as JSON and brings them back in separate passes.
 * ReadArchetypeSection checks the parsed section and gathers it without touching a world;
 * CheckMappingBudget weighs what was gathered against the mapping limit; LoadArchetypeSection
 * makes the archetypes, rows and component values. The gathered section points into the JSON
 * document, so the document must outlive the load. A fault in the checking pass rejects the whole
 * section, while the loading pass skips a bad entity or an unknown type and goes on. The writers
 * produce the shape the reader needs: the guid list first, then one object per entity.
 */
#include "serialization/archetype_section.h"

#include "components/hierarchy.h"
#include "ecs/archetype.h"
#include "ecs/coordinator.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/component_instance.h"
#include "serialization/element_reader.h"
#include "serialization/json_members.h"
#include "serialization/json_reader.h"
#include "serialization/logger.h"
#include "serialization/reading_place.h"

#include <fmt/format.h>

#include <algorithm>
#include <bitset>
#include <cstring>

namespace corvane::serial
{
    namespace
    {
        void WriteKey(pretty_writer& writer, std::string_view key)
        {
            // The length is passed along because a view need not end in a null character.
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        }

        // Tested before the manager's name, so any array under a non-empty name counts as an
        // archetype, whatever that name is.
        bool IsArchetypeEntry(const rapidjson::Value::Member& member)
        {
            return member.value.IsArray() && member.name.GetStringLength() != 0;
        }

        // The rules of one archetype entry: objects throughout; the first element with a "Guid"
        // member names the components (an array of unsigned 64-bit guids); every element after it
        // is an entity whose members are objects and whose "Entity" "Global Index", if given, is
        // an unsigned 32-bit number. Elements before the "Guid" element carry nothing to read.
        template <class Place>
        std::string ReadArchetypeEntry(const rapidjson::Value::Member& member, const Place& where, archetype_section& out)
        {
            archetype_section::archetype_entry entry{KeyOf(member.name), nullptr, {}};
            rapidjson::SizeType position = 0;
            u32 skipped = 0;
            for (const rapidjson::Value& element : member.value.GetArray())
            {
                // Taken before the count moves on, so a fault names the element's zero-based place
                // in the array, skipped elements included.
                const rapidjson::SizeType here = position++;
                auto fault = [&](std::string_view what) { return fmt::format("{} \"{}\" element {} {}", where(), Printable(entry.key), here, what); };
                if (!element.IsObject()) return fault("is not an object");
                if (!entry.guids)
                {
                    const rapidjson::Value* guids = FindMember(element, keys::guid);
                    if (!guids)
                    {
                        ++skipped;
                        continue;
                    }
                    if (!guids->IsArray()) return fault(fmt::format("\"{}\" is not an array", keys::guid));
                    // Checked here once, so SignatureOf can call GetUint64 on each value without
                    // testing its type again.
                    for (const rapidjson::Value& guid : guids->GetArray())
                        if (!guid.IsUint64()) return fault(fmt::format("\"{}\" holds a value that is not an unsigned 64-bit number", keys::guid));
                    entry.guids = guids;
                    // From here on the list is set, so a later element that also has a guid member
                    // is treated as an entity.
                    continue;
                }

                archetype_section::entity_object entity{&element, std::nullopt};
                // This covers the entity member too, which is why the lookup inside it below needs
                // no type check of its own.
                for (const auto& component : element.GetObject())
                    if (!component.value.IsObject()) return fault(fmt::format("member \"{}\" is not an object", Printable(KeyOf(component.name))));
                if (const rapidjson::Value* own = FindMember(element, keys::entity))
                {
                    if (const rapidjson::Value* index = FindMember(*own, keys::global_index))
                    {
                        if (!index->IsUint()) return fault(fmt::format("\"{}\" is not an unsigned 32-bit number", keys::global_index));
                        // A missing index is no fault at this point: a prefab entity gets a new
                        // one when loaded, and a scene entity without one is refused by
                        // index_claims.
                        entity.saved_index = index->GetUint();
                    }
                }
                entry.entities.push_back(entity);
            }

            // Two elements, then the guid list, then one entity gives skipped = 2 and the second
            // warning. Three elements and no list gives skipped = 3 and the first warning, and the
            // entry is dropped. An empty array has neither a list nor a skipped element, so it is
            // dropped without a word.
            if (!entry.guids && skipped != 0)
                Warn("Archetype \"{}\": no element names its components with \"{}\"; its {} elements are skipped", Printable(entry.key), keys::guid, skipped);
            else if (skipped != 0)
                Warn("Archetype \"{}\": {} elements before its \"{}\" list are skipped", Printable(entry.key), skipped, keys::guid);
            if (!entry.guids) return {};
            // The sum over all entries lets LoadArchetypeSection reserve its result once. An entry
            // with a guid list but no entities is still kept, so an empty archetype comes back as
            // well.
            out.entity_count += static_cast<u32>(entry.entities.size());
            out.archetypes.push_back(std::move(entry));
            return {};
        }

        template <class Place>
        std::string ReadArchetypeManager(const rapidjson::Value& value, const Place& where, archetype_section& out)
        {
            if (!value.IsObject()) return fmt::format("{} \"{}\" is not an object", where(), keys::archetype_manager);
            // The head is optional: without it saved_head keeps the value the reset of the section
            // gave it. It is only recorded here; LoadArchetypeSection does not use it.
            if (const rapidjson::Value* head = FindMember(value, keys::entity_head))
            {
                if (!head->IsUint()) return fmt::format("{} \"{}\" is not an unsigned 32-bit number", where(), keys::entity_head);
                out.saved_head = head->GetUint();
            }
            return {};
        }

        // The registered types a "Guid" list names; an unknown guid is left out, with a warning
        // when `infos` is asked for (the loader's pass, not the budget's).
        tools::bits SignatureOf(const component::manager& registry, const rapidjson::Value& guids, std::string_view key,
                                std::vector<const component::info*>* infos)
        {
            tools::bits signature;
            for (const rapidjson::Value& guid : guids.GetArray())
            {
                const component::info* type = registry.FindInfo(guid.GetUint64());
                if (!type)
                {
                    if (infos) Warn("Archetype \"{}\": component guid {:#x} names no registered type; its column is left out", Printable(key), guid.GetUint64());
                    continue;
                }
                // The bit is the type's uid in this registry, looked up through the guid, so the
                // order of the file's list has no effect on which archetype matches.
                signature.SetBit(type->uid);
                if (infos) infos->push_back(type);
            }
            return signature;
        }

        // The archetype with exactly the listed components, made when the world lacks it. Built
        // from the component list rather than the bare signature, so an archetype the world could
        // hold (up to a pool's columns) always comes back.
        archetype::instance* ArchetypeOf(coordinator::instance& world, const rapidjson::Value& guids, std::string_view key)
        {
            std::vector<const component::info*> infos;
            const tools::bits signature = SignatureOf(world.component_manager, guids, key, &infos);
            archetype::manager& archetypes = world.archetype_manager;
            // An archetype the world already has is reused whatever its name; the caller renames
            // it if needed. The collected infos matter only when one has to be created.
            if (archetype::instance* found = archetypes.FindArchetype(signature)) return found;
            archetype::instance* created = archetypes.CreateArchetype(infos, signature, std::string{key});
            if (!created) Error("Archetype \"{}\" not loaded: the world cannot hold it", Printable(key));
            return created;
        }

        // The whole object read from the file replaces the component, so a second member of the
        // same type must not merge into the first.
        void ResetElement(const component::info& type, void* element)
        {
            // The order matters: the destructor must see the old value to release what it owns,
            // and the constructor must run last so the zeroing does not wipe its initial values. A
            // type with neither function is simply zeroed.
            if (type.Destructor) type.Destructor(element);
            std::memset(element, 0, type.size);
            if (type.Constructor) type.Constructor(element);
        }

        // What each member of an entity object stands for, learned from the archetype entry's
        // earlier entities: they list the same components in the same order, so each entity
        // after the first finds its types, columns and readers without a search.
        class member_columns
        {
        public:
            // Three outcomes are told apart by what stays unset: no type means the name is
            // unknown, column -1 means this archetype lacks the component, and a column without a
            // reader means a tag.
            struct slot
            {
                std::string_view name;
                const persisted_type* type = nullptr;
                int column = -1;
                const element_reader* reader = nullptr; // for value columns
            };

            // A hit needs the same name at the same position; otherwise the types are searched and
            // the slot is overwritten. After an entity listing A then B, one that starts with B
            // misses at position 0 and replaces A there. The result refers into the vector, so it
            // holds only until the next call, which may resize it or overwrite the slot.
            const slot& Resolve(std::size_t position, std::string_view name, const vm::instance& pool)
            {
                if (position < m_slots.size() && m_slots[position].name == name) return m_slots[position];
                slot found{name, FindPersistedType(name)};
                if (found.type) found.column = pool.FindColumn(found.type->guid);
                // A column is looked up only for a known type, so a column of 0 or more also
                // proves that the type is not null.
                if (found.column >= 0 && !found.type->is_tag)
                    found.reader = &ElementReaderFor(*found.type, pool.InfoAt(static_cast<u32>(found.column)));
                if (position >= m_slots.size()) m_slots.resize(position + 1);
                return m_slots[position] = found;
            }

        private:
            // Indexed by a member's position in its entity object.
            std::vector<slot> m_slots;
        };

        void ReadComponents(const vm::instance& pool, u32 row, u32 global_index, const rapidjson::Value& entity, std::string_view key,
                            member_columns& columns)
        {
            // Pools hold at most 64 columns, so one word remembers which were read.
            u64 read_columns = 0;
            // Counts every member, even those skipped below, so that positions line up with the
            // cached slots from one entity to the next.
            std::size_t position = 0;
            for (const auto& member : entity.GetObject())
            {
                const std::string_view name = KeyOf(member.name);
                const member_columns::slot& slot = columns.Resolve(position++, name, pool);
                if (!slot.type)
                {
                    // An empty name gets no warning, as WriteEntity leaves such a member for a
                    // column whose type no file knows.
                    if (!name.empty()) Warn("Archetype \"{}\": member \"{}\" names no component type; skipped", Printable(key), Printable(name));
                    continue;
                }
                // The row's own entity component was filled in when the row was made. Reading the
                // saved one over it would put the file's index into a prefab entity that was given
                // a new one.
                if (slot.type->guid == component::entity::typedef_v.guid) continue;
                if (slot.column < 0)
                {
                    Warn("Archetype \"{}\": member \"{}\" is skipped: the archetype's \"{}\" list does not name it", Printable(key), Printable(name), keys::guid);
                    continue;
                }
                if (!slot.reader) continue; // a tag: nothing to read

                const u32 column = static_cast<u32>(slot.column);
                void* element = pool.ElementAt(column, row);
                // For column 3 the bit is 8. The first member of that type finds it clear and sets
                // it; a second one finds it set, and the element is reset before it is read again.
                const u64 bit = u64{1} << column;
                if (read_columns & bit) ResetElement(pool.InfoAt(column), element);
                read_columns |= bit;
                // A named local rather than a temporary, so that it still exists while the reader
                // below runs.
                const reading_place here(global_index, name, member.value);
                slot.reader->Read(element, member.value);
            }
        }

        // Scene entities keep the index the file gives them, so the file must not hand one out
        // twice or name a record the free list could never reach.
        class index_claims
        {
        public:
            // Starts from the records already in use, so a scene loaded beside existing entities
            // cannot take over one of their indices. It is a snapshot: entities made by other
            // means after this are not seen.
            explicit index_claims(const entity::table& entities)
            {
                for (u32 g = 0; g < entity::max_entities; ++g)
                    if (entities[g].archetype) used.set(g);
            }

            // A successful claim is recorded at once: of two entities saved as 5, the first gets
            // the index and the second is refused. The claim is not given back if appending the
            // row then fails.
            bool Claim(std::optional<u32> index, std::string_view key)
            {
                if (!index)
                {
                    Error("Archetype \"{}\": an entity without \"{}\" \"{}\" is skipped", Printable(key), keys::entity, keys::global_index);
                    return false;
                }
                // Has to come before the lookup below, since a bitset's test throws for a position
                // past its end.
                if (*index >= entity::max_live_entities)
                {
                    Error("Archetype \"{}\": entity {} is skipped: indices end at {}", Printable(key), *index, entity::max_live_entities - 1);
                    return false;
                }
                if (used.test(*index))
                {
                    Error("Archetype \"{}\": entity {} is skipped: another entity has that index", Printable(key), *index);
                    return false;
                }
                used.set(*index);
                return true;
            }

        private:
            std::bitset<entity::max_entities> used;
        };

        // Puts an entity at an index chosen by the file instead of asking the world for a free
        // one. The index must have been claimed first, because its record is overwritten without a
        // check. Record and row are then made to point at each other.
        std::optional<u32> AppendSceneRow(coordinator::instance& world, archetype::instance& archetype, u32 index, std::string_view key)
        {
            vm::instance& pool = archetype.Pool(archetype.CurrentPool());
            const u32 row = pool.Append();
            if (row == vm::invalid_row)
            {
                // The failed append gives no reason, so the row count tells a full pool from a
                // failed allocation. Nothing has been written to the entity's record yet, so
                // returning here leaves it as it was.
                if (pool.RowCount() >= vm::max_rows)
                    Error("Archetype \"{}\": entity {} is skipped: the pool holds {} rows already", Printable(key), index, vm::max_rows);
                else
                    Error("Archetype \"{}\": entity {} is skipped: no memory for its row", Printable(key), index);
                return std::nullopt;
            }
            entity::info& record = world.archetype_manager.Entities()[index];
            record.archetype = &archetype;
            record.PoolDetails = {archetype.CurrentPool(), row};
            // The record and the entity in the row both start with a validation of zero, so the
            // two agree.
            record.Validation.Value = 0;
            pool.EntityAt(row) = {index, {0}};
            return row;
        }
    }

    platform::json_limits ArchetypeFileLimits()
    {
        // The element limit never falls below the size of the entity table. The value limit is the
        // largest file size divided by the size of one parsed value, so the parsed values together
        // take no more bytes than the largest file.
        return {.elements = std::max<std::size_t>(entity::max_entities, vm::PoolMappingBudget() + 1),
                .values = json_reader::max_file_size / sizeof(rapidjson::Value)};
    }

    // Writes the members only; the caller opens and closes the object around them. Every column is
    // written in pool order, so all entities of an archetype list the same members in the same
    // order, which is what lets member_columns skip its searches on load.
    void WriteEntity(pretty_writer& writer, const archetype::instance& archetype, vm::PoolDetails row, section_kind kind)
    {
        const vm::instance& pool = archetype.Pool(row.PoolKey);
        for (u32 column = 0; column < pool.ColumnCount(); ++column)
        {
            const u64 guid = pool.InfoAt(column).guid;
            const persisted_type* type = FindPersistedType(guid);
            // A column of a type no file knows keeps its place as an empty member.
            WriteKey(writer, type ? type->name : std::string_view{});
            void* element = pool.ElementAt(column, row.PoolIndex);
            // An empty object rather than nothing or null, because the reader rejects an entity
            // with a member that is not an object.
            if (!type || type->is_tag)
            {
                writer.StartObject();
                writer.EndObject();
            }
            else if (kind == section_kind::prefab && guid == archetype::prefab_guid)
            {
                // Instance lists belong to the world that holds the instances.
                ::prefab copy = *static_cast<const ::prefab*>(element);
                // Only the copy is cleared; the live component keeps its list.
                copy.PrefabInstancesGID.clear();
                WriteObject(copy, writer);
            }
            else
                WriteObject(type->At(element), writer);
        }
    }

    // Writes one element of the section: an object whose single member is named after the
    // archetype and holds an array. With two rows that array has three elements, the guid list and
    // two entities. With no rows only the list is written, which is enough to bring back the empty
    // archetype.
    void WriteArchetypeEntry(pretty_writer& writer, const archetype::instance& archetype,
                             std::span<const vm::PoolDetails> rows, section_kind kind)
    {
        writer.StartObject();
        WriteKey(writer, archetype.Name());
        writer.StartArray();

        // The list has to come first, as the reader skips whatever stands before it.
        writer.StartObject();
        writer.Key(keys::guid);
        writer.StartArray();
        for (const component::info* type : archetype.Infos()) writer.Uint64(type->guid);
        writer.EndArray();
        writer.EndObject();

        for (const vm::PoolDetails row : rows)
        {
            writer.StartObject();
            WriteEntity(writer, archetype, row, kind);
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
    }

    // Returns an empty string on success, otherwise the text of the first fault. After a fault the
    // output may hold the entries read before it, so it should not be loaded.
    std::string ReadArchetypeSection(const rapidjson::Value& section, section_kind kind, archetype_section& out)
    {
        // Entries and the entity count are added to as reading goes on, so anything left from an
        // earlier read must go first.
        out = {};
        if (!section.IsArray()) return "the section is not an array";
        rapidjson::SizeType position = 0;
        for (const rapidjson::Value& element : section.GetArray())
        {
            // Formatted only when something here is at fault.
            const auto where = [here = position++] { return fmt::format("element {}", here); };
            if (!element.IsObject()) return where() + " is not an object";
            for (const auto& member : element.GetObject())
            {
                std::string fault;
                if (IsArchetypeEntry(member))
                    fault = ReadArchetypeEntry(member, where, out);
                else if (kind == section_kind::scene && KeyOf(member.name) == keys::archetype_manager)
                    fault = ReadArchetypeManager(member.value, where, out);
                // Members that match neither case leave the text empty and are passed over, among
                // them the manager object in a prefab section.
                if (!fault.empty()) return fault;
            }
        }
        return {};
    }

    // Works out the cost without changing the world, so it belongs before the load. Signatures are
    // built by the same function the loader uses, so unknown guids are left out of both alike.
    // Needing exactly the budget passes; one mapping more gives the message.
    std::string CheckMappingBudget(const coordinator::instance& world, const archetype_section& section, bool emptied)
    {
        std::vector<archetype::planned_archetype> planned;
        planned.reserve(section.archetypes.size());
        for (const archetype_section::archetype_entry& entry : section.archetypes)
            planned.push_back({SignatureOf(world.component_manager, *entry.guids, entry.key, nullptr), !entry.entities.empty()});
        const u64 needed = world.archetype_manager.MappingsAfterLoad(planned, emptied);
        const u64 budget = vm::PoolMappingBudget();
        if (needed <= budget) return {};
        return fmt::format("its {} archetypes would take the pools to {} memory mappings, more than the {} they may use",
                           GroupedCount(section.archetypes.size()), GroupedCount(needed), GroupedCount(budget));
    }

    // Returns one pair per entity loaded: the index it was saved under and the one it has now. The
    // two are equal in a scene; in a prefab they can differ, and the first is invalid_index if
    // none was saved.
    std::vector<loaded_entity> LoadArchetypeSection(coordinator::instance& world, const archetype_section& section, section_kind kind)
    {
        std::vector<loaded_entity> loaded;
        loaded.reserve(section.entity_count);
        // Built before any row is added, so it sees only what the world held before this load.
        index_claims claims(world.archetype_manager.Entities());
        std::vector<const archetype::instance*> listed;

        for (const archetype_section::archetype_entry& entry : section.archetypes)
        {
            archetype::instance* archetype = ArchetypeOf(world, *entry.guids, entry.key);
            if (!archetype)
            {
                // ArchetypeOf has already logged why; this adds how many entities are lost with
                // it.
                if (!entry.entities.empty()) Error("Archetype \"{}\": its {} entities are skipped", Printable(entry.key), entry.entities.size());
                continue;
            }
            // Archetypes without entities are listed too, so the order handed over at the end
            // covers every entry that was found or made.
            listed.push_back(archetype);
            // Made earlier under another name (by another scene with the same components).
            if (!entry.entities.empty() && archetype->Name() != entry.key) archetype->Rename(std::string{entry.key});
            // New for each archetype, because the cached column numbers hold only for this
            // archetype's pools.
            member_columns columns;
            for (const archetype_section::entity_object& entity : entry.entities)
            {
                vm::PoolDetails row;
                u32 global_index = entity::invalid_index;
                if (kind == section_kind::scene)
                {
                    // Claimed before the row is appended, so a refused entity leaves no row
                    // behind. Success also guarantees that saved_index has a value, which the
                    // lines below read unchecked.
                    if (!claims.Claim(entity.saved_index, entry.key)) continue;
                    const std::optional<u32> appended = AppendSceneRow(world, *archetype, *entity.saved_index, entry.key);
                    if (!appended) continue;
                    row = {archetype->CurrentPool(), *appended};
                    global_index = *entity.saved_index;
                }
                else
                {
                    const std::optional<component::entity> created = archetype->CreateEntity();
                    if (!created) continue;
                    global_index = created->GlobalIndex;
                    // The world chose both the index and the place, so the row is read back from
                    // the new entity's record.
                    row = world.archetype_manager.Entities()[global_index].PoolDetails;
                }
                ReadComponents(archetype->Pool(row.PoolKey), row.PoolIndex, global_index, *entity.members, entry.key, columns);
                loaded.push_back({entity.saved_index.value_or(entity::invalid_index), global_index});
            }
        }
        // A prefab load leaves the order alone, since its archetypes only join a world that is
        // already laid out.
        if (kind == section_kind::scene) world.archetype_manager.SetListedOrder(std::move(listed));
        return loaded;
    }
}
