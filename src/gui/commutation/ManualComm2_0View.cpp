/*
 * Lets the user turn the motor in either direction while a dial compares the Hall signals with a
 * chosen sequence and offset. OnInitialUpdate takes the settings from the procedure, ReadControls
 * rewrites them from the combo boxes and the offset field, and Apply hands them back. Presses and
 * releases go through OffTheUiThread, which runs the procedure's slow calls on a mover thread and
 * posts the outcome back through calls_. While busy_ is set, presses, ticks and Apply return at
 * once and a release is put off, so the form's calls into the procedure do not overlap. Widgets
 * are touched on the user-interface thread only.
 */
#include "gui/commutation/ManualComm2_0View.h"

#include "app/controls/CJOVNumEdit.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/commutation/FormGroups.h"
#include "procedures/commutation/CommutationGroups.h"
#include "procedures/commutation/DriveCommutationSettings.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cmath>

namespace jov::setup::qor {

namespace {

using mfcext::mvc::FormMessageBox;
using AutoCommError = motion::host::AutoComm::AutoCommException;
using Settings2 = ManualComm2_0View::Settings;

// The electrical angle at which each Hall state 1 to 6 is centred, by sequence.
constexpr std::array<std::array<double, 6>, 6> kHallTable{{{90, 210, 150, 330, 30, 270},
                                                           {90, 330, 30, 210, 150, 270},
                                                           {210, 90, 150, 330, 270, 30},
                                                           {330, 90, 30, 210, 270, 150},
                                                           {210, 330, 270, 90, 150, 30},
                                                           {330, 210, 270, 90, 30, 150}}};
constexpr int kSignificantDigits = 4;

// The angle the dial draws for a commanded field angle: its torque axis.
double DialAngle(double fieldDegrees)
{
    // fmod keeps the sign of its first argument, so a negative field angle needs the extra turn
    // below: 300 gives 390 and then 30, while -120 gives -30 and then 330.
    const double angle = std::fmod(fieldDegrees + 90, 360.0);
    return angle < 0 ? angle + 360 : angle;
}

// -180 to 180 degrees.
double Wrapped(double degrees)
{
    // The remainder is taken to the nearest multiple of 360, not the one below, which gives the
    // short way round: 270 becomes -90.
    return std::remainder(degrees, 360.0);
}

}  // namespace

// An index out of range gives 0, which is no entry of the table, so it cannot be mistaken for a
// real centre.
double ManualComm2_0View::TableCentre(int sequence, int state)
{
    if (sequence < 0 || sequence > 5 || state < 1 || state > 6)
        return 0;
    return kHallTable[static_cast<std::size_t>(sequence)][static_cast<std::size_t>(state - 1)];
}

// Takes the offset from state 1 alone and then requires the other states present to show the same
// offset within one degree. State 1 cannot decide by itself: sequences 0 and 1 both centre it at
// 90, and only state 2, at 210 or 330, tells them apart. With state 1 at 150 and the rest to
// match, sequence 0 with offset 60 and sequence 4 with offset -60 both fit; the lower index is
// returned because the search stops at the first match.
std::pair<int, double> ManualComm2_0View::SequenceOf(const Settings& settings)
{
    const auto first = settings.hallAngles.find(1);
    if (first == settings.hallAngles.end())
        return {0, 0};
    for (int sequence = 0; sequence < 6; ++sequence) {
        // Wrapping comes before the limit is tested, so a centre that has passed the top still
        // counts as near: 20 against a table value of 330 is -310, which wraps to 50.
        const double offset = std::round(Wrapped(first->second.value - TableCentre(sequence, 1)));
        // Sequences are turns of each other by 120 degrees: the offset the form takes decides.
        bool follows = std::fabs(offset) <= kMaxOffset;
        for (const auto& [state, centre] : settings.hallAngles) {
            if (state >= 1 && state <= 6 &&
                std::fabs(Wrapped(centre.value - TableCentre(sequence, state) - offset)) > 1)
                follows = false;
        }
        if (follows)
            return {sequence, offset};
    }
    // The same result as a true match of sequence 0 without offset; a caller cannot tell the two
    // apart.
    return {0, 0};
}

// Centres are rebuilt from the table, not moved from their present values, so repeated calls do
// not add up the offset. For sequence 0 and offset 10, states 3 and 4 land on 160 and 340, and the
// registration angles become 340 - 30 = 310 and 160 + 30 = 190.
bool ManualComm2_0View::ComputeHallEdges(Settings& settings, int sequence, double offset)
{
    for (auto& [state, centre] : settings.hallAngles) {
        if (state < 1 || state > 6)
            continue;
        double angle = TableCentre(sequence, state) + offset;
        if (angle < 0)
            angle += 360;
        centre.value = angle;
    }
    // These flags and the centres are already changed when the check below returns false; only the
    // registration angles then keep their old values.
    settings.registrationInUse = true;
    settings.indexInUse = false;
    const auto three = settings.hallAngles.find(3);
    const auto four = settings.hallAngles.find(4);
    if (three == settings.hallAngles.end() || four == settings.hallAngles.end())
        return false;
    const bool fourRises = sequence == 0 || sequence == 2 || sequence == 5;
    // The table's centres lie 60 degrees apart, so 30 degrees reaches from a state's centre to its
    // border with the neighbouring state.
    settings.hallRegistrationAngles[0].value = (fourRises ? four : three)->second.value - 30;
    settings.hallRegistrationAngles[1].value = (fourRises ? three : four)->second.value + 30;
    return true;
}

ManualComm2_0View::Pattern ManualComm2_0View::PatternOf(int sequence)
{
    // The sequences in the order "ABC" to "CBA" draw these patterns of the classic form.
    static constexpr std::array<int, 6> kClassic{3, 5, 2, 4, 1, 0};
    if (sequence < 0 || sequence > 5)
        return {};
    return CManualCommutationView::PatternOf(kClassic[static_cast<std::size_t>(sequence)]);
}

ManualComm2_0View::ManualComm2_0View(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent), timer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("ManualComm"));
    layout_ = BuildManualCommLayout(
        this, this, [this](int id, QWidget* control) { AddControl(id, control); },
        [](QWidget* parent) { return new CJOVNumEdit(kSignificantDigits, parent); });
    // The casts hold because the factory passed to the layout builder creates its number fields as
    // CJOVNumEdit; a factory returning another type would break them.
    currentEdit_ = static_cast<CJOVNumEdit*>(layout_.current);
    rateEdit_ = static_cast<CJOVNumEdit*>(layout_.rate);
    offsetEdit_ = static_cast<CJOVNumEdit*>(layout_.offset);
    layout_.reset->hide();
    layout_.progress->setRange(0, 100);
    connect(offsetEdit_, &QLineEdit::editingFinished, this, [this] { OnOffsetCommitted(); });
    // The upper limit is read when the edit ends, not when the connection is made, because the
    // settings are loaded later, in OnInitialUpdate.
    connect(currentEdit_, &QLineEdit::editingFinished, this,
            [this] { currentEdit_->CheckRange(0, settings_.commutationCurrent); });
    connect(rateEdit_, &QLineEdit::editingFinished, this, [this] { rateEdit_->CheckRange(0, kMaxRate); });
    // activated is emitted for a choice by the user, not for setCurrentIndex, so filling the boxes
    // in OnInitialUpdate does not mark the form as modified.
    connect(layout_.direction, &QComboBox::activated, this, [this] {
        ReadControls();
        MarkModified(true);
    });
    connect(layout_.sequence, &QComboBox::activated, this, [this] {
        ReadControls();
        DrawConfigured(true);
        MarkModified(true);
    });
    connect(timer_, &QTimer::timeout, this, [this] { OnTick(); });
}

