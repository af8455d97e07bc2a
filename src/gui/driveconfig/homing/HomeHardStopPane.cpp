/*
 * Shows the back-off distance and six hard-stop check boxes, and keeps the combined boxes
 * consistent with the single-event ones. InitControls must run before the pane shows anything,
 * because it installs the editor through which values are read and written. A click goes to the
 * editor first, then the exclusion rules uncheck what has become redundant and write that too. The
 * flags quiet_ and changedQuietly_ fold such a series into one notice to the holder, while edited_
 * decides whether Apply writes at all.
 */
#include "gui/driveconfig/homing/HomeHardStopPane.h"

#include "framework/views/FormEvents.h"
#include "gui/driveconfig/homing/HomingEditors.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace jov::setup::qor {

namespace {

// Maps a check box to its editor parameter by its place in kCriteria. IdZeroVelocityCurrent stands
// at k = 2, so it gives 2 + 2 = 4; a control that is not in the list gives -1, which the editor
// refuses.
int CriterionParam(int control)
{
    for (std::size_t k = 0; k < HomeHardStopPane::kCriteria.size(); ++k)
        if (HomeHardStopPane::kCriteria[k] == control)
            return HomeHardStopEditor::kFirstCriterion + static_cast<int>(k);
    return -1;
}

// The combined criteria that a single-event criterion makes redundant.
bool ExcludedBy(int control, bool sustainedCurrent, bool followingError)
{
    using P = HomeHardStopPane;
    if (control == P::IdCurrentFollowing)
        return sustainedCurrent || followingError;
    if (control == P::IdZeroVelocityCurrent)
        return sustainedCurrent;
    if (control == P::IdZeroVelocityFollowing)
        return followingError;
    return false;
}

}  // namespace

HomeHardStopPane::HomeHardStopPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVEditPane(parent), session_(session)
{
    auto* layout = new QVBoxLayout(this);
    auto* backoff = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("Backoff Distance:"), this);
    auto* edit = new QLineEdit(this);
    auto* units = new QLabel(this);
    backoff->addWidget(label, 0, 0);
    backoff->addWidget(edit, 0, 1);
    backoff->addWidget(units, 0, 2);
    backoff->setColumnStretch(3, 1);
    layout->addLayout(backoff);
    AddControl(IdBackoffLabel, label);
    AddControl(IdBackoff, edit);
    AddControl(IdBackoffUnits, units);

    layout->addWidget(new QLabel(QStringLiteral("Hard Stop Detection: "), this));
    auto* explanation = new QLabel(
        QStringLiteral("When any of the selected items below become true during Homing, a hard stop will be detected."),
        this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    static const char* const kTexts[] = {"Sustained Current event",
                                         "Position Following Error Event",
                                         "Zero Velocity AND Sustain Current events",
                                         "Zero Velocity AND Position Following Error Events",
                                         "Sustained Current Monitor AND Position Following Error Events",
                                         "Zero Velocity AND Sustained Current AND Position Following Error events."};
    // The captions pair with kCriteria by position, so the two lists must keep the same order and
    // length.
    for (std::size_t k = 0; k < kCriteria.size(); ++k) {
        auto* box = new QCheckBox(QString::fromLatin1(kTexts[k]), this);
        const int control = kCriteria[k];
        layout->addWidget(box);
        AddControl(control, box);
        // clicked fires for the user's action but not for setChecked(), so boxes that the rules
        // uncheck do not come back through this handler. The lambda holds its own copy of control,
        // since the loop variable is gone by the time of a click.
        connect(box, &QCheckBox::clicked, this, [this, control] { OnCriterionClicked(control); });
    }
    layout->addStretch(1);

    RegisterEditControls({IdBackoff});
    RegisterControls({IdSustainedCurrent, IdFollowingError, IdZeroVelocityCurrent, IdZeroVelocityFollowing,
                      IdCurrentFollowing, IdAllThree});
    // The field is shown again after each commit, so it carries the editor's value in the
    // two-decimal format and not the text as typed.
    Controls().BindCommit(IdBackoff, [this] {
        OnDoubleEditKillFocus(HomeHardStopEditor::kBackoff, IdBackoff);
        ShowBackoff();
    });
}

// The cast is unchecked and relies on InitControls having installed a HomeHardStopEditor. A null
// editor stays null, which is what the callers test for.
HomeHardStopEditor* HomeHardStopPane::Editor() const
{
    return static_cast<HomeHardStopEditor*>(GetEditor());
}

QCheckBox* HomeHardStopPane::Criterion(int control) const
{
    return qobject_cast<QCheckBox*>(Control(control));
}

bool HomeHardStopPane::IsChecked(int control) const
{
    const QCheckBox* box = Criterion(control);
    return box != nullptr && box->isChecked();
}

