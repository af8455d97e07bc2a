/*
 * Shows one chosen drive signal as a live number with its maximum and minimum, in the user's
 * units. Choosing a signal moves a use count in the drive model's signal table and starts a short
 * settling phase. Each poll then goes from PrepareRead, which builds the read, to Land, which
 * drops results that no longer fit, and on through CurrentValue to ShowValue. The reset flags are
 * the shared link: buttons, settling and unit changes only set them, and the next value shown
 * takes them up. Monitor must be called again after setSession, because that stops the polling.
 */
#include "gui/driveconfig/multimeter/CMMeterPane.h"

#include "app/controls/SignalCategoryMenu.h"
#include "app/session/CUserUnitsTranslation.h"
#include "app/session/DriveSession.h"
#include "daq/categories/SignalCategories.h"
#include "framework/DriveStateNotifier.h"
#include "framework/LivePoll.h"
#include "gui/driveconfig/multimeter/MeterScale.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/status/SignalsTransfer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
using motion::drive::transfer::status::SignalsTransfer;

// Signals 99 to 101 are the high-speed capture devices' last values.
constexpr int kFirstCaptureSignal = 99;
constexpr int kLastCaptureSignal = 101;
constexpr int kCommutationPosition = 10;
// The drive-level source slot of the commutation feedback.
constexpr int kCommutationSlot = 6;

bool IsCaptureSignal(int signal)
{
    return signal >= kFirstCaptureSignal && signal <= kLastCaptureSignal;
}

QFont MeterFont(int points)
{
    // The style hint makes Qt fall back to another sans-serif font where Arial is not installed.
    QFont font(QStringLiteral("Arial"), points, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QLabel* CentredLabel(QWidget* parent, int points = 0)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    // With 0 points the label keeps the widget's default font.
    if (points > 0)
        label->setFont(MeterFont(points));
    return label;
}

// The capture unit of a capture signal in the working model; null when the drive has none.
const motion::drive::model::Device_HighSpeedCapture* CaptureUnitOf(mfcext::mvc::DriveSession& session, int signal)
{
    const auto working = session.GetDriveModel1();
    if (working == nullptr)
        return nullptr;
    // The device type is the signal's offset from the first capture signal, so signal 99 looks for
    // type 0 and signal 101 for type 2. The cast gives null both for a missing device and for one
    // of another class.
    return dynamic_cast<const motion::drive::model::Device_HighSpeedCapture*>(
        working->GetElectrical().GetDeviceSet().FindDeviceByType(signal - kFirstCaptureSignal));
}

// A drive value of the quantity kind in the user's units.
double ToUser(CUserUnitsTranslation* translation, int kind, double value)
{
    // Without a translation the drive value passes through unchanged, as do the kinds not named in
    // the switch.
    if (translation == nullptr)
        return value;
    switch (kind) {
        case SignalCategories::Position: return translation->positionToUser(value);
        case SignalCategories::Velocity: return translation->velocityToUser(value);
        case SignalCategories::Temperature: return translation->temperatureToUser(value);
        default: return value;
    }
}

// Null when there is no session, no transfer set or no signals transfer of the expected class;
// callers have to test the result.
SignalsTransfer* SignalsOf(mfcext::mvc::DriveSession* session)
{
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    return transfers != nullptr ? dynamic_cast<SignalsTransfer*>(transfers->GetTransfer(groups::kSignalsGroup))
                                : nullptr;
}

}  // namespace

