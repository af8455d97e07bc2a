/*
 * Builds the advanced commutation form: motor coupling and Hall phase centres at the left,
 * commutation type with its synchronisation and null torque angles at the right. InitView makes a
 * pane and an editor for each area, and PlacePane joins the two and hands the pane to the view. A
 * user's choice or finished edit goes through the pane's editor into the working model, and
 * UpdateControls reads the values back from the editor for display. The synchronisation and torque
 * angle panes come and go with the commutation type; they share the registration pane's editor, so
 * they must be gone before it is given up.
 */
#include "gui/commutation/AdvCommView.h"

#include "control/commanders/PhaseDetectCommander.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "framework/views/FormMessageBox.h"
#include "gui/commutation/AdvCommEditors.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "model/DriveModel.h"
#include "model/control/ControlSource.h"
#include "model/electrical/Commutation.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace electrical = motion::drive::model::electrical;
using mfcext::mvc::JOVDataEditor;
using Coupling = AdvCommCouplingEditor;
using Halls = AdvCommHallsEditor;
using Registration = AdvCommRegistrationEditor;

// A pane's frame: a group box filling the pane, with a grid inside.
QGridLayout* PaneGroup(QWidget* pane, const QString& title, QGroupBox** box = nullptr)
{
    // Constructing the layout with the pane as parent installs it as the pane's layout. A widget
    // takes one layout, so this runs once per pane, from its constructor.
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(title, pane);
    outer->addWidget(group);
    if (box != nullptr)
        *box = group;
    return new QGridLayout(group);
}

QLineEdit* AngleEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(90);
    return edit;
}

// Type() yields -1 when the model has no commutation; that value matches neither constant and so
// counts as not brushed.
bool IsBrushed(std::int32_t type)
{
    return type == electrical::CommutationType::IncrementalBrushed ||
           type == electrical::CommutationType::AbsoluteBrushed;
}

}  // namespace

// --- coupling

CAdvCommCouplingPane::CAdvCommCouplingPane(QWidget* parent) : CJOVEditPane(parent)
{
    QGridLayout* grid = PaneGroup(this, QStringLiteral("Coupling"));
    auto* feedback = new QComboBox(this);
    auto* commutation = new QComboBox(this);
    auto* wiring = new QComboBox(this);
    auto* counts = new QLineEdit(this);
    // The count is computed from the feedback resolution and the pole pairs, so it has no commit
    // handler and stays out of both registration lists. It is disabled by hand further down.
    counts->setReadOnly(true);
    auto* angle = AngleEdit(this);
    // This label is made here and not in addRow because it needs an id of its own: it is greyed
    // and hidden together with its combo box.
    auto* wiringLabel = new QLabel(QStringLiteral("&Wiring Polarity"), this);
    wiringLabel->setBuddy(wiring);
    // Makes a label unless the caller brings one. The buddy link lets the letter after & in the
    // label move the focus to the control, so a label passed in must have its buddy set already.
    const auto addRow = [&](int row, const QString& text, QWidget* control, QLabel* label = nullptr) {
        if (label == nullptr) {
            label = new QLabel(text, this);
            label->setBuddy(control);
        }
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    };
    addRow(0, QStringLiteral("&Feedback Polarity"), feedback);
    addRow(1, QStringLiteral("&Commutation Polarity"), commutation);
    addRow(2, QString(), wiring, wiringLabel);
    addRow(3, QStringLiteral("Count / E.C."), counts);
    addRow(4, QStringLiteral("&Null Torque Angle at Zero Ct"), angle);
    grid->addWidget(new QLabel(QStringLiteral("deg."), this), 4, 2);

    AddControl(IdFeedbackPolarity, feedback);
    AddControl(IdCommutationPolarity, commutation);
    AddControl(IdWiringPolarity, wiring);
    AddControl(IdWiringLabel, wiringLabel);
    AddControl(IdCountsPerCycle, counts);
    AddControl(IdNullTorqueAngle, angle);
    RegisterEditControls({IdNullTorqueAngle});
    RegisterControls({IdFeedbackPolarity, IdWiringPolarity, IdCommutationPolarity});
    counts->setEnabled(false);

    // QComboBox emits activated when the user picks an entry, not when code sets the index.
    // Filling and selecting from the model therefore never comes back here as an edit.
    connect(feedback, &QComboBox::activated, this,
            [this] { OnEnumSelChange(Coupling::kFeedbackPolarity, IdFeedbackPolarity); });
    connect(commutation, &QComboBox::activated, this,
            [this] { OnEnumSelChange(Coupling::kCommutationPolarity, IdCommutationPolarity); });
    connect(wiring, &QComboBox::activated, this,
            [this] { OnEnumSelChange(Coupling::kWiringPolarity, IdWiringPolarity); });
    Controls().BindCommit(IdNullTorqueAngle,
                          [this] { OnDoubleEditKillFocus(Coupling::kNullTorqueAngle, IdNullTorqueAngle); });
}

