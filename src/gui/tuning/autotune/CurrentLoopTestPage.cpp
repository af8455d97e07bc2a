/*
 * Lets the user run a constant frequency, chirp or closed loop test of the drive's current loop.
 * One commander at a time does the work: it is owned by one of three pointers, and current_ points
 * at it without owning it. Values go from the edits through ReadEdits into members, and Configure
 * passes them to the commander before a start. Drive operations run through BackgroundWork while
 * the event loop goes on, so a timer keeps the buttons in step with the commander and holds back
 * while such work is running. On closing or destruction the test is stopped and the drive's
 * initial state restored.
 */
#include "gui/tuning/autotune/CurrentLoopTestPage.h"

#include "app/FormSession.h"
#include "app/session/DriveSession.h"
#include "control/modes/BridgeControllers.h"
#include "control/resources/ChannelResources.h"
#include "framework/BackgroundWork.h"
#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/autotune/AutoTuneResultsPane.h"
#include "model/DriveModel.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/CurrentLoopTestCommander.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace jov::setup::qor {

namespace {

namespace AT = motion::host::AutoTune;

// The link a session reaches its drive through.
constexpr int kTestPageLink = 1;

}  // namespace

// Builds the controls and connections only; the commander and the values in the edits come with
// InitView. Each edit is registered under its id, because ShowEdits and ReadEdits fetch it with
// Control(id) and cast it to QLineEdit without a check.
CurrentLoopTestCommander_TestPage::CurrentLoopTestCommander_TestPage(mfcext::mvc::IFormSession* session,
                                                                     QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Current Loop Test"));
    auto* column = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Motion"), this);
    mfcext::mvc::SetControlId(group, IdMotionGroup);
    AddControl(IdMotionGroup, group);
    auto* form = new QFormLayout(group);
    testType_ = new QComboBox(group);
    mfcext::mvc::SetControlId(testType_, IdTestType);
    AddControl(IdTestType, testType_);
    form->addRow(tr("Test &Type"), testType_);
    // Adds a labelled edit. Amplitude and Offset also hand out their label, since SetControlsFor
    // changes its unit between volts and amperes.
    const auto edit = [&](int id, const QString& label, QLabel** labelOut = nullptr, int labelId = 0) {
        auto* line = new QLineEdit(group);
        mfcext::mvc::SetControlId(line, id);
        AddControl(id, line);
        auto* text = new QLabel(label, group);
        if (labelId != 0) {
            mfcext::mvc::SetControlId(text, labelId);
            AddControl(labelId, text);
        }
        if (labelOut != nullptr)
            *labelOut = text;
        form->addRow(text, line);
    };
    edit(IdRepeatCount, tr("Repeat Count"));
    edit(IdAmplitude, tr("Amplitude (V)"), &amplitudeLabel_, IdAmplitudeLabel);
    edit(IdOffset, tr("Offset (V)"), &offsetLabel_, IdOffsetLabel);
    edit(IdTransitionTime, tr("Transition Time (ms)"));
    edit(IdStartFrequency, tr("Start Freq (Hz)"));
    edit(IdStopFrequency, tr("Stop Freq (Hz)"));
    edit(IdStartDelay, tr("Start Delay (ms)"));
    edit(IdTestLength, tr("Test Length (ms)"));
    auto* buttons = new QHBoxLayout;
    initialize_ = new QPushButton(tr("Initialize"), group);
    start_ = new QPushButton(tr("Start"), group);
    // Stays disabled until OnTimer finds an initialized commander.
    start_->setEnabled(false);
    mfcext::mvc::SetControlId(initialize_, IdInitialize);
    mfcext::mvc::SetControlId(start_, IdStart);
    AddControl(IdInitialize, initialize_);
    AddControl(IdStart, start_);
    buttons->addWidget(initialize_);
    buttons->addWidget(start_);
    buttons->addStretch(1);
    form->addRow(buttons);
    column->addWidget(group, 0, Qt::AlignLeft);
    column->addStretch(1);

    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    connect(initialize_, &QPushButton::clicked, this, [this] { OnInitialize(); });
    connect(start_, &QPushButton::clicked, this, [this] { OnStart(); });
    // The activated signal comes only from a choice by the user, so filling the list and setting
    // its index in InitView does not switch the commander. Its argument is the row, which is used
    // directly as the test type.
    connect(testType_, &QComboBox::activated, this, [this](int type) { OnTestTypeChanged(type); });
}

