/*
 * Shows and edits how the motion engine starts, working on one record in the session's second
 * drive model and comparing it with the same record in the first. A refresh puts the record into
 * the widgets and then runs two of the click handlers by hand, since setting a widget from code
 * does not fire them. Each handler copies its widget's state into the record at once, then
 * compares both records to set the modified mark. Apply and DiscardChanges hand the whole start-up
 * group to a form transaction.
 */
#include "gui/motion/MotionEngineSettingsView.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "gui/motion/MoveSource.h"
#include "model/DriveModel.h"
#include "programs/MotionCache.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace jov::setup::qor::indexing {

namespace {

constexpr int kStartupGroup = motion::drive::transfer::kMotionEngineStartupGroup;
constexpr unsigned kSequencePage = 1;
constexpr int kSequencerMode = 1;
constexpr int kReadOnlyAccess = 1;

// Copy 0 selects the first model, any other value the edited one. The result points into the
// model, so callers fetch it anew for each action and test it for null, which stands for no
// session or no model.
motion::drive::model::MotionEngineStartup* Record(mfcext::mvc::IFormSession* session, int copy)
{
    if (session == nullptr)
        return nullptr;
    auto model = copy == 0 ? session->GetDriveModel0() : session->GetDriveModel1();
    return model != nullptr ? &model->GetMotion().motionEngineStartup : nullptr;
}

}  // namespace

CMotionEngineStartUpView::CMotionEngineStartUpView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Motion Engine Settings"));
    auto* column = new QVBoxLayout(this);
    auto* mode = new QGroupBox(QStringLiteral("Default Mode"), this);
    auto* modeGrid = new QGridLayout(mode);
    indexer_ = new QRadioButton(QStringLiteral("&Indexer"), mode);
    sequencer_ = new QRadioButton(QStringLiteral("&Sequencer"), mode);
    execute_ = new QCheckBox(QStringLiteral("&Execute Sequence on First Enable"), mode);
    sequence_ = new QComboBox(mode);
    auto* sequenceLabel = new QLabel(QStringLiteral("Sequence to E&xecute:"), mode);
    sequenceLabel->setBuddy(sequence_);
    modeGrid->addWidget(indexer_, 0, 0);
    modeGrid->addWidget(sequencer_, 1, 0);
    modeGrid->addWidget(execute_, 2, 0, 1, 2);
    modeGrid->addWidget(sequenceLabel, 3, 0);
    modeGrid->addWidget(sequence_, 3, 1);
    modeGrid->setColumnStretch(1, 1);
    column->addWidget(mode);

    auto* source = new QGroupBox(QStringLiteral("Motion Select Source"), this);
    auto* sourceColumn = new QVBoxLayout(source);
    // Qt makes radio buttons exclusive among the children of one parent. This pair needs its own
    // box: under a shared parent, choosing a source would clear the default mode.
    digitalInputs_ = new QRadioButton(QStringLiteral("&Digital Inputs"), source);
    network_ = new QRadioButton(QStringLiteral("&Network Interface"), source);
    sourceColumn->addWidget(digitalInputs_);
    sourceColumn->addWidget(network_);
    column->addWidget(source);

    // The rotary axis is offered by the template but carries no data.
    auto* rotaryGroup = new QGroupBox(QStringLiteral("Rotary Axis Setup"), this);
    auto* rotaryGrid = new QGridLayout(rotaryGroup);
    rotary_ = new QCheckBox(QStringLiteral("Enable Rotary Axis"), rotaryGroup);
    auto* rollover = new QLineEdit(rotaryGroup);
    auto* rolloverLabel = new QLabel(QStringLiteral("Rollover:"), rotaryGroup);
    auto* degrees = new QLabel(QStringLiteral("Degrees"), rotaryGroup);
    rotaryGrid->addWidget(rotary_, 0, 0, 1, 3);
    rotaryGrid->addWidget(rolloverLabel, 1, 0);
    rotaryGrid->addWidget(rollover, 1, 1);
    rotaryGrid->addWidget(degrees, 1, 2);
    // Qt keeps the children of a disabled box disabled even if one of them is enabled later on its
    // own.
    rotaryGroup->setEnabled(false);
    column->addWidget(rotaryGroup);
    column->addStretch(1);
    // A column of settings reads better at the width of its texts than across the whole window.
    for (QGroupBox* group : {mode, source, rotaryGroup})
        group->setMaximumWidth(fontMetrics().averageCharWidth() * 64);

    AddControl(IdIndexer, indexer_);
    AddControl(IdSequencer, sequencer_);
    AddControl(IdExecuteOnEnable, execute_);
    AddControl(IdSequenceLabel, sequenceLabel);
    AddControl(IdSequence, sequence_);
    AddControl(IdDigitalInputs, digitalInputs_);
    AddControl(IdNetwork, network_);
    AddControl(IdRotaryGroup, rotaryGroup);
    AddControl(IdRotary, rotary_);
    AddControl(IdRolloverLabel, rolloverLabel);
    AddControl(IdDegrees, degrees);
    AddControl(IdRollover, rollover);
    RegisterControls({IdIndexer, IdSequencer, IdExecuteOnEnable, IdSequence, IdDigitalInputs, IdNetwork, IdRotary});

    // These signals fire on user action, not on setChecked, clear or setCurrentIndex, so filling
    // the widgets from the record cannot write a half-updated state back into it.
    connect(indexer_, &QRadioButton::clicked, this, [this] { DefaultModeChanged(); });
    connect(sequencer_, &QRadioButton::clicked, this, [this] { DefaultModeChanged(); });
    connect(execute_, &QCheckBox::clicked, this, [this] { ExecuteClicked(); });
    connect(sequence_, &QComboBox::activated, this, [this] { SequenceChosen(); });
    connect(digitalInputs_, &QRadioButton::clicked, this, [this] { SourceClicked(); });
    connect(network_, &QRadioButton::clicked, this, [this] { SourceClicked(); });
}

