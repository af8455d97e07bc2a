#pragma once

#include "framework/editors/TransferEditor.h"

// What the parameter tables of the drive-configuration editors are written with.
namespace jov::setup::qor::rows {

using Row = mfcext::mvc::TransferEditor::ParamRow;
inline constexpr int kNone = mfcext::mvc::TransferEditor::kNoClass;
inline constexpr int kNoObject = mfcext::mvc::TransferEditor::kNoObject;
inline constexpr int kNoFlags = mfcext::mvc::TransferEditor::kNoFlags;

// The working units' sets.
inline constexpr int kPositionSet = 0;
inline constexpr int kVelocitySet = 1;

}  // namespace jov::setup::qor::rows
