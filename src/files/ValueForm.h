#pragma once

#include <string>

namespace jov::motion::persist {

/// How a project-file key holds its value: the typed cache access that reads and writes the
/// parameter, and the text in the file.
enum class ValueForm {
    I16,        ///< signed 16-bit, decimal
    U16,        ///< unsigned 16-bit, decimal
    Count16,    ///< unsigned 16-bit entry count, decimal (the three PDO count keys)
    I32,        ///< signed 32-bit, decimal
    U32,        ///< unsigned 32-bit, decimal
    F32,        ///< float, general notation with 9 significant digits
    F64,        ///< double, general notation with 17 significant digits
    U64,        ///< unsigned 64-bit, decimal
    Text,       ///< the text itself
    F64Scaled,  ///< double as F64; reading applies the full-scale rule and the legacy factors
    I32Raw,     ///< the raw fixed-point integer of a double parameter, decimal
    Stamp,      ///< never written; ignored when read
};

/// File codes: how the value is held in the file.
enum FileCode : int {
    kFileNone = 0,
    kFileCount = 1,
    kFileI16 = 2,
    kFileU16 = 3,
    kFileI32 = 4,
    kFileU32 = 5,
    kFileF32 = 6,
    kFileF64 = 7,
    kFileU64 = 8,
    kFileFixedPoint = 9,  ///< F64Scaled and I32Raw; the cache code tells them apart
    kFileText = 10,
    kFileStamp = 11,
};

/// Cache codes: which typed access of the cache editor reads and writes the parameter.
/// 0 and 2 both mean signed 16-bit, 1 and 3 unsigned 16-bit.
enum CacheCode : int {
    kCacheI16Empty = 0,
    kCacheU16Count = 1,
    kCacheI16 = 2,
    kCacheU16 = 3,
    kCacheI32 = 4,
    kCacheU32 = 5,
    kCacheF32 = 6,
    kCacheF64 = 7,
    kCacheU64 = 8,
    kCacheStamp = 9,
    kCacheText = 10,
};

/// One parameter's entry in the key map. An empty key (both codes 0) means the file does not
/// carry the parameter.
struct KeyEntry {
    std::string key;
    int fileCode = kFileNone;
    int cacheCode = kCacheI16Empty;

    bool IsEmpty() const noexcept { return key.empty(); }
};

KeyEntry MakeKeyEntry(const std::string& key, ValueForm form);

/// The form of a non-empty entry (by its codes); I16 for an empty one.
ValueForm FormOf(const KeyEntry& entry);

/// The form's name as the key tables write it: "i16", "u16", "f64 scaled", ...
const char* FormName(ValueForm form);

}  // namespace jov::motion::persist
