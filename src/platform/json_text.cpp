/*
 * Turns JSON text into a rapidjson document and words the reason when it can't. Parser events go
 * through a depth-counting handler into the document, and a failed parse leaves it null and
 * returns a message.
 */
#include "platform/json_text.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace corvane::platform
{
    std::string ParseJsonText(rapidjson::Document& document, std::string_view text)
    {
        limited_json_handler handler{document};
        rapidjson::ParseResult result;
        auto parse = [&](rapidjson::Document&) {
            rapidjson::MemoryStream bytes(text.data(), text.size());
            rapidjson::Reader reader;
            result = reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(bytes, handler);
            return !result.IsError();
        };
        // Populate takes the finished root off the document's stack only when the callback returns
        // true; a failed parse would otherwise keep the old value, hence the SetNull calls below.
        document.Populate(parse);
        // Tested first because a refusal by the handler reaches `result` only as a generic
        // termination error. 128 nested arrays pass; the 129th stops here.
        if (handler.too_deep)
        {
            document.SetNull();
            return fmt::format("values nest deeper than {} levels (at byte {})", max_json_depth, result.Offset());
        }
        if (result.IsError())
        {
            document.SetNull();
            return ParseFault(result, text);
        }
        return {};
    }

    namespace
    {
        // Where the UTF-8 check would copy what it reads: nothing is kept.
        struct discard
        {
            using Ch = char;
            void Put(char) {}
        };
    }

    bool FitsJsonText(std::string_view text)
    {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        discard out;
        // A sequence cut short at the end fails too: past the last byte the stream yields 0, which
        // continues no sequence.
        while (bytes.Tell() < text.size())
            if (!rapidjson::UTF8<>::Validate(bytes, out)) return false;
        return true;
    }

    std::string ParseFault(const rapidjson::ParseResult& result, std::string_view text)
    {
        if (result.Offset() == 0 && text.starts_with("\xEF\xBB\xBF"))
            return "it starts with a UTF-8 byte-order mark (bytes EF BB BF), which JSON files must not have: save it as UTF-8 without one";
        return fmt::format("{} (at byte {})", rapidjson::GetParseError_En(result.Code()), result.Offset());
    }
}