void CMotionEngineStartUpView::InitView()
{
    SetModified(false);
    SetHelpTopic(793, 784);
    // Where the view is its own title window, the title set in the constructor already stands.
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(windowTitle());
    if (auto* session = GetFormSession(); session != nullptr && session->GetTransferSet() != nullptr)
        session->GetTransferSet()->EnsureTransfer(kStartupGroup);
}

void CMotionEngineStartUpView::CollectGroups(std::vector<int>& groups)
{
    CJOVSetupView::CollectGroups(groups);
    groups.push_back(kStartupGroup);
}

// The order matters. ShowRecord goes first because the two handlers write widget state into the
// record, and stale widgets would overwrite it. DefaultModeChanged may clear the Execute box,
// which ExecuteClicked then reads.
void CMotionEngineStartUpView::UpdateTitleAndControls()
{
    CJOVSetupView::UpdateTitleAndControls();
    ShowRecord();
    DefaultModeChanged();
    ExecuteClicked();
}

// A field0 other than 1 shows as Indexer: a value of 2 selects Indexer, and the DefaultModeChanged
// that follows in a refresh stores 0.
void CMotionEngineStartUpView::ShowRecord()
{
    const auto* record = Record(GetFormSession(), 1);
    if (record == nullptr)
        return;
    (record->field0 == kSequencerMode ? sequencer_ : indexer_)->setChecked(true);
    execute_->setChecked(record->enabled != 0);
    (record->field1 != 0 ? network_ : digitalInputs_)->setChecked(true);
}

