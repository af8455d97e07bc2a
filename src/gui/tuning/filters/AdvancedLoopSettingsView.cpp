/*
 * Shows and edits the two integrator decay sections through one set of methods that take the
 * section or its position flag as argument. An accepted edit changes the working model (copy 1)
 * and sends its group at once through Store, while the reference model (copy 0) supplies the
 * units, the availability of each section and the first baseline. Every path that changes or
 * refuses a value ends in ShowSection, which redraws the section from the working model. InitView
 * must have filled the baseline before DiscardChanges can put it back; Apply only moves that
 * baseline forward. While editing is not allowed, a timer drives ReloadFromDrive instead.
 */
#include "gui/tuning/filters/AdvancedLoopSettingsView.h"

#include "app/controls/CJOVInfoPane.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "gui/tuning/TuningForms.h"
#include "gui/tuning/filters/LoopSettingsWrite.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
namespace model = motion::drive::model;
// From this protocol index on, WindowMaximum looks up the velocity window's range under 180 and 7,
// before it under 51 and 6.
constexpr int kSecondVelocityObjects = 22;
constexpr int kPositionLimitsClass = 60;
constexpr int kPositionWindowField = 10;

}  // namespace

// Adding 0.5 before the cut rounds positive input to the nearest tenth: 12.34 becomes 123.9, cut
// to 123, and returns 0.123. Very small input rounds away altogether: 0.04 becomes 0.9, cut to 0,
// which OnRateEdited then refuses.
double CAdvancedLoopSettingsView::RateFromPercent(double percent)
{
    return std::trunc(percent * 10.0 + 0.5) * 0.001;
}

// Each Section holds the control ids of one group box, so the loop below can build both boxes with
// the same code and later methods can address their controls without asking which decay they
// serve. The first member tells position (true) from velocity (false).
CAdvancedLoopSettingsView::CAdvancedLoopSettingsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent), velocity_{false,
                                                                IdVelocityGroup,
                                                                IdVelocityEnabled,
                                                                IdVelocityRateLabel,
                                                                IdVelocityRate,
                                                                IdVelocityRateUnits,
                                                                IdVelocityWindowLabel,
                                                                IdVelocityWindow,
                                                                IdVelocityWindowUnits},
      position_{true,
                IdPositionGroup,
                IdPositionEnabled,
                IdPositionRateLabel,
                IdPositionRate,
                IdPositionRateUnits,
                IdPositionWindowLabel,
                IdPositionWindow,
                IdPositionWindowUnits}
{
    setWindowTitle(tr("Advanced Settings"));
    AddAllowedState(mfcext::mvc::IFormSession::RestrictedReadWrite);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeInfoPlaceholder(*this, IdInfo), 0, Qt::AlignLeft);
    for (const Section* section : {&velocity_, &position_}) {
        auto* group =
            new QGroupBox(section->position ? tr("Position Integrator Decay") : tr("Velocity Integrator Decay"), this);
        auto* grid = new QGridLayout(group);
        auto* enabled = new QCheckBox(tr("Enabled"), group);
        auto* rateLabel = new QLabel(tr("Rate:"), group);
        auto* rate = new QLineEdit(group);
        auto* rateUnits = new QLabel(tr("% of Integrator Gain"), group);
        auto* windowLabel = new QLabel(tr("Active Window (+/-):"), group);
        auto* window = new QLineEdit(group);
        auto* windowUnits = new QLabel(group);
        rateLabel->setBuddy(rate);
        windowLabel->setBuddy(window);
        grid->addWidget(enabled, 0, 0, 1, 3);
        grid->addWidget(rateLabel, 1, 0);
        grid->addWidget(rate, 1, 1);
        grid->addWidget(rateUnits, 1, 2);
        grid->addWidget(windowLabel, 2, 0);
        grid->addWidget(window, 2, 1);
        grid->addWidget(windowUnits, 2, 2);
        rate->setMaximumWidth(120);
        window->setMaximumWidth(120);
        window->setToolTip(tr("The decay acts only while the error is within this window; 0 switches it off."));
        layout->addWidget(group, 0, Qt::AlignLeft);
        AddControl(section->group, group);
        AddControl(section->enabled, enabled);
        AddControl(section->rateLabel, rateLabel);
        AddControl(section->rate, rate);
        AddControl(section->rateUnits, rateUnits);
        AddControl(section->windowLabel, windowLabel);
        AddControl(section->window, window);
        AddControl(section->windowUnits, windowUnits);
        // The lambdas capture this reference by reference, which binds them to the member
        // velocity_ or position_ and not to the loop's pointer. They therefore stay valid after
        // the loop ends, for as long as the view exists.
        const Section& bound = *section;
        Controls().BindCommit(section->rate, [this, &bound] { OnRateEdited(bound); });
        Controls().BindCommit(section->window, [this, &bound] { OnWindowEdited(bound); });
        // Qt emits clicked for the user's action and not for setChecked, so a redraw by
        // ShowSection cannot be taken for a request to switch the decay.
        connect(enabled, &QCheckBox::clicked, this, [this, &bound](bool checked) { OnEnabledClicked(bound, checked); });
    }
    layout->addStretch(1);
    RegisterEditControls({IdVelocityRate, IdVelocityWindow, IdPositionRate, IdPositionWindow});
    reload_.setInterval(kReloadPeriodMs);
    connect(&reload_, &QTimer::timeout, this, [this] { ReloadFromDrive(); });
    RegisterControls({IdVelocityEnabled, IdPositionEnabled});
}

