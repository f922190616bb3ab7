#pragma once
#include <string>

namespace corvane::serial
{
    // While it lives, the "NaN", "Infinity" and "-Infinity" values read on this thread are
    // counted, and when it ends one line names the file, how many there were and where the first
    // was: a level whose positions are not numbers loads without a complaint otherwise, and
    // shows nothing. Tallies nest; the innermost counts.
    class non_finite_tally
    {
    public:
        explicit non_finite_tally(std::string file);
        ~non_finite_tally();
        non_finite_tally(const non_finite_tally&) = delete;
        non_finite_tally& operator=(const non_finite_tally&) = delete;

        std::size_t Count() const noexcept { return m_count; }

    private:
        friend void NoteNonFinite();

        std::string m_file;
        std::size_t m_count = 0;
        // Where the first value was met.
        std::string m_first;
        non_finite_tally* m_outer;
    };

    // One value read as NaN or an infinity, at the reading place in force.
    void NoteNonFinite();
}
