/*
 * Displays the drive's measured and target position and lets the user preset the position counter.
 * The editor moves values between the drive's transfer groups, the model and the display units,
 * while the pane formats them and takes the preset entry. A preset follows a fixed order: the
 * entry goes into the model, its group is written to the drive, and then a latch field in the
 * control word is pulsed. Commits, "Set" and reverts go through the sync's Defer if one is set,
 * and run directly otherwise.
 */
#include "gui/tuning/PositionStatus.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "comm/ObjectRequester.h"
#include "framework/BackgroundWork.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/GainsSync.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cmath>
#include <thread>

namespace jov::setup::qor {

namespace config = motion::drive::config;
namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using mfcext::mvc::SetControlId;

namespace {

// Bit field 3 of the amplifier control word latches the preset position into the counter.
constexpr unsigned kPresetLatchField = 3;
// Waited twice in a preset, once before raising the latch and once while it is up, so a full pulse
// takes at least 200 ms.
constexpr std::chrono::milliseconds kLatchPulse{100};
constexpr int kSessionLink = 1;
constexpr int kPositionDigits = 8;

// Null when the session has no drive model. The units belong to that model, so callers fetch them
// anew for each use and do not keep the pointer.
const model::WorkingUnits* PositionUnits(mfcext::mvc::IFormSession& session)
{
    const auto model = session.GetDriveModel1();
    return model != nullptr ? model->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
}

}  // namespace

// --- editor ---

PositionStatusPageEditor::PositionStatusPageEditor(mfcext::mvc::IFormSession& session)
    : TransferEditor(session), session_(session)
{}

bool PositionStatusPageEditor::initialize()
{
    if (GetTransferSet() == nullptr)
        return false;
    // Both groups have to exist in the set before values are read or exchanged: one carries the
    // measured and target positions, the other the preset.
    GetTransferSet()->EnsureTransfer(transfer::kPositionStatusGroup);
    GetTransferSet()->EnsureTransfer(transfer::kPositionIndicationGroup);
    return true;
}

bool PositionStatusPageEditor::apply()
{
    // Sends the preset's group only; the status group is read from the drive and not written back.
    return ApplyGroup(transfer::kPositionIndicationGroup, true);
}

int PositionStatusPageEditor::GetTransferIndex(int id)
{
    // Any id other than PresetPosition falls to the status group, so callers that need a valid id
    // check the range themselves, as getDoubleParam does.
    return id == PresetPosition ? transfer::kPositionIndicationGroup : transfer::kPositionStatusGroup;
}

bool PositionStatusPageEditor::getUnits(int, QString& text)
{
    const model::WorkingUnits* units = PositionUnits(session_);
    // Without a calibration of the position feedback the positions stay the drive's counts: the
    // display unit's name would claim a conversion that is not made.
    constexpr int kSet = model::WorkingUnits::kPositionSet;
    // Either a calibration or a user ratio is enough for the display unit's name; with neither,
    // the text is "cnt". The id plays no part, so all three positions share one unit.
    const bool converted =
        units != nullptr && (units->GetCalibration(kSet) != nullptr || units->UserRatioApplies(kSet));
    text = converted ? QString::fromStdString(units->WriteUnitDescription(kSet)) : QStringLiteral("cnt");
    return true;
}

bool PositionStatusPageEditor::getDoubleParam(int id, double& value)
{
    // The range check relies on MeasuredPosition being the lowest parameter and PresetPosition the
    // highest.
    if (GetTransferSet() == nullptr || id < MeasuredPosition || id > PresetPosition)
        return false;
    const int group = GetTransferIndex(id);
    GetTransferSet()->SetTransferFlag(group, 1);
    // Measured and target position are elements 0 and 1 of the same state object, while the preset
    // is element 0 of the limits object. The last argument is what one count amounts to in display
    // units, and is 1.0 when there are no working units.
    value = GetTransferSet()->ConvertValue(
        group, id == PresetPosition ? config::kPositionLimitsConfig : config::kPositionLoopState,
        id == TargetPosition ? 1 : 0, toDisplayUnits(id, 1.0));
    return true;
}

bool PositionStatusPageEditor::isValid()
{
    // The status group is asked only if the preset's group answered true.
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kPositionIndicationGroup) &&
           GetTransferSet()->NotifyChanged(transfer::kPositionStatusGroup);
}

