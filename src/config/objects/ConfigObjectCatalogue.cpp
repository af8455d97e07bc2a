#include "config/objects/ConfigObjectCatalogue.h"

#include "config/objects/AnalogObjects.h"
#include "config/objects/ControlBoardObjects.h"
#include "config/objects/ControlObjects.h"
#include "config/objects/DataObjects.h"
#include "config/objects/DigitalObjects.h"
#include "config/objects/FaultObjects.h"
#include "config/objects/FirmwareObjects.h"
#include "config/objects/ProcessDataConfig.h"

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

  catalogue.Add<block::ScopeTrace>();                         //   4: object 4
  catalogue.Add<block::ConfigStore>();                        //  14: object 14
  catalogue.Add<block::ConfigRestore>();                      //  15: object 15
  catalogue.Add<block::FirmwareBlock>();                      //  16: object 16
  catalogue.Add<config::DigitalOutputConfig>();               //  17: object 17
  catalogue.Add<config::DigitalInputConfig>();                //  18: object 18
  catalogue.Add<control::AmplifierControl>();                 //  19: object 19
  catalogue.Add<config::AnalogOutputConfig>();                //  20: object 20
  catalogue.Add<config::AnalogInputConfig>();                 //  21: object 21
  catalogue.Add<data::EncoderData>();                         //  24: object 24
  catalogue.Add<control::StatusControl>();                    //  28: object 28
  catalogue.Add<data::UserUnitsData>();                       //  29: object 29
  catalogue.Add<data::MotorData>();                           //  30: object 30
  catalogue.Add<control::ModeControl>();                      //  32: object 32
  catalogue.Add<control::FWBurnControl>();                    //  34: object 34
  catalogue.Add<config::ControlBoardConfig>();                //  35: object 35
  catalogue.Add<data::SetupData>();                           //  36: object 36
  catalogue.Add<data::UserData>();                            //  37: object 37
  catalogue.Add<config::FaultActionConfig>();                 //  40: object 40
  catalogue.Add<config::FaultRetriesConfig>();                //  42: object 43
  catalogue.Add<config::FirmwareConfig208D>();                //  43: object 44
  catalogue.Add<data::Motor2Data>();                          //  44: object 45
  catalogue.Add<control::WaveformControl>();                  //  45: object 46
  catalogue.Add<config::ConfigObject_Control>();              //  46: object 47
  catalogue.Add<config::FaultRecoveryConfig>();               //  47: object 48
  catalogue.Add<config::FaultDebounceConfig>();               //  48: object 49
  catalogue.Add<control::RegisterControl>();                  //  51: object 52
  catalogue.Add<config::FaultDelayConfig>();                  //  52: object 53
  catalogue.Add<config::AuxCommandConfig>();                  //  60: object 61
  catalogue.Add<block::PVTBlock>();                           //  64: object 65
  catalogue.Add<control::AccessControl>();                    //  68: object 69
  catalogue.Add<config::CaptureConfig>();                     //  77: object 78
  catalogue.Add<control::StatusHistoryControl>();             //  80: object 81
  catalogue.Add<config::DeadbandConfig>();                    //  81: object 82
  catalogue.Add<block::FPGAProgramBlock>();                   //  83: object 84
  catalogue.Add<control::GearRatioControl>();                 //  90: object 94
  catalogue.Add<config::ParamSigConfig>();                    //  93: object 101
  catalogue.Add<control::UserMemoryControl>();                //  94: object 102
  catalogue.Add<block::UserMemoryBlock>();                    //  95: object 103
  catalogue.Add<block::SerialEncoderWrite>();                 //  96: object 104
  catalogue.Add<block::SerialEncoderRead>();                  //  97: object 105
  catalogue.Add<control::SeqProgramControl>();                //  98: object 106
  catalogue.Add<block::SeqProgramBlock>();                    //  99: object 107
  catalogue.Add<control::MotionEngineControl>();              // 101: object 109
  catalogue.Add<control::ActiveModeControl>();                // 103: object 111
  catalogue.Add<state::ActiveModeState>();                    // 104: object 112
  catalogue.Add<config::DynOpCodeConfig>();                   // 106: object 114
  catalogue.Add<config::PLSConfig>();                         // 108: object 121
  catalogue.Add<control::OperationMode>();                    // 114: object 127
  catalogue.Add<block::FirmwareDownload>();                   // 115: object 128
  catalogue.Add<config::CounterCommandInputModule>();         // 117: object 130
  catalogue.Add<block::FileTransferConfig>();                 // 119: object 132
  catalogue.Add<config::FirmwareConfig2090>();                // 122: object 135
  catalogue.Add<data::FileTransferStructs>();                 // 134: object 147
  // The process-data mapping objects: object id, native flag, versions.
  catalogue.Add<protocol::ProcessDataConfig>(1000, false, VersionRange{0, 43});  // 175: object 1000
  catalogue.Add<protocol::ProcessDataConfig>(1032, false, VersionRange{0, 43});  // 176: object 1032
  catalogue.Add<protocol::ProcessDataConfig>(1000, true, VersionRange{0, 43});  // 177: object 1000
  catalogue.Add<protocol::ProcessDataConfig>(1001, true, VersionRange{0, 43});  // 178: object 1001
  catalogue.Add<protocol::ProcessDataConfig>(1002, true, VersionRange{0, 43});  // 179: object 1002
  catalogue.Add<protocol::ProcessDataConfig>(1003, true, VersionRange{0, 43});  // 180: object 1003
  catalogue.Add<protocol::ProcessDataConfig>(1004, true, VersionRange{0, 43});  // 181: object 1004
  catalogue.Add<protocol::ProcessDataConfig>(1020, true, VersionRange{0, 43});  // 182: object 1020
  catalogue.Add<protocol::ProcessDataConfig>(1021, true, VersionRange{0, 43});  // 183: object 1021
  catalogue.Add<protocol::ProcessDataConfig>(1022, true, VersionRange{0, 43});  // 184: object 1022
  catalogue.Add<protocol::ProcessDataConfig>(1023, true, VersionRange{0, 43});  // 185: object 1023
  catalogue.Add<protocol::ProcessDataConfig>(1024, true, VersionRange{0, 43});  // 186: object 1024
  catalogue.Add<protocol::ProcessDataConfig>(1025, true, VersionRange{0, 43});  // 187: object 1025
  catalogue.Add<protocol::ProcessDataConfig>(1026, true, VersionRange{0, 43});  // 188: object 1026
  catalogue.Add<protocol::ProcessDataConfig>(1027, true, VersionRange{0, 43});  // 189: object 1027
  catalogue.Add<protocol::ProcessDataConfig>(1032, true, VersionRange{0, 43});  // 190: object 1032
  catalogue.Add<protocol::ProcessDataConfig>(1034, true, VersionRange{0, 43});  // 191: object 1034
  catalogue.Add<protocol::ProcessDataConfig>(1035, true, VersionRange{0, 43});  // 192: object 1035
  catalogue.Add<protocol::ProcessDataConfig>(1036, true, VersionRange{0, 43});  // 193: object 1036
  catalogue.Add<protocol::ProcessDataConfig>(1052, true, VersionRange{0, 43});  // 194: object 1052
  catalogue.Add<protocol::ProcessDataConfig>(1053, true, VersionRange{0, 43});  // 195: object 1053
  catalogue.Add<protocol::ProcessDataConfig>(1054, true, VersionRange{0, 43});  // 196: object 1054
  catalogue.Add<protocol::ProcessDataConfig>(1055, true, VersionRange{0, 43});  // 197: object 1055
  catalogue.Add<protocol::ProcessDataConfig>(1056, true, VersionRange{0, 43});  // 198: object 1056
  catalogue.Add<protocol::ProcessDataConfig>(1057, true, VersionRange{0, 43});  // 199: object 1057

  return list;
}

}  // namespace jov::motion::drive::config

// The other object classes join the list above, each at its place, as their groups are declared.