// The poll gets two callbacks: one prepares a read on each round, the other lands its result.
// Landing uses the signal noted when the read was prepared, not the one selected by then, so that
// Land can tell the two apart.
CMMeterPane::CMMeterPane(mfcext::mvc::DriveSession* session, QWidget* parent)
    : QWidget(parent), session_(session), poll_(new mfcext::mvc::LivePoll(
                                              kPollMs, [this] { return PrepareRead(); },
                                              [this](bool succeeded) {
                                                  // A failed read brought nothing new: the value shown stays the last one read.
                                                  if (succeeded)
                                                      Land(readSignal_);
                                              },
                                              this))
{
    auto* layout = new QGridLayout(this);
    signalButton_ = new QPushButton(QStringLiteral("&Signal"), this);
    signalButton_->setProperty("controlId", IdSignal);
    title_ = CentredLabel(this, 9);
    title_->setProperty("controlId", IdTitle);
    layout->addWidget(signalButton_, 0, 0);
    layout->addWidget(title_, 0, 1, 1, 3);

    auto* frame = new QGroupBox(this);
    valueFrame_ = frame;
    frame->setProperty("controlId", IdValueFrame);
    auto* inFrame = new QVBoxLayout(frame);
    value_ = CentredLabel(frame, 27);
    value_->setProperty("controlId", IdValue);
    inFrame->addWidget(value_);
    layout->addWidget(frame, 1, 0, 1, 4);

    // Builds one extreme's box, units label and Reset button across two grid columns. It is called
    // for columns 0 and 2 and hands the created labels back through the reference parameters.
    const auto extreme = [&](const QString& caption, int valueId, int unitsId, int resetId, int column, QLabel*& text,
                             QLabel*& units, bool& resetFlag) {
        auto* box = new QGroupBox(caption, this);
        auto* inBox = new QVBoxLayout(box);
        text = CentredLabel(box, 14);
        text->setProperty("controlId", valueId);
        inBox->addWidget(text);
        layout->addWidget(box, 2, column, 1, 2);
        auto* reset = new QPushButton(QStringLiteral("Reset"), this);
        reset->setProperty("controlId", resetId);
        units = CentredLabel(this);
        units->setProperty("controlId", unitsId);
        layout->addWidget(reset, 3, column);
        layout->addWidget(units, 3, column + 1);
        // The capture refers to the member passed in, not to a local, so it stays valid after this
        // helper has returned. The click only sets the flag; the shown extreme changes when the
        // next value lands.
        connect(reset, &QPushButton::clicked, this, [&resetFlag] { resetFlag = true; });
    };
    extreme(QStringLiteral("Maximum"), IdMaximum, IdMaximumUnits, IdResetMaximum, 0, maximumText_, maximumUnits_,
            resetMaximum_);
    extreme(QStringLiteral("Minimum"), IdMinimum, IdMinimumUnits, IdResetMinimum, 2, minimumText_, minimumUnits_,
            resetMinimum_);
    layout->setRowStretch(4, 1);

    connect(signalButton_, &QPushButton::clicked, this, [this] {
        QMenu* menu = SignalMenu();
        const QPoint at = signalButton_->mapToGlobal(QPoint(0, signalButton_->height()));
        // Closing the menu without a choice gives null and keeps the current signal.
        if (QAction* chosen = menu->exec(at); chosen != nullptr)
            selectSignal(chosen->data().toInt());
    });
    poll_->TellFailures([this] { return session_ != nullptr && session_->IsConnected(); });
    mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
}

// Polling ends before the signal's use is given back, and the use is given back while the session
// is still set. Without the last step the model would go on counting a pane that no longer exists.
CMMeterPane::~CMMeterPane()
{
    mfcext::mvc::DriveStateNotifier::Instance().Unsubscribe(this);
    poll_->Stop();
    ChangeUse(signal_, false);
}

unsigned CMMeterPane::LandedReads() const
{
    return poll_->Landed();
}

QString CMMeterPane::TitleText() const
{
    return title_->text();
}
QString CMMeterPane::ValueText() const
{
    return value_->text();
}
QString CMMeterPane::MaximumText() const
{
    return maximumText_->text();
}
QString CMMeterPane::MinimumText() const
{
    return minimumText_->text();
}
QString CMMeterPane::MaximumUnitsText() const
{
    return maximumUnits_->text();
}
QString CMMeterPane::MinimumUnitsText() const
{
    return minimumUnits_->text();
}

bool CMMeterPane::IsPolling() const
{
    return poll_->IsRunning();
}

// Switches the pane to another session, or re-attaches it to the same one after its model was
// replaced. The chosen signal is kept, but monitoring stays off until Monitor is called.
void CMMeterPane::setSession(mfcext::mvc::DriveSession* session)
{
    StopMonitoring();
    if (session != session_) {
        // This has to run before session_ changes, because ChangeUse works on the model of the
        // current session.
        ChangeUse(signal_, false);
        session_ = session;
    }
    // A session that released its drive objects has a new model: the signal's use goes there.
    if (session_ != nullptr && signal_ > 0) {
        auto model = session_->GetDriveModel0();
        // The test keeps a call with an unchanged session and model from counting the use a second
        // time, which one later release would not undo.
        if (model != nullptr && !model->GetStatus().signalTable[static_cast<std::size_t>(signal_)].IsInUse())
            ChangeUse(signal_, true);
    }
    mfcext::mvc::DriveStateNotifier::Instance().Subscribe(this);
}

