/*
 * Edits the settings of a drive's phase detection and runs the detection from a form. A changed
 * box or field goes through PhaseDetectEditor into the phase detect settings of the working model,
 * and apply then hands that group on; the view redraws its fields from the editor afterwards.
 * Starting, ending and judging a run belong to the commander, which a timer polls while the
 * session has write access. UpdateControls is the common end of these paths: it derives the
 * button, the enabled fields and the status text from the commander, the last outcome and the
 * range notes, so ShowValues must run before it.
 */
#include "gui/commutation/PhaseDetection.h"

#include "app/session/CUserUnitsTranslation.h"
#include "config/cache/ConfigVersion.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/commutation/FormGroups.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using PDE = PhaseDetectEditor;

// The configuration object whose parameter 40 says the drive knows the two limit options.
constexpr int kLimitOptionsObject = 3;
constexpr int kLimitOptionsParameter = 40;
// Position values are set 0 of the working units.
constexpr int kPositionSet = 0;

// Ties a numeric setting of the editor to the control that shows it; digits and format are what
// ShowDoubleValue gets for it.
struct EditRow {
    int id;
    int control;
    int digits;
    const char* format;
};
// The order here is also the order of the range notes in the status text.
constexpr EditRow kEdits[] = {{PDE::kMaxCurrent, CPhaseDetectionView::IdMaxCurrent, 3, "%7.2f"},
                              {PDE::kMaxMotion, CPhaseDetectionView::IdMaxMotion, 4, "%7.4f"},
                              {PDE::kSettlingTime, CPhaseDetectionView::IdSettlingTime, 3, "%7.3f"}};

}  // namespace

// --- editor

PhaseDetectEditor::PhaseDetectEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

// Points straight into the working model, so a setter called through it changes the model at once,
// before any apply. It is null without that model, which is why the callers test it first.
model::PhaseDetect* PhaseDetectEditor::Settings()
{
    return GetModel1() != nullptr ? &GetModel1()->GetMotion().phaseDetect : nullptr;
}

bool PhaseDetectEditor::initialize()
{
    if (GetTransferSet() == nullptr || Settings() == nullptr)
        return false;
    // The groups must be there before the limit is compared below; the feedback, motor and working
    // unit groups also feed the conversion of the travel.
    LoadMissingGroups(*GetSession(), {transfer::kCurrentIndicationGroup, transfer::kControlBoardFirmwareGroup,
                                      transfer::kFeedbackGroup, transfer::kMotorGroup, transfer::kPhaseDetectGroup,
                                      transfer::kWorkingUnitsGroup});
    const double peak = GetModel0()->GetStatus().currentIndication.peakLimit;
    // A pulse current above the drive's peak limit is lowered to it and applied at once: with a
    // limit of 10 A, a setting of 12 A becomes 10 A, while 8 A stays and raises no notice.
    if (peak < Settings()->GetMaxCurrent()) {
        Settings()->SetMaxCurrent(peak);
        setModified(true);
        setNotice(QString::fromLatin1(kCurrentReduced));
        apply();
    }
    return true;
}

bool PhaseDetectEditor::apply()
{
    return ApplyGroup(transfer::kPhaseDetectGroup);
}

bool PhaseDetectEditor::cacheValues()
{
    if (GetModel0() == nullptr)
        return false;
    // The copy comes from the reference model, whereas edits go to the working model, so an edit
    // not yet taken over by the reference is not saved as the state to return to.
    saved_ = GetModel0()->GetMotion().phaseDetect;
    return true;
}

bool PhaseDetectEditor::discardChanges()
{
    // Nothing is transferred when the settings already equal the saved ones or when cacheValues
    // never ran. If the transfer fails, the method leaves before the modified mark is cleared.
    if (saved_ && Settings() != nullptr && !(*Settings() == *saved_)) {
        *Settings() = *saved_;
        if (!GetTransferSet()->TransferToCache(transfer::kPhaseDetectGroup, true, false))
            return false;
    }
    setModified(false);
    return JOVDataEditor::discardChanges();
}

void PhaseDetectEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(transfer::kPhaseDetectGroup);
}

bool PhaseDetectEditor::getLabel(int id, QString& text)
{
    // The current and the travel as the form names their fields (a refusal names the field).
    static const char* const kLabels[] = {"Disable Positive Limit", "Disable Negative Limit", "Pulse Current",
                                          "Restrict Motion",        "Restrict Motion",        "Settling Time"};
    // The id itself is the index into the table, so the labels must follow the values of the ids,
    // with kSettlingTime as the last. A new id needs its label at the matching place and this
    // bound moved.
    if (id < 0 || id > kSettlingTime)
        return false;
    text = QString::fromLatin1(kLabels[id]);
    return true;
}

bool PhaseDetectEditor::getUnits(int id, QString& text)
{
    switch (id) {
        case kMaxCurrent: text = QStringLiteral("A"); return true;
        // The travel has no fixed unit: its label follows the position unit of the reference
        // model, to match the conversion in toDisplayUnits.
        case kMaxMotion: text = UnitLabel(GetModel0(), kPositionSet); return true;
        case kSettlingTime: text = QStringLiteral("s"); return true;
        default: return false;
    }
}

bool PhaseDetectEditor::getEnumParam(int id, int& value)
{
    const model::PhaseDetect* settings = Settings();
    if (settings == nullptr)
        return false;
    switch (id) {
        case kDisablePositiveLimit: value = settings->IsPositiveLimitDisabled() ? 1 : 0; return true;
        case kDisableNegativeLimit: value = settings->IsNegativeLimitDisabled() ? 1 : 0; return true;
        case kRestrictMotion: value = settings->IsMotionRestricted() ? 1 : 0; return true;
        default: return false;
    }
}

bool PhaseDetectEditor::acceptEnumParam(int id, int value)
{
    model::PhaseDetect* settings = Settings();
    if (settings == nullptr)
        return false;
    // Exactly 1 sets an option; any other value clears it.
    const bool set = value == 1;
    switch (id) {
        case kDisablePositiveLimit: settings->SetPositiveLimitDisabled(set); return true;
        case kDisableNegativeLimit: settings->SetNegativeLimitDisabled(set); return true;
        // The setter takes the opposite sense of the box: a checked Restrict Motion (1) stores
        // free motion as false. Dropping the negation would swap the meaning of the box.
        case kRestrictMotion: settings->SetFreeMotion(!set); return true;
        default: return false;
    }
}

bool PhaseDetectEditor::acceptDoubleParam(int id, double value)
{
    model::PhaseDetect* settings = Settings();
    if (settings == nullptr || (id != kMaxCurrent && id != kMaxMotion && id != kSettlingTime))
        return false;
    // The typed value is converted first, so the range check gets the value as it would be stored.
    // A refused value leaves the setting untouched.
    const double stored = fromDisplayUnits(id, value);
    if (!validateDoubleRange(id, stored))
        return false;
    if (id == kMaxCurrent)
        settings->SetMaxCurrent(stored);
    else if (id == kMaxMotion)
        settings->SetMaxMotion(stored);
    else
        settings->SetSettlingTime(stored);
    return true;
}

bool PhaseDetectEditor::getDoubleParam(int id, double& value)
{
    const model::PhaseDetect* settings = Settings();
    if (settings == nullptr)
        return false;
    switch (id) {
        case kMaxCurrent: value = settings->GetMaxCurrent(); break;
        case kMaxMotion: value = settings->GetMaxMotion(); break;
        case kSettlingTime: value = settings->GetSettlingTime(); break;
        default: return false;
    }
    // The opposite of the conversion in acceptDoubleParam; for the current and the settling time
    // it changes nothing.
    value = toDisplayUnits(id, value);
    return true;
}

