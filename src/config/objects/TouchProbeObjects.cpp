/*
 * Builds config objects that hold a single value under a CANopen index. Each base constructor
 * gives ConfigObject the object's id, access, version range and index, then adds parameter 0 with
 * the same range. The three probe bases are read-only and fixed to protocol indexes 10 to 43,
 * while the 16-bit setting base is writable and takes its range and stored flag from the derived
 * class.
 */
#include "config/objects/TouchProbeObjects.h"

#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::state {

using namespace forms;

TouchProbeValueState::TouchProbeValueState(int objectId, int canOpenIndex)
    : ConfigObject(
          {.objectId = objectId, .access = ObjectAccess::ReadOnly, .versions = {10, 43}, .canOpenIndex = canOpenIndex})
{
    Add<I32>(0, {10, 43});
}

TouchProbeTimeState::TouchProbeTimeState(int objectId, int canOpenIndex)
    : ConfigObject(
          {.objectId = objectId, .access = ObjectAccess::ReadOnly, .versions = {10, 43}, .canOpenIndex = canOpenIndex})
{
    Add<U32>(0, {10, 43});
}

TouchProbeCounterState::TouchProbeCounterState(int objectId, int canOpenIndex)
    : ConfigObject(
          {.objectId = objectId, .access = ObjectAccess::ReadOnly, .versions = {10, 43}, .canOpenIndex = canOpenIndex})
{
    Add<U16>(0, {10, 43});
}

}  // namespace jov::motion::drive::config::state

namespace jov::motion::drive::config::config {

using namespace forms;

CAN6000IndexUShort::CAN6000IndexUShort(int objectId, VersionRange versions, int canOpenIndex, bool stored)
    : ConfigObject({.objectId = objectId,
                    .access = ObjectAccess::ReadWrite,
                    .versions = versions,
                    .canOpenIndex = canOpenIndex,
                    .stored = stored})
{
    // The parameter repeats the object's range, so the two must be changed together.
    Add<U16>(0, versions);
}

}  // namespace jov::motion::drive::config::config