// Counts a use of the signal up or down in the model's signal table. Id 0 means no signal and is
// ignored, as is an id beyond the table's size. Each count up needs a matching count down on the
// same session.
void CMMeterPane::ChangeUse(int signal, bool up)
{
    if (signal <= 0 || session_ == nullptr)
        return;
    // The signals group rebuilds the table when it is made: it is made before a use is counted.
    SignalsOf(session_);
    auto model = session_->GetDriveModel0();
    if (model != nullptr && signal < static_cast<int>(model->GetStatus().signalTable.Size()))
        model->GetStatus().signalTable[static_cast<std::size_t>(signal)].ChangeUseCount(up);
}

void CMMeterPane::StopMonitoring()
{
    poll_->Stop();
    monitoring_ = false;
}

// Starts or stops the polling. Without a connection it stops in either case and marks the frame,
// whatever was asked for.
void CMMeterPane::Monitor(bool on)
{
    if (session_ == nullptr || !session_->IsConnected()) {
        StopMonitoring();
        ShowNotConnected(true);
        return;
    }
    ShowNotConnected(false);
    if (auto* transfers = session_->GetTransferSet()) {
        // Both groups are ensured before the poll starts, since PrepareRead looks up the signals
        // group and CurrentValue exchanges the capture group.
        transfers->EnsureTransfer(groups::kSignalsGroup);
        transfers->EnsureTransfer(groups::kCaptureGroup);
    }
    monitoring_ = on;
    if (on)
        poll_->Start();
    else
        StopMonitoring();
}

QMenu* CMMeterPane::SignalMenu()
{
    BuildSignalMenu();
    return menu_.get();
}

void CMMeterPane::BuildSignalMenu()
{
    // The menu is built once, and later calls return the same one.
    if (menu_ != nullptr)
        return;
    menu_ = std::make_unique<QMenu>();
    const SignalCategories& catalogue = SignalCategories::Instance();
    std::vector<QMenu*> submenus(catalogue.categories().size(), nullptr);
    // Makes a category's submenu on first request, after its parent's, so the nesting follows the
    // catalogue in whatever order the categories are asked for. The lambda receives itself as an
    // argument because it cannot name itself in its own body.
    const auto submenu = [&](int category, const auto& self) -> QMenu* {
        if (submenus[static_cast<std::size_t>(category)] != nullptr)
            return submenus[static_cast<std::size_t>(category)];
        int parent = -1;
        QMenu* host = catalogue.categoryParent(category, parent) && parent >= 0 ? self(parent, self) : menu_.get();
        const QString name = QString::fromStdString(catalogue.categories()[static_cast<std::size_t>(category)].name);
        submenus[static_cast<std::size_t>(category)] = host->addMenu(name);
        return submenus[static_cast<std::size_t>(category)];
    };
    for (int category = 0; category < static_cast<int>(catalogue.categories().size()); ++category) {
        if (!catalogue.isCategoryInMeterMenus(category))
            continue;
        QMenu* menu = submenu(category, submenu);
        fillCategoryMenu(*menu, catalogue, category, false, false);
    }
    // A category without a signal goes again (its parent keeps categories that have some).
    for (int category = static_cast<int>(submenus.size()) - 1; category >= 0; --category) {
        QMenu* menu = submenus[static_cast<std::size_t>(category)];
        if (menu != nullptr && menu->actions().isEmpty())
            delete menu;
    }
}