// The cast is unchecked: this pane must be given an AdvCommCouplingEditor, as InitView does. A
// null editor stays null, and callers test for it.
AdvCommCouplingEditor* CAdvCommCouplingPane::Editor() const
{
    return static_cast<AdvCommCouplingEditor*>(GetEditor());
}

void CAdvCommCouplingPane::InitControls()
{
    // The lists are filled before UpdateControls runs, because selecting a value needs its entry
    // to be in the combo box.
    FillEnumCombo(Coupling::kFeedbackPolarity, IdFeedbackPolarity, 0);
    FillEnumCombo(Coupling::kCommutationPolarity, IdCommutationPolarity, 0);
    FillEnumCombo(Coupling::kWiringPolarity, IdWiringPolarity, 0);
    UpdateControls();
    AdvCommCouplingEditor* editor = Editor();
    if (editor == nullptr || editor->GetSession() == nullptr)
        return;
    // Later drives keep no wiring polarity at all.
    const auto* resources = motion::host::HostResources::Find(editor->GetSession()->GetDriveController());
    // The last index itself still shows the control; hiding starts one above it. When no host
    // resources are found for the controller, the combo box and its label stay visible.
    if (resources != nullptr && resources->GetProtocolIndex() > kLastWiringPolarityIndex) {
        Control(IdWiringPolarity)->hide();
        Control(IdWiringLabel)->hide();
    }
}

void CAdvCommCouplingPane::UpdateControls()
{
    SelectEnumValue(Coupling::kFeedbackPolarity, IdFeedbackPolarity);
    SelectEnumValue(Coupling::kCommutationPolarity, IdCommutationPolarity);
    SelectEnumValue(Coupling::kWiringPolarity, IdWiringPolarity);
    // Seven significant digits keep fractional counts readable: a quadrature encoder of resolution
    // 2048 on 3 pole pairs gives 4 x 2048 / 3, shown as 2730.667. The angle below gets four
    // digits, so 123.456 appears as 123.5.
    ShowDoubleValue(Coupling::kCountsPerCycle, 12, "%10.7g", IdCountsPerCycle);
    ShowDoubleValue(Coupling::kNullTorqueAngle, 4, "%5.4g", IdNullTorqueAngle);
    EnableControl(IdNullTorqueAngle, true);
    // Copies the state the combo box has at this moment, so it must stay after the calls that
    // refresh the combo box.
    Control(IdWiringLabel)->setEnabled(Control(IdWiringPolarity)->isEnabled());
}

// Without an editor every control is off. Feedback polarity takes the default branch and stays
// enabled even when the model has no feedback device, whereas the commutation and wiring
// polarities need one.
bool CAdvCommCouplingPane::IsControlEnabled(int id)
{
    AdvCommCouplingEditor* editor = Editor();
    if (editor == nullptr)
        return false;
    switch (id) {
        case IdWiringPolarity:
            // An incremental encoder has no wiring polarity.
            return editor->Feedback() != nullptr && !editor->IsIncrementalEncoder();
        case IdCommutationPolarity: return editor->Feedback() != nullptr;
        case IdNullTorqueAngle: return editor->requiresParameter(Coupling::kNullTorqueAngle);
        default: return true;
    }
}

// Restores the editor's values only; the controls are not redrawn here.
void CAdvCommCouplingPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
}

// --- Halls

