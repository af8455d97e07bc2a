/*
 * Keeps the homing record's method code in step with the attributes that describe it, and puts
 * motion-engine states into text and error classes. One constant table serves both ways: SetMethod
 * goes from code to attributes, FindMethod from attributes to code. The attribute setters leave
 * the stored code alone, so FindMethod has to run after them before GetMethod reflects the change.
 */
#include "model/motion/Motion.h"

#include <algorithm>
#include <array>

namespace jov::motion::drive::model {
namespace {

struct HomingMethod {
    std::int16_t code;
    std::uint8_t indexPulse;
    std::int32_t homeSwitch;
    std::int32_t limitSwitch;
    std::int32_t direction;
    std::uint8_t driveSpecific;
};

// Codes 1-14, 17-30 and 33-35 are the CiA 402 homing methods; 254 and 255 the drive's own.
constexpr std::array<HomingMethod, 33> kHomingMethods{{
    {254, 0, 0, 0, 2, 1}, {255, 0, 0, 0, 1, 1}, {1, 1, 0, 2, 1, 0},  {2, 1, 0, 1, 2, 0},  {3, 1, 2, 0, 2, 0},
    {4, 1, 1, 0, 1, 0},   {5, 1, 2, 0, 1, 0},   {6, 1, 1, 0, 2, 0},  {7, 1, 2, 1, 2, 0},  {8, 1, 1, 1, 1, 0},
    {9, 1, 1, 1, 2, 0},   {10, 1, 2, 1, 1, 0},  {11, 1, 2, 2, 1, 0}, {12, 1, 1, 2, 2, 0}, {13, 1, 1, 2, 1, 0},
    {14, 1, 2, 2, 2, 0},  {17, 0, 0, 2, 1, 0},  {18, 0, 0, 1, 2, 0}, {19, 0, 2, 0, 2, 0}, {20, 0, 1, 0, 1, 0},
    {21, 0, 2, 0, 1, 0},  {22, 0, 1, 0, 2, 0},  {23, 0, 2, 1, 2, 0}, {24, 0, 1, 1, 1, 0}, {25, 0, 1, 1, 2, 0},
    {26, 0, 2, 1, 1, 0},  {27, 0, 2, 2, 1, 0},  {28, 0, 1, 2, 2, 0}, {29, 0, 1, 2, 1, 0}, {30, 0, 2, 2, 2, 0},
    {33, 1, 0, 0, 2, 0},  {34, 1, 0, 0, 1, 0},  {35, 0, 0, 0, 0, 0},
}};

}  // namespace

// The method code is left out because it may lag behind the attributes until FindMethod runs. The
// speeds, positions and acceleration are compared exactly, without a tolerance.
bool Homing::operator==(const Homing& other) const
{
    return indexPulse_ == other.indexPulse_ && homeSwitch_ == other.homeSwitch_ && limitSwitch_ == other.limitSwitch_ &&
           direction_ == other.direction_ && driveSpecific_ == other.driveSpecific_ &&
           homePosition_ == other.homePosition_ && switchSearchSpeed_ == other.switchSearchSpeed_ &&
           zeroSearchSpeed_ == other.zeroSearchSpeed_ && acceleration_ == other.acceleration_ &&
           backoffDistance_ == other.backoffDistance_;
}

bool Homing::SetMethod(std::int16_t code)
{
    const auto row = std::find_if(kHomingMethods.begin(), kHomingMethods.end(),
                                  [code](const HomingMethod& method) { return method.code == code; });
    // Leaving before the first write keeps the old code and attributes together. Code 253 also
    // ends here, as it has no row.
    if (row == kHomingMethods.end()) {
        return false;
    }
    method_ = row->code;
    indexPulse_ = row->indexPulse;
    homeSwitch_ = row->homeSwitch;
    limitSwitch_ = row->limitSwitch;
    direction_ = row->direction;
    driveSpecific_ = row->driveSpecific;
    return true;
}

std::int16_t Homing::FindMethod()
{
    // All five attributes must match. Index pulse 1, home switch 2, limit switch 0, direction 2
    // and drive-specific 0 give code 3; all zeros give 35, the record's initial code.
    const auto row = std::find_if(kHomingMethods.begin(), kHomingMethods.end(), [this](const HomingMethod& method) {
        return method.indexPulse == indexPulse_ && method.homeSwitch == homeSwitch_ &&
               method.limitSwitch == limitSwitch_ && method.direction == direction_ &&
               method.driveSpecific == driveSpecific_;
    });
    // The result is stored as well as returned, so a failed search replaces the previous code with
    // 253.
    method_ = row == kHomingMethods.end() ? kNoMethod : row->code;
    return method_;
}

const std::vector<std::int16_t>& GetHomingMethodCodes()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. The list starts with 254 and 255, not with the lowest code.
    static const std::vector<std::int16_t> codes = [] {
        std::vector<std::int16_t> list;
        for (const HomingMethod& method : kHomingMethods) {
            list.push_back(method.code);
        }
        return list;
    }();
    return codes;
}

const char* SequenceStateName(std::int32_t state)
{
    static constexpr const char* kNames[] = {
        "Disabled",     "Ready",       "Executing", "Loading",      "Bad Program",  "Bad Parameter",
        "Bad Function", "Halting",     "Not Homed", "Bridge Wrong", "Bad Function", "Fault On Test",
        "Single Step",  "Break Point", "Faulted",   "Aborted",
    };
    // Both bounds are tested before indexing: -1 and 16 give the empty text, 15 gives "Aborted".
    // States 6 and 10 share one text, so the text cannot be turned back into a state.
    return state >= 0 && state < static_cast<std::int32_t>(std::size(kNames)) ? kNames[state] : "";
}

bool SequenceStatus::IsError() const
{
    switch (state) {
        case SequenceState::BadProgram:
        case SequenceState::BadParameter:
        case SequenceState::BadFunction:
        case SequenceState::NotHomed:
        case SequenceState::BridgeWrong:
        case SequenceState::BadFunction2:
        case SequenceState::FaultOnTest: return true;
        default: return false;
    }
}

}  // namespace jov::motion::drive::model