bool HomeHardStopPane::AnyCriterionChecked() const
{
    return std::any_of(kCriteria.begin(), kCriteria.end(), [this](int control) { return IsChecked(control); });
}

void HomeHardStopPane::InitControls()
{
    auto editor = std::make_unique<HomeHardStopEditor>(session_);
    editor->initialize();
    // The listener is set only after initialize(), so nothing that happens during loading reaches
    // the pane through it.
    editor->setListener(this);
    SetEditor(editor.release(), true);
    UpdateControls();
}

void HomeHardStopPane::ShowBackoff()
{
    ShowDoubleValue(HomeHardStopEditor::kBackoff, 8, "%.2f", IdBackoff);
    QString units;
    if (Editor() != nullptr)
        Editor()->getUnits(HomeHardStopEditor::kBackoff, units);
    Controls().SetControlText(IdBackoffUnits, units);
}

// The boxes must all show the editor's values before the rules run, because the rules read the
// boxes and not the editor. A stored set that breaks the rules is therefore corrected here, and
// the correction is written to the editor.
void HomeHardStopPane::UpdateControls()
{
    if (Editor() == nullptr)
        return;
    ShowBackoff();
    for (int control : kCriteria)
        ShowCheckBox(CriterionParam(control), control);
    ApplyExclusionRules();
}

// The box of all three events is available only while the other five are unchecked. The
// single-event boxes fall through ExcludedBy and stay available whatever else is checked.
bool HomeHardStopPane::IsControlEnabled(int id)
{
    const bool sustained = IsChecked(IdSustainedCurrent);
    const bool following = IsChecked(IdFollowingError);
    if (id == IdAllThree)
        return !sustained && !following && !IsChecked(IdZeroVelocityCurrent) && !IsChecked(IdZeroVelocityFollowing) &&
               !IsChecked(IdCurrentFollowing);
    return !ExcludedBy(id, sustained, following);
}

void HomeHardStopPane::ApplyExclusionRules()
{
    // The combined boxes first: what they exclude in turn (the box of all three) follows them.
    for (int control : {IdZeroVelocityCurrent, IdZeroVelocityFollowing, IdCurrentFollowing, IdAllThree}) {
        QCheckBox* box = Criterion(control);
        if (box == nullptr)
            continue;
        if (!IsControlEnabled(control) && box->isChecked()) {
            // setChecked() changes only the box, so the editor has to be told separately. Checking
            // IdSustainedCurrent while IdCurrentFollowing is checked ends up here: the latter is
            // unchecked and its parameter 6 is passed on.
            box->setChecked(false);
            OnCheckBoxClicked(CriterionParam(control), control);
        }
    }
    for (int control : kCriteria)
        EnableControl(control, true);
}

void HomeHardStopPane::OnCriterionClicked(int control)
{
    // The click and what the rules uncheck with it are one edit: the holder hears of it once,
    // with the boxes as they end up.
    quiet_ = true;
    changedQuietly_ = false;
    OnCheckBoxClicked(CriterionParam(control), control);
    ApplyExclusionRules();
    quiet_ = false;
    if (changedQuietly_)
        TellHolder();
}

// Only checked boxes are written, so a pane with no criterion checked sends no notice. The rules
// run last to refresh the enabled state, as there is nothing left for them to uncheck.
void HomeHardStopPane::ClearCriteria()
{
    quiet_ = true;
    changedQuietly_ = false;
    for (int control : kCriteria) {
        QCheckBox* box = Criterion(control);
        if (box == nullptr || !box->isChecked())
            continue;
        box->setChecked(false);
        OnCheckBoxClicked(CriterionParam(control), control);
    }
    ApplyExclusionRules();
    quiet_ = false;
    if (changedQuietly_)
        TellHolder();
}

void HomeHardStopPane::OnEdited()
{
    // Set in quiet mode too, since Apply depends on it whether or not the holder has been told
    // yet.
    edited_ = true;
    if (quiet_)
        changedQuietly_ = true;
    else
        TellHolder();
}

// Both events are queued and handled later by the event loop, which also deletes them; hence they
// are created with new. The checked state is taken at the time of posting, so the boxes must
// already be in their final state.
void HomeHardStopPane::TellHolder()
{
    QWidget* holder = HostView();
    if (holder == nullptr)
        return;
    QCoreApplication::postEvent(holder, new mfcext::mvc::FormEvent(mfcext::mvc::kDataModifiedEvent, 1));
    QCoreApplication::postEvent(
        holder, new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, AnyCriterionChecked() ? 1 : 0));
}

bool HomeHardStopPane::Apply()
{
    if (!edited_)
        return true;
    // A failed write leaves edited_ set, so the next Apply tries again instead of reporting
    // success.
    if (Editor() == nullptr || !Editor()->apply())
        return false;
    edited_ = false;
    return true;
}

}  // namespace jov::setup::qor
