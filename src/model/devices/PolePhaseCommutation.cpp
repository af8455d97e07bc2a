/*
 * Maps the eight hall states to electrical angles and back. A method, a sequence and an offset
 * give the angles from a fixed table in degrees, a bit mask tells which states count, and the
 * results are stored in radians. The way back, in DetectHallSequence and GetCommutationAngle,
 * estimates the offset from one state and then checks it against the others. Method and mask have
 * to be set before single angles are stored, since changing either rewrites or clears them.
 */
#include "model/devices/PolePhaseCommutation.h"

#include <cmath>
#include <numbers>

namespace jov::motion::drive::model::electrical {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Degrees per hall state by method (0, 1) and sequence; the custom method has all zero.
constexpr double kHallTable[2][6][8] = {
    {
        {120, 60, 0, 0, 180, 0, 240, 300},
        {120, 0, 60, 0, 180, 240, 0, 300},
        {120, 0, 180, 240, 60, 0, 0, 300},
        {120, 180, 0, 240, 60, 0, 0, 300},
        {120, 60, 180, 0, 0, 0, 240, 300},
        {120, 180, 60, 0, 0, 240, 0, 300},
    },
    {
        {0, 60, 300, 0, 180, 120, 240, 0},
        {0, 300, 60, 0, 180, 240, 120, 0},
        {0, 300, 180, 240, 60, 0, 120, 0},
        {0, 180, 300, 240, 60, 120, 0, 0},
        {0, 60, 180, 120, 300, 0, 240, 0},
        {0, 180, 60, 120, 300, 240, 0, 0},
    },
};

// Bit n set means that state n holds an angle, which tells a real 0 degrees from a filler in the
// table. 219 has bits 2 and 5 clear, so in row 0 the 0 of state 3 is an angle while those of
// states 2 and 5 are not.
constexpr std::uint8_t kHalls60Masks[6] = {219, 189, 189, 219, 231, 231};

}  // namespace

PolePhaseCommutation::~PolePhaseCommutation() = default;

double PolePhaseCommutation::TableAngle(std::int32_t method, std::int32_t sequence, std::int32_t state)
{
    if (method < kHalls60 || method > kHalls120 || sequence < 0 || sequence >= kSequenceCount || state < 0 ||
        state >= kStateCount) {
        return 0.0;
    }
    return kHallTable[method][sequence][state];
}

std::uint8_t PolePhaseCommutation::Halls60Mask(std::int32_t sequence)
{
    return sequence >= 0 && sequence < kSequenceCount ? kHalls60Masks[sequence] : kHalls60Masks[0];
}

bool PolePhaseCommutation::InMask(std::uint8_t mask, std::int32_t state) const
{
    return method_ == kCustom || ((mask >> state) & 1u) != 0;
}

void PolePhaseCommutation::SetMethod(std::int32_t method)
{
    if (method == method_) {
        return;
    }
    method_ = method;
    ResetHallAngles();
}

void PolePhaseCommutation::SetSequence(std::int32_t sequence)
{
    if (sequence < 0 || sequence >= kSequenceCount) {
        return;
    }
    // An unchanged sequence is not skipped: setting it again restores the plain table angles and
    // drops any offset.
    sequence_ = sequence;
    ResetHallAngles();
}

// The mask is chosen first because the loop reads it. With the custom method the mask stays as it
// was and the angles end at 0, as TableAngle has no row for that method.
void PolePhaseCommutation::ResetHallAngles()
{
    angles_.fill(0.0);
    if (method_ == kHalls60) {
        mask_ = Halls60Mask(sequence_);
    } else if (method_ == kHalls120) {
        mask_ = kHalls120Mask;
    }
    for (std::int32_t state = 0; state < kStateCount; ++state) {
        if (InMask(mask_, state)) {
            angles_[static_cast<std::size_t>(state)] = TableAngle(method_, sequence_, state) * kDegree;
        }
    }
}

void PolePhaseCommutation::SetHallMask(std::uint8_t mask)
{
    if (mask != mask_) {
        angles_.fill(0.0);
    }
    mask_ = mask;
}

void PolePhaseCommutation::SetHallAngle(std::int32_t state, double radians)
{
    if (state >= 0 && state < kStateCount && InMask(mask_, state)) {
        angles_[static_cast<std::size_t>(state)] = radians;
    }
}