// Gives a pointer into the model itself, so the edit handlers write straight through it. Copy 0 is
// the reference model and any other number the working one; the result is null without a session
// or a drive. Windows live in the status record and rates in the control record, which is why a
// section's window and its rate are sent with different groups.
double* CAdvancedLoopSettingsView::Window(bool position, int copy) const
{
    auto* session = GetFormSession();
    const auto drive = session == nullptr ? nullptr : copy == 0 ? session->GetDriveModel0() : session->GetDriveModel1();
    if (drive == nullptr)
        return nullptr;
    model::Status& status = drive->GetStatus();
    return position ? &status.positionIndication.integratorDecayWindow
                    : &status.velocityIndication.integratorDecayWindow;
}

double* CAdvancedLoopSettingsView::Rate(bool position, int copy) const
{
    auto* session = GetFormSession();
    const auto drive = session == nullptr ? nullptr : copy == 0 ? session->GetDriveModel0() : session->GetDriveModel1();
    if (drive == nullptr)
        return nullptr;
    model::Control& control = drive->GetControl();
    return position ? &control.positionLoop.integratorDecayRate : &control.velocityLoop.integratorDecayRate;
}

// Copies both loop records whole, though DiscardChanges takes only the decay rate from each.
// Without a drive the result keeps its initial values, with both windows 0.
CAdvancedLoopSettingsView::Baseline CAdvancedLoopSettingsView::Take(int copy) const
{
    Baseline taken;
    auto* session = GetFormSession();
    const auto drive = session == nullptr ? nullptr : copy == 0 ? session->GetDriveModel0() : session->GetDriveModel1();
    if (drive == nullptr)
        return taken;
    taken.velocityLoop = drive->GetControl().velocityLoop;
    taken.positionLoop = drive->GetControl().positionLoop;
    taken.positionWindow = drive->GetStatus().positionIndication.integratorDecayWindow;
    taken.velocityWindow = drive->GetStatus().velocityIndication.integratorDecayWindow;
    return taken;
}

// Unit set 0 serves positions and 1 velocities. The units are taken from the reference model here
// and in FromUser, so both directions use the same conversion; without units the value passes
// through unchanged.
double CAdvancedLoopSettingsView::ToUser(bool position, double value) const
{
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    const auto* units = reference != nullptr ? reference->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
    return units != nullptr ? units->ToUserUnits(position ? 0 : 1, value) : value;
}

