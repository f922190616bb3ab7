#include "serialization/entity_info_file.h"

#include "ecs/archetype_manager.h"
#include "serialization/bookkeeping_keys.h"

#include <fmt/format.h>

#include <string_view>

namespace corvane::serial
{
    namespace
    {
        const rapidjson::Value* FindMember(const rapidjson::Value& object, const char* key)
        {
            const auto found = object.FindMember(key);
            return found == object.MemberEnd() ? nullptr : &found->value;
        }

        bool IsEntityInfo(const rapidjson::Value::Member& member)
        {
            return std::string_view{member.name.GetString(), member.name.GetStringLength()} == keys::entity_info;
        }

        // An object member that may be absent but, when present, must be an unsigned number of
        // the record's width.
        std::string CheckNumber(const rapidjson::Value& object, const char* key, bool wide, std::string_view where)
        {
            const rapidjson::Value* value = FindMember(object, key);
            if (!value || (wide ? value->IsUint64() : value->IsUint())) return {};
            return fmt::format("{} \"{}\" is not an unsigned {}-bit number", where, key, wide ? 64 : 32);
        }

        std::string CheckObject(const rapidjson::Value& object, const char* key, std::string_view where,
                                std::initializer_list<const char*> numbers)
        {
            const rapidjson::Value* value = FindMember(object, key);
            if (!value) return {};
            if (!value->IsObject()) return fmt::format("{} \"{}\" is not an object", where, key);
            for (const char* number : numbers)
                if (std::string fault = CheckNumber(*value, number, false, where); !fault.empty()) return fault;
            return {};
        }

        std::string CheckRecord(const rapidjson::Value& record, std::string_view where)
        {
            if (!record.IsObject()) return fmt::format("{} is not an object", where);
            if (std::string fault = CheckNumber(record, keys::archetype_guid, true, where); !fault.empty()) return fault;
            if (std::string fault = CheckObject(record, keys::pool_details, where, {keys::pool_key, keys::pool_index}); !fault.empty()) return fault;
            return CheckObject(record, keys::validation, where, {keys::validation_id});
        }

        void ReadNumber(const rapidjson::Value& object, const char* key, u32& out)
        {
            if (const rapidjson::Value* value = FindMember(object, key)) out = value->GetUint();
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

    std::string CheckEntityInfoSection(const rapidjson::Value& section)
    {
        if (!section.IsArray()) return "the section is not an array";
        rapidjson::SizeType position = 0;
        for (const rapidjson::Value& element : section.GetArray())
        {
            if (!element.IsObject()) return fmt::format("element {} is not an object", position);
            u32 record = 0;
            for (const auto& member : element.GetObject())
            {
                if (!IsEntityInfo(member)) continue;
                const std::string where = fmt::format("element {} record {}", position, record++);
                if (std::string fault = CheckRecord(member.value, where); !fault.empty()) return fault;
            }
            ++position;
        }
        return {};
    }

    std::unique_ptr<saved_table> ReadEntityInfo(const rapidjson::Value& section)
    {
        auto table = std::make_unique<saved_table>();
        for (const rapidjson::Value& element : section.GetArray())
        {
            // Every element fills the table from its first record again.
            u32 index = 0;
            for (const auto& member : element.GetObject())
            {
                if (!IsEntityInfo(member)) continue;
                if (index == entity::max_entities) break;
                entity::TempInfo& saved = (*table)[index++];
                const rapidjson::Value& record = member.value;
                if (const rapidjson::Value* guid = FindMember(record, keys::archetype_guid)) saved.ArchetypeGuid = guid->GetUint64();
                if (const rapidjson::Value* details = FindMember(record, keys::pool_details))
                {
                    ReadNumber(*details, keys::pool_key, saved.PoolDetails.PoolKey);
                    ReadNumber(*details, keys::pool_index, saved.PoolDetails.PoolIndex);
                }
                if (const rapidjson::Value* validation = FindMember(record, keys::validation))
                    ReadNumber(*validation, keys::validation_id, saved.Validation.Value);
            }
        }
        return table;
    }
}