double PolePhaseCommutation::GetHallAngle(std::int32_t state) const
{
    return state >= 0 && state < kStateCount ? angles_[static_cast<std::size_t>(state)] : 0.0;
}

void PolePhaseCommutation::DecodeHallCode(std::uint8_t code)
{
    if (code == kHalls120Mask) {
        method_ = kHalls120;
        return;
    }
    // Sequences 0 and 3 share the mask 219, which therefore gives 0; only their angles tell them
    // apart. The stored mask is not changed here.
    for (std::int32_t sequence = 0; sequence < kSequenceCount; ++sequence) {
        if (kHalls60Masks[sequence] == code) {
            method_ = kHalls60;
            sequence_ = sequence;
            return;
        }
    }
    method_ = kCustom;
}

void PolePhaseCommutation::ComputeHallAngles(double offsetDegrees)
{
    for (std::int32_t state = 0; state < kStateCount; ++state) {
        if (!InMask(mask_, state)) {
            continue;
        }
        // fmod keeps the sign, so a table angle of 0 with an offset of -30 gives -30 and becomes
        // 330 below.
        double degrees = std::fmod(offsetDegrees + TableAngle(method_, sequence_, state), 360.0);
        if (degrees < 0.0) {
            degrees += 360.0;
        }
        angles_[static_cast<std::size_t>(state)] = degrees * kDegree;
    }
}

std::int32_t PolePhaseCommutation::EstimateOffset(std::int32_t sequence, std::uint8_t mask) const
{
    for (std::int32_t state = 0; state < kStateCount; ++state) {
        const double angle = angles_[static_cast<std::size_t>(state)];
        // The first masked state with a positive angle decides. Adding 0.5 before floor rounds to
        // the nearest degree: a stored 90 against a table angle of 120 gives -30.
        if (InMask(mask, state) && angle > 0.0) {
            return static_cast<std::int32_t>(std::floor(angle / kDegree - TableAngle(method_, sequence, state) + 0.5));
        }
    }
    return 0;
}

bool PolePhaseCommutation::CheckOffset(std::int32_t offset, std::int32_t sequence, std::uint8_t mask) const
{
    for (std::int32_t state = 0; state < kStateCount; ++state) {
        if (!InMask(mask, state)) {
            continue;
        }
        double expected = std::fmod(std::floor(TableAngle(method_, sequence, state) + 0.5) + offset, 360.0);
        if (expected < 0.0) {
            expected += 360.0;
        }
        const double actual = std::floor(angles_[static_cast<std::size_t>(state)] / kDegree + 0.5);
        if (actual != expected) {
            return false;
        }
    }
    return true;
}

void PolePhaseCommutation::DetectHallSequence()
{
    sequence_ = 0;
    if (method_ == kCustom) {
        return;
    }
    for (std::int32_t sequence = 0; sequence < kSequenceCount; ++sequence) {
        const std::uint8_t mask = method_ == kHalls120 ? kHalls120Mask : kHalls60Masks[sequence];
        const std::int32_t offset = EstimateOffset(sequence, mask);
        // The limit keeps the match unique. With 120-degree halls, row 4 is row 1 turned by 120
        // degrees, so an offset of 60 from row 1 would also be -60 from row 4.
        if (offset > -60 && offset < 60 && CheckOffset(offset, sequence, mask)) {
            sequence_ = sequence;
            mask_ = mask;
            return;
        }
    }
    mask_ = method_ == kHalls120 ? kHalls120Mask : kHalls60Masks[0];
}

bool PolePhaseCommutation::GetCommutationAngle(std::int32_t& offsetDegrees) const
{
    if (method_ == kCustom) {
        return false;
    }
    // Written before the check, so the caller's value changes even when the answer is false. It is
    // not limited to 60 degrees here.
    offsetDegrees = EstimateOffset(sequence_, mask_);
    return CheckOffset(offsetDegrees, sequence_, mask_);
}

void PolePhaseCommutation::SetPoles(double poles)
{
    if (poles != poles_) {
        // Stored before the call, so that an override of OnSpeedSettingsChanged reads the new
        // value.
        poles_ = poles;
        OnSpeedSettingsChanged();
    }
}

void PolePhaseCommutation::SetSpeedUnit(std::int32_t unitId)
{
    if (unitId != speedUnit_) {
        speedUnit_ = unitId;
        OnSpeedSettingsChanged();
    }
}

}  // namespace jov::motion::drive::model::electrical