double CAdvancedLoopSettingsView::FromUser(bool position, double value) const
{
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    const auto* units = reference != nullptr ? reference->GetApplication().workingUnits.GetWorkingUnits() : nullptr;
    return units != nullptr ? units->FromUserUnits(position ? 0 : 1, value) : value;
}

// Asks the transfer set for the range of the window's value and returns its upper end, in drive
// units. Without a transfer set the result is 0, which leaves 0 as the one window OnWindowEdited
// accepts.
double CAdvancedLoopSettingsView::WindowMaximum(bool position) const
{
    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    if (transfers == nullptr)
        return 0.0;
    double step = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    if (position) {
        transfers->GetValueInfo(groups::kPositionIndicationGroup, kPositionLimitsClass, kPositionWindowField, step,
                                minimum, maximum);
    } else {
        const bool second = LoopSettingsProtocol(session) >= kSecondVelocityObjects;
        transfers->GetValueInfo(groups::kVelocityIndicationGroup, second ? 180 : 51, second ? 7 : 6, step, minimum,
                                maximum);
    }
    return maximum;
}

// The position decay depends on one flag alone. The velocity decay needs its own flag and,
// besides, that the drive's functionality does not disable the loop settings.
bool CAdvancedLoopSettingsView::Available(bool position) const
{
    auto* session = GetFormSession();
    const auto reference = session != nullptr ? session->GetDriveModel0() : nullptr;
    if (reference == nullptr)
        return false;
    // Whether the drive has a decay window is kept in the reference copy.
    if (position)
        return reference->GetStatus().positionIndication.decayWindowSupported != 0;
    return reference->GetStatus().velocityIndication.decayWindowPresent &&
           !reference->GetDigital().GetFunctionality().IsDisabled(kLoopSettingsLocked);
}

void CAdvancedLoopSettingsView::InitView()
{
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(tr("Advanced Settings"));
    CreateInfoPane(*this, IdInfo);
    SetHelpTopic(794, 780);
    MarkModified(false);
    auto* session = GetFormSession();
    if (session == nullptr || session->GetTransferSet() == nullptr)
        return;
    // These groups have to be requested before the baseline is taken, since Take copies whatever
    // the model holds at that moment.
    for (int group : {groups::kPositionIndicationGroup, groups::kVelocityLoopGroup, groups::kPositionLoopGroup,
                      groups::kVelocityIndicationGroup, groups::kControlBoardFirmwareGroup})
        session->GetTransferSet()->EnsureTransfer(group);
    baseline_ = Take(0);
    // Seeding the remembered windows lets a decay that is found active be switched off and on
    // again without typing its window anew. A window found at 0 leaves the slot at 0, which stands
    // for none yet.
    lastWindow_[0] = baseline_.positionWindow;
    lastWindow_[1] = baseline_.velocityWindow;
}

// Stopping and starting the timer begins its period anew, so the next reading comes 500 ms after
// the latest call, however far the previous period had run.
void CAdvancedLoopSettingsView::UpdateTitleAndControls()
{
    CJOVSetupView::UpdateTitleAndControls();
    ShowSection(velocity_);
    ShowSection(position_);
    // A view that may not be edited follows the drive instead.
    reload_.stop();
    if (!IsEditAllowed())
        reload_.start();
}

void CAdvancedLoopSettingsView::ReloadFromDrive()
{
    auto* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    // The timer stops itself once the connection is lost or editing becomes allowed; reading on
    // while the user edits could overwrite the working values. Polling resumes with the next
    // UpdateTitleAndControls that finds editing not allowed.
    if (transfers == nullptr || !session->IsConnected() || IsEditAllowed()) {
        reload_.stop();
        return;
    }
    constexpr int kReloaded[] = {groups::kPositionIndicationGroup, groups::kPositionLoopGroup,
                                 groups::kVelocityLoopGroup, groups::kVelocityIndicationGroup};
    // What the last tick asked the drive for, shown; then the next reading is asked for.
    for (const int group : kReloaded) {
        transfers->TransferFromCache(group, 0);
        transfers->SyncTransfer(group);
    }
    ShowSection(velocity_);
    ShowSection(position_);
    for (const int group : kReloaded)
        transfers->ExchangeTransfer(group, false);
}