CAdvCommHallsPane::CAdvCommHallsPane(QWidget* parent) : CJOVEditPane(parent)
{
    QGridLayout* grid = PaneGroup(this, QStringLiteral("Halls"));
    grid->addWidget(new QLabel(QStringLiteral("Phase Centers (degrees)"), this), 0, 0, 1, 4);
    for (int state = 0; state < Halls::kHallStates; ++state) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setMaximumWidth(70);
        // Row 0 holds the heading, and the states run down two blocks of four. State 5 lands in
        // row 1 + 5 % 4 = 2 and column 5 / 4 * 2 = 2, with its edit in column 3; the integer
        // division has to come before the multiplication.
        const int row = 1 + state % 4;
        const int column = state / 4 * 2;
        grid->addWidget(new QLabel(QString::number(state), this), row, column, Qt::AlignRight);
        grid->addWidget(edit, row, column + 1);
        AddControl(kHallEdits[state], edit);
    }
    RegisterControls({kHallEdits[0], kHallEdits[1], kHallEdits[2], kHallEdits[3], kHallEdits[4], kHallEdits[5],
                      kHallEdits[6], kHallEdits[7]});
}

void CAdvCommHallsPane::UpdateControls()
{
    JOVDataEditor* editor = GetEditor();
    int mask = 0;
    // The mask is asked for with index 8, one past the states 0 to 7, which makes its id 0 | 8 <<
    // 8 = 2048. A phase centre uses its state as index: state 3 has id 1 | 3 << 8 = 769.
    const bool known = editor != nullptr && editor->getIntParam(Halls::Id(Halls::kHallMask, Halls::kHallStates), mask);
    // Bit n of the mask enables state n. A mask of 0x7E shows states 1 to 6 and blanks 0 and 7.
    // Fields are cleared explicitly, also when the mask can't be read, so that no earlier value
    // stays on display.
    for (int state = 0; state < Halls::kHallStates; ++state) {
        // Every state enabled is no sensor pattern at all: nothing is shown.
        if (known && mask != 0xFF && (mask & (1 << state)) != 0)
            ShowDoubleValue(Halls::Id(Halls::kPhaseCentre, state), 6, "%6.4g", kHallEdits[state]);
        else
            Controls().SetControlText(kHallEdits[state], QString());
    }
}

// --- registration