ManualComm2_0View::~ManualComm2_0View()
{
    Teardown();
}

void ManualComm2_0View::ShowException(const QString& text)
{
    FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("AutoComm Exception"));
}

void ManualComm2_0View::OnInitialUpdate()
{
    auto* session = GetFormSession();
    try {
        if (session == nullptr || session->GetDriveController() == nullptr)
            throw AutoCommError("The drive cannot be nullptr.", 2);
        namespace groups = motion::host::AutoComm::groups;
        LoadMissingGroups(*session, {groups::kMotor, groups::kFeedback, groups::kCommutation,
                                     groups::kCurrentIndication, groups::kCurrentLoop, groups::kPolePhaseSource,
                                     groups::kDriveConfiguration, groups::kEvents});
        // The old procedure goes first: a plain assignment would create the new one while the old
        // one still existed.
        procedure_.reset();
        procedure_ = motion::host::AutoComm::CreateManualCommutation(
            motion::host::HostResources::Find(session->GetDriveController()), this);
        settings_ = procedure_->GetSettings();
    } catch (const std::exception& failure) {
        // Without a procedure the form shows what it can and edits nothing.
        procedure_.reset();
        ShowException(QString::fromStdString(failure.what()));
    }
    CJOVEditView::OnInitialUpdate();
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("ManualComm"));
    SetHelpTopic(814, 814);
    layout_.currentText->setText(QString::asprintf("%.1f", settings_.commutationCurrent));
    layout_.direction->clear();
    layout_.direction->addItems({QStringLiteral("Inverted"), QStringLiteral("Standard")});
    layout_.direction->setCurrentIndex(settings_.directionFlag1 ? 1 : 0);
    layout_.sequence->clear();
    layout_.sequence->addItems({QStringLiteral("ABC"), QStringLiteral("ACB"), QStringLiteral("BAC"),
                                QStringLiteral("BCA"), QStringLiteral("CAB"), QStringLiteral("CBA")});
    const auto [sequence, offset] = SequenceOf(settings_);
    sequence_ = sequence;
    layout_.sequence->setCurrentIndex(sequence);
    currentEdit_->SetValue(settings_.commutationCurrent);
    rateEdit_->SetValue(kStartRate);
    offsetEdit_->SetValue(offset);
    // Read back from the field and not taken from offset, because OnOffsetCommitted compares it
    // for equality with what the field returns.
    committedOffset_ = offsetEdit_->Value();
    if (procedure_ == nullptr) {
        DisableEditing();
        return;
    }
    QString refusal;
    // One message at most is shown, and the phasing is tested first. Either refusal returns before
    // the timer starts, so a refused form does not poll the drive.
    if (!settings_.hallMethod1)
        refusal = QStringLiteral("Invalid Hall Phasing: Cannot use manual comm with 60 degree hall phasing.");
    else if (!settings_.hallsPresent)
        refusal = QStringLiteral("Invalid Configuration: Cannot use manual comm without hall sensors.");
    if (!refusal.isEmpty()) {
        FormMessageBox(refusal, QMessageBox::Ok, QMessageBox::Critical, QStringLiteral("Initialization Failed"));
        DisableEditing();
        return;
    }
    usable_ = true;
    // Brings settings_ into line with the controls before any edit. If SequenceOf found no match,
    // the centres held here become those of sequence 0 without offset; they reach the procedure's
    // ApplyResults only through Apply.
    ReadControls();
    DrawConfigured(false);
    timer_->start(kTimerPeriodMs);
}

