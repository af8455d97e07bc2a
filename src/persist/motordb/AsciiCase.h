#pragma once

namespace jov::persist::motordb {

// Upper case of an ASCII letter; every other byte, UTF-8 included, stays as it is. Names are
// matched without regard to the case of their ASCII letters only.
inline char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace jov::persist::motordb