bool PhaseDetectEditor::getParamRange(int id, double& min, double& max)
{
    const int object = GetParamObjectId(id);
    // The limits are known just for the numeric settings, and for those only when the drive's
    // feedback object was resolved. On false, min and max are left as the caller set them.
    if (GetTransferSet() == nullptr || object == kNoObject || GetParamClassId(id) != kNoClass)
        return false;
    double step = 0.0;
    GetTransferSet()->GetValueInfo(GetTransferIndex(id), object, GetParamFieldId(id), step, min, max);
    // Both ends leave in the unit of the form, so they compare directly with what getDoubleParam
    // returns.
    min = toDisplayUnits(id, min);
    max = toDisplayUnits(id, max);
    return true;
}

// Feedback counts per electrical radian, taken from the reference model. A feedback of 4000 counts
// per unit on a motor with 4 pole pairs gives 4000 / (2 * pi * 4), about 159.15. The result is 0
// when the feedback device or the pole count is missing, and callers that divide by it must test
// for that.
double PhaseDetectEditor::CountsPerRadian() const
{
    const model::DriveModel* reference = GetModel0();
    const auto* feedback = reference != nullptr ? dynamic_cast<const model::Device_Feedback*>(reference->GetDevice(
                                                      kMotorFeedbackSlot, model::DriveModel::kDriveLevel))
                                                : nullptr;
    const double polePairs = reference != nullptr ? reference->GetElectrical().GetMotor().poles : 0;
    if (feedback == nullptr || polePairs <= 0)
        return 0;
    return feedback->GetPositionCountsPerUnit() / (2 * std::numbers::pi * polePairs);
}

double PhaseDetectEditor::toDisplayUnits(int id, double value)
{
    if (id != kMaxMotion)
        return value;
    // Counts go to the user's unit through the feedback's calibration, as every position does.
    const auto translation = TranslationOf(GetSession());
    // The travel is stored as an electrical angle in radians: at 159.15 counts per radian, 0.5
    // becomes about 79.6 counts, which are then turned into the user's unit.
    const double counts = value * CountsPerRadian();
    return translation != nullptr ? translation->positionToUser(counts) : ToUser(GetModel0(), kPositionSet, counts);
}

double PhaseDetectEditor::fromDisplayUnits(int id, double value)
{
    const double perRadian = CountsPerRadian();
    // Without a feedback device or pole count no count maps onto an angle.
    if (id != kMaxMotion || perRadian == 0)
        return value;
    const auto translation = TranslationOf(GetSession());
    const double counts =
        translation != nullptr ? translation->positionFromUser(value) : FromUser(GetModel0(), kPositionSet, value);
    // The way back from counts to the stored angle: about 79.6 counts at 159.15 counts per radian
    // give 0.5 again.
    return counts / perRadian;
}

int PhaseDetectEditor::GetTransferIndex(int)
{
    return transfer::kPhaseDetectGroup;
}

int PhaseDetectEditor::GetParamClassId(int id)
{
    // getParamRange accepts a setting only with kNoClass, so a new numeric setting must be added
    // here as well as in the object and field lookups below.
    return id == kMaxCurrent || id == kMaxMotion || id == kSettlingTime ? kNoClass
                                                                        : TransferEditor::GetParamClassId(id);
}

int PhaseDetectEditor::GetParamObjectId(int id)
{
    if (id == kMaxCurrent || id == kMaxMotion || id == kSettlingTime) {
        // The object depends on the feedback of the connected drive, so it is resolved on each
        // call instead of being a constant. An unresolved one is translated to kNoObject, the
        // value getParamRange tests for.
        const int object = transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot).objectId;
        return object == transfer::kNoFeedbackObject ? kNoObject : object;
    }
    return TransferEditor::GetParamObjectId(id);
}

int PhaseDetectEditor::GetParamFieldId(int id)
{
    // These numbers name fields within the object from GetParamObjectId and mean nothing without
    // it.
    switch (id) {
        case kMaxCurrent: return 13;
        case kMaxMotion: return 12;
        case kSettlingTime: return 14;
        default: return TransferEditor::GetParamFieldId(id);
    }
}

