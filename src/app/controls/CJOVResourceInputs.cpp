/*
 * Answers which drive function an analog or interface input feeds by comparing input numbers with
 * the control sources of the drive model. The constructor fills a table of source pointers: row 0
 * holds the command sources of configurations 0 and 1, and the other rows hold one drive-level
 * source in both columns. FindInput reads one row, and both IsAvailable and GetFedResource are
 * built on it. Source kinds and numbers are read anew at each question, whereas the input counts
 * are taken once, at construction.
 */
#include "app/controls/CJOVResourceInputs.h"

#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/control/DriveConfiguration.h"
#include "transfer/TransferSet.h"

#include <algorithm>

namespace jov::setup::qor {

namespace {
using jov::motion::drive::transfer::kDriveConfigurationGroup;
// Drive-level source slots of rows 1 to 6.
constexpr int kRowSlots[7] = {-1, 4, 3, 3, 2, 1, 6};
const char* const kRowNames[7] = {"",
                                  "Velocity Loop Feedback",
                                  "Position Loop Feedback",
                                  "Position Loop Feedback",
                                  "Motor Temperature",
                                  "Current Limiter",
                                  "Commutation"};
}  // namespace

using motion::drive::model::control::SourceKind::AnalogInput;
using motion::drive::model::control::SourceKind::InterfaceInput;

CJOVResourceInputs::CJOVResourceInputs(int kind, mfcext::mvc::IFormSession& session)
    : model0_(session.GetDriveModel0()), model1_(session.GetDriveModel1()), kind_(kind)
{
    // The configuration's transfer is ensured before the pointers into it are taken; a session
    // without a transfer set uses the model as it stands.
    if (auto* transfers = session.GetTransferSet()) {
        transfers->EnsureTransfer(kDriveConfigurationGroup);
    }
    configuration_ = &model1_->GetControl().driveConfiguration;
    table_[0] = {&configuration_->GetConfiguration(0).GetSource(0), &configuration_->GetConfiguration(1).GetSource(0)};
    for (int row = 1; row < 7; ++row) {
        const auto* source = &configuration_->GetControlSource(kRowSlots[row]);
        table_[static_cast<std::size_t>(row)] = {source, source};
    }
    analogCount_ = model0_->GetDigital().GetSignalSet().GetSignalCount(0);
    if (kind == AnalogInputs) {
        listName_ = QStringLiteral("Analog Input");
        count_ = analogCount_;
    } else if (kind == InterfaceInputs) {
        listName_ = QStringLiteral("Interface Input");
        count_ = model0_->GetDigital().GetRegisters().GetCount();
    } else {
        count_ = analogCount_;
    }
    // A drive that reports 6 inputs gets a list of 4. analogCount_ keeps the full number, and
    // FindInput tests analog source numbers against that.
    count_ = std::clamp(count_, 0, kMaxCount);
}

QString CJOVResourceInputs::FormatEntry(const QString& resourceName, int input) const
{
    // Inputs count from 0 in the code and from 1 in the text: input 1 of the analog list reads "
    // Analog Input 2 -- Unassigned".
    return QStringLiteral(" %1 %2 -- %3").arg(listName_).arg(input + 1).arg(resourceName);
}

bool CJOVResourceInputs::FindInput(int row, int column, int& input) const
{
    input = -1;
    const auto matches = [this, &input](const motion::drive::model::control::ControlSource* source) {
        if (kind_ == AnalogInputs && source->GetKind() == AnalogInput && source->GetNumber() >= 0 &&
            source->GetNumber() < analogCount_) {
            input = source->GetNumber();
            return true;
        }
        if (kind_ == InterfaceInputs && source->GetKind() == InterfaceInput) {
            input = source->GetNumber();
            return true;
        }
        return false;
    };
    const auto& sources = table_[static_cast<std::size_t>(row)];
    // Column 3 tries column 0 first and looks at column 1 only when that fails, so it reports one
    // input even if the two columns name different ones.
    if (column == 0 || column == 3) {
        if (matches(sources[0])) {
            return true;
        }
    }
    if (column == 1 || column == 3) {
        if (matches(sources[1])) {
            return true;
        }
    }
    return false;
}

bool CJOVResourceInputs::IsAvailable(int input, QString& text) const
{
    text.clear();
    if (input < 0 || input >= count_) {
        return false;
    }
    for (int row = 0; row < 7; ++row) {
        // The columns are asked one by one, since column 3 would hide the command input of
        // configuration 1 behind that of configuration 0.
        for (int column = 0; column < 2; ++column) {
            int found = -1;
            if (FindInput(row, column, found) && found == input) {
                return false;
            }
        }
    }
    text = FormatEntry(QStringLiteral("Unassigned"), input);
    return true;
}

int CJOVResourceInputs::GetFedResource(int input, int configuration, QString& text) const
{
    int found = -1;
    if (FindInput(0, configuration, found) && found == input) {
        const auto& command = configuration_->GetConfiguration(configuration);
        QString name;
        // The limiter is tested first: with one active, the command is named after it whatever the
        // mode.
        if (command.GetLimiterType() != motion::drive::model::LimiterType::None) {
            name = QStringLiteral("Command Limiter");
        } else if (command.IsPositionMode()) {
            name = QStringLiteral("Position Loop");
        } else if (command.IsVelocityMode()) {
            name = QStringLiteral("Velocity Loop");
        } else {
            name = QStringLiteral("Current Loop");
        }
        text = FormatEntry(QStringLiteral("%1 %2").arg(name).arg(configuration), input);
        return CommandInput;
    }
    int velocity = -1;
    int position = -1;
    // Must come before the single rows: an input that feeds both loops would otherwise be reported
    // as velocity feedback alone.
    if (FindInput(1, 3, velocity) && velocity == input && FindInput(2, 3, position) && position == input) {
        text = FormatEntry(QStringLiteral("Motor Feedback"), input);
        return MotorFeedback;
    }
    // These row numbers double as the Resource codes returned. Row 3 is left out because it reads
    // the same slot as row 2, and code 3 means both loops at once.
    for (int row : {1, 2, 4, 5, 6}) {
        if (FindInput(row, 3, found) && found == input) {
            text = FormatEntry(QString::fromLatin1(kRowNames[row]), input);
            return row;
        }
    }
    text.clear();
    return NoResource;
}

}  // namespace jov::setup::qor