// Stores the mode, rebuilds the sequence list for it and sets which controls can be used. It also
// runs on every refresh, so it must give the same result when nothing changed.
void CMotionEngineStartUpView::DefaultModeChanged()
{
    auto* record = Record(GetFormSession(), 1);
    if (record == nullptr)
        return;
    record->field0 = sequencer_->isChecked() ? kSequencerMode : 0;
    sequence_->clear();
    const bool sequencer = sequencer_->isChecked();
    if (sequencer) {
        // Commits edits still held by open move editors, so that the list below is read from an
        // up-to-date cache.
        CommitMoveSources();
        if (auto* drive = GetFormSession()->GetDriveController())
            if (auto* page = motion::drive::programs::MotionCache::ForDrive(drive).GetSequence(kSequencePage)) {
                std::vector<const motion::drive::programs::SequenceStep*> sequences;
                for (const auto& step : page->Steps())
                    sequences.push_back(&step);
                std::sort(sequences.begin(), sequences.end(),
                          [](const auto* a, const auto* b) { return a->Number() < b->Number(); });
                for (const auto* step : sequences)
                    sequence_->addItem(QString::fromStdString(motion::drive::programs::SequenceDisplayName(*step)),
                                       step->Number());
            }
        // findData gives -1 for a number not in the list, which leaves the box without a selection
        // while field2 keeps its value.
        sequence_->setCurrentIndex(sequence_->findData(record->field2));
    } else if (record->enabled != 0) {
        // A sequence on first enable needs the sequencer, so the flag goes in the record and the
        // box together; setChecked does not call ExecuteClicked.
        record->enabled = 0;
        execute_->setChecked(false);
    }
    const bool editable = IsEditAllowed();
    EnableControl(IdExecuteOnEnable, editable && sequencer);
    EnableControl(IdSequence, editable && sequencer && execute_->isChecked());
    // The label follows the mode alone, while the box beside it also needs edit access and a
    // ticked Execute box.
    Control(IdSequenceLabel)->setEnabled(sequencer);
    CheckModified();
}

void CMotionEngineStartUpView::ExecuteClicked()
{
    auto* record = Record(GetFormSession(), 1);
    if (record == nullptr)
        return;
    record->enabled = execute_->isChecked() ? 1 : 0;
    EnableControl(IdSequence, IsEditAllowed() && sequencer_->isChecked() && execute_->isChecked());
    CheckModified();
}

// The item data is the step's number, not its row: with steps 2, 5 and 9 listed, choosing the
// third row stores 9.
void CMotionEngineStartUpView::SequenceChosen()
{
    auto* record = Record(GetFormSession(), 1);
    if (record != nullptr && sequence_->currentIndex() >= 0)
        record->field2 = sequence_->currentData().toInt();
    CheckModified();
}

void CMotionEngineStartUpView::SourceClicked()
{
    if (auto* record = Record(GetFormSession(), 1))
        record->field1 = network_->isChecked() ? 1 : 0;
    CheckModified();
}

// Compares whole records, so setting a value back by hand clears the mark again. With read-only
// access or a record missing, the mark stays as it was.
void CMotionEngineStartUpView::CheckModified()
{
    auto* session = GetFormSession();
    const auto* edited = Record(session, 1);
    const auto* drive = Record(session, 0);
    if (session == nullptr || edited == nullptr || drive == nullptr || session->GetAccessState() == kReadOnlyAccess)
        return;
    MarkModified(!(*edited == *drive));
}

void CMotionEngineStartUpView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    const auto outcome =
        mfcext::mvc::FormTransaction(*session).Apply(mfcext::mvc::FormTransaction::WriteGroup(kStartupGroup));
    SetLastApplySucceeded(outcome.Succeeded());
    // A failed write leaves the page marked as modified, so the edits still count as pending.
    MarkModified(!outcome.Succeeded());
}

void CMotionEngineStartUpView::DiscardChanges()
{
    if (auto* session = GetFormSession())
        mfcext::mvc::FormTransaction(*session).Discard(std::array<int, 1>{kStartupGroup});
}

}  // namespace jov::setup::qor::indexing
