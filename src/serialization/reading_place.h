#pragma once
#include "ecs/types.h"

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace corvane::serial
{
    // While it lives, the entity and component whose JSON is read on this thread: messages about
    // a value found there say where it lies. Places nest; the innermost is in force.
    class reading_place
    {
    public:
        reading_place(u32 entity, std::string_view component, const rapidjson::Value& json);
        ~reading_place();
        reading_place(const reading_place&) = delete;
        reading_place& operator=(const reading_place&) = delete;

        // The place in force; null outside any entity.
        static const reading_place* Current() noexcept;

        const u32 entity;
        const std::string_view component;
        const rapidjson::Value& json;

    private:
        const reading_place* m_outer;
    };

    // "entity 7, component "Transform"" for the place in force (the component's name escaped);
    // empty outside any entity.
    std::string ShownPlace();
}