// Takes the values from the working model but the unit text and the availability from the
// reference model. Window and Rate return null without a session, so the session needs no check of
// its own after them.
void CAdvancedLoopSettingsView::ShowSection(const Section& section)
{
    const double* window = Window(section.position, 1);
    const double* rate = Rate(section.position, 1);
    if (window == nullptr || rate == nullptr)
        return;
    auto* session = GetFormSession();
    const auto reference = session->GetDriveModel0();
    const auto* units = reference->GetApplication().workingUnits.GetWorkingUnits();
    Controls().SetControlText(
        section.windowUnits,
        units != nullptr ? QString::fromStdString(units->WriteUnitDescription(section.position ? 0 : 1)) : QString());
    const bool available = Available(section.position);
    // No separate on/off flag is stored: a decay counts as on when its window is not 0. With a
    // window of 0 the box stays ticked only while opened_ is set, that is after the user ticked it
    // and has yet to type a window.
    const bool checked = available && (*window != 0.0 || opened_[section.position ? 0 : 1]);
    auto* enabled = qobject_cast<QCheckBox*>(Control(section.enabled));
    {
        const QSignalBlocker quiet(enabled);
        enabled->setChecked(checked);
    }
    const bool editable = IsEditAllowed();
    Control(section.group)->setEnabled(available);
    enabled->setEnabled(available && editable);
    // The fields follow the tick as well as the right to edit, so a decay that is off shows its
    // rate and window greyed.
    for (int id :
         {section.rateLabel, section.rate, section.rateUnits, section.windowLabel, section.window, section.windowUnits})
        Control(id)->setEnabled(checked && editable);
    // Three significant digits are shown, so 12.3456 in user units reads 12.3. The stored value
    // keeps its full precision, as only the text is rounded.
    Controls().SetControlText(section.window, QString::asprintf("%0.4g", mfcext::mvc::RoundToSignificant(
                                                                             ToUser(section.position, *window), 3)));
    // A stored rate of 0.123 reads 12.3 and one of 0.05 reads 5.0; the trim removes the blank that
    // the field width of four puts before the latter.
    Controls().SetControlText(section.rate,
                              QString::asprintf("%4.1f", mfcext::mvc::RoundToSignificant(*rate * 100.0, 3)).trimmed());
}

bool CAdvancedLoopSettingsView::Store(int group)
{
    auto* session = GetFormSession();
    return session != nullptr && WriteLoopGroupNow(*session, group);
}

// A refused entry is replaced by the stored rate, because ShowSection redraws the field from the
// unchanged model.
void CAdvancedLoopSettingsView::OnRateEdited(const Section& section)
{
    double* rate = Rate(section.position, 1);
    if (rate == nullptr || !CheckChangedNumber(section.rate)) {
        ReshowBalloon();
        ShowSection(section);
        return;
    }
    const double value = RateFromPercent(Controls().GetControlText(section.rate).trimmed().toDouble());
    // The check runs on the rounded fraction and not on the typed text. So 0.04 is refused, as it
    // rounds to 0, while 100.04 is accepted, as it rounds to exactly 1.0. Written as a negated
    // range, it also refuses a value that is not a number.
    if (!(value > 0.0 && value <= 1.0)) {
        ShowSection(section);
        ShowInputError(section.rate, QStringLiteral("Please enter a value between 0 and 100."));
        return;
    }
    *rate = value;
    Store(section.position ? groups::kPositionLoopGroup : groups::kVelocityLoopGroup);
    MarkModified(true);
    ShowSection(section);
}

