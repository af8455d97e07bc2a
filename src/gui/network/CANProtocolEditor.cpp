/*
 * Reads and writes a drive's initial mode, cyclic period and node-guarding values in a settings
 * object inside the working model, converting between the seconds stored there and the
 * milliseconds shown. The constructor picks the range-check table; initialize must then succeed to
 * attach the settings, and until it does every value getter and acceptor refuses. Accept methods
 * check first, so a refused value leaves the settings unchanged. Accepted values stay in the model
 * until apply acts on the whole CANopen group.
 */
#include "gui/network/CANProtocolEditor.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/ConfigVersion.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/protocol/Protocol.h"
#include "transfer/TransferSet.h"

#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
using motion::drive::transfer::kCANOpenGroup;
using motion::drive::transfer::kDriveConfigurationGroup;

// The CAN settings object and, from protocol-version index 9, the objects of their own.
using jov::motion::drive::config::kCANOpenConfig;
using jov::motion::drive::config::kGuardTimeConfig;
using jov::motion::drive::config::kLifetimeFactorConfig;

using Row = mfcext::mvc::TransferEditor::ParamRow;
constexpr int kNoClass = mfcext::mvc::TransferEditor::kNoClass;
constexpr int kNoObject = mfcext::mvc::TransferEditor::kNoObject;
constexpr int kNoFlags = mfcext::mvc::TransferEditor::kNoFlags;
constexpr int kNoField = 65535;

// The mode and the period have no drive range of their own; guard time and lifetime factor are
// range-checked against their configuration objects.
constexpr Row kLegacyRows[] = {
    {kNoClass, kNoObject, kNoField, kNoFlags},
    {kNoClass, kNoObject, kNoField, kNoFlags},
    {kNoClass, kCANOpenConfig, 2, kNoFlags},
    {kNoClass, kCANOpenConfig, 3, kNoFlags},
};
// Both tables keep their rows in the order of the Param values, so a new parameter needs a row at
// the same place in each and a new count in the SetParamTable calls.
constexpr Row kOwnObjectRows[] = {
    {kNoClass, kNoObject, kNoField, kNoFlags},
    {kNoClass, kNoObject, kNoField, kNoFlags},
    {kNoClass, kGuardTimeConfig, 0, kNoFlags},
    {kNoClass, kLifetimeFactorConfig, 0, kNoFlags},
};

struct Mode {
    int value;
    const char* text;
};
// One table serves both the list offered to the user and the check in acceptEnumParam, so a mode
// missing here can be neither chosen nor stored. Entries are listed in this order.
constexpr std::array<Mode, 11> kInitialModes{{
    {158, "Config 0 (158)"},
    {222, "Config 1 (222)"},
    {1, "Profile Position (1)"},
    {3, "Profile Velocity (3)"},
    {4, "Profile Torque (4)"},
    {6, "Homing (6)"},
    {7, "PVT (7)"},
    {8, "Cyclic Position (8)"},
    {9, "Cyclic Velocity (9)"},
    {10, "Cyclic Torque (10)"},
    {255, "None (FF)"},
}};

constexpr double kMilliseconds = 1000.0;
constexpr double kShortestPeriod = 0.001;
constexpr double kLongestPeriod = 1000.0;

}  // namespace

CANProtocolEditor::CANProtocolEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{
    // An index of -1, when no version is known, falls below 9 and so takes the legacy table.
    if (ProtocolIndex() >= kOwnObjectsVersion) {
        SetParamTable(kOwnObjectRows, 4);
    } else {
        SetParamTable(kLegacyRows, 4);
    }
}

int CANProtocolEditor::ProtocolIndex() const
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    return resources != nullptr && resources->GetConfigVersion() != nullptr
               ? resources->GetConfigVersion()->GetProtocolIndex()
               : -1;
}

bool CANProtocolEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr) {
        return false;
    }
    GetTransferSet()->EnsureTransfer(kCANOpenGroup);
    // Points into the model without owning it, so this editor must not be used once that model is
    // gone.
    settings_ = &GetModel1()->GetProtocol().canopenSettings;
    return true;
}

bool CANProtocolEditor::apply()
{
    return ApplyGroup(kCANOpenGroup, true);
}

bool CANProtocolEditor::requiresParameter(int id)
{
    switch (id) {
        case kInitialMode:
        case kCyclicPeriod: return true;
        case kGuardTime:
        case kLifetimeFactor:
            // The network type comes from model 0, while the edited settings belong to model 1.
            // Without model 0 the node-guarding values count as not required, and acceptIntParam
            // then refuses them.
            return GetModel0() != nullptr &&
                   GetModel0()->GetProtocol().network.GetType() == model::NetworkType::CANOpen;
        default: return false;
    }
}