CAdvCommRegistrationPane::CAdvCommRegistrationPane(QWidget* parent) : CJOVEditPane(parent)
{
    QGroupBox* group = nullptr;
    QGridLayout* grid = PaneGroup(this, QStringLiteral("Commutation"), &group);
    auto* type = new QComboBox(group);
    auto* label = new QLabel(QStringLiteral("&Type"), group);
    label->setBuddy(type);
    grid->addWidget(label, 0, 0);
    grid->addWidget(type, 0, 1);
    // Starts empty and is filled by ShowSubPanes. The enclosing grid takes ownership of it in
    // addLayout.
    subPanes_ = new QVBoxLayout;
    grid->addLayout(subPanes_, 1, 0, 1, 2);
    AddControl(IdType, type);
    RegisterControls({IdType});
    connect(type, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    // The pane keeps the width of its sub-panes when another type takes them away.
    const int subPaneWidth =
        std::max(CAdvCommSynchronizationPane().sizeHint().width(), CAdvCommTorqueAnglePane().sizeHint().width());
    // Both sub-panes are built once as temporaries just to be measured, and the group's side
    // margins are added to the wider one. Hints of 220 and 180 with margins of 9 on each side give
    // a minimum of 238.
    setMinimumWidth(subPaneWidth + grid->contentsMargins().left() + grid->contentsMargins().right());
}

// The sub-panes are the pane's children and go with it.
CAdvCommRegistrationPane::~CAdvCommRegistrationPane() = default;

AdvCommRegistrationEditor* CAdvCommRegistrationPane::Editor() const
{
    return static_cast<AdvCommRegistrationEditor*>(GetEditor());
}

mfcext::mvc::CJOVSetupView* CAdvCommRegistrationPane::View() const
{
    // Null when the host is not a setup view. ShowSubPanes and RemoveSubPanes then initialise and
    // delete the sub-panes without one.
    return qobject_cast<mfcext::mvc::CJOVSetupView*>(HostView());
}

void CAdvCommRegistrationPane::InitControls()
{
    AdvCommRegistrationEditor* editor = Editor();
    if (editor == nullptr)
        return;
    FillEnumCombo(Registration::kType, IdType, 0);
    SelectEnumValue(Registration::kType, IdType);
    auto* type = static_cast<QComboBox*>(Control(IdType));
    // With exactly two types on offer, the selection is run through the same path as a user's
    // choice. The mute must be lifted again right after it, or later edits would stay muted too.
    if (type->count() == 2) {
        // The type shown becomes the model's and the sub-panes follow it, without marking a change.
        editor->setMuted(true);
        OnTypeChanged();
        editor->setMuted(false);
    } else {
        // For any other number of types the synchronisation choices decide: two choices show both
        // sub-panes, a single choice of 1 (on) shows just the angles since there is nothing to
        // switch, and anything else adds none.
        JOVDataEditor::EnumEntries entries;
        editor->getEnumEntries(Registration::kSynchronization, entries);
        if (entries.size() == 2)
            ShowSubPanes(true, true);
        else if (entries.size() == 1 && entries.front().value == 1)
            ShowSubPanes(false, true);
    }
    UpdateControls();
}

void CAdvCommRegistrationPane::UpdateControls()
{
    SelectEnumValue(Registration::kType, IdType);
}

// The type is written before the sub-panes are chosen, because Type() reads the working model. The
// sub-panes thus follow what the model holds, not what the combo box shows, and the final updates
// bring the controls back in line with it.
void CAdvCommRegistrationPane::OnTypeChanged()
{
    AdvCommRegistrationEditor* editor = Editor();
    if (editor == nullptr)
        return;
    // An index of -1 means nothing is selected, so there is no value to write.
    if (static_cast<QComboBox*>(Control(IdType))->currentIndex() >= 0)
        OnEnumSelChange(Registration::kType, IdType);
    const bool sinusoidal = editor->Type() == electrical::CommutationType::IncrementalSinusoidal;
    if (sinusoidal)
        ShowSubPanes(true, true);
    else
        RemoveSubPanes();
    UpdateControls();
    if (!synchronization_.isNull())
        synchronization_->UpdateControls();
    if (!torqueAngles_.isNull())
        torqueAngles_->UpdateControls();
}

// Only adds: a false argument leaves an existing sub-pane alone, and one that already exists is
// not made again, so repeated calls are harmless.
void CAdvCommRegistrationPane::ShowSubPanes(bool synchronization, bool torqueAngles)
{
    mfcext::mvc::CJOVSetupView* view = View();
    const auto attach = [&](mfcext::mvc::CJOVEditPane* pane, int position) {
        // The editor is set before the pane is initialised, because InitControls fills its lists
        // from it. It is passed with false, where PlacePane passes true for the pane that holds
        // the editor.
        pane->SetEditor(GetEditor(), false);
        subPanes_->insertWidget(position, pane);
        if (view != nullptr)
            view->AddPane(pane);
        else
            pane->InitializePane();
        pane->show();
    };
    if (synchronization && synchronization_.isNull()) {
        synchronization_ = new CAdvCommSynchronizationPane(this);
        attach(synchronization_, 0);
    }
    if (torqueAngles && torqueAngles_.isNull()) {
        torqueAngles_ = new CAdvCommTorqueAnglePane(this);
        // The angles go below the synchronisation pane when that is present, otherwise to the top
        // of the layout.
        attach(torqueAngles_, synchronization_.isNull() ? 0 : 1);
    }
    // The edge angles belong to the present synchronisation source. As a child pane, the angles
    // are refreshed by UpdateChildPanes when the method or source changes.
    if (!synchronization_.isNull() && !torqueAngles_.isNull())
        synchronization_->AddChildPane(torqueAngles_);
}

void CAdvCommRegistrationPane::RemoveSubPanes()
{
    mfcext::mvc::CJOVSetupView* view = View();
    // The view drops the pane before it is deleted, so that it keeps no pointer to a dead widget.
    // The members are guarded pointers that turn null on deletion, which lets ShowSubPanes create
    // the panes afresh.
    const auto remove = [view](mfcext::mvc::CJOVSetupPane* pane) {
        if (pane == nullptr)
            return;
        if (view != nullptr)
            view->RemovePane(pane);
        delete pane;
    };
    // The angle pane goes first because it is registered as a child of the synchronisation pane.
    remove(torqueAngles_.data());
    remove(synchronization_.data());
}

void CAdvCommRegistrationPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
}