// --- view

CPhaseDetectionView::CPhaseDetectionView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent), timer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Phase Detect"));
    auto* outer = new QVBoxLayout(this);
    auto* configuration = new QGroupBox(QStringLiteral("Configuration"), this);
    auto* configurationLayout = new QVBoxLayout(configuration);
    configurationLayout->addWidget(new QLabel(QStringLiteral("During Phase Detection:"), configuration));
    auto* positive = new QCheckBox(QStringLiteral("Disable &Positive Limit"), configuration);
    auto* negative = new QCheckBox(QStringLiteral("Disable &Negative Limit"), configuration);
    configurationLayout->addWidget(positive);
    configurationLayout->addWidget(negative);
    auto* parameters = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* grid = new QGridLayout(parameters);
    auto* restrict = new QCheckBox(QStringLiteral("&Restrict Motion:"), parameters);
    auto* motion = new QLineEdit(parameters);
    // The text is a placeholder; UpdateTitleAndControls puts the position unit in its place once
    // there is an editor.
    motionUnits_ = new QLabel(QStringLiteral("Static"), parameters);
    grid->addWidget(restrict, 0, 0);
    grid->addWidget(motion, 0, 1);
    grid->addWidget(motionUnits_, 0, 2);
    auto* current = new QLineEdit(parameters);
    auto* currentLabel = new QLabel(QStringLiteral("Pulse &Current:"), parameters);
    // The buddy makes the label's Alt shortcut move the focus into the edit.
    currentLabel->setBuddy(current);
    grid->addWidget(currentLabel, 1, 0);
    grid->addWidget(current, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("A"), parameters), 1, 2);
    auto* settling = new QLineEdit(parameters);
    auto* settlingLabel = new QLabel(QStringLiteral("&Settling Time:"), parameters);
    settlingLabel->setBuddy(settling);
    grid->addWidget(settlingLabel, 2, 0);
    grid->addWidget(settling, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("s"), parameters), 2, 2);
    grid->setColumnStretch(3, 1);
    start_ = new QPushButton(QStringLiteral("Phase Detect"), this);
    // Stays disabled until UpdateControls has asked the commander whether a run may start.
    start_->setEnabled(false);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("phaseDetectStatus"));
    status_->setWordWrap(true);
    auto* row = new QHBoxLayout;
    row->addWidget(configuration);
    row->addWidget(parameters, 1);
    outer->addLayout(row);
    outer->addWidget(start_, 0, Qt::AlignLeft);
    outer->addWidget(status_);
    outer->addStretch(1);

    // The other methods find the controls again through these ids, and they cast the result
    // without testing it, so a control must be added here under the kind of widget they expect.
    AddControl(IdDisablePositive, positive);
    AddControl(IdDisableNegative, negative);
    AddControl(IdRestrictMotion, restrict);
    AddControl(IdMaxMotion, motion);
    AddControl(IdMaxCurrent, current);
    AddControl(IdSettlingTime, settling);
    AddControl(IdMotionUnits, motionUnits_);
    AddControl(IdStart, start_);
    RegisterEditControls({IdMaxCurrent, IdMaxMotion, IdSettlingTime});
    RegisterControls({IdDisablePositive, IdDisableNegative, IdRestrictMotion, IdStart});
    for (const EditRow& edit : kEdits) {
        // The row is captured by value because the handler outlives the loop. The steps have an
        // order: store the entry, apply it, show again what was really stored, and then let
        // UpdateControls bring the new range notes into the status.
        Controls().BindCommit(edit.control, [this, edit] {
            OnDoubleEditKillFocus(edit.id, edit.control);
            if (Editor() != nullptr)
                Editor()->apply();
            ShowValues();
            UpdateControls();
        });
    }
    // clicked comes from the user's action and not from setChecked, so filling the boxes in
    // InitView neither applies settings nor marks the form as modified.
    connect(positive, &QCheckBox::clicked, this,
            [this] { OnBoxClicked(PDE::kDisablePositiveLimit, IdDisablePositive); });
    connect(negative, &QCheckBox::clicked, this,
            [this] { OnBoxClicked(PDE::kDisableNegativeLimit, IdDisableNegative); });
    connect(restrict, &QCheckBox::clicked, this, [this] { OnBoxClicked(PDE::kRestrictMotion, IdRestrictMotion); });
    connect(start_, &QPushButton::clicked, this, [this] { OnStartEnd(); });
    connect(timer_, &QTimer::timeout, this, [this] { Poll(); });
}

