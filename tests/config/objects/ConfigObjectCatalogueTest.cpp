#include "config/objects/ConfigObjectCatalogue.h"

#include "cfgdump/ConfigDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace jov::motion::drive::config {
namespace {

struct CatalogueEntry {
    int position;
    std::string_view className;  ///< as dump::ClassName gives it
    int objectId;
};

// The whole catalogue in its order: one prototype of each class (two of the incremental-encoder
// configuration), then the process-data mapping objects.
constexpr std::array<CatalogueEntry, 200> kCatalogue{{
    {0, "config::SerialConfig", 0},
    {1, "config::PositionLoopConfig", 1},
    {2, "state::CurrentLoopState", 2},
    {3, "config::CurrentLoopConfig", 3},
    {4, "block::ScopeTrace", 4},
    {5, "state::AnalogOutputState", 5},
    {6, "config::ScopeSetup", 6},
    {7, "state::PowerBridgeState", 7},
    {8, "state::FeedbackSensorState", 8},
    {9, "state::TestI16State", 9},
    {10, "state::CommutationState", 10},
    {11, "config::CurrentLoopLimitsConfig", 11},
    {12, "state::AnalogInputState", 12},
    {13, "state::StatusState", 13},
    {14, "block::ConfigStore", 14},
    {15, "block::ConfigRestore", 15},
    {16, "block::FirmwareBlock", 16},
    {17, "config::DigitalOutputConfig", 17},
    {18, "config::DigitalInputConfig", 18},
    {19, "control::AmplifierControl", 19},
    {20, "config::AnalogOutputConfig", 20},
    {21, "config::AnalogInputConfig", 21},
    {22, "state::DigitalInputState", 22},
    {23, "state::DigitalOutputState", 23},
    {24, "data::EncoderData", 24},
    {25, "config::PowerBoardConfig", 25},
    {26, "config::VoltageProtectionConfig", 26},
    {27, "config::TemperatureConfig", 27},
    {28, "control::StatusControl", 28},
    {29, "data::UserUnitsData", 29},
    {30, "data::MotorData", 30},
    {31, "config::VelocityLoopConfig", 31},
    {32, "control::ModeControl", 32},
    {33, "state::FWState", 33},
    {34, "control::FWBurnControl", 34},
    {35, "config::ControlBoardConfig", 35},
    {36, "data::SetupData", 36},
    {37, "data::UserData", 37},
    {38, "state::TemperatureState", 38},
    {39, "state::StatusHistoryState", 39},
    {40, "config::FaultActionConfig", 40},
    {41, "config::PowerUpConfig", 42},
    {42, "config::FaultRetriesConfig", 43},
    {43, "config::FirmwareConfig208D", 44},
    {44, "data::Motor2Data", 45},
    {45, "control::WaveformControl", 46},
    {46, "config::ConfigObject_Control", 47},
    {47, "config::FaultRecoveryConfig", 48},
    {48, "config::FaultDebounceConfig", 49},
    {49, "state::VelocityLoopState", 50},
    {50, "config::VelocityLimitsConfig", 51},
    {51, "control::RegisterControl", 52},
    {52, "config::FaultDelayConfig", 53},
    {53, "state::ProfilerState", 54},
    {54, "config::ProfilerConfig", 55},
    {55, "state::FaultCounterState", 56},
    {56, "state::FaultPageState", 57},
    {57, "state::FaultActivityState", 58},
    {58, "state::PositionLoopState", 59},
    {59, "config::PositionLimitsConfig", 60},
    {60, "config::AuxCommandConfig", 61},
    {61, "state::AuxCommandState", 62},
    {62, "config::HomingConfig", 63},
    {63, "config::PVTConfig", 64},
    {64, "block::PVTBlock", 65},
    {65, "config::FeedbackConfig", 66},
    {66, "state::PVTState", 67},
    {67, "config::StopConfig", 68},
    {68, "control::AccessControl", 69},
    {69, "protocol::PrimaryChannelConfig", 70},
    {70, "protocol::CANOpenConfig", 71},
    {71, "protocol::TPDOTimerConfig", 72},
    {72, "protocol::COBIDConfig", 73},
    {73, "protocol::TPDOTriggerConfig", 74},
    {74, "config::StatusSummaryConfig", 75},
    {75, "protocol::CANOpenControl", 76},
    {76, "config::SignalConfig", 77},
    {77, "config::CaptureConfig", 78},
    {78, "state::CaptureState", 79},
    {79, "state::PVTQuickState", 80},
    {80, "control::StatusHistoryControl", 81},
    {81, "config::DeadbandConfig", 82},
    {82, "state::DeadbandState", 83},
    {83, "block::FPGAProgramBlock", 84},
    {84, "state::SinCosEncoderState", 85},
    {85, "config::PWMAndDirConfig", 86},
    {86, "state::PWMAndDirState", 87},
    {87, "state::CammingState", 88},
    {88, "state::BiquadState", 92},
    {89, "config::BiquadConfig", 93},
    {90, "control::GearRatioControl", 94},
    {91, "protocol::CANTimeStampState", 97},
    {92, "state::AuxEncoderState", 98},
    {93, "config::ParamSigConfig", 101},
    {94, "control::UserMemoryControl", 102},
    {95, "block::UserMemoryBlock", 103},
    {96, "block::SerialEncoderWrite", 104},
    {97, "block::SerialEncoderRead", 105},
    {98, "control::SeqProgramControl", 106},
    {99, "block::SeqProgramBlock", 107},
    {100, "config::MotionEngineConfig", 108},
    {101, "control::MotionEngineControl", 109},
    {102, "state::MotionEngineState", 110},
    {103, "control::ActiveModeControl", 111},
    {104, "state::ActiveModeState", 112},
    {105, "state::SummationState", 113},
    {106, "config::DynOpCodeConfig", 114},
    {107, "config::JoggingConfig", 115},
    {108, "config::PLSConfig", 121},
    {109, "state::PLSState", 122},
    {110, "state::ADCState", 123},
    {111, "config::IncrEncoderMotorFdbkConfig", 124},
    {112, "config::IncrEncoderMotorFdbkConfig", 125},
    {113, "config::SerialEncoderConfig", 126},
    {114, "control::OperationMode", 127},
    {115, "block::FirmwareDownload", 128},
    {116, "state::CommutationFdbkSensorState", 129},
    {117, "config::CounterCommandInputModule", 130},
    {118, "config::ACInductionConfig", 131},
    {119, "block::FileTransferConfig", 132},
    {120, "config::CommutationCommanderConfig", 133},
    {121, "config::HighResDataAcquisition", 134},
    {122, "config::FirmwareConfig2090", 135},
    {123, "state::IncEnc1FeedbackState", 136},
    {124, "state::IncEnc2FeedbackState", 137},
    {125, "state::BissCFeedbackState", 138},
    {126, "config::ServoTimingState", 139},
    {127, "config::CurrentLoopTestConfig", 140},
    {128, "protocol::LifetimeFactorConfig", 141},
    {129, "protocol::GuardTimeConfig", 142},
    {130, "protocol::CyclicPeriodConfig", 143},
    {131, "state::TestUInt16State", 144},
    {132, "state::TestI32State", 145},
    {133, "state::TestUInt32State", 146},
    {134, "data::FileTransferStructs", 147},
    {135, "config::HardwareDefaultValuesConfig", 148},
    {136, "config::ServoTimingConfig", 149},
    {137, "config::NewControlBoardConfig", 152},
    {138, "state::TouchProb1PosEdgeValueState", 156},
    {139, "state::TouchProb1PosEdgeTimeState", 157},
    {140, "state::TouchProb1PosEdgeCounterState", 158},
    {141, "state::TouchProb1NegEdgeValueState", 159},
    {142, "state::TouchProb1NegEdgeTimeState", 160},
    {143, "state::TouchProb1NegEdgeCounterState", 161},
    {144, "state::TouchProb2PosEdgeValueState", 162},
    {145, "state::TouchProb2PosEdgeTimeState", 163},
    {146, "state::TouchProb2PosEdgeCounterState", 164},
    {147, "state::TouchProb2NegEdgeValueState", 165},
    {148, "state::TouchProb2NegEdgeTimeState", 166},
    {149, "state::TouchProb2NegEdgeCounterState", 167},
    {150, "state::CANDigitalOutputsState", 168},
    {151, "state::CANDigitalInputsState", 169},
    {152, "config::CANAtVelocityWindowConfig", 170},
    {153, "config::CANZeroVelocityWindowConfig", 171},
    {154, "config::CANZeroVelocityDelayConfig", 172},
    {155, "config::CANAtVelocityDelayConfig", 173},
    {156, "config::CANAtPositionDelayConfig", 174},
    {157, "config::HomeOffsetConfig", 175},
    {158, "config::CurrentParametersConfig_ActualMotor", 176},
    {159, "config::JerkLimitVelProfilerConfig", 177},
    {160, "config::CurrentLoopConfig2", 178},
    {161, "config::VelocityLoopConfig2", 179},
    {162, "config::VelocityLimitsConfig2", 180},
    {163, "config::CurrentParametersConfig_Orvane_0x2030", 181},
    {164, "config::ActiveIqTargetLimitsConfig", 182},
    {165, "state::CurrentLoopCommutationValuesState", 183},
    {166, "config::CurrentMonitorState", 184},
    {167, "config::ThermalRegulatorConfig", 185},
    {168, "config::CurrentMonitorConfig", 186},
    {169, "config::PositionLoopConfig2", 187},
    {170, "config::CurrentParametersConfig_RedundantCurrent_Orvane", 188},
    {171, "state::RedundantCurrentValuesState", 189},
    {172, "config::CurrentParametersConfig_RedundantCurrent_General", 190},
    {173, "config::EncoderMemoryConfig", 191},
    {174, "protocol::CANOpenStatus", 192},
    // The process-data mapping objects; the first two without the native flag.
    {175, "protocol::ProcessDataConfig", 1000},
    {176, "protocol::ProcessDataConfig", 1032},
    {177, "protocol::ProcessDataConfig", 1000},
    {178, "protocol::ProcessDataConfig", 1001},
    {179, "protocol::ProcessDataConfig", 1002},
    {180, "protocol::ProcessDataConfig", 1003},
    {181, "protocol::ProcessDataConfig", 1004},
    {182, "protocol::ProcessDataConfig", 1020},
    {183, "protocol::ProcessDataConfig", 1021},
    {184, "protocol::ProcessDataConfig", 1022},
    {185, "protocol::ProcessDataConfig", 1023},
    {186, "protocol::ProcessDataConfig", 1024},
    {187, "protocol::ProcessDataConfig", 1025},
    {188, "protocol::ProcessDataConfig", 1026},
    {189, "protocol::ProcessDataConfig", 1027},
    {190, "protocol::ProcessDataConfig", 1032},
    {191, "protocol::ProcessDataConfig", 1034},
    {192, "protocol::ProcessDataConfig", 1035},
    {193, "protocol::ProcessDataConfig", 1036},
    {194, "protocol::ProcessDataConfig", 1052},
    {195, "protocol::ProcessDataConfig", 1053},
    {196, "protocol::ProcessDataConfig", 1054},
    {197, "protocol::ProcessDataConfig", 1055},
    {198, "protocol::ProcessDataConfig", 1056},
    {199, "protocol::ProcessDataConfig", 1057},
}};

constexpr bool PositionsAreInOrder()
{
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (kCatalogue[i].position != static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(PositionsAreInOrder());

bool Matches(const CatalogueEntry& entry, const ConfigObject& object)
{
    return entry.className == dump::ClassName(object) && entry.objectId == object.GetObjectId();
}

TEST(ConfigObjectCatalogue, KeepsTheCatalogueOrder)
{
    const auto prototypes = ConfigObjectCatalogue::Get().GetPrototypes();
    ASSERT_FALSE(prototypes.empty());
    // Every prototype stands at its own place of the full order: the prototypes are a subsequence
    // of it, each entry taken once.
    auto next = kCatalogue.begin();
    for (const ConfigObject* prototype : prototypes) {
        next = std::find_if(next, kCatalogue.end(),
                            [prototype](const CatalogueEntry& entry) { return Matches(entry, *prototype); });
        ASSERT_NE(next, kCatalogue.end())
            << dump::ClassName(*prototype) << " " << prototype->GetObjectId() << " out of order";
        ++next;
    }
}

TEST(ConfigObjectCatalogue, HoldsTheStateProtocolAndProcessDataObjects)
{
    const auto prototypes = ConfigObjectCatalogue::Get().GetPrototypes();
    for (const CatalogueEntry& entry : kCatalogue) {
        const bool stateOrProtocol =
            entry.className.starts_with("state::") || entry.className.starts_with("protocol::");
        const bool profileSetting = (entry.objectId >= 170 && entry.objectId <= 174) || entry.objectId == 184;
        if (!stateOrProtocol && !profileSetting) {
            continue;
        }
        EXPECT_TRUE(std::any_of(prototypes.begin(), prototypes.end(),
                                [&entry](const ConfigObject* object) { return Matches(entry, *object); }))
            << "position " << entry.position << ": " << entry.className << " " << entry.objectId;
    }
}

TEST(ConfigObjectCatalogue, IsCompleteInCatalogueOrder)
{
    const ConfigObjectCatalogue& catalogue = ConfigObjectCatalogue::Get();
    ASSERT_EQ(catalogue.size(), kCatalogue.size());
    for (const CatalogueEntry& entry : kCatalogue) {
        const ConfigObject& object = catalogue[static_cast<std::size_t>(entry.position)];
        EXPECT_EQ(dump::ClassName(object), entry.className) << "position " << entry.position;
        EXPECT_EQ(object.GetObjectId(), entry.objectId) << "position " << entry.position;
    }
    EXPECT_EQ(catalogue.GetPrototypes().size(), 200u);
}

TEST(ConfigObjectCatalogue, ProcessDataObjectsOfBothFlags)
{
    // Objects 1000 and 1032 twice, for disjoint interfaces; the others for interface 0 alone.
    const TargetVariantList native{{kTargetInterface, 0}};
    const TargetVariantList full{{kTargetInterface, 1}, {kTargetInterface, 3}};
    int withoutFlag = 0;
    for (const ConfigObject* object : ConfigObjectCatalogue::Get().GetPrototypes()) {
        if (object->GetObjectId() < 1000) {
            continue;
        }
        const bool isNative = object->GetRules() == native;
        EXPECT_TRUE(isNative || object->GetRules() == full) << object->GetObjectId();
        if (!isNative) {
            ++withoutFlag;
            EXPECT_TRUE(object->GetObjectId() == 1000 || object->GetObjectId() == 1032) << object->GetObjectId();
        }
        EXPECT_EQ(object->GetFrom(), 0);
        EXPECT_EQ(object->GetTo(), 43);
    }
    EXPECT_EQ(withoutFlag, 2);
}

TEST(ConfigObjectCatalogue, IsBuiltOnceAndFreshSetsAreIndependent)
{
    const ConfigObjectCatalogue& catalogue = ConfigObjectCatalogue::Get();
    EXPECT_EQ(&catalogue, &ConfigObjectCatalogue::Get());
    EXPECT_LE(catalogue.size(), kCatalogue.size());

    const auto fresh = ConfigObjectCatalogue::BuildPrototypes();
    ASSERT_EQ(fresh.size(), catalogue.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_NE(fresh[i].get(), &catalogue[i]);
        EXPECT_EQ(fresh[i]->GetObjectId(), catalogue[i].GetObjectId());
    }
}

TEST(ConfigObjectCatalogue, EveryObjectDeclaresParametersWithinItsOwnIdsOnce)
{
    for (const ConfigObject* object : ConfigObjectCatalogue::Get().GetPrototypes()) {
        SCOPED_TRACE(object->GetObjectId());
        EXPECT_FALSE(object->GetParameters().empty());
        EXPECT_LT(object->GetFrom(), object->GetTo());
        // The same id twice is allowed only with disjoint version ranges.
        const auto& parameters = object->GetParameters();
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            for (std::size_t j = i + 1; j < parameters.size(); ++j) {
                if (parameters[i]->GetParameterId() == parameters[j]->GetParameterId()) {
                    EXPECT_TRUE(parameters[i]->GetTo() <= parameters[j]->GetFrom() ||
                                parameters[j]->GetTo() <= parameters[i]->GetFrom())
                        << "parameter " << parameters[i]->GetParameterId();
                }
            }
        }
    }
}

}  // namespace
}  // namespace jov::motion::drive::config
