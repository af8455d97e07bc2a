#pragma once

#include <istream>
#include <string>

namespace jov::motion::drivesim {

class MemoryObjectStore;

// Adds the objects of a text list to a store. One object a line:
//
//     <index> <sub-index> <size> <access> [<value byte> ...]
//
// index and sub-index in decimal or in hexadecimal with "0x"; size in bytes;
// access "ro", "wo" or "rw"; value bytes in hexadecimal, at most size of them,
// the rest zero. Blank lines and text after "#" are ignored. Throws
// std::runtime_error "<name>:<line>: <what is wrong>" at the first bad line;
// the objects of the lines before it are added.
void LoadObjectList(std::istream& input, const std::string& name, MemoryObjectStore& store);

}  // namespace jov::motion::drivesim
