#pragma once

#include <span>

namespace jov::motion::drive::config {

class CacheEditor;

/// The motor-feedback objects the motor transfer moves, in order: 126, 124, 125.
std::span<const int> GetMotorFeedbackObjectIds() noexcept;

/// The motor-feedback object of a feedback type and kind: types 0 and 1 use 124 (kind 1) and 125
/// (kind 2), types 2 to 5 use 126 (kind 1); -1 for every other combination.
int GetMotorFeedbackObjectId(int feedbackType, int kind) noexcept;

/// Writes the defaults of the analog-input motor-feedback object (150) through the editor: its
/// parameters 0 to 13 from protocol-version index 15 on, parameter 14 too from index 22 on, nothing
/// below 15. A failed write is reported by the editor and does not stop the ones after it.
void WriteAnalogInputMotorFeedbackDefaults(int versionIndex, CacheEditor& editor);

}  // namespace jov::motion::drive::config