void CAdvCommRegistrationPane::OnDetached()
{
    // The sub-panes borrow the editor: they go first.
    RemoveSubPanes();
    SetEditor(nullptr, false);
}

// --- synchronisation

CAdvCommSynchronizationPane::CAdvCommSynchronizationPane(QWidget* parent) : CJOVEditPane(parent)
{
    QGroupBox* group = nullptr;
    QGridLayout* grid = PaneGroup(this, QStringLiteral("Synchronization"), &group);
    auto* method = new QComboBox(group);
    auto* source = new QComboBox(group);
    auto* methodLabel = new QLabel(QStringLiteral("&Method"), group);
    methodLabel->setBuddy(method);
    auto* sourceLabel = new QLabel(QStringLiteral("&Source"), group);
    sourceLabel->setBuddy(source);
    grid->addWidget(methodLabel, 0, 0);
    grid->addWidget(method, 0, 1);
    grid->addWidget(sourceLabel, 1, 0);
    grid->addWidget(source, 1, 1);
    AddControl(IdMethod, method);
    AddControl(IdSource, source);
    RegisterControls({IdMethod, IdSource});
    connect(method, &QComboBox::activated, this, [this] {
        OnEnumSelChange(Registration::kSynchronization, IdMethod);
        // Switching synchronisation on or off changes the source there is.
        FillEnumCombo(Registration::kSource, IdSource, 0);
        SelectEnumValue(Registration::kSource, IdSource);
        UpdateChildPanes();
    });
    connect(source, &QComboBox::activated, this, [this] {
        OnEnumSelChange(Registration::kSource, IdSource);
        UpdateChildPanes();
    });
}

void CAdvCommSynchronizationPane::InitControls()
{
    FillEnumCombo(Registration::kSynchronization, IdMethod, 0);
    FillEnumCombo(Registration::kSource, IdSource, 0);
    UpdateControls();
}

void CAdvCommSynchronizationPane::UpdateControls()
{
    SelectEnumValue(Registration::kSynchronization, IdMethod);
    SelectEnumValue(Registration::kSource, IdSource);
}

// The id is ignored: method and source are enabled or disabled together.
bool CAdvCommSynchronizationPane::IsControlEnabled(int)
{
    const auto* editor = static_cast<AdvCommRegistrationEditor*>(GetEditor());
    return editor != nullptr && !IsBrushed(editor->Type());
}

// --- null torque angles

CAdvCommTorqueAnglePane::CAdvCommTorqueAnglePane(QWidget* parent) : CJOVEditPane(parent)
{
    QGroupBox* group = nullptr;
    QGridLayout* grid = PaneGroup(this, QStringLiteral("Null Torque Angles"), &group);
    auto* first = AngleEdit(group);
    auto* second = AngleEdit(group);
    const auto addRow = [&](int row, const QString& text, QLineEdit* edit) {
        auto* label = new QLabel(text, group);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("deg."), group), row, 2);
    };
    addRow(0, QStringLiteral("&First Edge"), first);
    addRow(1, QStringLiteral("Se&cond Edge"), second);
    AddControl(IdFirstEdge, first);
    AddControl(IdSecondEdge, second);
    RegisterEditControls({IdFirstEdge, IdSecondEdge});
    Controls().BindCommit(IdFirstEdge, [this] { OnDoubleEditKillFocus(Registration::kFirstEdge, IdFirstEdge); });
    Controls().BindCommit(IdSecondEdge, [this] { OnDoubleEditKillFocus(Registration::kSecondEdge, IdSecondEdge); });
}

// Shows the edges of whichever source is in effect now, so it has to run again after each change
// of source.
void CAdvCommTorqueAnglePane::UpdateControls()
{
    ShowDoubleValue(Registration::kFirstEdge, 6, "%6.4g", IdFirstEdge);
    ShowDoubleValue(Registration::kSecondEdge, 6, "%6.4g", IdSecondEdge);
}

