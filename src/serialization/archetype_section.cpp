#include "serialization/archetype_section.h"

#include "components/hierarchy.h"
#include "ecs/archetype.h"
#include "ecs/coordinator.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/component_instance.h"
#include "serialization/json_reader.h"
#include "serialization/logger.h"

#include <fmt/format.h>

#include <bitset>
#include <cstring>
#include <string_view>

namespace corvane::serial
{
    namespace
    {
        std::string_view Key(const rapidjson::Value& name)
        {
            return {name.GetString(), name.GetStringLength()};
        }

        void WriteKey(pretty_writer& writer, std::string_view key)
        {
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        }

        const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* key)
        {
            const auto found = object.FindMember(key);
            return found == object.MemberEnd() ? nullptr : &found->value;
        }

        // The element of an archetype entry that names its components: a "Guid" member holding
        // an array. Elements before it carry nothing the loader reads.
        const rapidjson::Value* GuidList(const rapidjson::Value& element)
        {
            const rapidjson::Value* guids = FindMember(element, keys::guid);
            return guids && guids->IsArray() ? guids : nullptr;
        }

        bool IsArchetypeEntry(const rapidjson::Value::Member& member)
        {
            return member.value.IsArray() && member.name.GetStringLength() != 0;
        }

        std::string CheckEntity(const rapidjson::Value& entity, std::string_view where)
        {
            for (const auto& member : entity.GetObject())
            {
                if (!member.value.IsObject())
                    return fmt::format("{} member \"{}\" is not an object", where, Key(member.name));
            }
            if (const rapidjson::Value* own = FindMember(entity, keys::entity))
            {
                const rapidjson::Value* index = FindMember(*own, keys::global_index);
                if (index && !index->IsUint())
                    return fmt::format("{} \"{}\" is not an unsigned 32-bit number", where, keys::global_index);
            }
            return {};
        }

        std::string CheckArchetypeEntry(const rapidjson::Value::Member& entry, std::string_view where)
        {
            bool named = false;
            rapidjson::SizeType position = 0;
            for (const rapidjson::Value& element : entry.value.GetArray())
            {
                const std::string here = fmt::format("{} \"{}\" element {}", where, Key(entry.name), position++);
                if (!element.IsObject()) return here + " is not an object";
                if (named)
                {
                    if (std::string fault = CheckEntity(element, here); !fault.empty()) return fault;
                    continue;
                }
                const rapidjson::Value* guids = FindMember(element, keys::guid);
                if (!guids) continue;
                if (!guids->IsArray()) return fmt::format("{} \"{}\" is not an array", here, keys::guid);
                for (const rapidjson::Value& guid : guids->GetArray())
                    if (!guid.IsUint64()) return fmt::format("{} \"{}\" holds a value that is not an unsigned 64-bit number", here, keys::guid);
                named = true;
            }
            return {};
        }

        std::string CheckArchetypeManager(const rapidjson::Value& value, std::string_view where)
        {
            if (!value.IsObject()) return fmt::format("{} \"{}\" is not an object", where, keys::archetype_manager);
            const rapidjson::Value* head = FindMember(value, keys::entity_head);
            if (head && !head->IsUint())
                return fmt::format("{} \"{}\" is not an unsigned 32-bit number", where, keys::entity_head);
            return {};
        }

        // The archetype with exactly the listed components, made when the world lacks it. Built
        // from the component list rather than the bare signature, so an archetype the world could
        // hold (up to a pool's columns) always comes back.
        archetype::instance* ArchetypeOf(coordinator::instance& world, const rapidjson::Value& guids, std::string_view key)
        {
            const component::manager& registry = world.component_manager;
            tools::bits signature;
            std::vector<const component::info*> infos;
            for (const rapidjson::Value& guid : guids.GetArray())
            {
                const component::info* type = registry.FindInfo(guid.GetUint64());
                if (!type)
                {
                    Logger().warn("Archetype \"{}\": component guid {:#x} names no registered type; its column is left out", key, guid.GetUint64());
                    continue;
                }
                signature.SetBit(type->uid);
                infos.push_back(type);
            }
            archetype::manager& archetypes = world.archetype_manager;
            if (archetype::instance* found = archetypes.FindArchetype(signature)) return found;
            archetype::instance* created = archetypes.CreateArchetype(infos, signature, std::string{key});
            if (!created) Logger().error("Archetype \"{}\" not loaded: its component list is refused", key);
            return created;
        }