bool PositionStatusPageEditor::updateValues()
{
    // The order matters: the exchange with the drive comes first, then the cache is taken over,
    // then the group is synced. If the exchange fails, the two later steps are skipped and the
    // values read before stay.
    transfer::TransferSet* set = GetTransferSet();
    if (set == nullptr || !set->ExchangeTransfer(transfer::kPositionStatusGroup, true))
        return false;
    set->TransferFromCache(transfer::kPositionStatusGroup, 0);
    set->SyncTransfer(transfer::kPositionStatusGroup);
    return true;
}

bool PositionStatusPageEditor::acceptDoubleParam(int id, double value)
{
    if (id != PresetPosition || GetModel1() == nullptr)
        return false;
    // Changes the model only; the drive gets the preset when apply() sends its group. The model
    // holds counts, hence the conversion.
    GetModel1()->GetStatus().positionIndication.presetPosition = fromDisplayUnits(id, value);
    return true;
}

double PositionStatusPageEditor::toDisplayUnits(int, double value)
{
    const model::WorkingUnits* units = PositionUnits(session_);
    return units != nullptr ? units->ToUserUnits(model::WorkingUnits::kPositionSet, value) : value;
}

double PositionStatusPageEditor::fromDisplayUnits(int id, double value)
{
    // The inverse of the factor the positions are shown with, so that a preset typed as shown
    // (a fraction of a revolution among them) becomes the counts it reads as.
    const double factor = toDisplayUnits(id, 1.0);
    // With 4000 counts to a revolution the factor is 0.00025, and a typed 0.5 becomes 0.5 /
    // 0.00025 = 2000 counts. A factor of zero or one that is not finite cannot be divided by, so
    // the value is then taken as counts.
    return factor != 0.0 && std::isfinite(factor) ? value / factor : value;
}

// --- pane ---

