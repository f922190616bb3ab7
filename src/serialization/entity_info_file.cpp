/*
 * Converts the entity table to JSON and back. Saving walks the live table and streams one record
 * per entry through WriteObject, all under the same repeated key; reading goes from a parsed
 * section into a saved_table, where a record's position alone decides which entry it fills. The
 * readers report faults as text, empty for success, and the first fault ends the read. The table
 * is written to as the walk goes, so after a fault it holds a mix of read and default records.
 */
#include "serialization/entity_info_file.h"

#include "ecs/archetype_manager.h"
#include "serialization/bookkeeping_keys.h"
#include "serialization/json_members.h"
#include "serialization/logger.h"

#include <fmt/format.h>

#include <string_view>

namespace corvane::serial
{
    namespace
    {
        bool IsEntityInfo(const rapidjson::Value::Member& member)
        {
            return KeyOf(member.name) == keys::entity_info;
        }

        // A member that may be absent but, when present, must be an unsigned number of the
        // record's width.
        template <class Place>
        std::string ReadNumber(const rapidjson::Value& object, const char* key, const Place& place, u32& out)
        {
            // An absent member leaves `out` as the caller set it, which here is the default of a
            // fresh TempInfo.
            const rapidjson::Value* value = FindMember(object, key);
            if (!value) return {};
            // IsUint is false for negative numbers, for 1.0 and for anything above 4294967295, so
            // GetUint below never narrows a value.
            if (!value->IsUint()) return fmt::format("{} \"{}\" is not an unsigned 32-bit number", place(), key);
            out = value->GetUint();
            return {};
        }

        // `place` gives the record's location; it is formatted only when the record is at fault.
        template <class Place>
        std::string ReadRecord(const rapidjson::Value& record, const Place& place, entity::TempInfo& saved)
        {
            if (!record.IsObject()) return fmt::format("{} is not an object", place());
            if (const rapidjson::Value* guid = FindMember(record, keys::archetype_guid))
            {
                if (!guid->IsUint64()) return fmt::format("{} \"{}\" is not an unsigned 64-bit number", place(), keys::archetype_guid);
                saved.ArchetypeGuid = guid->GetUint64();
            }
            if (const rapidjson::Value* details = FindMember(record, keys::pool_details))
            {
                if (!details->IsObject()) return fmt::format("{} \"{}\" is not an object", place(), keys::pool_details);
                if (std::string fault = ReadNumber(*details, keys::pool_key, place, saved.PoolDetails.PoolKey); !fault.empty()) return fault;
                if (std::string fault = ReadNumber(*details, keys::pool_index, place, saved.PoolDetails.PoolIndex); !fault.empty()) return fault;
            }
            if (const rapidjson::Value* validation = FindMember(record, keys::validation))
            {
                if (!validation->IsObject()) return fmt::format("{} \"{}\" is not an object", place(), keys::validation);
                // This is the last part of a record, so its fault, or the empty string, is the
                // result for the whole record.
                return ReadNumber(*validation, keys::validation_id, place, saved.Validation.Value);
            }
            return {};
        }

        // What a record the file does not list stands for: free, in ascending order.
        entity::TempInfo UnlistedRecord(u32 index)
        {
            entity::TempInfo record;
            // Each record links to the next one and the last linkable one ends the list: were the
            // limit 4, records 0, 1 and 2 would hold 1, 2 and 3, and record 3 invalid_index.
            // Records from the limit up keep the default pool details, since they are never on the
            // free list.
            if (index < entity::max_live_entities)
                record.PoolDetails.PoolIndex = index + 1 < entity::max_live_entities ? index + 1 : entity::invalid_index;
            return record;
        }
    }

    void WriteEntityInfo(pretty_writer& writer, const archetype::manager& archetypes)
    {
        const entity::table& entities = archetypes.Entities();
        writer.StartObject();
        writer.Key(keys::all_entity_info);
        writer.StartArray();
        writer.StartObject();
        for (u32 g = 0; g < entity::max_entities; ++g)
        {
            const entity::info& record = entities[g];
            // A free entry has no archetype and is stored with GUID 0, which CompareSavedTable
            // relies on to tell free records from used ones.
            const entity::TempInfo saved{record.archetype ? record.archetype->Guid() : 0, record.PoolDetails, record.Validation};
            writer.Key(keys::entity_info);
            WriteObject(saved, writer);
        }
        writer.EndObject();
        writer.EndArray();
        writer.EndObject();
    }

    bool SaveEntityInfo(const archetype::manager& archetypes, const std::string& path)
    {
        json_writer file(path);
        WriteEntityInfo(file.writer, archetypes);
        return file.Close();
    }

    std::string ReadEntityInfo(const rapidjson::Value& section, saved_table& table)
    {
        // Filled before anything is read, so entries past the end of a short list are already free
        // records.
        for (u32 g = 0; g < entity::max_entities; ++g) table[g] = UnlistedRecord(g);
        if (!section.IsArray()) return "the section is not an array";
        rapidjson::SizeType position = 0;
        for (const rapidjson::Value& element : section.GetArray())
        {
            if (!element.IsObject()) return fmt::format("element {} is not an object", position);
            // Every element fills the table from its first record again.
            u32 index = 0;
            // The records share one key, so a lookup by name could not tell them apart; the
            // members are walked in file order instead.
            for (const auto& member : element.GetObject())
            {
                // Members with other names are skipped without moving `index`, so they do not
                // shift the records after them.
                if (!IsEntityInfo(member)) continue;
                // Tested before the record is read, so a surplus record is neither checked nor
                // stored. The break leaves only this element; a later one is still read.
                if (index == entity::max_entities)
                {
                    Warn("\"{}\" element {}: records past the {} of the entity table are ignored", keys::all_entity_info, position, entity::max_entities);
                    break;
                }
                // Starts from defaults rather than from table[index], so a listed record that
                // lacks its pool details does not inherit the ascending link of an unlisted one.
                entity::TempInfo saved;
                const auto place = [position, index] { return fmt::format("element {} record {}", position, index); };
                if (std::string fault = ReadRecord(member.value, place, saved); !fault.empty()) return fault;
                table[index++] = saved;
            }
            ++position;
        }
        return {};
    }
}
