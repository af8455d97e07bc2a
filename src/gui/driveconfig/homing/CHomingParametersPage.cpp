/*
 * Keeps the homing form's widgets, the parameters held by the editor and the text describing the
 * resulting method in step. The constructor only builds widgets; OnInitialUpdate supplies the
 * editor, and UpdateTitleAndControls then copies its values into them. User changes travel the
 * other way: a handler writes one parameter to the editor, and UpdatePicture reads back the method
 * that results. The hard-stop pane is made on demand, and whether it is shown decides which
 * options can be edited, what the text says and what Validate demands.
 */
#include "gui/driveconfig/homing/CHomingParametersPage.h"

#include "control/commanders/HomeCommander.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/homing/HomeHardStopPane.h"
#include "gui/driveconfig/homing/HomingEditors.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

using HE = HomingEditor;

// One line of the Parameters box: the caption, the editor's parameter, and the ids of the edit
// field and the units label that show it. Building and refreshing both walk the same table, so a
// row added here is created, committed and refreshed without further code.
struct ValueRow {
    const char* label;
    int param;
    int edit;
    int units;
};
constexpr ValueRow kValueRows[] = {
    {"&Fast Velocity:", HE::FastVelocity, CHomingParametersPage::IdFastVelocity, CHomingParametersPage::IdFastUnits},
    {"&Slow Velocity:", HE::SlowVelocity, CHomingParametersPage::IdSlowVelocity, CHomingParametersPage::IdSlowUnits},
    {"Homing &Acceleration:", HE::Acceleration, CHomingParametersPage::IdAcceleration,
     CHomingParametersPage::IdAccelerationUnits},
    {"Home &Position:", HE::HomePosition, CHomingParametersPage::IdHomePosition,
     CHomingParametersPage::IdHomePositionUnits},
};

// One combo box of the Method box. Index and the hard stop are parameters of the method too, but
// as check boxes they are handled separately wherever this table is walked.
struct OptionRow {
    const char* label;
    int param;
    int combo;
};
constexpr OptionRow kOptionRows[] = {
    {"Home S&witch", HE::HomeEdge, CHomingParametersPage::IdHomeSwitch},
    {"&Limit Switch", HE::LimitSwitch, CHomingParametersPage::IdLimitSwitch},
    {"&Direction", HE::Direction, CHomingParametersPage::IdDirection},
};

}  // namespace

