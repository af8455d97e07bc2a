#include "config/objects/ConfigObjectCatalogue.h"

#include "config/objects/AnalogObjects.h"
#include "config/objects/ControlObjects.h"
#include "config/objects/FaultObjects.h"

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

  catalogue.Add<control::AmplifierControl>();                 //  19: object 19
  catalogue.Add<config::AnalogOutputConfig>();                //  20: object 20
  catalogue.Add<config::AnalogInputConfig>();                 //  21: object 21
  catalogue.Add<control::StatusControl>();                    //  28: object 28
  catalogue.Add<control::ModeControl>();                      //  32: object 32
  catalogue.Add<control::FWBurnControl>();                    //  34: object 34
  catalogue.Add<config::FaultActionConfig>();                 //  40: object 40
  catalogue.Add<config::FaultRetriesConfig>();                //  42: object 43
  catalogue.Add<control::WaveformControl>();                  //  45: object 46
  catalogue.Add<config::FaultRecoveryConfig>();               //  47: object 48
  catalogue.Add<config::FaultDebounceConfig>();               //  48: object 49
  catalogue.Add<control::RegisterControl>();                  //  51: object 52
  catalogue.Add<config::FaultDelayConfig>();                  //  52: object 53
  catalogue.Add<control::AccessControl>();                    //  68: object 69
  catalogue.Add<control::StatusHistoryControl>();             //  80: object 81
  catalogue.Add<control::GearRatioControl>();                 //  90: object 94
  catalogue.Add<control::UserMemoryControl>();                //  94: object 102
  catalogue.Add<control::SeqProgramControl>();                //  98: object 106
  catalogue.Add<control::MotionEngineControl>();              // 101: object 109
  catalogue.Add<control::ActiveModeControl>();                // 103: object 111
  catalogue.Add<state::ActiveModeState>();                    // 104: object 112
  catalogue.Add<control::OperationMode>();                    // 114: object 127
  return list;
}

}  // namespace jov::motion::drive::config

// The other object classes join the list above, each at its place, as their groups are declared.
