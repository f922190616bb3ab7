#pragma once
#include "ecs/fwd.h"

#include <rapidjson/document.h>

#include <vector>

namespace corvane::serial
{
    struct persisted_type;

    // Reads components of one type from JSON into their elements in a pool. Plain members
    // (numbers and booleans, and classes made only of them) are decoded straight into the
    // element's bytes; the rest (strings, containers, codecs, enumerations) go through
    // reflection, as ReadObject would read them. Either way the element ends up as ReadObject
    // would leave it, with the same warnings.
    class element_reader
    {
    public:
        struct step;

        element_reader(const persisted_type& type, const component::info& info);
        ~element_reader();
        element_reader(const element_reader&) = delete;
        element_reader& operator=(const element_reader&) = delete;

        // `element` holds a constructed component of this reader's type.
        void Read(void* element, const rapidjson::Value& json) const;

        // How many members (at any depth) are decoded straight into the element.
        unsigned DirectMembers() const noexcept { return m_direct_members; }

    private:
        const persisted_type& m_type;
        std::vector<step> m_steps;
        bool m_names_distinct = true;
        unsigned m_direct_members = 0;
    };

    // The reader of a component type, made on first use and kept for the whole program.
    const element_reader& ElementReaderFor(const persisted_type& type, const component::info& info);
}