CHomingParametersPage::CHomingParametersPage(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Home"));
    auto* outer = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    outer->addLayout(column);
    outer->addStretch(1);
    // The two groups keep their width when the wider hard-stop pane appears below them.
    auto* groups = new QWidget(this);
    auto* groupColumn = new QVBoxLayout(groups);
    groupColumn->setContentsMargins(0, 0, 0, 0);
    groups->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(groups, 0, Qt::AlignLeft);

    auto* parameters = new QGroupBox(QStringLiteral("Parameters"), groups);
    auto* values = new QGridLayout(parameters);
    int row = 0;
    for (const ValueRow& value : kValueRows) {
        auto* label = new QLabel(QString::fromLatin1(value.label), parameters);
        auto* edit = new QLineEdit(parameters);
        auto* units = new QLabel(parameters);
        label->setBuddy(edit);
        values->addWidget(label, row, 0);
        values->addWidget(edit, row, 1);
        values->addWidget(units, row, 2);
        AddControl(value.edit, edit);
        AddControl(value.units, units);
        // The row is captured by copy, so the handler does not depend on the loop. The field is
        // written again after the commit, so it ends up in the form's own number format rather
        // than as typed.
        Controls().BindCommit(value.edit, [this, value] {
            OnDoubleEditKillFocus(value.param, value.edit);
            ShowValue(value.param, value.edit);
        });
        ++row;
    }
    // Stands only until a refresh with an editor, which writes the editor's units into this label
    // as into the other three.
    Controls().SetControlText(IdHomePositionUnits, QStringLiteral("counts"));
    parameters->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupColumn->addWidget(parameters);

    auto* method = new QGroupBox(QStringLiteral("Method"), groups);
    auto* options = new QGridLayout(method);
    index_ = new QCheckBox(QStringLiteral("&Index"), method);
    options->addWidget(index_, 0, 0, 1, 2);
    AddControl(IdIndex, index_);
    // The clicked signal comes from the user alone, not from setChecked, so a refresh that ticks
    // the box does not write back to the editor.
    connect(index_, &QCheckBox::clicked, this, [this](bool checked) {
        if (Editor() != nullptr)
            Editor()->setEnumParam(HE::Index, checked ? 1 : 0);
        UpdatePicture();
    });
    // Row 0 holds the Index box, so the combos take rows 1 to 3. The loop leaves row at 4, which
    // then serves as the number of rows the picture label spans.
    row = 1;
    for (const OptionRow& option : kOptionRows) {
        auto* label = new QLabel(QString::fromLatin1(option.label), method);
        auto* combo = new QComboBox(method);
        // Filled after the form is laid out: wide enough for the longest choice from the start.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        label->setBuddy(combo);
        options->addWidget(label, row, 0);
        options->addWidget(combo, row, 1);
        AddControl(option.combo, combo);
        // Like clicked, activated is not emitted when code changes the selection, so filling and
        // selecting during a refresh does not come back through here.
        connect(combo, &QComboBox::activated, this, [this, option] {
            OnEnumSelChange(option.param, option.combo);
            UpdatePicture();
        });
        ++row;
    }
    pictureLabel_ = new QLabel(method);
    pictureLabel_->setFrameShape(QFrame::StyledPanel);
    pictureLabel_->setAlignment(Qt::AlignCenter);
    pictureLabel_->setWordWrap(true);
    // As large as its longest description from the start: the form does not move as the options
    // change.
    pictureLabel_->setFixedSize(240, 6 * pictureLabel_->fontMetrics().lineSpacing() + 8);
    QSizePolicy fixed = pictureLabel_->sizePolicy();
    fixed.setHeightForWidth(false);
    pictureLabel_->setSizePolicy(fixed);
    options->addWidget(pictureLabel_, 0, 2, row, 1);
    AddControl(IdPicture, pictureLabel_);
    method->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    groupColumn->addWidget(method);

    hardStopBox_ = new QCheckBox(QStringLiteral("Home to &Hard Stop"), this);
    column->addWidget(hardStopBox_);
    AddControl(IdHardStop, hardStopBox_);
    connect(hardStopBox_, &QCheckBox::clicked, this, [this] { OnHardStopClicked(); });
    // Marks where the hard-stop pane goes; the pane takes its place when it is shown.
    hardStopFrame_ = new QGroupBox(this);
    hardStopFrame_->hide();
    AddControl(IdHardStopFrame, hardStopFrame_);
    hardStopPlace_ = new QVBoxLayout;
    column->addLayout(hardStopPlace_);
    column->addStretch(1);

    RegisterEditControls({IdFastVelocity, IdSlowVelocity, IdAcceleration, IdHomePosition});
    RegisterControls({IdIndex, IdHomeSwitch, IdLimitSwitch, IdDirection});
}

CHomingParametersPage::~CHomingParametersPage() = default;

// The cast is unchecked and relies on OnInitialUpdate setting a HomingEditor and nothing else.
// Callers test for null, because a form without a session is given no editor.
HomingEditor* CHomingParametersPage::Editor() const
{
    return static_cast<HomingEditor*>(GetEditor());
}

// The editor is initialized, listened to and handed over before the base runs its own initial
// update, so that step already finds it in place. Without a session only the base step runs.
void CHomingParametersPage::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<HomingEditor>(*session);
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
}

void CHomingParametersPage::InitView()
{
    SetHelpTopic(735, 783);
}

HomeHardStopPane* CHomingParametersPage::HardStopPane() const
{
    return hardStop_.data();
}

