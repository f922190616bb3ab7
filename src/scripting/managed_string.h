#pragma once
#include "scripting/mono_fwd.h"

#include <string>

namespace corvane::mono
{
    // The UTF-8 text of a string from a script; a null string (or one that cannot be
    // converted) reads as empty. The runtime's copy is freed before returning.
    std::string FromManaged(MonoString* text);

    // A new string of the current domain holding `text`, embedded zeros included.
    MonoString* ToManaged(const std::string& text);
}
