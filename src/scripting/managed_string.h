#pragma once
#include "scripting/mono_fwd.h"

#include <string>

namespace corvane::mono
{
    // The UTF-8 text of a string from a script, every character of it: embedded zeros are kept,
    // and a lone surrogate (half of a pair) reads as U+FFFD. A null string reads as empty.
    std::string FromManaged(MonoString* text);

    // A new string of the current domain holding `text`, embedded zeros included.
    MonoString* ToManaged(const std::string& text);
}
