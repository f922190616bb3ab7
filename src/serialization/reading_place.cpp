/*
 * Keeps a per-thread stack of reading places, linked through m_outer, from which ShownPlace words
 * the innermost for messages.
 */
#include "serialization/reading_place.h"

#include "serialization/logger.h"

namespace corvane::serial
{
    namespace
    {
        thread_local const reading_place* current_place = nullptr;
    }

    reading_place::reading_place(u32 entity, std::string_view component, const rapidjson::Value& json)
        : entity(entity)
        , component(component)
        , json(json)
        , m_outer(current_place)
    {
        current_place = this;
    }

    // Places must end in reverse order of their making, as scoped locals do, or current_place
    // would point to a dead one.
    reading_place::~reading_place() { current_place = m_outer; }

    const reading_place* reading_place::Current() noexcept { return current_place; }

    std::string ShownPlace()
    {
        const reading_place* place = current_place;
        if (!place) return {};
        return "entity " + std::to_string(place->entity) + ", component \"" + Printable(place->component) + "\"";
    }
}
