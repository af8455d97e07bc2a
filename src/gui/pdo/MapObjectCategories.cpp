/*
 * Builds one fixed table of drive objects grouped for display, then overlays what a particular
 * drive supports. The constructor fills ids, names and default units once; refresh rewrites
 * availability, list membership and drive-dependent units in place. The session form of refresh
 * fetches the reference model and configuration version and hands them to the other form, which
 * does the work. After subscribe, a single process-wide listener reloads the signals group and
 * refreshes the shared catalogue when a followed parameter group is stored or loaded.
 */
#include "gui/pdo/MapObjectCategories.h"

#include "config/cache/ConfigVersion.h"
#include "config/objects/CurrentParametersConfig.h"
#include "config/objects/MappableObjectList.h"
#include "config/units/UnitCatalogue.h"
#include "control/resources/HostResources.h"
#include "framework/CJOVApp.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferSet.h"

#include <algorithm>
#include <initializer_list>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using Entry = MapObjectCategories::Entry;
using Category = MapObjectCategories::Category;

// Parameter groups whose models the refresh reads.
using jov::motion::drive::transfer::kControlBoardGroup;
using jov::motion::drive::transfer::kDriveConfigurationGroup;
using jov::motion::drive::transfer::kFeedbackGroup;
using jov::motion::drive::transfer::kMotorGroup;
using jov::motion::drive::transfer::kProcessDataGroup;
using jov::motion::drive::transfer::kSignalsGroup;
using jov::motion::drive::transfer::kWorkingUnitsGroup;

struct Row {
    std::int32_t id;
    const char* name;
};

// Gives each row the same units text and unit kind, so a category with an exception is patched
// afterwards through categories.back(), as the raw ADC values are. Availability and list flags
// stay false until a refresh.
Category MakeCategory(const char* name, bool receive, bool transmit, const char* units, int unitKind,
                      std::initializer_list<Row> rows)
{
    Category category;
    category.name = QString::fromLatin1(name);
    category.receive = receive;
    category.transmit = transmit;
    for (const Row& row : rows) {
        Entry entry;
        entry.id = row.id;
        entry.name = QString::fromLatin1(row.name);
        entry.units = QString::fromLatin1(units);
        entry.unitKind = unitKind;
        category.entries.push_back(entry);
    }
    return category;
}

