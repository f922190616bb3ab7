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
    struct text_stream
    {
        using Ch = char;

        const char* begin;
        const char* current;
        const char* end;

        char Peek() const { return *current; }
        char Take()
        {
            const char c = *current;
            if (current != end) ++current;
            return c;
        }
        std::size_t Tell() const { return static_cast<std::size_t>(current - begin); }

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
    }
}