void CAdvancedLoopSettingsView::OnWindowEdited(const Section& section)
{
    double* window = Window(section.position, 1);
    if (window == nullptr || !CheckChangedNumber(section.window)) {
        ReshowBalloon();
        ShowSection(section);
        return;
    }
    // The comparison is made in drive units, the unit of both the model and the maximum; the
    // message converts the maximum back so that the user reads it in the unit typed.
    const double value = FromUser(section.position, Controls().GetControlText(section.window).trimmed().toDouble());
    const double maximum = WindowMaximum(section.position);
    if (!(value >= 0.0 && value <= maximum)) {
        ShowSection(section);
        ShowInputError(section.window, QString::asprintf(section.position ? "Allowed positions range from 0 to %g."
                                                                          : "Allowed velocities range from 0 to %g.",
                                                         ToUser(section.position, maximum)));
        return;
    }
    *window = value;
    // A typed 0 switches the decay off but does not replace the remembered window. After 5 and
    // then 0, the slot still holds the 5 that ticking the box will restore.
    if (value > 0.0)
        lastWindow_[section.position ? 0 : 1] = value;
    Store(section.position ? groups::kPositionIndicationGroup : groups::kVelocityIndicationGroup);
    MarkModified(true);
    ShowSection(section);
}

// Switching off means storing a window of 0; the rate is left alone. With a window of 5, unticking
// remembers 5 and sends 0, and ticking again sends 5. With nothing remembered, ticking sends
// nothing and leaves the section open.
void CAdvancedLoopSettingsView::OnEnabledClicked(const Section& section, bool checked)
{
    double* window = Window(section.position, 1);
    if (window == nullptr)
        return;
    const int slot = section.position ? 0 : 1;
    // The decay acts within a window: switched on again, it gets back the window it had, sent at
    // once; with none yet the section stays open and asks for one.
    opened_[slot] = checked;
    if (checked) {
        MarkModified(true);
        // The test for 0 keeps a window that is already active from being replaced by an older
        // remembered one.
        if (lastWindow_[slot] > 0.0 && *window == 0.0) {
            *window = lastWindow_[slot];
            Store(section.position ? groups::kPositionIndicationGroup : groups::kVelocityIndicationGroup);
        }
        ShowSection(section);
        if (*window == 0.0) {
            // The cursor waits in the window, its 0 selected for the value typed.
            auto* edit = qobject_cast<QLineEdit*>(Control(section.window));
            // This has to follow ShowSection, which enables the field and rewrites its text: a
            // disabled widget does not take the focus, and a new text would drop the selection.
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        return;
    }
    if (*window > 0.0)
        lastWindow_[slot] = *window;
    *window = 0.0;
    Store(section.position ? groups::kPositionIndicationGroup : groups::kVelocityIndicationGroup);
    MarkModified(true);
    ShowSection(section);
}

// No group is stored here because each accepted edit has already been sent. Taking the baseline
// from the working model makes this the point to which a later DiscardChanges returns.
void CAdvancedLoopSettingsView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr || !IsMarkedModified())
        return;
    MarkLoopSettingsApplied(*session);
    baseline_ = Take(1);
    SetLastApplySucceeded(true);
    MarkModified(false);
}

void CAdvancedLoopSettingsView::DiscardChanges()
{
    auto* session = GetFormSession();
    const auto working = session != nullptr ? session->GetDriveModel1() : nullptr;
    if (working == nullptr || !IsEditAllowed() || !IsMarkedModified())
        return;
    // Only the decay fields are put back, so whatever else changed in the same loop records
    // meanwhile is kept.
    working->GetControl().velocityLoop.integratorDecayRate = baseline_.velocityLoop.integratorDecayRate;
    working->GetControl().positionLoop.integratorDecayRate = baseline_.positionLoop.integratorDecayRate;
    working->GetStatus().positionIndication.integratorDecayWindow = baseline_.positionWindow;
    working->GetStatus().velocityIndication.integratorDecayWindow = baseline_.velocityWindow;
    // No record is kept of which value was edited, so all four groups that hold these values are
    // sent.
    for (int group : {groups::kPositionIndicationGroup, groups::kPositionLoopGroup, groups::kVelocityLoopGroup,
                      groups::kVelocityIndicationGroup})
        Store(group);
    MarkModified(false);
}

}  // namespace jov::setup::qor
