#include "config/objects/ConfigObjectCatalogue.h"

#include "config/objects/AnalogObjects.h"
#include "config/objects/BiquadConfig.h"
#include "config/objects/ControlBoardObjects.h"
#include "config/objects/ControlObjects.h"
#include "config/objects/CurrentLoopObjects.h"
#include "config/objects/CurrentParametersConfig.h"
#include "config/objects/DataObjects.h"
#include "config/objects/DigitalObjects.h"
#include "config/objects/FaultObjects.h"
#include "config/objects/FaultStateObjects.h"
#include "config/objects/FeedbackObjects.h"
#include "config/objects/FirmwareObjects.h"
#include "config/objects/InputStateObjects.h"
#include "config/objects/LoopObjects.h"
#include "config/objects/MotionObjects.h"
#include "config/objects/PowerBoardObjects.h"
#include "config/objects/ProcessDataConfig.h"
#include "config/objects/ProfilerObjects.h"
#include "config/objects/ProtocolObjects.h"
#include "config/objects/SerialEncoderConfig.h"
#include "config/objects/SignalObjects.h"
#include "config/objects/StatusStateObjects.h"
#include "config/objects/TouchProbeObjects.h"

#include <utility>

namespace jov::motion::drive::config {

namespace {

/// Appends prototypes in the order of the calls.
class PrototypeListBuilder {
public:
    explicit PrototypeListBuilder(ConfigObjectCatalogue::PrototypeList& list) : list_(list) {}