CPhaseDetectionView::~CPhaseDetectionView()
{
    // This covers a form destroyed without a close event; after closeEvent the commander is
    // already gone and nothing is left to end.
    timer_->stop();
    // Closing the form ends a routine it started.
    if (commander_ != nullptr && commander_->IsPhaseDetecting())
        commander_->EndRequest();
}

void CPhaseDetectionView::closeEvent(QCloseEvent* event)
{
    // A closed form is deleted later, but the program ends its session at once: the poll, which
    // reads the session's drive, and a routine the form started end now.
    timer_->stop();
    if (commander_ != nullptr && commander_->IsPhaseDetecting())
        commander_->EndRequest();
    // The request has to be ended before this, since the commander is what ends it. From here on
    // UpdateControls treats the form as not connected.
    commander_.reset();
    CJOVEditView::closeEvent(event);
}

PhaseDetectEditor* CPhaseDetectionView::Editor() const
{
    // The cast is unchecked and holds as long as OnInitialUpdate sets no other kind of editor. The
    // result is null when there was no drive controller or the editor could not be initialized, so
    // callers test it.
    return static_cast<PhaseDetectEditor*>(GetEditor());
}

void CPhaseDetectionView::OnInitialUpdate()
{
    if (auto* session = GetFormSession(); session != nullptr && session->GetDriveController() != nullptr) {
        commander_ = std::make_unique<motion::host::control::PhaseDetectCommander>(session->GetDriveController());
        auto editor = std::make_unique<PhaseDetectEditor>(*session);
        // The values are cached after initialize because that is what loads the groups. If it
        // fails, the commander stays: the fields remain without values, but a run can still be
        // started if the commander allows it.
        if (editor->initialize()) {
            editor->cacheValues();
            editor->setListener(this);
            SetEditor(std::move(editor));
        }
    }
    CJOVEditView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("Phase Detect"));
    // The reduced current is told once the form shows.
    if (Editor() != nullptr && Editor()->hasNotice())
        QTimer::singleShot(0, this, [this] { ShowNotice(IdMaxCurrent); });
}

void CPhaseDetectionView::InitView()
{
    SetHelpTopic(753, 720);
    if (Editor() == nullptr)
        return;
    for (const auto& [id, control] : {std::pair{int(PDE::kDisablePositiveLimit), int(IdDisablePositive)},
                                      std::pair{int(PDE::kDisableNegativeLimit), int(IdDisableNegative)},
                                      std::pair{int(PDE::kRestrictMotion), int(IdRestrictMotion)}}) {
        // The preset makes a box show as unchecked when its setting cannot be read.
        int value = 0;
        Editor()->getEnumParam(id, value);
        // A box shows again the state it stored.
        qobject_cast<QCheckBox*>(Control(control))->setChecked(value == 1);
    }
}

bool CPhaseDetectionView::CanStayWithScope()
{
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    if (Editor() == nullptr || reference == nullptr)
        return true;
    const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
        reference->GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
    // False comes only from an incremental feedback device in the motor feedback slot; a missing
    // device, editor or reference model gives true.
    return feedback == nullptr || feedback->GetSubtype() != model::Device_Feedback::kIncremental;
}

