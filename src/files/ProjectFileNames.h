#pragma once

#include <array>

// Fixed names of the project file beside the key map.
namespace jov::motion::persist::project_names {

inline constexpr const char* kDriveConfigurationSection = "Drive Configuration Parameters";
inline constexpr const char* kSchemaSection = "Project File Schema";
inline constexpr const char* kIndexSequenceSection = "Index Sequence Parameters";
inline constexpr const char* kUserStorageSection = "User Storage Memory";
/// Named but never written or read; a file that has them reads as if they were absent.
inline constexpr const char* kAdditionalDataSection = "Additional Data";
inline constexpr const char* kScopeDataSection = "Scope Data Section";

inline constexpr const char* kConfigVersionKey = "Config_Version";
inline constexpr const char* kSchemaKey = "Project_File_Schema";
inline constexpr const char* kIndexSequenceKey = "Index_Sequence_Program";
inline constexpr const char* kUserStorageKey = "User Storage";

inline constexpr const char* kControlBoardSection = "Controlboard Section";
inline constexpr const char* kHardwareIdKey = "Hardware_ID";
inline constexpr const char* kFeatureKeyOneKey = "Feature Key One";
inline constexpr const char* kPowerBoardSection = "Powerboard Section";
/// Section of object 139 in files of schema below 3.
inline constexpr const char* kLegacyServoTimingSection = "Servo Timing Parameters";

/// The reporter's title for everything a load or save reports.
inline constexpr const char* kReportTitle = "Project Loader";

/// The suffixes of the six coefficients of one biquad stage, in parameter order.
inline constexpr std::array<const char*, 6> BiquadCoefficientSuffixes = {"_Gain", "_B0", "_B1", "_B2", "_A1", "_A2"};

/// The schema the program writes.
inline constexpr int kWrittenSchema = 10;

}  // namespace jov::motion::persist::project_names