// Runs while the commanders are still alive, as members are destroyed after this body. After a
// closeEvent it finds current_ null and has nothing left to restore.
CurrentLoopTestCommander_TestPage::~CurrentLoopTestCommander_TestPage()
{
    ClosePanes();
}

// Runs the work through BackgroundWork and turns an AutoTuneException into a message box and a
// false result. Other exceptions pass through to the caller. The work may run off the GUI thread,
// so it must not touch widgets; callers update those after the return.
bool CurrentLoopTestCommander_TestPage::Guarded(const std::function<void()>& work)
{
    try {
        mfcext::mvc::BackgroundWork::Run(nullptr, [&work] {
            work();
            return true;
        });
        return true;
    } catch (const AT::AutoTuneException& failure) {
        mfcext::mvc::FormMessageBox(tr("Caught AutoTune Exception: ") + QString::fromStdString(failure.what()),
                                    QMessageBox::Ok, QMessageBox::Warning);
        return false;
    }
}

// Creates the constant frequency commander and takes the page's first values from the
// configuration it reads. If that fails, the type list and the edits stay empty.
void CurrentLoopTestCommander_TestPage::InitView()
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    auto* form = dynamic_cast<FormSession*>(session);
    motion::host::ChannelResources* link = form != nullptr ? form->Session().GetLink(kTestPageLink) : nullptr;
    if (session != nullptr && session->GetDriveModel0() != nullptr && link != nullptr) {
        // Read before the commander is made, because the commander's constructor takes the bus
        // voltage. CheckAmplitudeAndOffset and later type changes use the same stored value.
        busVoltage_ = ReadBusVoltage(*session);
        peakCurrent_ = session->GetDriveModel0()->GetElectrical().GetPowerBoard().ratedPeakCurrent;
        const bool made = Guarded([this, link] {
            constFreq_ = std::make_unique<AT::ConstFreqCurrentLoopTestCommander>(busVoltage_, link);
            current_ = constFreq_.get();
            current_->ReadConfiguration();
        });
        if (made) {
            // The names shift here: the commander's offset is the page's Amplitude, and its offset
            // bias is the page's Offset. Configure passes them back in the same order.
            amplitude_ = current_->GetOffset();
            offset_ = current_->GetOffsetBias();
            transitionTime_ = static_cast<int>(current_->GetTransitionTime());
            startFrequency_ = current_->GetStartFrequency();
            SetControlsFor(ConstantFrequency);
            ShowEdits();
            // The row number doubles as the test type, so these items have to be added in the
            // order of the type values.
            testType_->addItem(tr("Constant Freq"), ConstantFrequency);
            testType_->addItem(tr("Chirp"), Chirp);
            testType_->addItem(tr("ClosedLoop"), ClosedLoop);
            testType_->setCurrentIndex(ConstantFrequency);
        }
    }
    // Started even without a commander; OnTimer returns early as long as current_ is null.
    timer_.start();
}

void CurrentLoopTestCommander_TestPage::ShowEdits()
{
    // Filled once; later the edits keep what the user typed.
    if (editsFilled_)
        return;
    editsFilled_ = true;
    // Whole numbers are shown through double as well. Ten significant digits keep a count such as
    // 100000 in plain digits instead of exponent form.
    const auto show = [this](int id, double value) {
        static_cast<QLineEdit*>(Control(id))->setText(QString::number(value, 'g', 10));
    };
    show(IdRepeatCount, repeatCount_);
    show(IdAmplitude, amplitude_);
    show(IdOffset, offset_);
    show(IdTransitionTime, transitionTime_);
    show(IdStartFrequency, startFrequency_);
    show(IdStopFrequency, stopFrequency_);
    show(IdStartDelay, startDelay_);
    show(IdTestLength, testLength_);
}