// The order here is both the display order and the search order of getObject. When an id is
// repeated, lookups and the by-id steps of refresh reach the earlier entry, so moving a category
// can change which entry they update.
std::vector<Category> BuildCategories()
{
    using K = MapObjectCategories::UnitKind;
    std::vector<Category> categories;
    // Id 0 means no object: refresh excludes it when granting availability, so "None" stays
    // unavailable whatever the drive.
    categories.push_back(MakeCategory("No Source", false, false, "", K::None, {{0, "None"}}));
    categories.push_back(MakeCategory("Current", true, true, "A", K::None,
                                      {{61, "Actual Current"},
                                       {4, "Target Current"},
                                       {27, "Iq - Demand"},
                                       {10, "Current Offset"},
                                       {28, "Torque Source"},
                                       {29, "Torque Offset"},
                                       {88, "Raw Phase A ADC Value"},
                                       {89, "Raw Phase B ADC Value"},
                                       {90, "Raw Phase C ADC Value"},
                                       {91, "Raw Phase D ADC Value"},
                                       {92, "Iq Target Limit"},
                                       {93, "Iq Positive Target Limit"},
                                       {94, "Iq Negative Target Limit"},
                                       {95, "Current Monitor"},
                                       {96, "Redundant Current Sense Phase A"},
                                       {97, "Redundant Current Sense Phase B"},
                                       {98, "Redundant Current Sense Phase C"},
                                       {99, "Redundant Current Sense Phase D"},
                                       {100, "Redundant Current Sense Post Biquad"}}));
    // The raw ADC values are counts: no units.
    for (Entry& entry : categories.back().entries)
        if (entry.id >= 88 && entry.id <= 91)
            entry.units.clear();
    categories.push_back(MakeCategory("Velocity", true, true, "", K::Velocity,
                                      {{11, "Target Velocity"},
                                       {9, "Velocity Offset"},
                                       {60, "Actual Velocity"},
                                       {31, "Velocity Error"},
                                       {59, "Velocity Demand"},
                                       {32, "Velocity Source"},
                                       {33, "Velocity Offset"}}));
    categories.push_back(MakeCategory("Position", true, true, "", K::Position,
                                      {{5, "Target Position"},
                                       {58, "Actual Position"},
                                       {62, "Position Error"},
                                       {35, "Position Demand"},
                                       {36, "Position Source"},
                                       {37, "Position Offset"},
                                       {63, "Raw BiSS-C Feedback"},
                                       {64, "Raw Inc Enc 1 Feedback"},
                                       {65, "Raw Inc Enc 2 Feedback"}}));
    categories.push_back(MakeCategory("Voltage", true, true, "V", K::None,
                                      {{54, "Analog Output 1"},
                                       {55, "Analog Output 2"},
                                       {26, "DC Bus Voltage"},
                                       {41, "Analog Input 1"},
                                       {42, "Analog Input 2"},
                                       {43, "Analog Input 3"},
                                       {44, "Analog Input 4"},
                                       {70, "Analog Input 1"},
                                       {71, "Analog Input 2"},
                                       {72, "Analog Input 3"},
                                       {73, "Analog Input 4"}}));
    categories.push_back(MakeCategory("Temperatures", false, true, "", K::Temperature,
                                      {{47, "External Thermal Sensor"}, {48, "Thermistor Resistance"}}));
    // entries[1] is "Thermistor Resistance", which does not take the temperature conversion of its
    // neighbour. The index relies on the row order above.
    categories.back().entries[1].unitKind = K::None;
    categories.push_back(MakeCategory("Drive", false, true, "Value", K::None,
                                      {{49, "Raw ADC 1"},
                                       {50, "Raw ADC 2"},
                                       {51, "Raw ADC 3"},
                                       {52, "Raw ADC 4"},
                                       {66, "Raw ADC 1"},
                                       {67, "Raw ADC 2"},
                                       {68, "Raw ADC 3"},
                                       {69, "Raw ADC 4"}}));
    categories.push_back(MakeCategory(
        "Digital I/O", true, true, "Value", K::None,
        {{53, "Digital Inputs"}, {1, "User Bits"}, {86, "CAN Digital Inputs"}, {87, "CAN Digital Outputs"}}));
    categories.push_back(MakeCategory("Drive Status", false, true, "Value", K::None,
                                      {{56, "Status Word"},
                                       {57, "Modes of Operation Display"},
                                       {45, "PVT Status"},
                                       {13, "Drive Bridge Status"},
                                       {14, "Drive Protection Status"},
                                       {15, "System Protection Status"},
                                       {16, "Drive/System Status 1"},
                                       {17, "Drive/System Status 2"},
                                       {18, "Drive/System Status 3"},
                                       {38, "Capture A"},
                                       {39, "Capture B"},
                                       {40, "Capture C"},
                                       {21, "Drive Protection History"},
                                       {22, "System Protection History"},
                                       {23, "Drive/System History 1"},
                                       {24, "Drive/System History 2"},
                                       {25, "Drive/System History 3"}}));
    categories.push_back(MakeCategory("Drive Operation", true, false, "Value", K::None,
                                      {{2, "Control Word"}, {3, "Modes of Operation"}}));
    categories.push_back(MakeCategory("Command Limiter", true, false, "", K::Acceleration,
                                      {{6, "Max Velocity"}, {7, "Max Acceleration"}, {8, "Max Deceleration"}}));
    // entries[0] is "Max Velocity"; the other two limits keep the acceleration kind.
    categories.back().entries[0].unitKind = K::Velocity;
    // "PVT Buffer Position" carries the id of "PVT Status": a search by id finds that one first,
    // so this entry is listed but never offered.
    categories.push_back(
        MakeCategory("PVT Spooler", true, true, "Value", K::None, {{12, "PVT Buffer"}, {45, "PVT Buffer Position"}}));
    categories.push_back(MakeCategory("Touch Probe", false, true, "Value", K::None,
                                      {{74, "Probe 1 Pos Edge Value"},
                                       {75, "Probe 1 Neg Edge Value"},
                                       {76, "Probe 2 Pos Edge Value"},
                                       {77, "Probe 2 Neg Edge Value"},
                                       {78, "Probe 1 Pos Edge Time"},
                                       {79, "Probe 1 Neg Edge Time"},
                                       {80, "Probe 2 Pos Edge Time"},
                                       {81, "Probe 2 Neg Edge Time"},
                                       {82, "Probe 1 Pos Edge Counter"},
                                       {83, "Probe 1 Neg Edge Counter"},
                                       {84, "Probe 2 Pos Edge Counter"},
                                       {85, "Probe 2 neg Edge Counter"}}));
    categories.push_back(MakeCategory("User Defined", false, false, "", K::None,
                                      {{101, "User Defined 1"},
                                       {102, "User Defined 2"},
                                       {103, "User Defined 3"},
                                       {104, "User Defined 4"},
                                       {105, "User Defined 5"},
                                       {106, "User Defined 6"},
                                       {107, "User Defined 7"},
                                       {108, "User Defined 8"}}));
    return categories;
}