// Asks for isHidden rather than isVisible: a pane set to be shown counts as shown even while the
// form around it is not on screen. With isVisible the answer would change whenever the form itself
// is hidden.
bool CHomingParametersPage::IsHardStopShown() const
{
    return hardStop_ != nullptr && !hardStop_->isHidden();
}

bool CHomingParametersPage::IsHardStopDetected() const
{
    return hardStop_ != nullptr && hardStop_->AnyCriterionChecked();
}

// While the hard-stop pane is shown, index, home switch and limit switch are locked, since homing
// to a hard stop uses none of them. Direction stays open because that method still needs it. Index
// must also be a parameter the editor requires.
bool CHomingParametersPage::IsControlEditable(int id)
{
    if (id == IdIndex)
        return Editor() != nullptr && Editor()->requiresParameter(HE::Index) && !IsHardStopShown();
    if (id == IdHomeSwitch || id == IdLimitSwitch)
        return !IsHardStopShown();
    return true;
}

// Eight significant digits by printf rules: 1234.56789 becomes 1234.5679.
void CHomingParametersPage::ShowValue(int param, int control)
{
    ShowDoubleValue(param, 8, "%12.8g", control);
}

// The same three controls that IsControlEditable ties to the hard-stop pane, to be refreshed
// whenever the pane is shown or hidden.
void CHomingParametersPage::EnableMethodOptions()
{
    for (int control : {IdIndex, IdHomeSwitch, IdLimitSwitch})
        EnableControl(control, true);
}

// Creates the pane at the first request and afterwards only shows or hides it, so it is never
// built twice while it lives. Without a session there is no pane, though the check box still
// follows the request. The options come last because their state depends on the pane's new
// visibility. Setting the check box here does not call OnHardStopClicked.
void CHomingParametersPage::ShowHardStopPane(bool shown)
{
    if (shown && hardStop_ == nullptr && GetFormSession() != nullptr) {
        hardStop_ = new HomeHardStopPane(*GetFormSession(), this);
        hardStopPlace_->addWidget(hardStop_);
        AddOwnedPane(hardStop_);
    }
    if (hardStop_ != nullptr)
        hardStop_->setVisible(shown);
    hardStopBox_->setChecked(shown);
    EnableMethodOptions();
}

void CHomingParametersPage::UpdateTitleAndControls()
{
    HomingEditor* editor = Editor();
    if (editor == nullptr) {
        CJOVEditView::UpdateTitleAndControls();
        return;
    }
    for (const ValueRow& value : kValueRows) {
        QString units;
        editor->getUnits(value.param, units);
        Controls().SetControlText(value.units, units);
        ShowValue(value.param, value.edit);
    }
    // Each combo gets its choices before its value is selected, as a value can only be selected
    // from a list that holds it.
    for (const OptionRow& option : kOptionRows) {
        FillEnumCombo(option.param, option.combo, 0);
        SelectEnumValue(option.param, option.combo);
    }
    // Starts at 0 so that the box is unticked when the editor supplies no value.
    int index = 0;
    editor->getEnumParam(HE::Index, index);
    index_->setChecked(index == 1);

    version_ = ProtocolIndexOf(GetFormSession());
    if (version_ >= kFirstHardStopVersion) {
        hardStopBox_->show();
        const auto working = GetFormSession()->GetDriveModel1();
        const auto& criteria = working->GetControl().startupOptions.crashStopDetection;
        const bool anySet = std::any_of(criteria.begin(), criteria.end(), [](std::uint8_t on) { return on != 0; });
        // The tick counts as well as the stored criteria: a user who has ticked the box but not
        // yet chosen a criterion has all criteria at 0, and a refresh would otherwise close the
        // pane under them.
        ShowHardStopPane(anySet || hardStopBox_->isChecked());
    } else {
        hardStopBox_->hide();
    }
    // Comes after the pane has been shown or hidden, because the text depends on that state.
    UpdatePicture();
    CJOVEditView::UpdateTitleAndControls();
    // Posted rather than sent, so the notice is handled from the event loop once this refresh has
    // returned. Qt owns the posted event and deletes it.
    if (editor->hasNotice())
        QCoreApplication::postEvent(this, new mfcext::mvc::FormEvent(mfcext::mvc::kShowNoticeEvent, IdHomePosition));
}

