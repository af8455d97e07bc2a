#pragma once

namespace jov::motion::host::FWDownload {

// ASCII tests for the package's texts: <cctype> would be undefined for the negative chars of
// bytes above 0x7F, and depends on the locale. Take a char or a stream's int (EOF is none).
constexpr bool IsSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}
constexpr bool IsLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace jov::motion::host::FWDownload