// Copies each edit that parses into its member. Text that does not parse leaves the member at its
// former value while the edit keeps showing the text: "12.5" sets Amplitude to 12.5 but leaves
// Repeat Count unchanged, since toInt refuses it.
void CurrentLoopTestCommander_TestPage::ReadEdits()
{
    const auto real = [this](int id, double& value) {
        bool ok = false;
        const double read = static_cast<QLineEdit*>(Control(id))->text().toDouble(&ok);
        if (ok)
            value = read;
    };
    const auto whole = [this](int id, int& value) {
        bool ok = false;
        const int read = static_cast<QLineEdit*>(Control(id))->text().toInt(&ok);
        if (ok)
            value = read;
    };
    whole(IdRepeatCount, repeatCount_);
    real(IdAmplitude, amplitude_);
    real(IdOffset, offset_);
    whole(IdTransitionTime, transitionTime_);
    real(IdStartFrequency, startFrequency_);
    real(IdStopFrequency, stopFrequency_);
    whole(IdStartDelay, startDelay_);
    whole(IdTestLength, testLength_);
}

// Enables only the edits that Configure passes on for the type: repeat count, stop frequency,
// start delay and test length belong to the chirp, and the closed loop test takes no transition
// time. Only the unit in the labels changes; the numbers typed are not converted.
void CurrentLoopTestCommander_TestPage::SetControlsFor(int type)
{
    const bool chirp = type == Chirp;
    for (const int id : {IdRepeatCount, IdStopFrequency, IdStartDelay, IdTestLength})
        Control(id)->setEnabled(chirp);
    Control(IdTransitionTime)->setEnabled(type != ClosedLoop);
    const bool amperes = type == ClosedLoop;
    amplitudeLabel_->setText(amperes ? tr("Amplitude (A)") : tr("Amplitude (V)"));
    offsetLabel_->setText(amperes ? tr("Offset (A)") : tr("Offset (V)"));
}

// Works on fractions of the bus voltage. At 48 V, an amplitude of 18 and an offset of -6 give
// 0.375 + 0.125 = 0.5 and pass, while an offset of -7 gives about 0.521 and throws.
void CurrentLoopTestCommander_TestPage::CheckAmplitudeAndOffset() const
{
    // The commander takes the page's Amplitude as its offset and the page's Offset as its offset
    // bias, and its refusals name those: the page checks the same ranges first, under its own names.
    const double amplitude = amplitude_ / busVoltage_;
    const double offset = offset_ / busVoltage_;
    // The conditions are written as a negated "in range" so that a NaN is refused too: a
    // comparison with NaN is false, and so its negation throws.
    if (!(amplitude >= 0 && amplitude <= 0.5))
        throw AT::AutoTuneException("Amplitude must be between 0 and 50% of Nominal Bus Voltage", 2);
    if (!(offset >= -0.5 && offset <= 0.5))
        throw AT::AutoTuneException("Offset must be between -50% and 50% of Nominal Bus Voltage", 2);
    if (!(amplitude + std::abs(offset) <= 0.5))
        throw AT::AutoTuneException("Amplitude + abs(Offset) must be between 0 and 50% of Nominal Bus Voltage", 2);
}

// Passes the members to the current commander and lets an AutoTuneException through, so callers
// need a catch. current_ must not be null: the unused owners are null as well, so a null current_
// would match one of them and enter its branch.
void CurrentLoopTestCommander_TestPage::Configure()
{
    if (current_ == constFreq_.get()) {
        // A constant frequency is a range whose start and end are the same.
        constFreq_->SetFrequencies(startFrequency_, startFrequency_);
        CheckAmplitudeAndOffset();
        constFreq_->SetOffsetConfig(amplitude_, offset_, transitionTime_);
    } else if (current_ == chirp_.get()) {
        chirp_->SetRepeatCount(static_cast<std::uint16_t>(repeatCount_));
        chirp_->SetStartDelay(startDelay_);
        // The start against the old end, then the end against the new start.
        chirp_->SetFrequencies(startFrequency_, chirp_->GetEndFrequency());
        chirp_->SetFrequencies(chirp_->GetStartFrequency(), stopFrequency_);
        chirp_->SetTestLength(testLength_);
        CheckAmplitudeAndOffset();
        chirp_->SetOffsetConfig(amplitude_, offset_, transitionTime_);
    } else if (current_ == closedLoop_.get()) {
        // Here the values are amperes and go into the commander's own fields, so the check against
        // the bus voltage is left out and the offset configuration is set to zero.
        closedLoop_->amplitude = amplitude_;
        closedLoop_->offset = offset_;
        closedLoop_->frequency = startFrequency_;
        closedLoop_->SetOffsetConfig(0, 0, 0);
    }
}