void CPhaseDetectionView::UpdateTitleAndControls()
{
    // The poll stops here and is started again below only with write access, so a form that loses
    // that access stays without one.
    timer_->stop();
    QString units;
    if (Editor() != nullptr && Editor()->getUnits(PDE::kMaxMotion, units))
        motionUnits_->setText(units);
    auto* session = GetFormSession();
    auto* resources = session != nullptr ? motion::host::HostResources::Find(session->GetDriveController()) : nullptr;
    // The two limit boxes need a configuration version that knows the parameter; with no resources
    // or no version they stay disabled. UpdateControls combines this with the state of the drive.
    limitOptions_ = resources != nullptr && resources->GetConfigVersion() != nullptr &&
                    resources->GetConfigVersion()->FindParameter(kLimitOptionsObject, kLimitOptionsParameter);
    // The modified mark is read before the base call and put back after it, so a refresh does not
    // change whether the form counts as modified.
    const bool modified = IsMarkedModified();
    CJOVEditView::UpdateTitleAndControls();
    SetModified(modified);
    ShowValues();
    if (session != nullptr && session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite)
        timer_->start(kTimerPeriodMs);
    UpdateControls();
}

void CPhaseDetectionView::ShowValues()
{
    if (Editor() == nullptr || commander_ == nullptr)
        return;
    const bool restrict = qobject_cast<QCheckBox*>(Control(IdRestrictMotion))->isChecked();
    QStringList notes;
    for (const EditRow& edit : kEdits) {
        auto* control = qobject_cast<QLineEdit*>(Control(edit.control));
        // Current and travel have a meaning only with Restrict Motion on. With the box off they
        // are emptied and skipped, so they add no range note either; the settling time is shown in
        // both cases.
        const bool gated = edit.id != PDE::kSettlingTime;
        if (gated && !restrict) {
            control->clear();
            control->setToolTip({});
            continue;
        }
        ShowDoubleValue(edit.id, edit.digits, edit.format, edit.control);
        const QString note = OutOfRangeNote(edit.id);
        control->setToolTip(note);
        if (!note.isEmpty())
            notes << note;
    }
    // Rebuilt from nothing on every pass, so a corrected value loses its note. UpdateControls puts
    // the text into the status.
    rangeNote_ = notes.join(u'\n');
}

QString CPhaseDetectionView::OutOfRangeNote(int id) const
{
    double value = 0;
    double min = 0;
    double max = 0;
    QString label;
    QString units;
    // The test is written as a negation so that a limit that is not a number also ends here, just
    // like a range whose ends are reversed.
    if (!Editor()->getDoubleParam(id, value) || !Editor()->getParamRange(id, min, max) || !(min <= max) ||
        !Editor()->getLabel(id, label))
        return {};
    // The range's ends as the edit shows them: a value that shows as an end is within it.
    const auto shown = [](double x) { return QString::number(x, 'g', 6); };
    // Comparing the rounded numbers avoids a note that contradicts itself: a limit of 0.33333333
    // and a value of 0.33333341 both show as 0.333333, so the value counts as within the range.
    if (shown(value).toDouble() >= shown(min).toDouble() && shown(value).toDouble() <= shown(max).toDouble())
        return {};
    Editor()->getUnits(id, units);
    // The unit brings its own leading blank, so a setting without a unit leaves no gap in the
    // sentence.
    const QString unit = units.isEmpty() ? QString() : u' ' + units;
    // All texts are filled in by one call, so a percent sign inside a label or unit is not taken
    // for a marker. %3 is the unit and appears twice.
    return QStringLiteral("The drive holds %1 %2%3, outside its range of %4 to %5%3: enter a value within it.")
        .arg(label, shown(value), unit, shown(min), shown(max));
}

