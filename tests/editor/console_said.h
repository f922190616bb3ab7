#pragma once
#include "editor/imgui_system.h"
#include "editor/editor_logger.h"
#include "editor/terminal/terminal.h"

#include <string>
#include <string_view>
#include <vector>

namespace editor_test
{
    // The editor console's messages that hold `text`, and `also` too when it is given, oldest
    // first: tests count them before and after a step to see what the step said.
    inline std::vector<std::string> ConsoleSaid(const imgui_system& ed, std::string_view text, std::string_view also = {})
    {
        std::vector<std::string> said;
        for (const auto& message : ed.Console().terminal->Messages())
            if (message.text.find(text) != std::string::npos && message.text.find(also) != std::string::npos) said.push_back(message.text);
        return said;
    }
}
