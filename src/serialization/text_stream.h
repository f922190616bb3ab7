#pragma once
#include <rapidjson/reader.h>

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::serial
{
    // A whole file's text in memory, read by the JSON parser. The byte at `end` must be a NUL,
    // which the parser takes for the end of the text, as it does a NUL inside it.
    //
    // With `stop` given, it is asked whether to stop each time the parse has passed another
    // bytes_between_checks of text (a few milliseconds of parsing); when it says so the stream
    // jumps to its end, so the parser meets the NUL at once. The check is made between tokens,
    // where the whitespace before each is skipped: checking in Take, on every character, would
    // slow the whole parse by a third, so one token (a string of megabytes) is read whole.
    struct text_stream
    {
        using Ch = char;
        static constexpr std::size_t bytes_between_checks = std::size_t{256} << 10;

        const char* begin;
        const char* current;
        const char* end;
        bool (*stop)() = nullptr;
        const char* fence = NextFence(begin, end);
        bool stopped = false;
        std::size_t stopped_at = 0;

        char Peek() const { return *current; }
        char Take()
        {
            const char c = *current;
            if (current != end) ++current;
            return c;
        }
        std::size_t Tell() const { return static_cast<std::size_t>(current - begin); }

        void PassFence()
        {
            if (stop && stop())
            {
                stopped = true;
                stopped_at = Tell();
                current = end;
            }
            fence = NextFence(current, end);
        }

        // The last bytes_between_checks of text are parsed without a check, so a file no longer
        // than that is read whole and a quit request stops what would follow it instead. A fence
        // past the NUL is never reached.
        static const char* NextFence(const char* from, const char* end)
        {
            return static_cast<std::size_t>(end - from) > bytes_between_checks ? from + bytes_between_checks : end + 1;
        }

        // Never written to; the parser asks for these only of streams it parses in place.
        char* PutBegin() { return nullptr; }
        void Put(char) {}
        void Flush() {}
        std::size_t PutEnd(char*) { return 0; }
    };

    // The engine's files are pretty-printed: most of their bytes are indentation, so spaces are
    // skipped sixteen at a time.
    inline const char* SkipJsonWhitespace(const char* p, const char* end)
    {
        auto is_space = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
#if defined(__SSE2__)
        const __m128i space = _mm_set1_epi8(' ');
        const __m128i newline = _mm_set1_epi8('\n');
        const __m128i carriage_return = _mm_set1_epi8('\r');
        const __m128i tab = _mm_set1_epi8('\t');
        for (; end - p >= 16; p += 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i spaces = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, space), _mm_cmpeq_epi8(bytes, newline)),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, carriage_return), _mm_cmpeq_epi8(bytes, tab)));
            const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(spaces)) & 0xFFFFu;
            if (others != 0) return p + __builtin_ctz(others);
        }
#endif
        while (p != end && is_space(*p)) ++p;
        return p;
    }
}

namespace rapidjson
{
    template <>
    struct StreamTraits<corvane::serial::text_stream>
    {
        enum { copyOptimization = 1 };
    };

    template <>
    inline void SkipWhitespace(corvane::serial::text_stream& is)
    {
        is.current = corvane::serial::SkipJsonWhitespace(is.current, is.end);
        if (is.current >= is.fence) [[unlikely]] is.PassFence();
    }
}