        // The whole object read from the file replaces the component, so a second member of the
        // same type must not merge into the first.
        void ResetElement(const component::info& type, void* element)
        {
            if (type.Destructor) type.Destructor(element);
            std::memset(element, 0, type.size);
            if (type.Constructor) type.Constructor(element);
        }

        void ReadComponents(const vm::instance& pool, u32 row, const rapidjson::Value& entity, std::string_view key)
        {
            // Pools hold at most 64 columns, so one word remembers which were read.
            u64 read_columns = 0;
            for (const auto& member : entity.GetObject())
            {
                const std::string_view name = Key(member.name);
                const persisted_type* type = FindPersistedType(name);
                if (!type)
                {
                    if (!name.empty()) Logger().warn("Archetype \"{}\": member \"{}\" names no component type; skipped", key, name);
                    continue;
                }
                if (type->guid == component::entity::typedef_v.guid || type->is_tag) continue;
                const int column = pool.FindColumn(type->guid);
                if (column < 0) continue;

                void* element = pool.ElementAt(static_cast<u32>(column), row);
                const u64 bit = u64{1} << column;
                if (read_columns & bit) ResetElement(pool.InfoAt(static_cast<u32>(column)), element);
                read_columns |= bit;
                ReadObject(type->At(element), member.value);
            }
        }

        u32 SavedIndex(const rapidjson::Value& entity)
        {
            const rapidjson::Value* own = FindMember(entity, keys::entity);
            const rapidjson::Value* index = own ? FindMember(*own, keys::global_index) : nullptr;
            return index ? index->GetUint() : entity::invalid_index;
        }

        // Scene entities keep the index the file gives them, so the file must not hand one out
        // twice or name a record the free list could never reach.
        class index_claims
        {
        public:
            explicit index_claims(const entity::table& entities)
            {
                for (u32 g = 0; g < entity::max_entities; ++g)
                    if (entities[g].archetype) used.set(g);
            }

            bool Claim(u32 index, std::string_view key)
            {
                if (index == entity::invalid_index)
                {
                    Logger().error("Archetype \"{}\": an entity without \"{}\" \"{}\" is skipped", key, keys::entity, keys::global_index);
                    return false;
                }
                if (index >= entity::max_live_entities)
                {
                    Logger().error("Archetype \"{}\": entity {} is skipped: indices end at {}", key, index, entity::max_live_entities - 1);
                    return false;
                }
                if (used.test(index))
                {
                    Logger().error("Archetype \"{}\": entity {} is skipped: another entity has that index", key, index);
                    return false;
                }
                used.set(index);
                return true;
            }

        private:
            std::bitset<entity::max_entities> used;
        };

