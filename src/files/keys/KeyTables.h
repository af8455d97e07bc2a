#pragma once

#include "files/ValueForm.h"

#include <span>

// The literal key tables of the project file, one source per group of drive objects. The key map
// (ProjectKeyMap) is built from them and from the keys it generates itself.
namespace jov::motion::persist {

struct KeyRow {
    int parameterId;
    const char* key;
    ValueForm form;
};

struct ObjectKeyTable {
    int objectId;
    const char* section;
    std::span<const KeyRow> rows;  ///< ascending parameter ids; missing ids carry no key
};

std::span<const ObjectKeyTable> InputOutputKeyTables();
std::span<const ObjectKeyTable> FilterLoopKeyTables();
std::span<const ObjectKeyTable> CanOpenKeyTables();
std::span<const ObjectKeyTable> DriveHardwareKeyTables();
std::span<const ObjectKeyTable> MotorMotionKeyTables();
std::span<const ObjectKeyTable> FaultSoftwareKeyTables();
/// The keys that both incremental feedback channels (objects 124 and 125) share.
std::span<const KeyRow> IncrementalFeedbackKeyRows();

}  // namespace jov::motion::persist
