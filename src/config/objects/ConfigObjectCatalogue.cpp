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
#include "config/objects/FeedbackObjects.h"
#include "config/objects/FirmwareObjects.h"
#include "config/objects/LoopObjects.h"
#include "config/objects/MotionObjects.h"
#include "config/objects/PowerBoardObjects.h"
#include "config/objects/ProfilerObjects.h"
#include "config/objects/SignalObjects.h"

#include <utility>

namespace jov::motion::drive::config {

namespace {

/// Appends prototypes in the order of the calls.
class PrototypeListBuilder {
 public:
  explicit PrototypeListBuilder(ConfigObjectCatalogue::PrototypeList& list) : list_(list) {}

  template <class T, class... Args>
  void Add(Args... constructorArguments) {
    list_.push_back(std::make_unique<T>(constructorArguments...));
  }

 private:
  ConfigObjectCatalogue::PrototypeList& list_;
};

constexpr std::size_t kCatalogueCapacity = 200;

}  // namespace

const ConfigObjectCatalogue& ConfigObjectCatalogue::Get() {
  // Built on first use rather than at static initialisation, so it never depends on the order in
  // which other files' statics come up; destroyed with the program's statics. The shared
  // fixed-point formats the prototypes refer to are never destroyed.
  static const ConfigObjectCatalogue catalogue;
  return catalogue;
}

ConfigObjectCatalogue::ConfigObjectCatalogue() : prototypes_(BuildPrototypes()) {
  order_.reserve(prototypes_.size());
  for (const auto& prototype : prototypes_) {
    order_.push_back(prototype.get());
  }
}

// The catalogue order. A drive's objects come in this order, and so do the words of its value
// cache: never reorder a line. Comments give the position and the object id.
ConfigObjectCatalogue::PrototypeList ConfigObjectCatalogue::BuildPrototypes() {
  PrototypeList list;
  list.reserve(kCatalogueCapacity);
  PrototypeListBuilder catalogue(list);

  catalogue.Add<config::SerialConfig>();                      //   0: object 0
  catalogue.Add<config::PositionLoopConfig>();                //   1: object 1
  catalogue.Add<config::CurrentLoopConfig>();                 //   3: object 3
  catalogue.Add<block::ScopeTrace>();                         //   4: object 4
  catalogue.Add<config::ScopeSetup>();                        //   6: object 6
  catalogue.Add<config::CurrentLoopLimitsConfig>();           //  11: object 11
  catalogue.Add<block::ConfigStore>();                        //  14: object 14
  catalogue.Add<block::ConfigRestore>();                      //  15: object 15
  catalogue.Add<block::FirmwareBlock>();                      //  16: object 16
  catalogue.Add<config::DigitalOutputConfig>();               //  17: object 17
  catalogue.Add<config::DigitalInputConfig>();                //  18: object 18
  catalogue.Add<control::AmplifierControl>();                 //  19: object 19
  catalogue.Add<config::AnalogOutputConfig>();                //  20: object 20
  catalogue.Add<config::AnalogInputConfig>();                 //  21: object 21
  catalogue.Add<data::EncoderData>();                         //  24: object 24
  catalogue.Add<config::PowerBoardConfig>();                  //  25: object 25
  catalogue.Add<config::VoltageProtectionConfig>();           //  26: object 26
  catalogue.Add<config::TemperatureConfig>();                 //  27: object 27
  catalogue.Add<control::StatusControl>();                    //  28: object 28
  catalogue.Add<data::UserUnitsData>();                       //  29: object 29
  catalogue.Add<data::MotorData>();                           //  30: object 30
  catalogue.Add<config::VelocityLoopConfig>();                //  31: object 31
  catalogue.Add<control::ModeControl>();                      //  32: object 32
  catalogue.Add<control::FWBurnControl>();                    //  34: object 34
  catalogue.Add<config::ControlBoardConfig>();                //  35: object 35
  catalogue.Add<data::SetupData>();                           //  36: object 36
  catalogue.Add<data::UserData>();                            //  37: object 37
  catalogue.Add<config::FaultActionConfig>();                 //  40: object 40
  catalogue.Add<config::PowerUpConfig>();                     //  41: object 42
  catalogue.Add<config::FaultRetriesConfig>();                //  42: object 43
  catalogue.Add<config::FirmwareConfig208D>();                //  43: object 44
  catalogue.Add<data::Motor2Data>();                          //  44: object 45
  catalogue.Add<control::WaveformControl>();                  //  45: object 46
  catalogue.Add<config::ConfigObject_Control>();              //  46: object 47
  catalogue.Add<config::FaultRecoveryConfig>();               //  47: object 48
  catalogue.Add<config::FaultDebounceConfig>();               //  48: object 49
  catalogue.Add<config::VelocityLimitsConfig>();              //  50: object 51
  catalogue.Add<control::RegisterControl>();                  //  51: object 52
  catalogue.Add<config::FaultDelayConfig>();                  //  52: object 53
  catalogue.Add<config::ProfilerConfig>();                    //  54: object 55
  catalogue.Add<config::PositionLimitsConfig>();              //  59: object 60
  catalogue.Add<config::AuxCommandConfig>();                  //  60: object 61
  catalogue.Add<config::HomingConfig>();                      //  62: object 63
  catalogue.Add<config::PVTConfig>();                         //  63: object 64
  catalogue.Add<block::PVTBlock>();                           //  64: object 65
  catalogue.Add<config::FeedbackConfig>();                    //  65: object 66
  catalogue.Add<config::StopConfig>();                        //  67: object 68
  catalogue.Add<control::AccessControl>();                    //  68: object 69
  catalogue.Add<config::StatusSummaryConfig>();               //  74: object 75
  catalogue.Add<config::SignalConfig>();                      //  76: object 77
  catalogue.Add<config::CaptureConfig>();                     //  77: object 78
  catalogue.Add<control::StatusHistoryControl>();             //  80: object 81
  catalogue.Add<config::DeadbandConfig>();                    //  81: object 82
  catalogue.Add<block::FPGAProgramBlock>();                   //  83: object 84
  catalogue.Add<config::PWMAndDirConfig>();                   //  85: object 86
  catalogue.Add<config::BiquadConfig>();                      //  89: object 93
  catalogue.Add<control::GearRatioControl>();                 //  90: object 94
  catalogue.Add<config::ParamSigConfig>();                    //  93: object 101
  catalogue.Add<control::UserMemoryControl>();                //  94: object 102
  catalogue.Add<block::UserMemoryBlock>();                    //  95: object 103
  catalogue.Add<block::SerialEncoderWrite>();                 //  96: object 104
  catalogue.Add<block::SerialEncoderRead>();                  //  97: object 105
  catalogue.Add<control::SeqProgramControl>();                //  98: object 106
  catalogue.Add<block::SeqProgramBlock>();                    //  99: object 107
  catalogue.Add<config::MotionEngineConfig>();                // 100: object 108
  catalogue.Add<control::MotionEngineControl>();              // 101: object 109
  catalogue.Add<control::ActiveModeControl>();                // 103: object 111
  catalogue.Add<state::ActiveModeState>();                    // 104: object 112
  catalogue.Add<config::DynOpCodeConfig>();                   // 106: object 114
  catalogue.Add<config::JoggingConfig>();                     // 107: object 115
  catalogue.Add<config::PLSConfig>();                         // 108: object 121
  catalogue.Add<config::IncrEncoderMotorFdbkConfig>(124);     // 111: object 124
  catalogue.Add<config::IncrEncoderMotorFdbkConfig>(125);     // 112: object 125
  catalogue.Add<control::OperationMode>();                    // 114: object 127
  catalogue.Add<block::FirmwareDownload>();                   // 115: object 128
  catalogue.Add<config::CounterCommandInputModule>();         // 117: object 130
  catalogue.Add<config::ACInductionConfig>();                 // 118: object 131
  catalogue.Add<block::FileTransferConfig>();                 // 119: object 132
  catalogue.Add<config::CommutationCommanderConfig>();        // 120: object 133
  catalogue.Add<config::HighResDataAcquisition>();            // 121: object 134
  catalogue.Add<config::FirmwareConfig2090>();                // 122: object 135
  catalogue.Add<config::ServoTimingState>();                  // 126: object 139
  catalogue.Add<config::CurrentLoopTestConfig>();             // 127: object 140
  catalogue.Add<data::FileTransferStructs>();                 // 134: object 147
  catalogue.Add<config::HardwareDefaultValuesConfig>();       // 135: object 148
  catalogue.Add<config::ServoTimingConfig>();                 // 136: object 149
  catalogue.Add<config::NewControlBoardConfig>();             // 137: object 152
  catalogue.Add<config::HomeOffsetConfig>();                  // 157: object 175
  catalogue.Add<config::CurrentParametersConfig_ActualMotor>();  // 158: object 176
  catalogue.Add<config::JerkLimitVelProfilerConfig>();        // 159: object 177
  catalogue.Add<config::CurrentLoopConfig2>();                // 160: object 178
  catalogue.Add<config::VelocityLoopConfig2>();               // 161: object 179
  catalogue.Add<config::VelocityLimitsConfig2>();             // 162: object 180
  catalogue.Add<config::CurrentParametersConfig_Orvane_0x2030>();  // 163: object 181
  catalogue.Add<config::ActiveIqTargetLimitsConfig>();        // 164: object 182
  catalogue.Add<config::ThermalRegulatorConfig>();            // 167: object 185
  catalogue.Add<config::CurrentMonitorConfig>();              // 168: object 186
  catalogue.Add<config::PositionLoopConfig2>();               // 169: object 187
  catalogue.Add<config::CurrentParametersConfig_RedundantCurrent_Orvane>();  // 170: object 188
  catalogue.Add<config::CurrentParametersConfig_RedundantCurrent_General>();  // 172: object 190
  catalogue.Add<config::EncoderMemoryConfig>();               // 173: object 191

  return list;
}

}  // namespace jov::motion::drive::config

// The other object classes join the list above, each at its place, as their groups are declared.