// Goes by the pane's state, not the check box's, which the click has already flipped by the time
// this runs.
void CHomingParametersPage::OnHardStopClicked()
{
    HomingEditor* editor = Editor();
    if (editor == nullptr)
        return;
    if (IsHardStopShown()) {
        // Homing without the hard stop: no criterion stays behind in the drive.
        hardStop_->ClearCriteria();
        ShowHardStopPane(false);
        // Written after the pane is hidden: a pane-changed event handled while it is still shown
        // sets this parameter to 1, so the 0 has to come last.
        editor->setEnumParam(HE::HardStop, 0);
    } else {
        // The method is one of homing to a hard stop from now on, with or without a way to detect
        // it yet (the form is not applied without one).
        ShowHardStopPane(true);
        editor->setEnumParam(HE::HardStop, 1);
        // Resets the options that the hard stop excludes and keeps Direction. Options already at
        // 0, or that the editor cannot supply, are left alone. This has to happen here, as the
        // user can no longer edit them once the pane is shown.
        for (const OptionRow& option : kOptionRows) {
            int value = 0;
            if (option.param == HE::Direction || !editor->getEnumParam(option.param, value) || value == 0)
                continue;
            editor->setEnumParam(option.param, 0);
            SelectEnumValue(option.param, option.combo);
        }
        // Unticking from code emits no clicked signal, so the editor has to be told separately.
        if (index_->isChecked()) {
            index_->setChecked(false);
            editor->setEnumParam(HE::Index, 0);
        }
    }
    UpdatePicture();
}

// Maps the methods onto consecutive ids: 254 and 255 give 433 and 434, 1 to 14 give 435 to 448, 17
// to 30 give 449 to 462, and 33 to 35 give 463 to 465. Numbers between the ranges, such as 15 or
// 31, give 0. A negative method without a direction counts as no method, the same as 253.
int CHomingParametersPage::MethodPicture(int method, int direction)
{
    if (method == 253 || (method < 0 && direction == 0))
        return kNoMethodPicture;
    if (method == 254 || method == 255)
        return 433 + (method - 254);
    if (method >= 1 && method <= 14)
        return 434 + method;
    if (method >= 17 && method <= 30)
        return 449 + (method - 17);
    if (method >= 33 && method <= 35)
        return 463 + (method - 33);
    return 0;
}

QString CHomingParametersPage::PictureText() const
{
    return pictureLabel_->text();
}

// Direction 0 means that none is chosen. With a direction set, the general message is used even
// while the hard-stop pane is shown.
QString CHomingParametersPage::NoMethodText(int direction) const
{
    // Homing to a hard stop needs the direction towards it and a way to detect it: say which is
    // still missing rather than that the options give nothing.
    if (IsHardStopShown() && direction == 0) {
        if (!IsHardStopDetected())
            return QStringLiteral("To home to a hard stop, choose the Direction towards it and how the hard stop is "
                                  "detected (below).");
        return QStringLiteral("To home to a hard stop, choose the Direction towards it.");
    }
    return QStringLiteral("No homing method has these options.");
}