// Makes the signal the one being measured. An id the catalogue does not know returns false and
// leaves the previous signal, its use count and the shown values untouched.
bool CMMeterPane::selectSignal(int signalId)
{
    SignalCategories& catalogue = SignalCategories::Instance();
    if (session_ != nullptr && session_->GetDriveController() != nullptr)
        catalogue.refresh(session_->GetDriveController());
    const SignalCategories::Signal* signal = catalogue.findSignal(signalId);
    if (signal == nullptr)
        return false;
    // The old use is released while signal_ still names the old signal.
    ChangeUse(signal_, false);
    ChangeUse(signalId, true);
    signal_ = signalId;
    name_ = QString::fromStdString(signal->name);
    // UnitsOfSignal reads signal_, so it can only be asked after the assignment above.
    baseUnits_ = UnitsOfSignal();
    unitsShown_ = meter::PrefixUnits(QLatin1Char(' '), meter::ToMetres(baseUnits_).units);
    value_->clear();
    maximumText_->clear();
    minimumText_->clear();
    maximumUnits_->clear();
    minimumUnits_->clear();
    ShowTitle();
    // Starts the settling: two polls pass without a read, and the third reads the new signal. A
    // read still under way for the earlier choice is dropped by Land in the meantime.
    settle_ = 1;
    return true;
}

void CMMeterPane::ShowTitle()
{
    // The two-argument form of arg replaces both places in one pass, so a percent sign in the name
    // or the units is not taken for a placeholder.
    title_->setText(signal_ == 0 ? QString() : QStringLiteral("%1 (%2)").arg(name_, unitsShown_.trimmed()));
}

void CMMeterPane::Poll()
{
    poll_->Tick();
}

// Decides what this poll reads. An empty function means no read, either because the connection is
// gone or because the signal is still settling.
std::function<bool()> CMMeterPane::PrepareRead()
{
    if (session_ == nullptr || !session_->IsConnected()) {
        poll_->Stop();
        ShowNotConnected(true);
        return nullptr;
    }
    std::function<bool()> read;
    if (signal_ != 0 && settle_ == 0) {
        readSignal_ = signal_;
        // A capture unit's value is the one the drive sent last: nothing to wait for.
        SignalsTransfer* signals = IsCaptureSignal(signal_) ? nullptr : SignalsOf(session_);
        if (signals == nullptr) {
            // A read that simply succeeds still leads to Land, where CurrentValue fetches the
            // captured value.
            read = [] { return true; };
        } else {
            const int ids[] = {signal_};
            // std::function needs a copyable callable; the shared pointer gives it one and keeps
            // the prepared read alive until it has run.
            auto live = std::make_shared<motion::drive::transfer::LiveRead>(signals->PrepareSignalRead(ids));
            read = [live] { return live->Run(); };
        }
    }
    // Settling advances after the read was decided, so the poll that ends it does not itself read.
    Settle();
    return read;
}

void CMMeterPane::ShowNotConnected(bool gone)
{
    // Repeated calls with the same state return here, so the title and the value are touched only
    // on a change.
    if (gone == notConnected_)
        return;
    notConnected_ = gone;
    valueFrame_->setTitle(gone ? QStringLiteral("Not Connected") : QString());
    // The last number read is no reading any more.
    if (gone && !value_->text().isEmpty())
        value_->setText(QStringLiteral("----"));
}

void CMMeterPane::Settle()
{
    if (settle_ == 0)
        return;
    // The count goes from 1 to 2 on the first poll and reaches 3 on the second. That sets both
    // resets and returns to 0, so the first value read afterwards becomes maximum and minimum
    // alike.
    if (++settle_ >= 3) {
        resetMaximum_ = true;
        resetMinimum_ = true;
        settle_ = 0;
    }
}

// Takes the result of a finished read. The signal passed is the one the read was prepared for;
// settle_ also rejects a read begun before the same signal was chosen again.
void CMMeterPane::Land(int signal)
{
    // Another signal was chosen meanwhile, or the drive went.
    if (signal != signal_ || settle_ != 0 || session_ == nullptr || !session_->IsConnected())
        return;
    // Units the user changed start the extremes again.
    if (SignalCategories::Instance().findSignal(signal_) != nullptr) {
        const QString units = UnitsOfSignal();
        if (units != baseUnits_) {
            baseUnits_ = units;
            // Extremes are compared as plain numbers in user units. An old maximum of 60 per
            // minute would otherwise outrank every later reading up to 60 per second.
            resetMaximum_ = true;
            resetMinimum_ = true;
        }
    }
    ShowValue(CurrentValue());
}

// The signal that a capture unit records. It is 0 when the chosen signal is no capture signal,
// when the drive has no such unit, or when the unit's source is unset or unknown to the catalogue.
int CMMeterPane::CapturedSignal() const
{
    if (!IsCaptureSignal(signal_) || session_ == nullptr)
        return 0;
    const auto* capture = CaptureUnitOf(*session_, signal_);
    const int source = capture != nullptr ? capture->GetSource() : 0;
    return source > 0 && SignalCategories::Instance().findSignal(source) != nullptr ? source : 0;
}