QString TemperatureUnitName(const model::DriveModel& reference)
{
    const auto& catalogue = motion::drive::config::UnitCatalogue::Instance();
    std::int32_t unitId = 0;
    if (!catalogue.FindUnitId(reference.GetApplication().workingUnits.GetTemperatureUnit(), unitId))
        return {};
    return QString::fromStdString(catalogue.GetUnitName(unitId));
}

}  // namespace

MapObjectCategories& MapObjectCategories::Instance()
{
    static MapObjectCategories catalogue;
    return catalogue;
}

MapObjectCategories::MapObjectCategories() : categories_(BuildCategories())
{}

// Searches linearly and stops at the first match. The pointer stays usable across refreshes,
// because they change entries in place and the vectors are not resized after construction.
const MapObjectCategories::Entry* MapObjectCategories::getObject(std::int32_t id) const
{
    for (const Category& category : categories_)
        for (const Entry& entry : category.entries)
            if (entry.id == id)
                return &entry;
    return nullptr;
}

MapObjectCategories::Entry* MapObjectCategories::Find(std::int32_t id)
{
    // The cast only removes the const added by reusing getObject; this method and the entries
    // themselves are non-const.
    return const_cast<Entry*>(getObject(id));
}

QString MapObjectCategories::NameOf(std::int32_t id) const
{
    const Entry* entry = getObject(id);
    // A mapping may hold an id that has no entry here, so 200 is shown as "Object 200".
    return entry != nullptr ? entry->name : QStringLiteral("Object %1").arg(id);
}

namespace {

// Refreshes the catalogue when a group that changes its units or its drive's objects was stored
// or loaded.
class ProjectSubscriber : public motion::drive::transfer::ITransferSubscriber {
public:
    // Deleting the listener while a transfer set still held its pointer would leave that pointer
    // dangling, so it first removes itself everywhere.
    ~ProjectSubscriber() override { motion::drive::transfer::TransferSet::UnsubscribeEverywhere(this); }
    bool OnTransferChanged(int) override { return true; }
    bool OnTransferredToCache(int groupId) override { return Follow(groupId); }
    bool OnTransferredFromCache(int groupId) override { return Follow(groupId); }

private:
    static bool Follow(int groupId)
    {
        constexpr std::array<int, 4> kFollowed{kDriveConfigurationGroup, kFeedbackGroup, kMotorGroup,
                                               kWorkingUnitsGroup};
        // The signals group is not in the list, so a notification about the reload below would end
        // here instead of starting another refresh.
        if (std::find(kFollowed.begin(), kFollowed.end(), groupId) == kFollowed.end())
            return true;
        // The session is looked up at each notification rather than remembered from subscribe, so
        // the listener holds no session pointer. Without a current session the catalogue stays as
        // it was.
        auto* app = mfcext::mvc::CJOVApp::Instance();
        mfcext::mvc::IFormSession* session = app != nullptr ? app->CurrentFormSession() : nullptr;
        if (session == nullptr)
            return true;
        // refresh derives the available analog channels from the signal counts, so the signals
        // group is reloaded before it runs. Without a transfer set, refresh works from the models
        // as they stand.
        if (auto* transfers = session->GetTransferSet()) {
            transfers->EnsureTransfer(kSignalsGroup);
            transfers->TransferFromCache(kSignalsGroup, 0);
            transfers->SyncTransfer(kSignalsGroup);
        }
        MapObjectCategories::Instance().refresh(*session);
        return true;
    }
};

// Replaced by every subscribe; kept to the end of the program (it may outlive the transfer-set
// registry, so it is never destroyed during exit).
ProjectSubscriber* theProjectSubscriber = nullptr;

}  // namespace

// Registers for later transfers and does not refresh by itself; the catalogue keeps its present
// state until refresh runs.
void MapObjectCategories::subscribe(mfcext::mvc::IFormSession& session)
{
    // The old listener goes first, even when the new session turns out to have no transfer set.
    // Clearing the pointer matters for that early return: otherwise the next call would delete the
    // same object again.
    delete theProjectSubscriber;
    theProjectSubscriber = nullptr;
    auto* transfers = session.GetTransferSet();
    if (transfers == nullptr)
        return;
    theProjectSubscriber = new ProjectSubscriber;
    constexpr std::array<int, 2> kWatched{kDriveConfigurationGroup, kWorkingUnitsGroup};
    transfers->Subscribe(theProjectSubscriber, kWatched);
}