    template <class T, class... Args>
    void Add(Args... constructorArguments)
    {
        list_.push_back(std::make_unique<T>(constructorArguments...));
    }

private:
    ConfigObjectCatalogue::PrototypeList& list_;
};

constexpr std::size_t kCatalogueCapacity = 200;

}  // namespace

const ConfigObjectCatalogue& ConfigObjectCatalogue::Get()
{
    // Built on first use rather than at static initialisation, so it never depends on the order in
    // which other files' statics come up; destroyed with the program's statics. The shared
    // fixed-point formats the prototypes refer to are never destroyed.
    static const ConfigObjectCatalogue catalogue;
    return catalogue;
}

ConfigObjectCatalogue::ConfigObjectCatalogue() : prototypes_(BuildPrototypes())
{
    order_.reserve(prototypes_.size());
    for (const auto& prototype : prototypes_) {
        order_.push_back(prototype.get());
    }
}

// The catalogue order. A drive's objects come in this order, and so do the words of its value
// cache: never reorder a line. Comments give the position and the object id.
ConfigObjectCatalogue::PrototypeList ConfigObjectCatalogue::BuildPrototypes()
{
    PrototypeList list;
    list.reserve(kCatalogueCapacity);
    PrototypeListBuilder catalogue(list);

    catalogue.Add<config::SerialConfig>();                                          //   0: object 0
    catalogue.Add<config::PositionLoopConfig>();                                    //   1: object 1
    catalogue.Add<state::CurrentLoopState>();                                       //   2: object 2
    catalogue.Add<config::CurrentLoopConfig>();                                     //   3: object 3
    catalogue.Add<block::ScopeTrace>();                                             //   4: object 4
    catalogue.Add<state::AnalogOutputState>();                                      //   5: object 5
    catalogue.Add<config::ScopeSetup>();                                            //   6: object 6
    catalogue.Add<state::PowerBridgeState>();                                       //   7: object 7
    catalogue.Add<state::FeedbackSensorState>();                                    //   8: object 8
    catalogue.Add<state::TestI16State>();                                           //   9: object 9
    catalogue.Add<state::CommutationState>();                                       //  10: object 10
    catalogue.Add<config::CurrentLoopLimitsConfig>();                               //  11: object 11
    catalogue.Add<state::AnalogInputState>();                                       //  12: object 12
    catalogue.Add<state::StatusState>();                                            //  13: object 13
    catalogue.Add<block::ConfigStore>();                                            //  14: object 14
    catalogue.Add<block::ConfigRestore>();                                          //  15: object 15
    catalogue.Add<block::FirmwareBlock>();                                          //  16: object 16
    catalogue.Add<config::DigitalOutputConfig>();                                   //  17: object 17
    catalogue.Add<config::DigitalInputConfig>();                                    //  18: object 18
    catalogue.Add<control::AmplifierControl>();                                     //  19: object 19
    catalogue.Add<config::AnalogOutputConfig>();                                    //  20: object 20
    catalogue.Add<config::AnalogInputConfig>();                                     //  21: object 21
    catalogue.Add<state::DigitalInputState>();                                      //  22: object 22
    catalogue.Add<state::DigitalOutputState>();                                     //  23: object 23
    catalogue.Add<data::EncoderData>();                                             //  24: object 24
    catalogue.Add<config::PowerBoardConfig>();                                      //  25: object 25
    catalogue.Add<config::VoltageProtectionConfig>();                               //  26: object 26
    catalogue.Add<config::TemperatureConfig>();                                     //  27: object 27
    catalogue.Add<control::StatusControl>();                                        //  28: object 28
    catalogue.Add<data::UserUnitsData>();                                           //  29: object 29
    catalogue.Add<data::MotorData>();                                               //  30: object 30
    catalogue.Add<config::VelocityLoopConfig>();                                    //  31: object 31
    catalogue.Add<control::ModeControl>();                                          //  32: object 32
    catalogue.Add<state::FWState>();                                                //  33: object 33
    catalogue.Add<control::FWBurnControl>();                                        //  34: object 34
    catalogue.Add<config::ControlBoardConfig>();                                    //  35: object 35
    catalogue.Add<data::SetupData>();                                               //  36: object 36
    catalogue.Add<data::UserData>();                                                //  37: object 37
    catalogue.Add<state::TemperatureState>();                                       //  38: object 38
    catalogue.Add<state::StatusHistoryState>();                                     //  39: object 39
    catalogue.Add<config::FaultActionConfig>();                                     //  40: object 40
    catalogue.Add<config::PowerUpConfig>();                                         //  41: object 42
    catalogue.Add<config::FaultRetriesConfig>();                                    //  42: object 43
    catalogue.Add<config::FirmwareConfig208D>();                                    //  43: object 44
    catalogue.Add<data::Motor2Data>();                                              //  44: object 45
    catalogue.Add<control::WaveformControl>();                                      //  45: object 46
    catalogue.Add<config::ConfigObject_Control>();                                  //  46: object 47
    catalogue.Add<config::FaultRecoveryConfig>();                                   //  47: object 48
    catalogue.Add<config::FaultDebounceConfig>();                                   //  48: object 49
    catalogue.Add<state::VelocityLoopState>();                                      //  49: object 50
    catalogue.Add<config::VelocityLimitsConfig>();                                  //  50: object 51
    catalogue.Add<control::RegisterControl>();                                      //  51: object 52
    catalogue.Add<config::FaultDelayConfig>();                                      //  52: object 53
    catalogue.Add<state::ProfilerState>();                                          //  53: object 54
    catalogue.Add<config::ProfilerConfig>();                                        //  54: object 55
    catalogue.Add<state::FaultCounterState>();                                      //  55: object 56
    catalogue.Add<state::FaultPageState>();                                         //  56: object 57
    catalogue.Add<state::FaultActivityState>();                                     //  57: object 58
    catalogue.Add<state::PositionLoopState>();                                      //  58: object 59
    catalogue.Add<config::PositionLimitsConfig>();                                  //  59: object 60
    catalogue.Add<config::AuxCommandConfig>();                                      //  60: object 61
    catalogue.Add<state::AuxCommandState>();                                        //  61: object 62
    catalogue.Add<config::HomingConfig>();                                          //  62: object 63
    catalogue.Add<config::PVTConfig>();                                             //  63: object 64
    catalogue.Add<block::PVTBlock>();                                               //  64: object 65
    catalogue.Add<config::FeedbackConfig>();                                        //  65: object 66
    catalogue.Add<state::PVTState>();                                               //  66: object 67
    catalogue.Add<config::StopConfig>();                                            //  67: object 68
    catalogue.Add<control::AccessControl>();                                        //  68: object 69
    catalogue.Add<protocol::PrimaryChannelConfig>();                                //  69: object 70
    catalogue.Add<protocol::CANOpenConfig>();                                       //  70: object 71
    catalogue.Add<protocol::TPDOTimerConfig>();                                     //  71: object 72
    catalogue.Add<protocol::COBIDConfig>();                                         //  72: object 73
    catalogue.Add<protocol::TPDOTriggerConfig>();                                   //  73: object 74
    catalogue.Add<config::StatusSummaryConfig>();                                   //  74: object 75
    catalogue.Add<protocol::CANOpenControl>();                                      //  75: object 76
    catalogue.Add<config::SignalConfig>();                                          //  76: object 77
    catalogue.Add<config::CaptureConfig>();                                         //  77: object 78
    catalogue.Add<state::CaptureState>();                                           //  78: object 79
    catalogue.Add<state::PVTQuickState>();                                          //  79: object 80
    catalogue.Add<control::StatusHistoryControl>();                                 //  80: object 81
    catalogue.Add<config::DeadbandConfig>();                                        //  81: object 82
    catalogue.Add<state::DeadbandState>();                                          //  82: object 83
    catalogue.Add<block::FPGAProgramBlock>();                                       //  83: object 84
    catalogue.Add<state::SinCosEncoderState>();                                     //  84: object 85
    catalogue.Add<config::PWMAndDirConfig>();                                       //  85: object 86
    catalogue.Add<state::PWMAndDirState>();                                         //  86: object 87
    catalogue.Add<state::CammingState>();                                           //  87: object 88
    catalogue.Add<state::BiquadState>();                                            //  88: object 92
    catalogue.Add<config::BiquadConfig>();                                          //  89: object 93
    catalogue.Add<control::GearRatioControl>();                                     //  90: object 94
    catalogue.Add<protocol::CANTimeStampState>();                                   //  91: object 97
    catalogue.Add<state::AuxEncoderState>();                                        //  92: object 98
    catalogue.Add<config::ParamSigConfig>();                                        //  93: object 101
    catalogue.Add<control::UserMemoryControl>();                                    //  94: object 102
    catalogue.Add<block::UserMemoryBlock>();                                        //  95: object 103
    catalogue.Add<block::SerialEncoderWrite>();                                     //  96: object 104
    catalogue.Add<block::SerialEncoderRead>();                                      //  97: object 105
    catalogue.Add<control::SeqProgramControl>();                                    //  98: object 106
    catalogue.Add<block::SeqProgramBlock>();                                        //  99: object 107
    catalogue.Add<config::MotionEngineConfig>();                                    // 100: object 108
    catalogue.Add<control::MotionEngineControl>();                                  // 101: object 109
    catalogue.Add<state::MotionEngineState>();                                      // 102: object 110
    catalogue.Add<control::ActiveModeControl>();                                    // 103: object 111
    catalogue.Add<state::ActiveModeState>();                                        // 104: object 112
    catalogue.Add<state::SummationState>();                                         // 105: object 113
    catalogue.Add<config::DynOpCodeConfig>();                                       // 106: object 114
    catalogue.Add<config::JoggingConfig>();                                         // 107: object 115
    catalogue.Add<config::PLSConfig>();                                             // 108: object 121
    catalogue.Add<state::PLSState>();                                               // 109: object 122
    catalogue.Add<state::ADCState>();                                               // 110: object 123
    catalogue.Add<config::IncrEncoderMotorFdbkConfig>(124);                         // 111: object 124
    catalogue.Add<config::IncrEncoderMotorFdbkConfig>(125);                         // 112: object 125
    catalogue.Add<config::SerialEncoderConfig>();                                   // 113: object 126
    catalogue.Add<control::OperationMode>();                                        // 114: object 127
    catalogue.Add<block::FirmwareDownload>();                                       // 115: object 128
    catalogue.Add<state::CommutationFdbkSensorState>();                             // 116: object 129
    catalogue.Add<config::CounterCommandInputModule>();                             // 117: object 130
    catalogue.Add<config::ACInductionConfig>();                                     // 118: object 131
    catalogue.Add<block::FileTransferConfig>();                                     // 119: object 132
    catalogue.Add<config::CommutationCommanderConfig>();                            // 120: object 133
    catalogue.Add<config::HighResDataAcquisition>();                                // 121: object 134
    catalogue.Add<config::FirmwareConfig2090>();                                    // 122: object 135
    catalogue.Add<state::IncEnc1FeedbackState>();                                   // 123: object 136
    catalogue.Add<state::IncEnc2FeedbackState>();                                   // 124: object 137
    catalogue.Add<state::BissCFeedbackState>();                                     // 125: object 138
    catalogue.Add<config::ServoTimingState>();                                      // 126: object 139
    catalogue.Add<config::CurrentLoopTestConfig>();                                 // 127: object 140
    catalogue.Add<protocol::LifetimeFactorConfig>();                                // 128: object 141
    catalogue.Add<protocol::GuardTimeConfig>();                                     // 129: object 142
    catalogue.Add<protocol::CyclicPeriodConfig>();                                  // 130: object 143
    catalogue.Add<state::TestUInt16State>();                                        // 131: object 144
    catalogue.Add<state::TestI32State>();                                           // 132: object 145
    catalogue.Add<state::TestUInt32State>();                                        // 133: object 146
    catalogue.Add<data::FileTransferStructs>();                                     // 134: object 147
    catalogue.Add<config::HardwareDefaultValuesConfig>();                           // 135: object 148
    catalogue.Add<config::ServoTimingConfig>();                                     // 136: object 149
    catalogue.Add<config::NewControlBoardConfig>();                                 // 137: object 152
    catalogue.Add<state::TouchProb1PosEdgeValueState>(156);                         // 138: object 156
    catalogue.Add<state::TouchProb1PosEdgeTimeState>(157);                          // 139: object 157
    catalogue.Add<state::TouchProb1PosEdgeCounterState>(158);                       // 140: object 158
    catalogue.Add<state::TouchProb1NegEdgeValueState>(159);                         // 141: object 159
    catalogue.Add<state::TouchProb1NegEdgeTimeState>(160);                          // 142: object 160
    catalogue.Add<state::TouchProb1NegEdgeCounterState>(161);                       // 143: object 161
    catalogue.Add<state::TouchProb2PosEdgeValueState>(162);                         // 144: object 162
    catalogue.Add<state::TouchProb2PosEdgeTimeState>(163);                          // 145: object 163
    catalogue.Add<state::TouchProb2PosEdgeCounterState>(164);                       // 146: object 164
    catalogue.Add<state::TouchProb2NegEdgeValueState>(165);                         // 147: object 165
    catalogue.Add<state::TouchProb2NegEdgeTimeState>(166);                          // 148: object 166
    catalogue.Add<state::TouchProb2NegEdgeCounterState>(167);                       // 149: object 167
    catalogue.Add<state::CANDigitalOutputsState>();                                 // 150: object 168
    catalogue.Add<state::CANDigitalInputsState>();                                  // 151: object 169
    catalogue.Add<config::CANAtVelocityWindowConfig>(170, VersionRange{17, 43});    // 152: object 170
    catalogue.Add<config::CANZeroVelocityWindowConfig>(171, VersionRange{17, 43});  // 153: object 171
    catalogue.Add<config::CANZeroVelocityDelayConfig>(172, VersionRange{17, 43});   // 154: object 172
    catalogue.Add<config::CANAtVelocityDelayConfig>(173, VersionRange{17, 43});     // 155: object 173
    catalogue.Add<config::CANAtPositionDelayConfig>(174, VersionRange{17, 43});     // 156: object 174
    catalogue.Add<config::HomeOffsetConfig>();                                      // 157: object 175
    catalogue.Add<config::CurrentParametersConfig_ActualMotor>();                   // 158: object 176
    catalogue.Add<config::JerkLimitVelProfilerConfig>();                            // 159: object 177
    catalogue.Add<config::CurrentLoopConfig2>();                                    // 160: object 178
    catalogue.Add<config::VelocityLoopConfig2>();                                   // 161: object 179
    catalogue.Add<config::VelocityLimitsConfig2>();                                 // 162: object 180
    catalogue.Add<config::CurrentParametersConfig_Orvane_0x2030>();                 // 163: object 181
    catalogue.Add<config::ActiveIqTargetLimitsConfig>();                            // 164: object 182
    catalogue.Add<state::CurrentLoopCommutationValuesState>();                      // 165: object 183
    catalogue.Add<config::CurrentMonitorState>(184, VersionRange{2, 5});            // 166: object 184
    catalogue.Add<config::ThermalRegulatorConfig>();                                // 167: object 185
    catalogue.Add<config::CurrentMonitorConfig>();                                  // 168: object 186
    catalogue.Add<config::PositionLoopConfig2>();                                   // 169: object 187
    catalogue.Add<config::CurrentParametersConfig_RedundantCurrent_Orvane>();       // 170: object 188
    catalogue.Add<state::RedundantCurrentValuesState>();                            // 171: object 189
    catalogue.Add<config::CurrentParametersConfig_RedundantCurrent_General>();      // 172: object 190
    catalogue.Add<config::EncoderMemoryConfig>();                                   // 173: object 191
    catalogue.Add<protocol::CANOpenStatus>();                                       // 174: object 192
    // The process-data mapping objects: object id, native flag, versions.
    catalogue.Add<protocol::ProcessDataConfig>(1000, false, VersionRange{0, 43});  // 175: object 1000
    catalogue.Add<protocol::ProcessDataConfig>(1032, false, VersionRange{0, 43});  // 176: object 1032
    catalogue.Add<protocol::ProcessDataConfig>(1000, true, VersionRange{0, 43});   // 177: object 1000
    catalogue.Add<protocol::ProcessDataConfig>(1001, true, VersionRange{0, 43});   // 178: object 1001
    catalogue.Add<protocol::ProcessDataConfig>(1002, true, VersionRange{0, 43});   // 179: object 1002
    catalogue.Add<protocol::ProcessDataConfig>(1003, true, VersionRange{0, 43});   // 180: object 1003
    catalogue.Add<protocol::ProcessDataConfig>(1004, true, VersionRange{0, 43});   // 181: object 1004
    catalogue.Add<protocol::ProcessDataConfig>(1020, true, VersionRange{0, 43});   // 182: object 1020
    catalogue.Add<protocol::ProcessDataConfig>(1021, true, VersionRange{0, 43});   // 183: object 1021
    catalogue.Add<protocol::ProcessDataConfig>(1022, true, VersionRange{0, 43});   // 184: object 1022
    catalogue.Add<protocol::ProcessDataConfig>(1023, true, VersionRange{0, 43});   // 185: object 1023
    catalogue.Add<protocol::ProcessDataConfig>(1024, true, VersionRange{0, 43});   // 186: object 1024
    catalogue.Add<protocol::ProcessDataConfig>(1025, true, VersionRange{0, 43});   // 187: object 1025
    catalogue.Add<protocol::ProcessDataConfig>(1026, true, VersionRange{0, 43});   // 188: object 1026
    catalogue.Add<protocol::ProcessDataConfig>(1027, true, VersionRange{0, 43});   // 189: object 1027
    catalogue.Add<protocol::ProcessDataConfig>(1032, true, VersionRange{0, 43});   // 190: object 1032
    catalogue.Add<protocol::ProcessDataConfig>(1034, true, VersionRange{0, 43});   // 191: object 1034
    catalogue.Add<protocol::ProcessDataConfig>(1035, true, VersionRange{0, 43});   // 192: object 1035
    catalogue.Add<protocol::ProcessDataConfig>(1036, true, VersionRange{0, 43});   // 193: object 1036
    catalogue.Add<protocol::ProcessDataConfig>(1052, true, VersionRange{0, 43});   // 194: object 1052
    catalogue.Add<protocol::ProcessDataConfig>(1053, true, VersionRange{0, 43});   // 195: object 1053
    catalogue.Add<protocol::ProcessDataConfig>(1054, true, VersionRange{0, 43});   // 196: object 1054
    catalogue.Add<protocol::ProcessDataConfig>(1055, true, VersionRange{0, 43});   // 197: object 1055
    catalogue.Add<protocol::ProcessDataConfig>(1056, true, VersionRange{0, 43});   // 198: object 1056
    catalogue.Add<protocol::ProcessDataConfig>(1057, true, VersionRange{0, 43});   // 199: object 1057

    return list;
}

}  // namespace jov::motion::drive::config