QString CMMeterPane::UnitsOfSignal() const
{
    const int captured = CapturedSignal();
    // A capture signal takes the units of what it captures, and its own entry only when no source
    // is known.
    const auto* entry = SignalCategories::Instance().findSignal(captured != 0 ? captured : signal_);
    return entry != nullptr ? QString::fromStdString(entry->unit) : QString();
}

// Fetches the chosen signal's latest value in user units. The session must not be null, which Land
// has checked; a missing transfer set, model or capture unit gives 0.
double CMMeterPane::CurrentValue()
{
    auto* transfers = session_->GetTransferSet();
    auto model = session_->GetDriveModel0();
    if (transfers == nullptr || model == nullptr)
        return 0.0;
    const auto translation = GetUserUnitsTranslation(session_);
    const SignalCategories& catalogue = SignalCategories::Instance();
    if (IsCaptureSignal(signal_)) {
        // The capture group's read does not wait: the value is the one the drive sent last.
        transfers->ExchangeTransfer(groups::kCaptureGroup, false);
        const auto* capture = CaptureUnitOf(*session_, signal_);
        if (capture == nullptr)
            return 0.0;
        const int captured = CapturedSignal();
        // Without a known source there is no quantity kind to convert by, so the unit's converted
        // value is returned as it is.
        if (captured == 0)
            return capture->GetConvertedValue();
        return meter::CapturedToUser(capture->GetConvertedValue(), catalogue.quantityKindOf(captured),
                                     [&](int kind, double value) { return ToUser(translation.get(), kind, value); });
    }
    // The transfer's values are taken before the table entry is read below.
    if (auto* signals = SignalsOf(session_))
        signals->TakeSignalValues();
    double value = model->GetStatus().signalTable[static_cast<std::size_t>(signal_)].GetValue();
    if (signal_ == kCommutationPosition) {
        const auto* encoder = dynamic_cast<const motion::drive::model::Device_Feedback_DigitalAbsoluteEncoder*>(
            model->GetDevice(kCommutationSlot, motion::drive::model::DriveModel::kDriveLevel));
        // Only a digital absolute encoder in the commutation slot leads to scaling by its
        // single-turn resolution; with other feedback the table value stands.
        if (encoder != nullptr)
            value = meter::ScaleAbsolutePosition(value, encoder->GetSingleTurnResolution());
    }
    return ToUser(translation.get(), catalogue.quantityKindOf(signal_), value);
}

// Shows a value already in user units, and updates each extreme that it passes or whose reset is
// pending.
void CMMeterPane::ShowValue(double value)
{
    const auto model = session_ != nullptr ? session_->GetDriveModel0() : nullptr;
    meter::WorkingDigits digits =
        meter::DigitsOf(model != nullptr ? model->GetApplication().workingUnits.GetWorkingUnits() : nullptr);
    // A linear axis shows positions to the count.
    if (const auto translation = GetUserUnitsTranslation(session_); translation != nullptr && digits.linearAxis)
        digits.positionDecimals =
            meter::CountDecimals(translation->positionToUser(1.0) - translation->positionToUser(0.0));
    const meter::Shown shown = meter::Show(value, signal_, baseUnits_, digits);
    unitsShown_ = shown.units;
    ShowTitle();
    value_->setText(shown.text);
    // The comparison uses the unrounded value, while the label keeps the text of that moment.
    // Units are stored with each extreme because Show returns them per value, so they may differ
    // from those in the title.
    if (value > maximum_ || resetMaximum_) {
        maximumText_->setText(shown.text);
        maximumUnits_->setText(shown.units.trimmed());
        maximum_ = value;
        resetMaximum_ = false;
    }
    // Tested independently of the maximum, since the first value after a reset has to set both: a
    // reading of 5 gives 5 and 5, and a following 7 moves only the maximum.
    if (value < minimum_ || resetMinimum_) {
        minimumText_->setText(shown.text);
        minimumUnits_->setText(shown.units.trimmed());
        minimum_ = value;
        resetMinimum_ = false;
    }
}

}  // namespace jov::setup::qor