// Replaces the commander when another test type is chosen. Choosing the present type again, or
// having no link, leaves the commander as it is and only restarts the timer.
void CurrentLoopTestCommander_TestPage::OnTestTypeChanged(int type)
{
    // Comes first so that values typed under the old type carry over to the new commander.
    ReadEdits();
    // Each way out of this method has to start the timer again, or the buttons would no longer
    // follow the commander.
    timer_.stop();
    auto* form = dynamic_cast<FormSession*>(GetFormSession());
    motion::host::ChannelResources* link = form != nullptr ? form->Session().GetLink(kTestPageLink) : nullptr;
    const bool exists = (type == ConstantFrequency && constFreq_ != nullptr) || (type == Chirp && chirp_ != nullptr) ||
                        (type == ClosedLoop && closedLoop_ != nullptr);
    if (exists || link == nullptr) {
        timer_.start();
        return;
    }
    constFreq_.reset();
    chirp_.reset();
    closedLoop_.reset();
    // The commander it pointed to is gone. If a constructor below throws, current_ stays null and
    // the other methods see that there is nothing to drive.
    current_ = nullptr;
    try {
        if (type == ConstantFrequency) {
            constFreq_ = std::make_unique<AT::ConstFreqCurrentLoopTestCommander>(busVoltage_, link);
            current_ = constFreq_.get();
        } else if (type == Chirp) {
            chirp_ = std::make_unique<AT::ChirpCurrentLoopTestCommander>(busVoltage_, link);
            current_ = chirp_.get();
        } else {
            closedLoop_ = std::make_unique<AT::ClosedLoopCurrentLoopTestCommander>(peakCurrent_, busVoltage_, link);
            current_ = closedLoop_.get();
        }
        // When this refuses a value, the new commander stays in place. OnStart configures it
        // again, so the user can correct the value and go on.
        Configure();
    } catch (const AT::AutoTuneException& failure) {
        mfcext::mvc::FormMessageBox(tr("Caught AutoTune Exception: ") + QString::fromStdString(failure.what()),
                                    QMessageBox::Ok, QMessageBox::Warning);
    }
    SetControlsFor(type);
    running_ = false;
    start_->setText(tr("Start"));
    ShowInitializeText();
    timer_.start();
}

// Takes the text from the commander's own state, so it is right after a failed operation too.
void CurrentLoopTestCommander_TestPage::ShowInitializeText()
{
    initialize_->setText(current_ != nullptr && current_->IsInitialized() ? tr("Shutdown") : tr("Initialize"));
}

