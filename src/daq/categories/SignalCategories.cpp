/*
 * Keeps the catalogue of signals, grouped in categories, that scope and meter menus choose from,
 * and fits it to the drive in use. BuildCategories lays down the fixed table once, refresh then
 * overwrites units, kinds, names and availability from the drive's models, and the query methods
 * filter the result. ProjectSubscriber repeats the refresh when one of the drive's project groups
 * changes. A category's id is also its index in categories_, and much of the code relies on that.
 * Quantity kinds are copied to a separate list under a lock, while categories_ itself is read and
 * changed without one.
 */
#include "daq/categories/SignalCategories.h"

#include "config/cache/ConfigVersion.h"
#include "config/units/UnitCatalogue.h"
#include "control/resources/HostResources.h"
#include "daq/signals/SignalCatalogue.h"
#include "model/DriveModelRegistry.h"
#include "model/digital/Functionality.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace jov::setup::qor {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;

namespace {

using Category = SignalCategories::Category;
using Signal = SignalCategories::Signal;
using K = SignalCategories::QuantityKind;

// Ids 1 to 163 are the ones refresh looks up in the drive's signal table and findSignalByName
// searches. Signals from 1025 up keep the availability BuildCategories gave them.
constexpr std::int32_t kHighestValueId = 163;
// The two runs touch: inputs take 1025 to 1040, outputs 1041 to 1056, and 1057 is already "Output
// Power". The count of 16 cannot grow without ids colliding.
constexpr std::int32_t kFirstDigitalInput = 1025;
constexpr std::int32_t kFirstDigitalOutput = 1041;
constexpr std::int32_t kDigitalSignalCount = 16;
// Menus that are not a high-resolution scope's record values below this id only.
constexpr std::int32_t kClassicLimit = 150;
// Version-gated categories need a drive of this protocol index; the two SPI fault bits one above 31.
constexpr int kGatedProtocolIndex = 18;
constexpr int kSpiFaultProtocolIndex = 32;
// Functionality bits of the summation node and the gearing.
constexpr int kSummationFeature = 5;
constexpr int kGearingFeature = 4;

// One table row: "S" scope-listed, "M" meter-listed; a unit or kind of its own where given.
struct Row {
    // A row that carries neither letter shows up in lists only while hiddenFeatures() holds.
    std::int32_t id;
    const char* name;
    const char* lists = "";
    // Null means the category's unit. In category 4, whose unit is "Value", signal 61 sets "ct"
    // for itself while signal 63 stays with "Value".
    const char* unit = nullptr;
    // -1 means the category's kind, so it cannot serve as a real quantity kind; quantityKindOf
    // also answers -1 for an unknown id.
    std::int32_t kind = -1;
};

// The part of a category that does not depend on its rows, kept apart so that eventCategory and
// testCategory can copy one Head and change only the name. A parent of -1 marks a top-level
// category.
struct Head {
    std::int32_t parent;
    const char* name;
    bool offered;
    bool scope;
    bool meter;
    bool versionGated;
};

// Row order is kept and becomes the order in which listedSignals returns the signals. Availability
// is not decided here; BuildCategories sets it for the whole table at the end.
Category MakeCategory(std::int32_t id, const Head& head, const char* unit, std::int32_t kind,
                      std::initializer_list<Row> rows)
{
    Category category;
    category.id = id;
    category.parent = head.parent;
    category.name = head.name;
    category.offered = head.offered;
    category.scope = head.scope;
    category.meter = head.meter;
    category.versionGated = head.versionGated;
    for (const Row& row : rows) {
        Signal signal;
        signal.id = row.id;
        signal.name = row.name;
        signal.unit = row.unit != nullptr ? row.unit : unit;
        signal.quantityKind = row.kind != -1 ? row.kind : kind;
        // The letters are searched for one by one, so "SM" puts a signal in both lists.
        const std::string lists = row.lists;
        signal.scopeListed = lists.find('S') != std::string::npos;
        signal.meterListed = lists.find('M') != std::string::npos;
        category.signals.push_back(std::move(signal));
    }
    return category;
}

// Signals named by a prefix and a number, 1 to count, on consecutive ids from each start.
void AppendNumbered(Category& category, const std::string& prefix, std::initializer_list<std::int32_t> starts,
                    int perStart, bool scopeListed)
{
    // The number runs on across the starts while the id jumps. Starts 140 and 156 with four each
    // give numbers 1 to 4 on ids 140 to 143 and numbers 5 to 8 on ids 156 to 159. Unit, kind and
    // the meter flag stay at the defaults of Signal.
    int number = 1;
    for (std::int32_t start : starts) {
        for (int i = 0; i < perStart; ++i, ++number) {
            Signal signal;
            signal.id = start + i;
            signal.name = prefix + " " + std::to_string(number);
            signal.scopeListed = scopeListed;
            category.signals.push_back(std::move(signal));
        }
    }
}

// Categories must be pushed in the order of their ids, without gaps, since refresh and the menu
// queries use the id as an index: categories_[9] has to be the torque category. A new category
// belongs at the end, or every later id and index moves.
std::vector<Category> BuildCategories()
{
    // Short names for the four flags of a Head, in the order offered, scope, meter, version-gated.
    // "Digital IO" with Y, Y, N, Y is offered, belongs to scopes but not to meters, and depends on
    // the protocol index.
    constexpr bool Y = true;
    constexpr bool N = false;
    std::vector<Category> c;
    c.reserve(SignalCategories::kCategoryCount);
    c.push_back(MakeCategory(0, {-1, "No Source", Y, N, N, N}, "", K::Plain, {}));
    c.push_back(MakeCategory(1, {-1, "Current", Y, Y, Y, N}, "A", K::Plain,
                             {{25, "Current Target", "S"},
                              {30, "Current Measured", "S"},
                              {24, "Current Target (Iq)", "SM"},
                              {28, "Current Demand (Iq)", "SM"},
                              {29, "Current Measured (Iq)", "SM"},
                              {40, "Current Phase A", "SM"},
                              {41, "Current Phase B", "SM"},
                              {94, "Current Phase C", "SM"},
                              {95, "Current Phase D", "SM"},
                              {36, "Flux Current Target (Id)", "SM"},
                              {37, "Flux Current Demand (Id)", "SM"},
                              {38, "Flux Current Measured (Id)", "SM"},
                              {39, "Flux Current Error (Id)", "SM"},
                              {23, "Current Pre-Filtered Reference", "S"},
                              {26, "Current Loop Input", "SM"},
                              {27, "Current Loop Offset", "SM"},
                              {148, "Actual Motor Current", "S"},
                              {149, "Redundant Motor Current", "S"}}));
    // The velocity and position units come with the drive (refresh).
    c.push_back(MakeCategory(2, {-1, "Velocity", Y, Y, Y, N}, "", K::Velocity,
                             {{15, "Velocity Target", "SM"},
                              {18, "Velocity Demand", "SM"},
                              {20, "Velocity Measured", "SM"},
                              {19, "Velocity Feedback", "SM"},
                              {21, "Velocity Error", "SM"},
                              {16, "Velocity Reference", "SM"},
                              {17, "Velocity Offset", "SM"},
                              {14, "Velocity Pre-Filtered Reference"}}));
    c.push_back(MakeCategory(3, {-1, "Position", Y, Y, Y, N}, "", K::Position,
                             {{5, "Position Target", "SM"},
                              {8, "Position Demand", "SM"},
                              {9, "Position Measured", "SM"},
                              {11, "Position Error", "SM"},
                              {4, "Position Pre-Filtered Reference"},
                              {6, "Position Reference", "SM"},
                              {7, "Position Offset", "SM"},
                              {12, "Position Capture Value", "SM"},
                              {10, "Commutation Position", "SM"}}));
    c.push_back(MakeCategory(4, {-1, "Commutation", Y, Y, Y, N}, "Value", K::Plain,
                             {{61, "Sync Error", "SM", "ct"},
                              {63, "Hall State", "SM"},
                              {42, "Phase Angle", "SM", "Degrees", K::Angle},
                              {65, "Sync. Capture", "SM", "ct"},
                              {43, "Stator Angle", "SM", "Degrees", K::Angle},
                              {66, "Electrical Cycle Position", "", "Degrees", K::Angle},
                              {67, "Encoder Sine", "SM", "V"},
                              {68, "Encoder Cosine", "SM", "V"},
                              {69, "Encoder SinCos", "SM", "V"},
                              {103, "Encoder Fault Word 2", "SM"},
                              {104, "Encoder Fault Word 3", "SM"}}));
    c.push_back(MakeCategory(5, {-1, "Voltage", Y, Y, Y, N}, "V", K::Plain,
                             {{48, "Analog Output 1", "SM"},
                              {49, "Analog Output 2"},
                              {44, "DC Bus Voltage", "SM"},
                              {45, "Voltage Phase A", "SM"},
                              {46, "Voltage Phase B", "SM"},
                              {47, "Voltage Phase C", "SM"},
                              {50, "Analog Input 1", "SM"},
                              {51, "Analog Input 2", "SM"},
                              {52, "Analog Input 3", "SM"},
                              {53, "Analog Input 4", "SM"},
                              {128, "Voltage Phase D", "SM"},
                              {1057, "Output Power", "S", "Watts"},
                              {1058, "Output Voltage", "S"}}));
    c.push_back(
        MakeCategory(6, {-1, "Command Limiter", Y, Y, Y, N}, "", K::Plain, {{1, "Command Limiter Input", "SM"}}));
    // The thermistor leaves its unit to the category but sets its own kind, so it is not treated
    // as a temperature quantity like its two neighbours.
    c.push_back(MakeCategory(
        7, {-1, "Temperatures", Y, Y, Y, N}, "", K::Temperature,
        {{71, "Motor Temp.", "SM"}, {72, "Drive Temp.", "M"}, {73, "Thermistor", "SM", nullptr, K::Plain}}));
    // Parent of categories 30 to 40. It belongs to neither scope nor meter and its rows carry no
    // letters, so both the category and its own signals appear only with hiddenFeatures().
    c.push_back(MakeCategory(8, {-1, "Test", Y, N, N, N}, "Value", K::Plain,
                             {{107, "BiQuad One Input"},
                              {108, "BiQuad Two Input"},
                              {109, "BiQuad Three Input"},
                              {110, "BiQuad Four Input"},
                              {111, "BiQuad Five Input"},
                              {112, "BiQuad Six Input"},
                              {113, "BiQuad Seven Input"},
                              {114, "BiQuad Eight Input"},
                              {70, "Max. Synch Adj.", "", "ct"},
                              {35, "Present Current Limit", "", "A"},
                              {106, "Present Table Entry"},
                              {3, "Cam Generator Input", "", "ct"},
                              {126, "Rotor Frequency", "", "ct"},
                              {127, "Stator Frequency", "", "ct"}}));
    // Signal 31 is named after the motor (refresh).
    c.push_back(MakeCategory(9, {-1, "Torque", Y, Y, Y, N}, "", K::Plain, {{31, "", "SM"}}));
    c.push_back(MakeCategory(10, {-1, "Drive", Y, Y, Y, N}, "Value", K::Plain,
                             {{58, "Drive Position", "SM", "ct"},
                              {60, "Drive Velocity", "SM", "cnt/s"},
                              {54, "Raw ADC One", "SM"},
                              {55, "Raw ADC Two", "SM"},
                              {56, "Raw ADC Three", "SM"},
                              {57, "Raw ADC Four", "SM"}}));
    c.push_back(MakeCategory(11, {-1, "Interface Inputs", Y, Y, Y, N}, "Value", K::Plain,
                             {{90, "Interface Input One", "SM"},
                              {91, "Interface Input Two", "SM"},
                              {92, "Interface Input Three", "SM"},
                              {93, "Interface Input Four", "SM"},
                              {96, "Interface Input Six"}}));
    c.push_back(MakeCategory(12, {-1, "Deadband", Y, Y, Y, N}, "", K::Plain, {{2, "Deadband Input", "SM"}}));
    c.push_back(MakeCategory(13, {-1, "PWM Input", Y, Y, Y, N}, "%", K::Plain, {{105, "PWM Input", "SM"}}));
    c.push_back(MakeCategory(14, {-1, "Feedback", Y, Y, Y, N}, "ct", K::Plain,
                             {{118, "Raw Value Inc. Encoder 1", "M"},
                              {119, "Raw Value Inc. Encoder 2", "M"},
                              {120, "Raw Value Serial Encoder 1", "M"},
                              {154, "Serial Encoder 1 Motor Fdbk Pos.", "M"}}));
    // Signal 12 is also in category 3, as "Position Capture Value". findSignal returns that
    // earlier record, and its kind is the one published; only forEachRecord reaches both.
    c.push_back(MakeCategory(15, {-1, "Capture", Y, Y, Y, N}, "ct", K::Plain,
                             {{99, "Capture A", "SM"},
                              {100, "Capture B", "SM"},
                              {101, "Capture C", "SM"},
                              {12, "Position Capture", "SM", "", K::Position}}));
    c.push_back(
        MakeCategory(16, {-1, "PLS", Y, Y, Y, N}, "ct", K::Plain,
                     {{115, "PLS Input", "SM"}, {116, "PLS Pulse 1 State", "SM"}, {117, "PLS Pulse 2 State", "SM"}}));
    // Starts without rows and takes all 32 signals from the two calls below. How many of them a
    // drive really has is applied later, in listedSignals.
    Category digital = MakeCategory(17, {-1, "Digital IO", Y, Y, N, Y}, "", K::Plain, {});
    AppendNumbered(digital, "DigitalInput", {kFirstDigitalInput}, kDigitalSignalCount, true);
    AppendNumbered(digital, "DigitalOutput", {kFirstDigitalOutput}, kDigitalSignalCount, true);
    c.push_back(std::move(digital));
    // Holds no signals itself; it is the parent under which categories 19 to 29 hang.
    c.push_back(MakeCategory(18, {-1, "Drive Events", Y, Y, N, Y}, "", K::Plain, {}));
    // Pattern for the event categories: each copy differs only in id, name and rows, and inherits
    // the version gate.
    const Head event{18, "", Y, Y, N, Y};
    auto eventCategory = [&](std::int32_t id, const char* name, std::initializer_list<Row> rows) {
        Head head = event;
        head.name = name;
        return MakeCategory(id, head, "", K::Plain, rows);
    };
    c.push_back(eventCategory(19, "Faults",
                              {{1059, "Drive Reset", "S"},
                               {1060, "Drive Error", "S"},
                               {1065, "Drive Over Temp.", "S"},
                               {1062, "Over Current", "S"},
                               {1063, "Under Voltage", "S"},
                               {1064, "Over Voltage", "S"},
                               {1066, "Gate Driver SPI Fault", "S"},
                               {1067, "Thermal Sensor SPI Fault", "S"},
                               {1061, "Short Current", "S"},
                               {1070, "Hall State Error", "S"},
                               {1073, "Phase Detect Error", "S"},
                               {1068, "Restore Error", "S"},
                               {1069, "Store Error", "S"}}));
    c.push_back(eventCategory(20, "User",
                              {{1083, "User Disable", "S"},
                               {1091, "User Aux Disable", "S"},
                               {1102, "User Stop", "S"},
                               {1084, "User Positive Limit", "S"},
                               {1085, "User Negative Limit", "S"}}));
    c.push_back(eventCategory(21, "Software",
                              {{1090, "Software Over Voltage", "S"},
                               {1089, "Software Under Voltage", "S"},
                               {1082, "Software Disable", "S"},
                               {1104, "Software Positive Limit", "S"},
                               {1105, "Software Negative Limit", "S"}}));
    c.push_back(eventCategory(22, "Motor", {{1075, "Motor Over Speed", "S"}, {1072, "Motor Over temp.", "S"}}));
    c.push_back(
        eventCategory(23, "Feedback", {{1074, "Feedback Sensor Error", "S"}, {1071, "Phase Sync. Error.", "S"}}));
    c.push_back(eventCategory(
        24, "Command",
        {{1094, "At Command", "S"}, {1078, "Comm. Channel Error", "S"}, {1079, "PWM and Dir. Broken Wire", "S"}}));
    c.push_back(eventCategory(25, "Current",
                              {{1087, "Cont. Current Foldback", "S"},
                               {1086, "Current Limit Active", "S"},
                               {1088, "Current Loop Saturated", "S"},
                               {1103, "Thermal Regulator Active", "S"},
                               {1106, "High Current Indicator", "S"},
                               {1101, "Sustained Current Indicator", "S"}}));
    c.push_back(eventCategory(26, "Velocity",
                              {{1095, "Velocity Following Error", "S"},
                               {1093, "Zero Velocity", "S"},
                               {1096, "Positive Velocity Limits", "S"},
                               {1097, "Negative Velocity Limits", "S"}}));
    c.push_back(eventCategory(27, "Position",
                              {{1098, "Position Following Error", "S"},
                               {1076, "Max Meas. Position limit", "S"},
                               {1077, "Min Meas. Position limit", "S"},
                               {1099, "Max Target Position limit", "S"},
                               {1100, "Min Target Position limit", "S"}}));
    c.push_back(eventCategory(28, "PVT Status",
                              {{1111, "PVT Buffer Empty", "S"},
                               {1114, "PVT Buffer Empty Stop", "S"},
                               {1113, "PVT Buffer Failure", "S"},
                               {1110, "PVT Buffer Full", "S"},
                               {1112, "PVT Buffer Threshold", "S"},
                               {1115, "PVT Buffer Seq. Error", "S"},
                               {1116, "Generator Executing", "S"},
                               {1117, "Gen. Armed Waiting Start Motion", "S"},
                               {1118, "Wait for Zero Speed", "S"}}));
    c.push_back(eventCategory(29, "Misc", {{1080, "Motion Engine Error", "S"}, {1092, "Shunt Regulator Active", "S"}}));
    // Pattern for the test categories. Scope and meter are both off, so although most of their
    // rows are marked "SM", the categories reach a menu only with hiddenFeatures().
    const Head test{8, "", Y, N, N, N};
    auto testCategory = [&](std::int32_t id, const char* name, const char* unit, std::initializer_list<Row> rows) {
        Head head = test;
        head.name = name;
        return MakeCategory(id, head, unit, K::Plain, rows);
    };
    c.push_back(testCategory(30, "Voltage", "V",
                             {{138, "Ualpha Output", "SM"},
                              {139, "Ubeta Output", "SM"},
                              {136, "Loop1 Output", "SM"},
                              {137, "Loop2 Output", "SM"}}));
    c.push_back(testCategory(31, "Summation", "V",
                             {{121, "Summation Node Input", "SM"}, {122, "Summation Node Offset", "SM"}}));
    c.push_back(testCategory(
        32, "Gearing", "Value",
        {{123, "Gearing Input", "SM"}, {124, "Active Gear Denominator", "SM"}, {125, "Active Gear Numerator", "SM"}}));
    c.push_back(testCategory(33, "Stepper Commuation", "A",
                             {{129, "Step Cycle Pos", "SM", "ct"},
                              {130, "Phase1 Est Drive Current", "SM"},
                              {131, "Phase1 Est Gen Drive Current", "SM"},
                              {132, "Phase2 Est Drive Current", "SM"},
                              {133, "Phase2 Est Gen Drive Current", "SM"},
                              {134, "Stepper Raw Error", "SM", "Degrees"},
                              {135, "Stepper Filtered Error", "SM", "Degrees"}}));
    // The type word runs straight into "Test": "Int16Test 1". The 32-bit tests take two runs of ids.
    struct TestWord {
        const char* word;
        std::int32_t first;
        std::int32_t second;  // -1: eight ids from the first
    };
    constexpr std::array<TestWord, 4> kTestWords{
        {{"Int16", 74, -1}, {"UInt16", 82, -1}, {"Int32", 140, 156}, {"UInt32", 144, 160}}};
    // The four words take ids 34 to 37, and category 38 follows directly. Another word in the
    // table would shift the categories after it away from their index.
    std::int32_t testId = 34;
    for (const TestWord& word : kTestWords) {
        Category category = testCategory(testId++, word.word, "", {});
        const std::string prefix = std::string(word.word) + "Test";
        if (word.second == -1)
            AppendNumbered(category, prefix, {word.first}, 8, false);
        else
            AppendNumbered(category, prefix, {word.first, word.second}, 4, false);
        c.push_back(std::move(category));
    }
    // Not offered, but version-gated, and the scope check does not look at offered for gated
    // categories. It therefore appears in scope menus with hiddenFeatures() and a protocol index
    // of at least 18, and in no meter menu. Its signals 150 and 151 also lie beyond kClassicLimit,
    // so only a high-resolution list contains them.
    c.push_back(MakeCategory(38, {8, "Chirp", N, N, N, Y}, "V", K::Plain,
                             {{150, "Gen Output", "S"}, {151, "Active Freq", "S", "Hz"}}));
    c.push_back(testCategory(
        39, "Current", "A",
        {{97, "Alpha Current Measured", "SM"}, {98, "Beta Current Measured", "SM"}, {155, "DQ Current Limit", "S"}}));
    c.push_back(MakeCategory(40, {8, "Status", N, N, N, Y}, "", K::Plain,
                             {{1107, "Reference Frame Valid", "S"},
                              {1108, "Positive Stop Traj. Hold Active", "S"},
                              {1109, "Negative Stop Traj. Hold Active", "S"}}));

    // What a drive can record before one says so.
    for (Category& category : c) {
        // Signals 94, 95 and 128, the phase C and D rows, start unavailable along with these
        // categories. For ids up to 163 this lasts until the first refresh, which begins by making
        // them all available and then removes what the drive lacks.
        const bool unavailable = (category.id >= 30 && category.id <= 33) || category.id == 38 || category.id == 39;
        for (Signal& signal : category.signals)
            signal.available = !unavailable && signal.id != 94 && signal.id != 95 && signal.id != 128;
    }
    return c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b)
{
    // The form with both end iterators also compares lengths, so a name that is merely the
    // beginning of another does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative for letters outside ASCII; hence the casts.
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A unit the catalogue does not know gives an empty name instead of an exception, so refresh can
// carry on with the rest.
std::string TemperatureUnitName(const model::DriveModel& reference)
{
    const auto& catalogue = motion::drive::config::UnitCatalogue::Instance();
    std::int32_t unitId = 0;
    if (!catalogue.FindUnitId(reference.GetApplication().workingUnits.GetTemperatureUnit(), unitId))
        return {};
    return catalogue.GetUnitName(unitId);
}

// The signal a source quantity (a catalogue quantity id) takes its unit and kind from: a
// position for angles, lengths and counts, a velocity for the rates, a current otherwise.
std::int32_t UnitSignalOfQuantity(std::int32_t quantity)
{
    // All three answers, 5, 15 and 25, are ids in the fixed table, which is why refresh can use
    // the record found for them without a null check. Quantity 11 leads to signal 15, the velocity
    // target; a quantity not listed, such as 3, leads to signal 25, the current target.
    switch (quantity) {
        case 1:
        case 2:
        case 8: return 5;
        case 9:
        case 11:
        case 15: return 15;
        default: return 25;
    }
}

}  // namespace

// Refreshes the catalogue after a change of one of the drive's project groups, with the signals
// group read again first.
class SignalCategories::ProjectSubscriber : public transfer::ITransferSubscriber {
public:
    // Used both to subscribe and to filter in Changed. The signals group is left out on purpose of
    // the filter: Changed transfers that group itself, and a notification about it ends at the
    // filter instead of starting another refresh.
    static constexpr std::array<int, 4> kGroups{transfer::kDriveConfigurationGroup, transfer::kFeedbackGroup,
                                                transfer::kMotorGroup, transfer::kWorkingUnitsGroup};