void ManualComm2_0View::DisableEditing()
{
    // Disabling the widgets is not the only barrier: OnButtonPressed and Apply test this flag as
    // well.
    usable_ = false;
    for (QWidget* control :
         std::initializer_list<QWidget*>{layout_.direction, layout_.sequence, currentEdit_, rateEdit_, offsetEdit_,
                                         layout_.movePositive, layout_.moveNegative})
        control->setEnabled(false);
}

// The result of ComputeHallEdges is dropped here, so a record without state 3 or 4 can still be
// edited and drawn; Apply repeats the call and refuses it.
void ManualComm2_0View::ReadControls()
{
    sequence_ = layout_.sequence->currentIndex();
    settings_.directionFlag1 = layout_.direction->currentIndex() == 1;
    ComputeHallEdges(settings_, sequence_, offsetEdit_->Value());
}

void ManualComm2_0View::OnOffsetCommitted()
{
    // Clamping has to come before the comparison. editingFinished also arrives when the field
    // merely loses the focus, and without the comparison that would mark the form as modified.
    offsetEdit_->CheckRange(-kMaxOffset, kMaxOffset);
    // An offset typed back to what it was, or clamped to it, changes nothing.
    if (offsetEdit_->Value() == committedOffset_)
        return;
    committedOffset_ = offsetEdit_->Value();
    ReadControls();
    DrawConfigured(true);
    MarkModified(true);
}

void ManualComm2_0View::DrawConfigured(bool redraw)
{
    if (sequence_ < 0 || sequence_ > 5)
        return;
    const Pattern pattern = PatternOf(sequence_);
    // The offset must be set before the arcs, since the dial adds it to the reference starts as it
    // receives them.
    layout_.dial->SetAngleOffset(static_cast<int>(std::lround(offsetEdit_->Value())));
    layout_.dial->SetHallBands(pattern.bands, redraw);
    layout_.dial->SetHallArcs(pattern.arcs, redraw);
}

