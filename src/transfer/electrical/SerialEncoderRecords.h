#pragma once

#include <string>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::drive::transfer::electrical {

// Where the drive keeps what a serial encoder's layout word has no room for: the maker texts and
// the BiSS serial format. Before protocol index 15 they are parameters of the set-up data (object
// 36) and the second motor data (object 45); up to index 25 fields of the user storage record; from
// 26 on blocks of the shared storage record. The records are those of object 147 in the cache.
struct SerialEncoderTexts {
    std::string manufacturer;
    std::string model;  // kept from index 26 on only
};

// False, texts unchanged, when the cache cannot give them.
bool ReadSerialEncoderTexts(config::CacheEditor& editor, int versionIndex, SerialEncoderTexts& texts);
// False when a text does not fit its place or the cache refuses it; the record is then unchanged.
bool WriteSerialEncoderTexts(config::CacheEditor& editor, int versionIndex, const SerialEncoderTexts& texts);

// The BiSS serial format (the encoder maker's data format, 0 to 13). Reading gives false when
// there is none stored.
bool ReadBissSerialFormat(config::CacheEditor& editor, int versionIndex, int& format);
bool WriteBissSerialFormat(config::CacheEditor& editor, int versionIndex, int format);

}  // namespace jov::motion::drive::transfer::electrical