void CHomingParametersPage::UpdatePicture()
{
    HomingEditor* editor = Editor();
    // Starting values for a form without an editor: 253 yields kNoMethodPicture, so the label says
    // that no method fits.
    int method = 253;
    int direction = 0;
    if (editor != nullptr) {
        editor->getIntParam(HE::Method, method);
        editor->getEnumParam(HE::Direction, direction);
    }
    picture_ = MethodPicture(method, direction);
    if (picture_ == kNoMethodPicture) {
        pictureLabel_->setText(NoMethodText(direction));
        return;
    }
    // A method without a picture leaves the box empty, unlike kNoMethodPicture, which explains
    // itself in words.
    if (picture_ == 0) {
        pictureLabel_->clear();
        return;
    }
    // What the method does, in the words of its options.
    QStringList lines{QStringLiteral("Homing method %1").arg(method)};
    // The editor is used without a null test from here on: with no editor the method stays 253,
    // and that case has already returned. Options whose text is "None" get no line.
    const auto describe = [&](int param, const char* what) {
        QString text;
        if (editor->getEnumText(param, text) && text != QStringLiteral("None"))
            lines << QStringLiteral("%1: %2").arg(QString::fromLatin1(what), text);
    };
    describe(HE::HomeEdge, "Home switch");
    describe(HE::LimitSwitch, "Limit switch");
    describe(HE::Direction, "Direction");
    int flag = 0;
    if (editor->getEnumParam(HE::Index, flag) && flag == 1)
        lines << QStringLiteral("To the index pulse");
    if (editor->getEnumParam(HE::HardStop, flag) && flag == 1) {
        lines << QStringLiteral("To a hard stop");
        if (!IsHardStopDetected())
            lines << QStringLiteral("Choose how the hard stop is detected (below).");
    }
    pictureLabel_->setText(lines.join(QLatin1Char('\n')));
}

// Tests run from the form's own state to the drive's, and the first refusal returns, so the user
// sees at most one message per attempt. A missing editor refuses silently.
bool CHomingParametersPage::Validate()
{
    HomingEditor* editor = Editor();
    if (editor == nullptr)
        return false;
    if (!editor->isValid()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Please configure a valid homing method."), QMessageBox::Ok,
                                    QMessageBox::Information);
        return false;
    }
    if (IsHardStopShown() && !IsHardStopDetected()) {
        // The drive would not find the stop: it does not start such a homing.
        mfcext::mvc::FormMessageBox(QStringLiteral("Please choose how the hard stop is detected during homing."),
                                    QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
    // Without a controller there is no drive to be busy, so the settings alone decide.
    auto* controller = GetFormSession() != nullptr ? GetFormSession()->GetDriveController() : nullptr;
    if (controller == nullptr)
        return true;
    if (motion::host::control::HomeCommander(controller).IsHoming()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Please wait for homing to complete..."), QMessageBox::Ok,
                                    QMessageBox::Critical);
        return false;
    }
    if (motion::host::control::PhaseDetectCommander(controller).IsPhaseDetecting()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Please wait for phase detect to complete..."), QMessageBox::Ok,
                                    QMessageBox::Critical);
        return false;
    }
    return true;
}

void CHomingParametersPage::DropEdits()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
    // Must precede the base call: a refresh keeps the pane open while this box is ticked, so a
    // leftover tick would outlive the dropped edits. Once it is cleared, the stored criteria alone
    // decide.
    hardStopBox_->setChecked(false);
    CJOVEditView::DropEdits();
}

bool CHomingParametersPage::event(QEvent* event)
{
    // The hard-stop pane says whether a criterion is checked: homing to the hard stop or not.
    // While "Home to Hard Stop" is ticked the method stays one of homing to a hard stop, also with
    // no criterion checked for the moment (that is refused on apply, not applied as another method).
    if (static_cast<int>(event->type()) == mfcext::mvc::kPaneChangedEvent && Editor() != nullptr) {
        const bool anyChecked = static_cast<mfcext::mvc::FormEvent*>(event)->WParam() != 0;
        // Unchecking the last criterion with the pane still shown gives false || true, so the
        // parameter stays 1. It drops to 0 only when nothing is checked and the pane is hidden.
        Editor()->setEnumParam(HE::HardStop, anyChecked || IsHardStopShown() ? 1 : 0);
        UpdatePicture();
        return true;
    }
    return CJOVEditView::event(event);
}

}  // namespace jov::setup::qor