void ManualComm2_0View::OnButtonPressed(int buttonId)
{
    if (!usable_ || procedure_ == nullptr || busy_)
        return;
    // Everything the move needs is read here and captured by value, because the work below runs on
    // the mover thread, which must not touch widgets.
    ReadControls();
    const bool start = !running_;
    const double current = currentEdit_->Value();
    const double rate = rateEdit_->Value();
    const bool positive = buttonId == 0;
    // A press ignored during a ramp down can still leave its release recorded, as that ramp has no
    // follow-up to consume it. Left set, it would end this new move as soon as it had started.
    releasePending_ = false;
    OffTheUiThread(
        [this, start, current, rate, positive] {
            if (start)
                procedure_->StartCommutation(current);
            if (positive)
                procedure_->MovePositive(rate, current);
            else
                procedure_->MoveNegative(rate, current);
        },
        [this, start](bool done) {
            // If starting or the first move threw, the flag stays false and the next press starts
            // the commutation again.
            if (start && done)
                running_ = true;
            if (releasePending_)
                OnButtonReleased();
        });
}

void ManualComm2_0View::OnButtonReleased()
{
    // Also covers a follow-up that is still queued when Teardown has already destroyed the
    // procedure.
    if (procedure_ == nullptr)
        return;
    // The release of a press whose move is still starting comes once that is done.
    if (busy_) {
        releasePending_ = true;
        return;
    }
    releasePending_ = false;
    OffTheUiThread([this] { procedure_->ZeroCurrent(); }, {});
}

// Call it on the user-interface thread and only while busy_ is false; the callers check that
// themselves. An empty follow-up is allowed.
void ManualComm2_0View::OffTheUiThread(std::function<void()> work, std::function<void(bool)> then)
{
    busy_ = true;
    // Assigning to a std::thread that is still joinable ends the program. The wait is short,
    // because busy_ was cleared by a call the previous thread posted as its last step.
    if (mover_.joinable())
        mover_.join();
    // The procedure waits for the drive's current ramps: not on the user-interface thread.
    mover_ = std::thread([this, work = std::move(work), then = std::move(then)] {
        QString failure;
        // An exception that left the thread function would end the program, so its text is carried
        // over as a string instead.
        try {
            work();
        } catch (const std::exception& error) {
            failure = QString::fromStdString(error.what());
        }
        calls_.Post([this, failure, then] {
            // Cleared before the follow-up runs; otherwise a pending release would find the form
            // busy and put itself off again.
            busy_ = false;
            if (!failure.isEmpty())
                ShowException(failure);
            if (then)
                then(failure.isEmpty());
        });
    });
}

void ManualComm2_0View::OnHallSamples(const std::vector<motion::host::AutoComm::HallSample>& samples)
{
    // The samples are captured by value because the reference need not outlive this call. Each
    // state carries the signals as bits, signal 1 highest: state 5 is binary 101, so signals 1 and
    // 3 are high and 2 is low.
    calls_.Post([this, samples] {
        for (const auto& [angle, state] : samples)
            layout_.dial->AddMeasurement(angle, (state & 4) != 0, (state & 2) != 0, (state & 1) != 0);
    });
}

void ManualComm2_0View::OnRampReadings(const motion::host::AutoComm::ManualCommReadings& readings)
{
    calls_.Post([this, readings] { ShowReadings(readings); });
}

// Serves both the timer and the readings posted during a ramp. The shown angle is reduced by 360
// after rounding, since rounding can reach a full turn: a rotor angle of 269.7 gives 359.7 on the
// dial, rounds to 360 and is shown as 0.
void ManualComm2_0View::ShowReadings(const motion::host::AutoComm::ManualCommReadings& readings)
{
    layout_.position->setText(QString::number(readings.position));
    // In the dial's frame: the needle shows the torque axis, a quarter turn on from the field.
    const long shownAngle = std::lround(DialAngle(readings.rotorAngle)) % 360;
    layout_.angle->setText(QString::number(shownAngle));
    // Until a move draws samples the needle shows where the rotor stands, as the angle reads.
    if (!layout_.dial->HasSamples())
        layout_.dial->SetNeedleAngle(static_cast<double>(shownAngle));
    // No commutation current: nothing to measure against.
    const double full = settings_.commutationCurrent;
    // The bar shows the measured current as a share of the commutation current: 2.5 out of 5 gives
    // 50.
    layout_.progress->setValue(full > 0 ? static_cast<int>(std::lround(readings.current / full * 100)) : 0);
}

