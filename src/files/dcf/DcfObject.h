#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jov::motion::files::dcf {

// CiA 301 object codes and data types the device configuration file uses.
namespace object_code {
constexpr int kDefType = 5;
constexpr int kVar = 7;
constexpr int kRecord = 9;
}  // namespace object_code

namespace data_type {
constexpr int kUnsigned8 = 0x0005;
constexpr int kUnsigned32 = 0x0007;
constexpr int kVisibleString = 0x0009;
constexpr int kOctetString = 0x000A;
constexpr int kControlLoopParameters = 0x0040;
constexpr int kControlBoardParameters = 0x0041;
}  // namespace data_type

// Access-type codes, indexes into DcfAccessTypeNames.
enum class DcfAccess : int { ReadOnly = 0, ReadWrite = 1, Const = 2 };

// One value of an object: a sub-index of a record, or the single value of a VAR object. A field
// that is not set is not written.
struct DcfSubObject {
    int subIndex = 0;
    std::string name;
    int objectType = object_code::kVar;
    std::optional<int> dataType;
    DcfAccess access = DcfAccess::ReadOnly;
    std::optional<std::string> parameterValue;
    std::optional<std::string> defaultValue;
    std::optional<int> lowLimit;
    std::optional<int> highLimit;
    int pdoMapping = 0;
    std::optional<int> objectFlags;
};

// One CANopen object of the file with its values in the order they were collected.
struct DcfObject {
    std::uint32_t index = 0;
    std::string name;
    int objectType = object_code::kRecord;
    std::vector<DcfSubObject> subObjects;

    // A single value at sub-index 0 is a VAR object; anything else a record.
    bool IsVar() const { return subObjects.size() == 1 && subObjects.front().subIndex == 0; }
};

}  // namespace jov::motion::files::dcf