        std::optional<u32> AppendSceneRow(coordinator::instance& world, archetype::instance& archetype, u32 index, std::string_view key)
        {
            vm::instance& pool = archetype.Pool(archetype.CurrentPool());
            const u32 row = pool.Append();
            if (row == vm::invalid_row)
            {
                Logger().error("Archetype \"{}\": entity {} is skipped: the pool holds {} rows already", key, index, vm::max_rows);
                return std::nullopt;
            }
            entity::info& record = world.archetype_manager.Entities()[index];
            record.archetype = &archetype;
            record.PoolDetails = {archetype.CurrentPool(), row};
            record.Validation.Value = 0;
            pool.EntityAt(row) = {index, {0}};
            return row;
        }
    }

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
            if (!type || type->is_tag)
            {
                writer.StartObject();
                writer.EndObject();
            }
            else if (kind == section_kind::prefab && guid == archetype::prefab_guid)
            {
                // Instance lists belong to the world that holds the instances.
                ::prefab copy = *static_cast<const ::prefab*>(element);
                copy.PrefabInstancesGID.clear();
                WriteObject(copy, writer);
            }
            else
                WriteObject(type->At(element), writer);
        }
    }

    void WriteArchetypeEntry(pretty_writer& writer, const archetype::instance& archetype,
                             std::span<const vm::PoolDetails> rows, section_kind kind)
    {
        writer.StartObject();
        WriteKey(writer, archetype.Name());
        writer.StartArray();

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

    std::string CheckArchetypeSection(const rapidjson::Value& section, section_kind kind)
    {
        if (!section.IsArray()) return "the section is not an array";
        rapidjson::SizeType position = 0;
        for (const rapidjson::Value& element : section.GetArray())
        {
            const std::string where = fmt::format("element {}", position++);
            if (!element.IsObject()) return where + " is not an object";
            for (const auto& member : element.GetObject())
            {
                std::string fault;
                if (IsArchetypeEntry(member))
                    fault = CheckArchetypeEntry(member, where);
                else if (kind == section_kind::scene && Key(member.name) == keys::archetype_manager)
                    fault = CheckArchetypeManager(member.value, where);
                if (!fault.empty()) return fault;
            }
        }
        return {};
    }

    u32 CountEntityObjects(const rapidjson::Value& section)
    {
        u32 count = 0;
        if (!section.IsArray()) return count;
        for (const rapidjson::Value& element : section.GetArray())
        {
            if (!element.IsObject()) continue;
            for (const auto& member : element.GetObject())
            {
                if (!IsArchetypeEntry(member)) continue;
                bool named = false;
                for (const rapidjson::Value& item : member.value.GetArray())
                {
                    if (named) ++count;
                    else named = item.IsObject() && GuidList(item);
                }
            }
        }
        return count;
    }

    archetype_section_result LoadArchetypeSection(coordinator::instance& world, const rapidjson::Value& section, section_kind kind)
    {
        archetype_section_result result;
        index_claims claims(world.archetype_manager.Entities());

        for (const rapidjson::Value& element : section.GetArray())
        {
            for (const auto& member : element.GetObject())
            {
                const std::string_view key = Key(member.name);
                if (!IsArchetypeEntry(member))
                {
                    if (kind == section_kind::scene && key == keys::archetype_manager)
                    {
                        if (const rapidjson::Value* head = FindMember(member.value, keys::entity_head))
                            result.saved_head = head->GetUint();
                    }
                    continue;
                }

                archetype::instance* archetype = nullptr;
                bool named = false;
                for (const rapidjson::Value& item : member.value.GetArray())
                {
                    if (!named)
                    {
                        const rapidjson::Value* guids = GuidList(item);
                        if (!guids) continue;
                        named = true;
                        archetype = ArchetypeOf(world, *guids, key);
                        continue;
                    }
                    if (!archetype) continue;

                    const u32 saved_index = SavedIndex(item);
                    vm::PoolDetails row;
                    u32 global_index = entity::invalid_index;
                    if (kind == section_kind::scene)
                    {
                        if (!claims.Claim(saved_index, key)) continue;
                        const std::optional<u32> appended = AppendSceneRow(world, *archetype, saved_index, key);
                        if (!appended) continue;
                        row = {archetype->CurrentPool(), *appended};
                        global_index = saved_index;
                    }
                    else
                    {
                        const std::optional<component::entity> created = archetype->CreateEntity();
                        if (!created) continue;
                        global_index = created->GlobalIndex;
                        row = world.archetype_manager.Entities()[global_index].PoolDetails;
                    }
                    ReadComponents(archetype->Pool(row.PoolKey), row.PoolIndex, item, key);
                    result.entities.push_back({saved_index, global_index});
                }
            }
        }
        return result;
    }
}
