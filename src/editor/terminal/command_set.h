#pragma once
#include <string>
#include <vector>

namespace corvane::editor::term
{
    class terminal;

    // What a terminal runs typed lines through. Words are the line split at single blanks
    // (so several blanks give empty words); word 0 is the command's name.
    class command_set
    {
    public:
        virtual ~command_set() = default;

        // The command names, sorted.
        virtual std::vector<std::string> CommandNames() const = 0;
        // False when no command has that name.
        virtual bool Run(terminal& term, const std::vector<std::string>& words) = 0;
        // Suggestions for the last word of a line whose command is word 0.
        virtual std::vector<std::string> Complete(terminal& term, const std::vector<std::string>& words) = 0;
        // The terminal whose messages this set writes to; set by the terminal itself.
        virtual void Attach(terminal* term) = 0;
    };

    std::vector<std::string> SplitWords(const std::string& line);
}
