#pragma once

#include "persist/motordb/xml/MotorRecords.h"

#include <string>
#include <vector>

namespace jov::persist::motordb {

/// Whether two names are the same without regard to the case of ASCII letters: the same length
/// in bytes, and each pair of bytes equal after upper-casing a to z.
bool NamesEqualNoCase(const std::string& a, const std::string& b);

/// Merges a loaded list into a target list: a loaded manufacturer that the target lacks (by
/// NamesEqualNoCase) is appended with all its motors; into one it has, the loaded motors whose
/// names it lacks are appended. Entries already in the target win, the target's order does not
/// change, and what is new goes to the end.
void MergeManufacturerLists(std::vector<motordbio::MotorManufacturer> loaded,
                            std::vector<motordbio::MotorManufacturer>& target);

}  // namespace jov::persist::motordb