PositionStatusPage::PositionStatusPage(PositionStatusPageEditor* editor, QWidget* parent)
    : CJOVEditPane(parent), preset_(new QLineEdit(this)), set_(new QPushButton(tr("&Set"), this))
{
    SetEditor(editor, true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Builds one row of label, value and units and registers all three by id. The "cnt" is a first
    // text that InitControls replaces.
    const auto addRow = [&](int row, int labelId, const QString& text, QWidget* value, int valueId, int unitsId) {
        auto* label = new QLabel(text, this);
        auto* units = new QLabel(QStringLiteral("cnt"), this);
        SetControlId(label, labelId);
        SetControlId(value, valueId);
        SetControlId(units, unitsId);
        AddControl(labelId, label);
        AddControl(valueId, value);
        AddControl(unitsId, units);
        // The buddy makes the label's mnemonic work: the "&P" of the preset label moves the focus
        // to its field.
        label->setBuddy(value);
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        grid->addWidget(units, row, 2);
    };
    addRow(0, IdPresetLabel, tr("&Preset Position:"), preset_, IdPreset, IdPresetUnits);
    grid->addWidget(set_, 0, 3);
    SetControlId(set_, IdSet);
    AddControl(IdSet, set_);
    addRow(1, IdMeasuredLabel, tr("Measured Position:"), new QLabel(this), IdMeasured, IdMeasuredUnits);
    addRow(2, IdTargetLabel, tr("Target Position:"), new QLabel(this), IdTarget, IdTargetUnits);
    grid->setColumnStretch(1, 1);
    RegisterEditControls({IdPreset});
    RegisterControls({IdSet});
    Controls().BindCommit(IdPreset, [this] {
        // After the entry is taken, the field is printed again from the editor, so it shows the
        // preset as held there and not as typed.
        const auto commit = [this] {
            OnDoubleEditKillFocus(PositionStatusPageEditor::PresetPosition, IdPreset);
            UpdateControls();
        };
        if (sync_ != nullptr)
            sync_->Defer(commit);
        else
            commit();
    });
    connect(set_, &QPushButton::clicked, this, [this] {
        // "Set" presets what the field shows: an entry not yet confirmed (Set pressed by its key,
        // which leaves the focus in the field) is taken first, and one refused presets nothing.
        const auto set = [this] {
            if (Controls().FocusedEdit() == IdPreset) {
                if (!CheckNumericEdit(IdPreset, nullptr))
                    return;  // the balloon says why
                OnDoubleEditKillFocus(PositionStatusPageEditor::PresetPosition, IdPreset);
                UpdateControls();
            }
            presetPosition();
        };
        if (sync_ != nullptr)
            sync_->Defer(set);
        else
            set();
    });
}

PositionStatusPageEditor& PositionStatusPage::editor() const
{
    // The cast is unchecked: it holds because the constructor accepts no other editor type, and
    // SetEditor must not be given another one later.
    return *static_cast<PositionStatusPageEditor*>(GetEditor());
}

void PositionStatusPage::InitControls()
{
    // Comes before updateValues(), which exchanges a group that initialize() ensures. Neither
    // result is checked, so the controls are filled in even when the drive could not be read.
    editor().initialize();
    editor().updateValues();
    QString units;
    // Asking for one position is enough, as the units do not depend on the id. UpdateControls does
    // not refresh these labels, so a change of units shows only after another InitControls.
    editor().getUnits(PositionStatusPageEditor::MeasuredPosition, units);
    for (const int id : {IdPresetUnits, IdMeasuredUnits, IdTargetUnits})
        Controls().SetControlText(id, units);
    UpdateControls();
}

void PositionStatusPage::UpdateControls()
{
    // Rewrites the preset field too; a refresh that must leave an entry alone calls ShowPositions
    // instead.
    ShowDoubleValue(PositionStatusPageEditor::PresetPosition, kPositionDigits, "%g", IdPreset);
    ShowPositions();
}

void PositionStatusPage::ShowPositions()
{
    ShowDoubleValue(PositionStatusPageEditor::MeasuredPosition, kPositionDigits, "%g", IdMeasured);
    ShowDoubleValue(PositionStatusPageEditor::TargetPosition, kPositionDigits, "%g", IdTarget);
}

void PositionStatusPage::RevertChanges()
{
    const auto revert = [this] {
        // The set is looked up when the revert runs, not when it was requested, since a deferred
        // one may run later. Without a set the controls are still redrawn.
        if (auto* set = transfer::TransferSet::Get(editor().GetSession()->GetDriveController())) {
            set->SyncTransfer(transfer::kPositionIndicationGroup);
            set->SyncTransfer(transfer::kPositionStatusGroup);
        }
        UpdateControls();
    };
    if (sync_ != nullptr)
        sync_->Defer(revert);
    else
        revert();
}

bool PositionStatusPage::presetPosition()
{
    const auto fail = [] {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to set position value."), QMessageBox::Ok,
                                    QMessageBox::Critical, QStringLiteral("Write Failure"));
        return false;
    };
    // The preset must be in the drive before the latch is pulsed, or the counter would take over
    // an older position.
    if (!editor().apply())
        return fail();
    mfcext::mvc::IFormSession& session = *editor().GetSession();
    auto* resources = motion::host::HostResources::Find(session.GetDriveController());
    config::CacheEditor* cache = resources != nullptr ? resources->GetCacheEditor() : nullptr;
    motion::host::ChannelResources* link =
        resources != nullptr ? resources->GetLink(resources->SelectLink(kSessionLink)) : nullptr;
    // The preset has already been sent at this point, but without the cache or the link it is not
    // latched.
    if (cache == nullptr || link == nullptr)
        return fail();
    // The pulse waits on the drive: it runs off the user-interface thread, which keeps painting.
    const bool pulsed = mfcext::mvc::BackgroundWork::Run(window(), [cache, link] {
        motion::host::comm::ObjectRequester requester = link->CreateRequester();
        // The pulse writes the whole control word: its other bits (the bridge's among them) must be
        // the drive's own, not what the cache last held.
        if (!requester.TransferParameter(config::kAmplifierControl, 0, true, true))
            return false;
        // Changes just the latch field in the cached word and then sends the whole word, so the
        // other bits go out as they were read above. The third argument of TransferParameter is
        // true for that read and false for this write.
        const auto write = [&](unsigned short level) {
            return cache->setField<unsigned short>(config::kAmplifierControl, 0, kPresetLatchField, level) &&
                   requester.TransferParameter(config::kAmplifierControl, 0, false, true);
        };
        // Starting low makes the following 1 a real change, even if the field was still set from
        // before.
        if (!write(0))
            return false;
        std::this_thread::sleep_for(kLatchPulse);
        // The result is kept instead of returned at once, so that the lowering write still runs.
        // In the return expression write(0) has to stand first: with raised in front, a failed
        // raise would skip it.
        const bool raised = write(1);
        std::this_thread::sleep_for(kLatchPulse);
        // The latch goes down again even when raising it failed.
        return write(0) && raised;
    });
    if (!pulsed)
        return fail();
    return true;
}

}  // namespace jov::setup::qor
