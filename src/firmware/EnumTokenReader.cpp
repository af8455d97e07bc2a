#include "firmware/EnumTokenReader.h"

#include <string>

#include "firmware/AsciiClasses.h"

namespace jov::motion::host::FWDownload {
namespace {

bool IsKeywordCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '/';
}
char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

void ReadEnumToken(std::istream& stream, std::int32_t& value, KeywordTable keywords, std::ostream& diagnostics)
{
    using Traits = std::istream::traits_type;
    if (Traits::eq_int_type(stream.peek(), Traits::eof())) {
        stream.setstate(std::ios::failbit);
        return;
    }
    while (IsSpace(stream.peek())) {
        stream.get();
    }

    std::string keyword;
    for (int next = stream.get(); !Traits::eq_int_type(next, Traits::eof()); next = stream.get()) {
        const char c = Traits::to_char_type(next);
        if (IsSpace(next) || c == ';' || c == ',') {
            break;
        }
        if (!IsKeywordCharacter(c)) {
            stream.unget();
            stream.setstate(std::ios::failbit);
            diagnostics << "Encountered invalid character " << c << " while parsing enumeration.\n";
            return;
        }
        keyword += ToUpper(c);
    }

    for (const EnumKeyword& entry : keywords) {
        if (entry.keyword == keyword) {
            value = entry.value;
            stream.clear();
            return;
        }
    }
    diagnostics << keyword << " is not a valid enumeration.\n";
    stream.setstate(std::ios::failbit);
}

}  // namespace jov::motion::host::FWDownload
