#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The constant tables with which a device configuration file names its objects and builds its
// fixed sections. Names are UTF-8 here; the file stores them in Windows-1252.
namespace jov::motion::files::dcf {

// The name of a CANopen object, or "Unknown Object".
std::string_view DcfObjectName(std::uint32_t index);

// The name of a sub-index of an object, or "Unknown".
std::string_view DcfSubIndexName(std::int32_t index, std::int32_t subIndex);

// The three object-list sections, by list kind.
enum class DcfObjectList : int { Mandatory = 0, Optional = 1, Manufacturer = 2 };
inline constexpr std::array<std::string_view, 3> DcfObjectListNames = {"MandatoryObjects", "OptionalObjects",
                                                                       "ManufacturerObjects"};

// Access-type codes 0, 1, 2.
inline constexpr std::array<std::string_view, 3> DcfAccessTypeNames = {"ro", "rw", "const"};

// The file's own type definitions (DEFTYPE objects 0x40 and 0x41).
struct DcfTypeDefinition {
    std::uint32_t index;
    std::string_view name;
    int size;
};
inline constexpr std::array<DcfTypeDefinition, 2> DcfTypeDefinitions = {{
    {0x40, "CONTROL LOOP PARAMETERS", 512},
    {0x41, "CONTROL BOARD PARAMETERS", 3072},
}};

// Written after the product name as the creator of the file.
inline constexpr std::string_view DcfCreatorVersion = "8.0.0";

}  // namespace jov::motion::files::dcf