void CPhaseDetectionView::UpdateControls()
{
    if (commander_ == nullptr) {
        EnableControls(false);
        status_->setText(QStringLiteral("The drive is not connected."));
        return;
    }
    commander_->Release();
    // The need is updated before IsNeeded is read further down, so the fields follow the present
    // state and not that of the last poll.
    commander_->UpdateNeed();
    detecting_ = commander_->IsPhaseDetecting();
    if (detecting_) {
        start_->setText(QStringLiteral("End Phase Detect"));
        // All controls are disabled first and the button is enabled again after that; in the other
        // order the run could not be ended from the form.
        EnableControls(false);
        EnableControl(IdStart, true);
        status_->setText(QStringLiteral("Phase detection is running."));
        return;
    }
    start_->setText(QStringLiteral("Phase Detect"));
    // A greyed button says why; the last outcome stays in sight until something keeps the next
    // run from starting.
    const QString blocker = QString::fromStdString(commander_->StartBlocker());
    EnableControl(IdStart, blocker.isEmpty());
    QStringList lines;
    // The lines appear in this order: the last outcome, what blocks a start, then the range notes.
    // Empty ones are left out, so the status has no blank lines.
    for (const QString& line : {outcome_, blocker, rangeNote_})
        if (!line.isEmpty())
            lines << line;
    status_->setText(lines.join(u'\n'));
    const bool editable = commander_->IsNeeded() && commander_->NeedsBridge();
    const bool restrict = qobject_cast<QCheckBox*>(Control(IdRestrictMotion))->isChecked();
    EnableControl(IdDisablePositive, editable && limitOptions_);
    EnableControl(IdDisableNegative, editable && limitOptions_);
    EnableControl(IdRestrictMotion, editable);
    EnableControl(IdSettlingTime, editable);
    // These two need the box as well: with settings open for editing and Restrict Motion off, the
    // settling time can be changed but the current and the travel cannot.
    EnableControl(IdMaxCurrent, editable&& restrict);
    EnableControl(IdMaxMotion, editable&& restrict);
}

void CPhaseDetectionView::OnBoxClicked(int id, int control)
{
    if (Editor() == nullptr)
        return;
    const bool checked = qobject_cast<QCheckBox*>(Control(control))->isChecked();
    Editor()->setEnumParam(id, checked ? 1 : 0);
    Editor()->apply();
    MarkModified(true);
    // This box decides whether current and travel show at all, so their fields and notes are
    // redrawn; the limit boxes affect no field.
    if (id == PDE::kRestrictMotion)
        ShowValues();
    UpdateControls();
}

void CPhaseDetectionView::End()
{
    if (commander_ != nullptr)
        commander_->EndRequest();
}

void CPhaseDetectionView::OnStartEnd()
{
    if (commander_ == nullptr)
        return;
    // The commander is asked again instead of using detecting_ or the button's text, which date
    // from the last update; the run may have changed its state since then.
    if (commander_->IsPhaseDetecting())
        End();
    else {
        // The old outcome goes before a new run. A run the user ends by hand therefore leaves no
        // outcome, as Poll sets one only for a run that finished.
        outcome_.clear();
        if (!commander_->StartDetection())
            outcome_ = QStringLiteral("Phase detection could not be started: the drive did not take the request.");
    }
    UpdateControls();
}

void CPhaseDetectionView::Poll()
{
    auto* session = GetFormSession();
    if (session != nullptr && session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite &&
        commander_ != nullptr && commander_->IsPhaseDetecting() && commander_->IsFinished()) {
        // The verdict is read before End, while the request still stands. The text then stays in
        // the status until the next start clears it.
        outcome_ = commander_->HasFailed()
                       ? QStringLiteral("Phase detection failed: the drive reported a phase detection or feedback "
                                        "sensor error (see Drive Status).")
                       : QStringLiteral("Phase detection done.");
        End();
    }
    // Runs on each tick, also with no detection going, so the button and the reason for a blocked
    // start follow changes in the drive.
    UpdateControls();
}

QString CPhaseDetectionView::StatusText() const
{
    return status_->text();
}

}  // namespace jov::setup::qor