// --- view

CAdvCommView::CAdvCommView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Advanced Commutation"));
    // Coupling above the Hall states at the left, the commutation type at the right.
    auto* outer = new QHBoxLayout(this);
    left_ = new QVBoxLayout;
    right_ = new QVBoxLayout;
    outer->addLayout(left_);
    outer->addLayout(right_);
    outer->addStretch(1);
    // Each column ends in this stretch, which pushes the panes to the top. PlacePane inserts at
    // count() - 1 and relies on it staying last: the first pane goes to index 0, the second to
    // index 1.
    left_->addStretch(1);
    right_->addStretch(1);
}

CAdvCommView::~CAdvCommView() = default;

void CAdvCommView::OnInitialUpdate()
{
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this)
        frame->setWindowTitle(QStringLiteral("Advanced Commutation"));
    CJOVSetupView::OnInitialUpdate();
    // The pane is null when InitView found no session and put up the message instead.
    if (!coupling_.isNull())
        coupling_->setFocus();
}

void CAdvCommView::InitView()
{
    SetHelpTopic(812, 812);
    mfcext::mvc::IFormSession* session = GetFormSession();
    // The session, its transfer set and its drive model are all needed by what follows; if one is
    // absent, a single label takes the place of the panes.
    if (session == nullptr || session->GetTransferSet() == nullptr || session->GetDriveModel1() == nullptr) {
        left_->insertWidget(
            0, new QLabel(QStringLiteral("No drive session: connect to a drive or open a project."), this));
        return;
    }
    coupling_ = new CAdvCommCouplingPane(this);
    PlacePane(coupling_, new AdvCommCouplingEditor(*session), left_);
    // The Hall pane's editor loads the groups the Hall source is read from.
    auto* hallsEditor = new AdvCommHallsEditor(*session);
    // PlacePane calls initialize again when the Hall pane is shown, so this editor's initialize
    // must bear being run twice.
    hallsEditor->initialize();
    const model::control::ControlSource hallSource =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kCommutationSlot);
    if (!(hallSource == model::control::ControlSource::NoSource())) {
        halls_ = new CAdvCommHallsPane(this);
        PlacePane(halls_, hallsEditor, left_);
    } else {
        // No pane took this editor, so it is deleted here; in the other branch it was handed over
        // in PlacePane.
        delete hallsEditor;
    }
    registration_ = new CAdvCommRegistrationPane(this);
    PlacePane(registration_, new AdvCommRegistrationEditor(*session), right_);
    // Tab goes from coupling to Halls to registration, or straight to registration when there is
    // no Hall pane. The cast gives both branches of the conditional a common type.
    setTabOrder(coupling_, halls_.isNull() ? static_cast<QWidget*>(registration_) : halls_);
    if (!halls_.isNull())
        setTabOrder(halls_, registration_);
}

// The order matters: the listener is in place before initialize runs, and the editor is
// initialised before the pane receives it, so the pane never starts on an unprepared editor.
void CAdvCommView::PlacePane(mfcext::mvc::CJOVEditPane* pane, mfcext::mvc::JOVDataEditor* editor, QVBoxLayout* column)
{
    editor->setListener(this);
    editor->initialize();
    pane->SetEditor(editor, true);
    // Above the column's closing stretch.
    column->insertWidget(column->count() - 1, pane);
    pane->show();
    AddOwnedPane(pane);
}

// Returns true without asking when there is no transfer set or the phase detect error event is not
// active. While it is active, the answer to the question decides, and No returns false.
bool CAdvCommView::Validate()
{
    mfcext::mvc::IFormSession* session = GetFormSession();
    auto* transfers = session != nullptr ? session->GetTransferSet() : nullptr;
    if (transfers == nullptr ||
        !transfers->CopyEvents(0).At(motion::host::control::PhaseDetectCommander::kEventPhaseDetectError).active)
        return true;
    return mfcext::mvc::FormMessageBox(QString::fromLatin1(kPhaseDetectErrorQuestion),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Critical) == QMessageBox::Yes;
}

}  // namespace jov::setup::qor