void MapObjectCategories::refresh(mfcext::mvc::IFormSession& session)
{
    if (auto* transfers = session.GetTransferSet()) {
        for (int group : {kControlBoardGroup, kProcessDataGroup, kSignalsGroup})
            transfers->EnsureTransfer(group);
    }
    // The local keeps its hold on the model while the raw pointer is in use in the call below.
    const auto reference = session.GetDriveModel0();
    refresh(reference.get(), SessionConfigVersion(session));
}

// Works in layers, each overriding the one before: a reset, the analog channels from the model,
// then the redundant current objects and list membership from the version. Availability and
// membership are independent: object 41 can be on a list and still be unavailable on a board
// without analog inputs, so both flags count.
void MapObjectCategories::refresh(const model::DriveModel* reference,
                                  const motion::drive::config::ConfigVersion* version)
{
    for (Category& category : categories_) {
        for (Entry& entry : category.entries) {
            // Starts from available and lets the steps below withdraw what the drive lacks. The
            // list flags must be cleared here because the last loop only sets them; the previous
            // drive's lists would otherwise remain.
            entry.available = entry.id != 0 && version != nullptr;
            entry.inSet.fill(false);
        }
    }
    if (version == nullptr)
        return;

    // Without a reference model the units keep their previous text and the analog objects stay
    // available, as the reset left them.
    if (reference != nullptr) {
        // Description 0 serves positions and 1 velocities. Without working units both become empty
        // instead of keeping an earlier drive's text.
        const auto* units = reference->GetApplication().workingUnits.GetWorkingUnits();
        const QString position = units != nullptr ? QString::fromStdString(units->WriteUnitDescription(0)) : QString();
        const QString velocity = units != nullptr ? QString::fromStdString(units->WriteUnitDescription(1)) : QString();
        const QString temperature = TemperatureUnitName(*reference);
        for (Category& category : categories_) {
            for (Entry& entry : category.entries) {
                // Categories are matched by display name, so renaming one in BuildCategories would
                // silently stop its units from being updated.
                if (category.name == QLatin1String("Position")) {
                    entry.units = position;
                } else if (category.name == QLatin1String("Velocity")) {
                    entry.units = velocity;
                    entry.unitKind = Velocity;
                } else if (category.name == QLatin1String("Temperatures")) {
                    entry.units = temperature;
                }
            }
        }

        // Analog inputs and outputs the board has.
        const auto& signals = reference->GetDigital().GetSignalSet();
        const int inputs = signals.GetSignalCount(0);
        const int outputs = signals.GetSignalCount(1);
        // Each base starts a run of four consecutive ids for analog inputs 1 to 4, as voltages or
        // raw ADC values. With two inputs, k = 0 and 1 keep 41, 42, 49, 50, 66, 67, 70 and 71
        // available, while k = 2 and 3 withdraw 43, 44, 51, 52, 68, 69, 72 and 73.
        for (int k = 0; k < 4; ++k)
            for (int base : {41, 49, 66, 70})
                if (Entry* entry = Find(base + k))
                    entry->available = k < inputs;
        // Objects 54 and 55 are the first and second output: with one output, 0 < 1 keeps 54 and 1
        // < 1 withdraws 55.
        if (Entry* entry = Find(54))
            entry->available = 0 < outputs;
        if (Entry* entry = Find(55))
            entry->available = 1 < outputs;
    }

    const bool redundant = motion::drive::config::config::GetRedundantCurrentParametersOf(*version) != nullptr;
    // Ids 96 to 100 stand or fall together: all five are available when the version has redundant
    // current parameters, and none otherwise.
    for (int id = 96; id <= 100; ++id)
        if (Entry* entry = Find(id))
            entry->available = redundant;

    const auto& list = motion::drive::config::protocol::MappableObjectList::Instance();
    std::vector<int> ids;
    // The set number is both the category asked of the list and the index of the flag, so the
    // MappingSet values must match the list's categories. Listed ids without an entry are skipped.
    // If set 1 lists 45, "PVT Status" gets the flag, being the first entry with that id.
    for (int set = 0; set < kSetCount; ++set) {
        list.ListByCategory(set, *version, ids);
        for (int id : ids)
            if (Entry* entry = Find(id))
                entry->inSet[static_cast<std::size_t>(set)] = true;
    }
}

// Returns null when the controller has no host resources; refresh takes that as "nothing
// available", so its session form needs no check of its own.
const motion::drive::config::ConfigVersion* SessionConfigVersion(mfcext::mvc::IFormSession& session)
{
    const auto* resources = motion::host::HostResources::Find(session.GetDriveController());
    return resources != nullptr ? resources->GetConfigVersion() : nullptr;
}

}  // namespace jov::setup::qor
