#pragma once

namespace jov::setup::qor {

// The program's version: major.minor.patch.build.
inline constexpr const char* kProgramVersion = "1.2024.2.1062";
// The kind of release ("Alpha", "Internal", ...); empty for a release build. The about box shows it.
inline constexpr const char* kReleaseKind = "";

}  // namespace jov::setup::qor
