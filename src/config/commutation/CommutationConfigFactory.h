#pragma once

#include "config/commutation/CommutationConfigBase.h"

#include <cstdint>
#include <memory>

namespace jov::motion::drive::config {

/// The motor-feedback objects whose parameter 0 is a commutation word: the two incremental
/// encoders and the serial encoder. The object a word belongs to chooses the class family.
constexpr int kIncrementalMotorFeedbackObjectId1 = 124;
constexpr int kIncrementalMotorFeedbackObjectId2 = 125;
constexpr int kSerialEncoderObjectId = 126;

/// Decodes the commutation word of a motor-feedback object. Null for a feedback object of no
/// family and for a trapezoidal word of the serial encoder (that family has no trapezoidal class).
/// Throws std::invalid_argument for a type of 5 to 7 (the CommutationType text), for a word with
/// a bit set that its class reserves ("Invalid raw commutation config value: <word>") and for a
/// field out of range.
std::unique_ptr<CommutationConfigBase> CreateCommutationConfig(std::uint32_t raw, int feedbackObject);

/// The default configuration of the type for the feedback object, or null where CreateCommutationConfig
/// would give null.
std::unique_ptr<CommutationConfigBase> CreateDefaultCommutationConfig(CommutationType type, int feedbackObject);

}  // namespace jov::motion::drive::config
