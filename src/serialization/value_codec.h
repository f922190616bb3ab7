#pragma once
#include "serialization/json_writer.h"

#include <rapidjson/document.h>
#include <rttr/type>

namespace corvane::serial
{
    // How a type that reflection knows but that has no reflected properties and no text form
    // (component signatures, four-float vectors) is written and read, so that it survives a save.
    struct value_codec
    {
        // `value` holds the type itself.
        void (*Write)(const rttr::variant& value, pretty_writer& writer);
        // `target` holds the type itself or a reference wrapper to the member to fill. False, with
        // the target unchanged, when the JSON is not of the codec's shape.
        bool (*Read)(const rapidjson::Value& json, rttr::variant& target);
        rttr::variant (*MakeDefault)();
    };

    // Null for types without a codec.
    const value_codec* FindValueCodec(const rttr::type& type);
}