void ManualComm2_0View::OnTick()
{
    // While a move starts or the current ramps down, its thread has the procedure and reads for
    // the form.
    if (procedure_ == nullptr || busy_)
        return;
    try {
        ShowReadings({procedure_->ReadCumulativeCommutationCounts(), procedure_->ReadRotorAngle(),
                      procedure_->ReadMeasuredCurrent()});
        // Readiness is tested anew on each tick, so the move buttons come back by themselves once
        // the drive is ready and has no active events.
        const bool ready = procedure_->CheckReadyToStart().ok && !procedure_->HasActiveEvents();
        layout_.movePositive->setEnabled(ready);
        layout_.moveNegative->setEnabled(ready);
        if (!ready && running_) {
            // Cleared before the shutdown is launched, so later ticks do not launch it again and
            // the next press begins with StartCommutation.
            running_ = false;
            OffTheUiThread(
                [this] {
                    procedure_->ZeroCurrent();
                    procedure_->Shutdown();
                },
                {});
        }
    } catch (const AutoCommError& failure) {
        // Stopped before the message appears; a timer left running could raise the same failure
        // again every 250 ms.
        timer_->stop();
        ShowException(QString::fromStdString(failure.what()));
    }
}

void ManualComm2_0View::Apply()
{
    if (procedure_ == nullptr || !usable_ || busy_)
        return;
    ReadControls();
    // The commutation is registered on the Hall edges found here from now on: a drive that
    // registered it on the encoder's index is told, and may keep it.
    if (!ConfirmIndexGivenUp()) {
        // Nothing was applied: the edits wait for another Apply, and a close still asks for them.
        MarkModified(true);
        SetLastApplySucceeded(false);
        return;
    }
    try {
        // Checked before the procedure is called, so a record without the needed states leaves the
        // drive as it was.
        if (!ComputeHallEdges(settings_, sequence_, offsetEdit_->Value()))
            throw AutoCommError("The Hall states 3 and 4 are needed to find the Hall edges.", 2);
        // The current is taken away and the commutation shut down before the new settings are
        // applied. running_ follows at once, so it is right even if ApplyResults throws.
        procedure_->ZeroCurrent();
        procedure_->Shutdown();
        running_ = false;
        procedure_->ApplyResults(settings_);
        MarkModified(false);
    } catch (const AutoCommError& failure) {
        ShowException(QString::fromStdString(failure.what()));
        MarkModified(true);
        SetLastApplySucceeded(false);
    }
}

bool ManualComm2_0View::ConfirmIndexGivenUp()
{
    auto* session = GetFormSession();
    const auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    const auto* encoder = working != nullptr ? dynamic_cast<const motion::drive::model::Device_Feedback_Encoder*>(
                                                   motion::host::AutoComm::CommutationFeedbackOf(*working))
                                             : nullptr;
    // Without a session, a model or an encoder that uses its index there is nothing to give up,
    // and Apply goes on without asking.
    if (encoder == nullptr || !encoder->UsesIndex())
        return true;
    return FormMessageBox(QStringLiteral("Apply registers the commutation on the Hall edges found here. The encoder's "
                                         "index is then no longer used to register it (Sync: None).\nApply?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Question,
                          QStringLiteral("ManualComm")) == QMessageBox::Yes;
}

void ManualComm2_0View::closeEvent(QCloseEvent* event)
{
    Teardown();
    CJOVEditView::closeEvent(event);
}

void ManualComm2_0View::Teardown()
{
    // Both closeEvent and the destructor come here, and the second call must do nothing.
    if (tornDown_)
        return;
    tornDown_ = true;
    timer_->stop();
    // The mover may still be inside a call on the procedure, so it has to finish before the
    // procedure is destroyed. Destroying a std::thread that is still joinable would also end the
    // program.
    if (mover_.joinable())
        mover_.join();
    // The procedure takes the current away and the drive back as it goes.
    procedure_.reset();
}

}  // namespace jov::setup::qor