    // The catalogue owns this object through subscriber_, so the reference stays valid for as long
    // as the subscriber lives.
    ProjectSubscriber(SignalCategories& catalogue, motion::host::DriveController* drive)
        : catalogue_(catalogue), drive_(drive)
    {}

    motion::host::DriveController* Drive() const { return drive_; }

    bool OnTransferChanged(int) override { return true; }
    // Both directions count as a change, since either may leave the models with other units,
    // another motor or other feedback than the catalogue was built from.
    bool OnTransferredToCache(int group) override { return Changed(group); }
    bool OnTransferredFromCache(int group) override { return Changed(group); }

private:
    bool Changed(int group)
    {
        if (std::find(kGroups.begin(), kGroups.end(), group) == kGroups.end())
            return true;
        if (auto* transfers = transfer::TransferSet::Find(drive_)) {
            // The target is the reference model because refresh reads each signal's availability
            // from that model's table. This has to come before the refresh, which would otherwise
            // work with the former table.
            transfers->TransferFromCache(transfer::kSignalsGroup, model::kReferenceModel);
            transfers->SyncTransfer(transfer::kSignalsGroup);
        }
        catalogue_.refresh(drive_);
        return true;
    }

    SignalCategories& catalogue_;
    motion::host::DriveController* drive_;
};

SignalCategories& SignalCategories::Instance()
{
    // The registry of transfer sets comes first so that it outlives the catalogue, which leaves
    // its drive's set when it goes.
    (void)transfer::TransferSet::Find(nullptr);
    static SignalCategories catalogue;
    return catalogue;
}

SignalCategories::SignalCategories() : categories_(BuildCategories())
{
    // Lets quantityKindOf answer from the fixed table before any drive has been refreshed.
    publishKinds();
}

SignalCategories::~SignalCategories()
{
    // The transfer set was given a plain pointer to the subscriber, so it has to be withdrawn
    // before the member is destroyed.
    unsubscribe();
}

void SignalCategories::publishKinds()
{
    // The list is built in a local vector and moved in under the lock at the end. Readers wait
    // only for the move and see either the old list or the new one, never a partly filled one.
    std::vector<std::int32_t> kinds;
    for (const Category& category : categories_)
        for (const Signal& signal : category.signals) {
            if (signal.id <= 0)
                continue;
            const auto at = static_cast<std::size_t>(signal.id);
            // The vector is indexed by id and grows to the highest one: with 1118 as the last
            // signal it has 1119 entries. Ids without a signal keep -1.
            if (kinds.size() <= at)
                kinds.resize(at + 1, -1);
            // The first record of an id counts, as for findSignal.
            if (kinds[at] < 0)
                kinds[at] = signal.quantityKind;
        }
    std::lock_guard guard(kindsLock_);
    kinds_ = std::move(kinds);
}

// Reads only the published copy, under the lock, and never categories_, so it can be called while
// a refresh is changing the records. An id without a signal, or out of range, gives -1.
std::int32_t SignalCategories::quantityKindOf(std::int32_t id) const
{
    std::lock_guard guard(kindsLock_);
    return id > 0 && static_cast<std::size_t>(id) < kinds_.size() ? kinds_[static_cast<std::size_t>(id)] : -1;
}

// Returns the first record in category order, or null for 0 and unknown ids. The pointer leads
// into categories_; refresh changes records in place and adds or removes none, so the pointer
// stays valid but what it shows may change.
const SignalCategories::Signal* SignalCategories::findSignal(std::int32_t id) const
{
    if (id == 0)
        return nullptr;
    for (const Category& category : categories_)
        for (const Signal& signal : category.signals)
            if (signal.id == id)
                return &signal;
    return nullptr;
}

std::int32_t SignalCategories::findSignalByName(const std::string& name) const
{
    // Ids are tried in ascending order, so the lowest wins where names are equal. Digital signals
    // and drive events lie above the range and are not found. Each id is known by its first record
    // only: signal 12 answers to "Position Capture Value", not to "Position Capture".
    for (std::int32_t id = 1; id <= kHighestValueId; ++id)
        if (const Signal* signal = findSignal(id); signal != nullptr && EqualsIgnoringCase(signal->name, name))
            return id;
    return -1;
}

bool SignalCategories::categoryParent(int category, int& parent) const
{
    if (category < 0 || category >= static_cast<int>(categories_.size()))
        return false;
    // Written even when the answer is false: a top-level category sets parent to -1, while an
    // index out of range leaves it untouched. Category 19 gives 18 and true.
    parent = categories_[static_cast<std::size_t>(category)].parent;
    return parent != -1;
}

bool SignalCategories::isCategoryInScopeMenus(int category) const
{
    if (category < 0 || category >= static_cast<int>(categories_.size()))
        return false;
    const Category& c = categories_[static_cast<std::size_t>(category)];
    // For a gated category the protocol index takes the place of offered. "Digital IO" is missing
    // at index 17 and present at 18; with no version known the index is -1 and the gate stays
    // shut.
    if (c.versionGated)
        return (c.scope || hiddenFeatures()) && protocolIndex_ >= kGatedProtocolIndex;
    return c.offered && (c.scope || hiddenFeatures());
}

bool SignalCategories::isCategoryInMeterMenus(int category) const
{
    if (category < 0 || category >= static_cast<int>(categories_.size()))
        return false;
    const Category& c = categories_[static_cast<std::size_t>(category)];
    // Categories 38 and 40 are not offered and so stay out of the meter menus even with
    // hiddenFeatures().
    return c.offered && (c.meter || hiddenFeatures());
}

bool SignalCategories::listed(const Signal& signal, bool forScope) const
{
    // hiddenFeatures() overrides the scope and meter lists but not availability: a signal the
    // drive cannot record stays out in any case.
    return signal.available && ((forScope ? signal.scopeListed : signal.meterListed) || hiddenFeatures());
}

std::vector<const SignalCategories::Signal*> SignalCategories::listedSignals(int category, bool forScope,
                                                                             bool highResolution) const
{
    // An index out of range gives an empty list. The category's own flags are not looked at here;
    // whether it belongs in a menu is answered by isCategoryInScopeMenus and
    // isCategoryInMeterMenus.
    std::vector<const Signal*> result;
    if (category < 0 || category >= static_cast<int>(categories_.size()))
        return result;
    for (const Signal& signal : categories_[static_cast<std::size_t>(category)].signals) {
        if (!listed(signal, forScope))
            continue;
        const std::int32_t id = signal.id;
        if (highResolution) {
            // Keeps the first digitalInputs_ ids of the run. With 4 inputs, 1028 stays because its
            // offset is 3, and 1029 is skipped because its offset of 4 reaches the count. Outputs
            // are handled alike from 1041.
            if (id >= kFirstDigitalInput && id < kFirstDigitalInput + kDigitalSignalCount &&
                id - kFirstDigitalInput >= digitalInputs_)
                continue;
            if (id >= kFirstDigitalOutput && id < kFirstDigitalOutput + kDigitalSignalCount &&
                id - kFirstDigitalOutput >= digitalOutputs_)
                continue;
            if ((id == 1066 || id == 1067) && protocolIndex_ < kSpiFaultProtocolIndex)
                continue;
            namespace daq = motion::host::DataAcquisition;
            // The support check works on high-resolution ids, so the catalogue id has to be
            // converted first.
            if (!daq::IsSupportedSignal(daq::ToHiResSignalId(id), true))
                continue;
        } else if (id >= kClassicLimit) {
            // Signal 149 is still listed here and 150 is not; all digital signals and drive events
            // fall away too.
            continue;
        }
        result.push_back(&signal);
    }
    return result;
}

void SignalCategories::forEachRecord(std::int32_t id, const std::function<void(Signal&)>& change)
{
    // Goes on after a match because an id may have several records, which all have to agree after
    // a change.
    for (Category& category : categories_)
        for (Signal& signal : category.signals)
            if (signal.id == id)
                change(signal);
}

// Brings the whole table in line with the drive; a null drive leaves it as it was. The steps build
// on one another: availability is reset first, units are set before the input signals copy them,
// and the drive's own table of recordable signals is applied after the feature checks.
void SignalCategories::refresh(motion::host::DriveController* drive)
{
    if (drive == nullptr)
        return;
    transfer::TransferSet* transfers = transfer::TransferSet::Get(drive);
    // The models are read right below, so the groups those reads depend on are requested first.
    for (int group : {transfer::kControlBoardGroup, transfer::kDriveConfigurationGroup, transfer::kFeedbackGroup,
                      transfer::kMotorGroup, transfer::kWorkingUnitsGroup, transfer::kSignalsGroup})
        transfers->EnsureTransfer(group);
    const auto reference = model::GetDriveModel(drive, model::kReferenceModel);
    const auto working = model::GetDriveModel(drive, model::kWorkingModel);

    // Undoes what an earlier refresh, perhaps for another drive, had switched off. Later steps
    // then only need to take signals away. Ids above 163 are not touched.
    for (Category& category : categories_)
        for (Signal& signal : category.signals)
            if (signal.id >= 1 && signal.id <= kHighestValueId)
                signal.available = true;

    // Units of the user's choice.
    const auto* units = reference->GetApplication().workingUnits.GetWorkingUnits();
    // Without working units both texts become empty, which also clears the units left by a
    // previous drive.
    positionUnit_ = units != nullptr ? units->WriteUnitDescription(model::WorkingUnits::kPositionSet) : std::string();
    velocityUnit_ = units != nullptr ? units->WriteUnitDescription(model::WorkingUnits::kVelocitySet) : std::string();
    temperatureUnit_ = TemperatureUnitName(*reference);
    // Must come before the input signals are handled, as they may copy the unit of signal 5 from
    // this category or of signal 15 from the next.
    for (Signal& signal : categories_[3].signals)
        signal.unit = positionUnit_;
    for (Signal& signal : categories_[2].signals) {
        signal.unit = velocityUnit_;
        signal.quantityKind = Velocity;
    }

    // The summation node and the gearing, where the firmware has them.
    const model::Functionality& functionality = reference->GetDigital().GetFunctionality();
    // Settled before the inputs are gathered, because only available signals of categories 31 and
    // 32 are added there.
    for (Signal& signal : categories_[31].signals)
        signal.available = !functionality.IsDisabled(kSummationFeature);
    for (Signal& signal : categories_[32].signals)
        signal.available = !functionality.IsDisabled(kGearingFeature);

    // The input signals carry the quantity of the command source that feeds them.
    std::vector<std::int32_t> inputs{1, 2};
    // With hiddenFeatures() and both functions enabled the list grows from 1 and 2 to include 121
    // to 125.
    if (hiddenFeatures())
        for (int category : {31, 32})
            for (const Signal& signal : categories_[static_cast<std::size_t>(category)].signals)
                if (signal.available)
                    inputs.push_back(signal.id);
    for (std::int32_t id : inputs) {
        // The working model supplies the quantity. If signal 2 reports quantity 9, it takes the
        // unit and kind of signal 15 and the deadband input is shown as a velocity; quantity 1
        // would make it a position.
        const std::int32_t quantity =
            working->GetStatus().signalTable.At(static_cast<std::size_t>(id)).GetDefinitionWord();
        const Signal* source = findSignal(UnitSignalOfQuantity(quantity));
        const std::string unit = source->unit;
        const std::int32_t kind = source->quantityKind;
        forEachRecord(id, [&](Signal& signal) {
            signal.unit = unit;
            signal.quantityKind = kind;
        });
    }

    // The unit comes from the reference model and may be empty when the catalogue does not know
    // it.
    for (Signal& signal : categories_[7].signals)
        signal.unit = temperatureUnit_;

    // Torque for a rotary motor, force for a linear one; no such signal for an induction motor.
    const auto& motor = working->GetElectrical().GetMotor();
    const std::int32_t dynamics = motor.GetDynamics().GetKind();
    Category& torque = categories_[9];
    torque.offered =
        dynamics == model::electrical::MotorDynamics::kMagnet || dynamics == model::electrical::MotorDynamics::kStepper;
    torque.name = motor.linear != 0 ? "Force" : "Torque";
    // The category name was set just before and is reused here: a linear motor gives "Force
    // Measured". findSignalByName then finds signal 31 under that name.
    for (Signal& signal : torque.signals) {
        signal.name = torque.name + " Measured";
        signal.unit.clear();
        signal.quantityKind = TorqueOrForce;
    }

    // What the drive says it cannot record.
    const auto& table = reference->GetStatus().signalTable;
    // Only takes signals away, so it has to follow the steps that set availability to true. With
    // gearing enabled but signal 124 reported as 0, just that one signal disappears. The id is
    // used directly as the index into the table.
    for (Category& category : categories_)
        for (Signal& signal : category.signals)
            if (signal.id >= 1 && signal.id <= kHighestValueId &&
                table.At(static_cast<std::size_t>(signal.id)).GetAvailable() == 0)
                signal.available = false;

    // What the menus of a high-resolution scope ask of the drive.
    const auto* resources = motion::host::HostResources::Find(drive);
    const auto* version = resources != nullptr ? resources->GetConfigVersion() : nullptr;
    // -1 stands for a drive without resources or version information. It lies below both 18 and
    // 32, so the gated categories and the two SPI faults stay hidden.
    protocolIndex_ = version != nullptr ? version->GetProtocolIndex() : -1;
    const auto& board = working->GetDigital().GetSignalSet();
    digitalInputs_ = board.GetSignalCount(model::SignalSet::DigitalInputs);
    digitalOutputs_ = board.GetSignalCount(model::SignalSet::DigitalOutputs);
    // Comes last because the kinds of the input signals and of signal 31 may have changed above.
    publishKinds();
}

void SignalCategories::subscribeToProject(motion::host::DriveController* drive)
{
    // Ends the former subscription first, so the catalogue follows at most one drive at a time;
    // passing null merely ends it. Subscribing does not refresh the table, which changes only with
    // the next refresh or notification.
    unsubscribe();
    if (drive == nullptr)
        return;
    // Stored in the member before subscribing, because the set receives only a plain pointer and
    // the catalogue has to keep the object alive.
    subscriber_ = std::make_unique<ProjectSubscriber>(*this, drive);
    transfer::TransferSet::Get(drive)->Subscribe(subscriber_.get(), ProjectSubscriber::kGroups);
}

void SignalCategories::unsubscribe()
{
    if (subscriber_ == nullptr)
        return;
    // The set it joined may have gone with its drive's objects; a set there now forgets it.
    if (auto* transfers = transfer::TransferSet::Find(subscriber_->Drive()))
        transfers->Unsubscribe(subscriber_.get());
    // Destroyed only after the set has been told to forget it, so that no notification can reach a
    // deleted object.
    subscriber_.reset();
}

}  // namespace jov::setup::qor
