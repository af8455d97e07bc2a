#pragma once

namespace jov::motion::drive::transfer {

// The parameter groups by number. A group's number is its transfer's slot in the drive's
// transfer set, the key its subscribers register under and part of its storage-record ids, so
// every layer names a group by these and never by a number of its own. Numbers 19, 52 and 60
// have no transfer.
inline constexpr int kAnalogOutputGroup = 0;
inline constexpr int kAnalogSourceGroup = 1;
inline constexpr int kAnalogStatusGroup = 2;
inline constexpr int kAnalogOutputStatusGroup = 3;
inline constexpr int kBrakeControlGroup = 4;
inline constexpr int kBiquadFilterGroup = 5;
inline constexpr int kCANOpenGroup = 6;
inline constexpr int kCANTriggersGroup = 7;
inline constexpr int kCaptureGroup = 8;
inline constexpr int kCommandLimiterGroup = 9;
inline constexpr int kCommutationGroup = 10;
inline constexpr int kControlBoardGroup = 11;
inline constexpr int kControlBoardFirmwareGroup = 12;
inline constexpr int kCurrentBiquadFilterGroup = 13;
inline constexpr int kCurrentIndicationGroup = 14;
inline constexpr int kCurrentLoopGroup = 15;
inline constexpr int kCurrentMonitorGroup = 16;
inline constexpr int kCurrentStatusGroup = 17;
inline constexpr int kDriveConfigurationGroup = 18;
inline constexpr int kEventsGroup = 20;
inline constexpr int kEventActionsGroup = 21;
inline constexpr int kEventCountersGroup = 22;
inline constexpr int kFeedbackGroup = 23;
inline constexpr int kFollowingSourceGroup = 24;
inline constexpr int kHomingGroup = 25;
inline constexpr int kHostControllerGroup = 26;
inline constexpr int kJoggingGroup = 27;
inline constexpr int kMotionEngineGroup = 28;
inline constexpr int kMotionEngineStartupGroup = 29;
inline constexpr int kMotorGroup = 30;
inline constexpr int kNetworkGroup = 31;
inline constexpr int kPDIODeviceGroup = 32;
inline constexpr int kPhaseDetectGroup = 33;
inline constexpr int kPolePhaseSourceGroup = 34;
inline constexpr int kPositionIndicationGroup = 35;
inline constexpr int kPositionLoopGroup = 36;
inline constexpr int kPositionStatusGroup = 37;
inline constexpr int kPowerBoardGroup = 38;
inline constexpr int kPowerBridgeStatusGroup = 39;
inline constexpr int kProcessDataGroup = 40;
inline constexpr int kProgLimitSwitchGroup = 41;
inline constexpr int kPWMSourceGroup = 42;
inline constexpr int kPWMStatusGroup = 43;
inline constexpr int kRegistersGroup = 44;
inline constexpr int kSignalsGroup = 45;
inline constexpr int kStartupOptionsGroup = 46;
inline constexpr int kStepAndDirSourceGroup = 47;
inline constexpr int kTemperatureIndicationGroup = 48;
inline constexpr int kThermistorGroup = 49;
inline constexpr int kTraceGroup = 50;
inline constexpr int kUserParametersGroup = 51;
inline constexpr int kVelocityIndicationGroup = 53;
inline constexpr int kVelocityLoopGroup = 54;
inline constexpr int kVelocityStatusGroup = 55;
inline constexpr int kVoltageIndicationGroup = 56;
inline constexpr int kWorkingUnitsGroup = 57;
inline constexpr int kWaveformGroup = 58;
inline constexpr int kServoTimingGroup = 59;
inline constexpr int kJerkLimiterVelocityGroup = 61;
inline constexpr int kGainSet0Group = 62;
inline constexpr int kGainSet1Group = 63;

// The number of slots of a transfer set; as a group number it names no transfer.
inline constexpr int kTransferCount = 64;
inline constexpr int kNoTransfer = 64;

}  // namespace jov::motion::drive::transfer