bool CANProtocolEditor::getLabel(int id, QString& text)
{
    switch (id) {
        case kInitialMode: text = QStringLiteral("Initial Mode"); return true;
        case kCyclicPeriod: text = QStringLiteral("Cyclic Period"); return true;
        case kGuardTime: text = QStringLiteral("Guard Time"); return true;
        case kLifetimeFactor: text = QStringLiteral("Lifetime Factor"); return true;
        default: text.clear(); return false;
    }
}

bool CANProtocolEditor::getUnits(int id, QString& text)
{
    text = id == kCyclicPeriod || id == kGuardTime ? QStringLiteral("msec") : QString();
    return true;
}

double CANProtocolEditor::toDisplayUnits(int id, double value)
{
    // A guard-time limit of 0.5 s shows as 500. The cyclic period passes unchanged because its
    // getter and acceptor already work in milliseconds; scaling it here would do so twice.
    return id == kGuardTime ? value * kMilliseconds : value;
}

double CANProtocolEditor::fromDisplayUnits(int id, double value)
{
    return id == kGuardTime ? value / kMilliseconds : value;
}

bool CANProtocolEditor::getDoubleParam(int id, double& value)
{
    if (settings_ == nullptr || id != kCyclicPeriod) {
        return false;
    }
    value = settings_->GetCyclicPeriod() * kMilliseconds;
    return true;
}

bool CANProtocolEditor::acceptDoubleParam(int id, double value)
{
    if (settings_ == nullptr || id != kCyclicPeriod) {
        return false;
    }
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well. A
    // value of 2 passes and is stored as 0.002 s.
    if (!(value >= kShortestPeriod && value <= kLongestPeriod)) {
        setMessage(QStringLiteral("Cyclic Period must be between 0.001 and 1000 msec"));
        return false;
    }
    settings_->SetCyclicPeriod(value / kMilliseconds);
    return true;
}

bool CANProtocolEditor::getEnumParam(int id, int& value)
{
    if (settings_ == nullptr || id != kInitialMode) {
        return false;
    }
    value = settings_->GetProtocolWord();
    return true;
}

bool CANProtocolEditor::acceptEnumParam(int id, int value)
{
    if (settings_ == nullptr || id != kInitialMode) {
        return false;
    }
    for (const Mode& mode : kInitialModes) {
        if (mode.value == value) {
            settings_->SetProtocolWord(value);
            return true;
        }
    }
    return false;
}

bool CANProtocolEditor::getIntParam(int id, int& value)
{
    if (settings_ == nullptr) {
        return false;
    }
    switch (id) {
        // Adding 0.5 before the cast rounds to the nearest millisecond: a product of 249.9999
        // gives 250, where plain truncation would give 249.
        case kGuardTime: value = static_cast<int>(settings_->GetGuardTime() * kMilliseconds + 0.5); return true;
        case kLifetimeFactor: value = settings_->GetLifetimeFactor(); return true;
        default: return false;
    }
}

bool CANProtocolEditor::acceptIntParam(int id, int value)
{
    if (settings_ == nullptr || (id != kGuardTime && id != kLifetimeFactor) || !requiresParameter(id)) {
        return false;
    }
    // The range check works in stored units, so the guard time goes to seconds first: 250 is
    // checked, and stored, as 0.25. The lifetime factor is checked as it stands.
    const double checked = id == kGuardTime ? value / kMilliseconds : value;
    if (!validateDoubleRange(id, checked)) {
        return false;
    }
    if (id == kGuardTime) {
        settings_->SetGuardTime(checked);
    } else {
        settings_->SetLifetimeFactor(value);
    }
    return true;
}

bool CANProtocolEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id != kInitialMode) {
        return false;
    }
    bool secondConfiguration = false;
    if (GetTransferSet() != nullptr && GetModel1() != nullptr) {
        GetTransferSet()->EnsureTransfer(kDriveConfigurationGroup);
        // Config 1 (222) is offered only when flag 0 of the drive configuration is set, so that
        // group is requested before the flag is read. Without a transfer set or model the flag
        // counts as clear, and the other ten modes are still listed.
        secondConfiguration = GetModel1()->GetControl().driveConfiguration.GetFlag(0) != 0;
    }
    for (const Mode& mode : kInitialModes) {
        if (mode.value != kConfig1Mode || secondConfiguration) {
            entries.push_back(EnumEntry{mode.value, QString::fromLatin1(mode.text), false});
        }
    }
    return true;
}

}  // namespace jov::setup::qor