// One button works both ways: it initializes the commander, or restores the drive's initial state
// if that was done already. Only the first direction asks for consent.
void CurrentLoopTestCommander_TestPage::OnInitialize()
{
    if (current_ == nullptr)
        return;
    // The work captures this copy of the pointer, not the page, so it uses the same commander
    // throughout.
    AT::CurrentLoopTestCommander* commander = current_;
    // Initializing switches the drive's power stage on: the user says so first.
    if (!commander->IsInitialized() &&
        mfcext::mvc::FormMessageBox(tr("Initialize enables the drive's power stage for the current loop test. "
                                       "Make sure that the motor may be energized.\n\nEnable the drive now?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning) != QMessageBox::Yes)
        return;
    Guarded([commander] {
        if (commander->IsInitialized())
            commander->RestoreInitialState();
        else
            commander->Initialize();
    });
    ShowInitializeText();
}

// Reads and applies the edits before the work begins, so that a refused value is reported without
// starting a test.
void CurrentLoopTestCommander_TestPage::OnStart()
{
    if (current_ == nullptr)
        return;
    ReadEdits();
    try {
        Configure();
    } catch (const AT::AutoTuneException& failure) {
        mfcext::mvc::FormMessageBox(tr("Caught AutoTune Exception: ") + QString::fromStdString(failure.what()),
                                    QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    AT::CurrentLoopTestCommander* commander = current_;
    // Fixed before the work is queued, so the choice between Stop and Start and the new value of
    // running_ rest on the same state. running_ changes only if the work succeeds.
    const bool wasRunning = running_;
    if (Guarded([commander, wasRunning] {
            if (wasRunning)
                commander->Stop();
            else
                commander->Start(false);
        }))
        running_ = !wasRunning;
    // A provisional text: the next tick that reads the commander's state sets it to Start or Stop.
    start_->setText(tr("Start"));
}

// Polls the commander and brings the buttons in line with it. The bridge check stands last in its
// condition because it needs an exchange with the drive: it runs only for an initialized commander
// and only on every kBridgeCheckTicks-th counted tick.
void CurrentLoopTestCommander_TestPage::OnTimer()
{
    // While a drive operation of the page runs on its worker (the timer still fires in the wait's
    // event loop), the commander is that worker's: its state is read again on the next tick.
    if (current_ == nullptr || mfcext::mvc::BackgroundWork::IsRunning())
        return;
    // A drive disabled from elsewhere (the disable hot key, a fault) has ended the test: the page
    // gives the drive its gains and mode back and offers Initialize again.
    if (current_->IsInitialized() && ++ticks_ % kBridgeCheckTicks == 0 && !DriveBridgeEnabled())
        EndDisabledTest();
    // Also catches a test that ended by itself, so that the button goes back to Start without a
    // click.
    running_ = current_->IsRunning();
    start_->setText(running_ ? tr("Stop") : tr("Start"));
    start_->setEnabled(current_->IsInitialized());
}

// Answers false only when the drive was read and reports its bridge off. Having no link counts as
// enabled, like a failed read, so a lost connection alone does not end a test.
bool CurrentLoopTestCommander_TestPage::DriveBridgeEnabled()
{
    auto* form = dynamic_cast<FormSession*>(GetFormSession());
    motion::host::ChannelResources* link = form != nullptr ? form->Session().GetLink(kTestPageLink) : nullptr;
    if (link == nullptr)
        return true;
    bool read = false;
    bool enabled = true;
    // The locals are captured by reference, which relies on Run returning only after the work is
    // done. The two "clear" values are there because ReadBridgeState fills them; they are not
    // used.
    mfcext::mvc::BackgroundWork::Run(nullptr, [link, &read, &enabled] {
        bool positiveClear = false;
        bool negativeClear = false;
        bool on = false;
        read = link->GetBridgeController().ReadBridgeState(on, positiveClear, negativeClear);
        enabled = on;
        return true;
    });
    // A state that could not be read is no reason to end the test.
    return !read || enabled;
}

// Stops and restores in one piece of work, with Stop's failure swallowed so that the restore is
// still tried. A failure of the restore itself reaches Guarded and is shown to the user.
void CurrentLoopTestCommander_TestPage::EndDisabledTest()
{
    AT::CurrentLoopTestCommander* commander = current_;
    Guarded([commander] {
        try {
            commander->Stop();
        } catch (const AT::AutoTuneException&) {
            // the restore below disables the bridge and gives back mode and gains all the same
        }
        commander->RestoreInitialState();
    });
    running_ = false;
    ShowInitializeText();
}

// Can be called more than once: the first call takes current_ and later calls return at the null
// test.
void CurrentLoopTestCommander_TestPage::ClosePanes()
{
    timer_.stop();
    if (current_ == nullptr)
        return;
    AT::CurrentLoopTestCommander* commander = current_;
    // Cleared before the work starts, because other slots can run while it is waited for; they
    // then find no commander and return. The object itself stays alive through its owning pointer.
    current_ = nullptr;
    // Whatever the stop answers, the drive gets its gains and mode back.
    try {
        // Does not use Guarded, though the message is the same. The inner catch covers Stop alone,
        // so an exception from the restore still reaches the outer one.
        mfcext::mvc::BackgroundWork::Run(nullptr, [commander] {
            try {
                commander->Stop();
            } catch (const AT::AutoTuneException&) {}
            commander->RestoreInitialState();
            return true;
        });
    } catch (const AT::AutoTuneException& failure) {
        mfcext::mvc::FormMessageBox(tr("Caught AutoTune Exception: ") + QString::fromStdString(failure.what()),
                                    QMessageBox::Ok, QMessageBox::Warning);
    }
}

// Gives the drive back before the base class handles the event, while the page is still whole.
void CurrentLoopTestCommander_TestPage::closeEvent(QCloseEvent* event)
{
    ClosePanes();
    CJOVSetupView::closeEvent(event);
}

}  // namespace jov::setup::qor
