#include "gui/driveconfig/io/PLSConfigView.h"

#include "daq/categories/SignalCategories.h"
#include "framework/IFormSession.h"
#include "gui/driveconfig/io/PLSEditors.h"
#include "gui/driveconfig/tables/ChoiceTables.h"
#include "gui/driveconfig/units/FlagControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

using P = PLSPatternEditor;
// Signals whose names the source choices take.
constexpr int kMeasuredSignal = 9;
constexpr int kDemandSignal = 8;

QString CatalogueName(int signal)
{
    const auto* entry = SignalCategories::Instance().findSignal(signal);
    return entry != nullptr ? QString::fromStdString(entry->name) : QString();
}

}  // namespace

// --- PLSPatternPane

PLSPatternPane::PLSPatternPane(mfcext::mvc::IFormSession& session, int pattern, QWidget* parent)
    : CJOVEditPane(parent), session_(session), pattern_(pattern)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    enable_ = new QCheckBox(QStringLiteral("&Enable"), this);
    auto* high = new QRadioButton(QStringLiteral("Active High"), this);
    auto* low = new QRadioButton(QStringLiteral("Active Low"), this);
    auto* direction = new QComboBox(this);
    auto* type = new QComboBox(this);
    infinite_ = new QCheckBox(QStringLiteral("Infinite"), this);
    grid->addWidget(enable_, 0, 0);
    grid->addWidget(high, 0, 1);
    grid->addWidget(low, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Direction:"), this), 1, 0);
    grid->addWidget(direction, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Type:"), this), 2, 0);
    grid->addWidget(type, 2, 1, 1, 2);
    AddControl(IdEnable, enable_);
    AddControl(IdActiveHigh, high);
    AddControl(IdActiveLow, low);
    AddControl(IdDirection, direction);
    AddControl(IdType, type);
    AddControl(IdInfinite, infinite_);
    struct Row {
        const char* title;
        int edit;
        int units;
    };
    const Row rowsShown[] = {{"Lower Edge:", IdLower, IdLowerUnits},
                             {"Upper Edge:", IdUpper, IdUpperUnits},
                             {"Pulse Time:", IdPulse, -1},
                             {"Repeats:", IdRepeats, -1},
                             {"Repeat Delta:", IdDelta, IdDeltaUnits}};
    int line = 3;
    for (const Row& row : rowsShown) {
        auto* edit = new QLineEdit(this);
        grid->addWidget(new QLabel(QString::fromLatin1(row.title), this), line, 0);
        grid->addWidget(edit, line, 1);
        AddControl(row.edit, edit);
        if (row.units >= 0) {
            auto* units = new QLabel(this);
            grid->addWidget(units, line, 2);
            AddControl(row.units, units);
        } else if (row.edit == IdPulse) {
            grid->addWidget(new QLabel(QStringLiteral("s"), this), line, 2);
        } else {
            grid->addWidget(infinite_, line, 2);
        }
        ++line;
    }
    grid->setColumnStretch(1, 1);
    AddRadioButton(P::Level, IdActiveHigh, 0);
    AddRadioButton(P::Level, IdActiveLow, 1);
    RegisterEditControls({IdLower, IdUpper, IdPulse, IdRepeats, IdDelta});
    RegisterControls({IdEnable, IdActiveHigh, IdActiveLow, IdDirection, IdType, IdInfinite});

    Controls().BindCommit(IdLower, [this] {
        OnDoubleEditKillFocus(P::Lower, IdLower);
        ShowEdges();
    });
    Controls().BindCommit(IdUpper, [this] {
        OnDoubleEditKillFocus(P::Upper, IdUpper);
        ShowEdges();
    });
    Controls().BindCommit(IdDelta, [this] {
        OnDoubleEditKillFocus(P::Delta, IdDelta);
        ShowDoubleValue(P::Delta, 8, "%12.8g", IdDelta);
    });
    Controls().BindCommit(IdPulse, [this] {
        OnDoubleEditKillFocus(P::Pulse, IdPulse);
        ShowDoubleValue(P::Pulse, 4, "%4.8g", IdPulse);
    });
    Controls().BindCommit(IdRepeats, [this] {
        OnIntEditKillFocus(P::Repeats, IdRepeats);
        ShowIntValue(P::Repeats, IdRepeats);
    });
    connect(enable_, &QCheckBox::clicked, this, [this] {
        if (flags::Take(GetEditor(), enable_, P::Enable))
            UpdateControls();
    });
    connect(infinite_, &QCheckBox::clicked, this, [this] {
        if (flags::Take(GetEditor(), infinite_, P::Infinite))
            UpdateControls();
    });
    connect(high, &QRadioButton::clicked, this, [this] { OnRadioClicked(P::Level, IdActiveHigh); });
    connect(low, &QRadioButton::clicked, this, [this] { OnRadioClicked(P::Level, IdActiveLow); });
    for (const auto& [id, control] : {std::pair{P::Direction, IdDirection}, std::pair{P::Width, IdType}}) {
        connect(static_cast<QComboBox*>(Control(control)), &QComboBox::activated, this,
                [this, id = id, control = control] {
                    OnEnumSelChange(id, control);
                    UpdateControls();
                });
    }
}

PLSPatternEditor* PLSPatternPane::Editor() const
{
    return static_cast<PLSPatternEditor*>(GetEditor());
}

void PLSPatternPane::InitControls()
{
    auto editor = std::make_unique<PLSPatternEditor>(session_, pattern_);
    editor->initialize();
    editor->setListener(GetEditTracker());
    SetEditor(editor.release(), true);
    FillEnumCombo(P::Direction, IdDirection, 0);
    FillEnumCombo(P::Width, IdType, 0);
    UpdateControls();
}

void PLSPatternPane::ShowEdges()
{
    ShowDoubleValue(P::Lower, 8, "%12.8g", IdLower);
    ShowDoubleValue(P::Upper, 8, "%12.8g", IdUpper);
    ShowDoubleValue(P::Delta, 8, "%12.8g", IdDelta);
}

void PLSPatternPane::UpdateControls()
{
    if (Editor() == nullptr)
        return;
    flags::Show(Editor(), enable_, P::Enable);
    flags::Show(Editor(), infinite_, P::Infinite);
    ShowRadioGroup(P::Level);
    SelectEnumValue(P::Direction, IdDirection);
    SelectEnumValue(P::Width, IdType);
    ShowEdges();
    ShowDoubleValue(P::Pulse, 4, "%4.8g", IdPulse);
    ShowIntValue(P::Repeats, IdRepeats);
    QString units;
    Editor()->getUnits(P::Lower, units);
    for (int control : {IdLowerUnits, IdUpperUnits, IdDeltaUnits})
        Controls().SetControlText(control, units);
    EnableByParameters();
}

void PLSPatternPane::EnableByParameters()
{
    const bool editable = session_.GetAccessState() == mfcext::mvc::IFormSession::ReadWrite && IsPaneEnabled();
    const std::pair<int, int> controls[] = {
        {IdEnable, P::Enable},     {IdActiveHigh, P::Level}, {IdActiveLow, P::Level}, {IdDirection, P::Direction},
        {IdType, P::Width},        {IdLower, P::Lower},      {IdUpper, P::Upper},     {IdPulse, P::Pulse},
        {IdInfinite, P::Infinite}, {IdRepeats, P::Repeats},  {IdDelta, P::Delta}};
    for (const auto& [control, id] : controls)
        Control(control)->setEnabled(editable && Editor()->requiresParameter(id));
}

bool PLSPatternPane::Validate()
{
    int enabled = 0;
    if (Editor() != nullptr && Editor()->getEnumParam(P::Enable, enabled) && enabled == 1) {
        for (const auto& [id, control] :
             {std::pair{P::Lower, IdLower}, std::pair{P::Upper, IdUpper}, std::pair{P::Delta, IdDelta}}) {
            if (Editor()->requiresParameter(id) && !ValidateDoubleEdit(id, control))
                return false;
        }
    }
    return CJOVEditPane::Validate();
}

// --- PLSConfigView

PLSConfigView::PLSConfigView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QString::fromUtf8(tables::kPlsCaption));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);
    auto* common = new QGroupBox(QStringLiteral("Switch"), this);
    auto* grid = new QGridLayout(common);
    auto* source = new QComboBox(common);
    rollover_ = new QCheckBox(QStringLiteral("&Rollover"), common);
    auto* distance = new QLineEdit(common);
    auto* units = new QLabel(common);
    grid->addWidget(new QLabel(QStringLiteral("&Source:"), common), 0, 0);
    grid->addWidget(source, 0, 1, 1, 2);
    grid->addWidget(rollover_, 1, 0);
    grid->addWidget(distance, 1, 1);
    grid->addWidget(units, 1, 2);
    layout->addWidget(common);
    AddControl(IdSource, source);
    AddControl(IdRollover, rollover_);
    AddControl(IdDistance, distance);
    AddControl(IdDistanceUnits, units);
    auto* patterns = new QHBoxLayout;
    const char* const titles[] = {"PLS 1", "PLS 2"};
    const int placeholders[] = {IdPattern1, IdPattern2};
    for (int i = 0; i < 2; ++i) {
        auto* group = new QGroupBox(QString::fromLatin1(titles[i]), this);
        new QVBoxLayout(group);
        patterns->addWidget(group);
        groups_[static_cast<std::size_t>(i)] = group;
        AddControl(placeholders[i], group);
    }
    layout->addLayout(patterns);
    layout->addStretch(1);
    RegisterEditControls({IdDistance});
    RegisterControls({IdSource, IdRollover});
    connect(source, &QComboBox::activated, this, [this] {
        OnEnumSelChange(ProgLimitSwitchEditor::Source, IdSource);
        ShowRollover();
        for (PLSPatternPane* pane : panes_)
            if (pane != nullptr)
                pane->UpdateControls();
    });
    connect(rollover_, &QCheckBox::clicked, this, [this] {
        flags::Take(GetEditor(), rollover_, ProgLimitSwitchEditor::Mode);
        ShowRollover();
    });
    Controls().BindCommit(IdDistance, [this] {
        OnDoubleEditKillFocus(ProgLimitSwitchEditor::Rollover, IdDistance);
        ShowDoubleValue(ProgLimitSwitchEditor::Rollover, 8, "%12.8g", IdDistance);
    });
}

void PLSConfigView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<ProgLimitSwitchEditor>(*session);
        editor->SetSourceNames(CatalogueName(kMeasuredSignal), CatalogueName(kDemandSignal));
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
}

void PLSConfigView::InitView()
{
    SetHelpTopic(808, 724);
}

void PLSConfigView::ShowRollover()
{
    flags::Show(GetEditor(), rollover_, ProgLimitSwitchEditor::Mode);
    ShowDoubleValue(ProgLimitSwitchEditor::Rollover, 8, "%12.8g", IdDistance);
    QString units;
    if (GetEditor() != nullptr)
        GetEditor()->getUnits(ProgLimitSwitchEditor::Rollover, units);
    Controls().SetControlText(IdDistanceUnits, units);
    const bool editable = IsEditAllowed();
    rollover_->setEnabled(editable && GetEditor() != nullptr &&
                          GetEditor()->requiresParameter(ProgLimitSwitchEditor::Mode));
    Control(IdDistance)
        ->setEnabled(editable && GetEditor() != nullptr &&
                     GetEditor()->requiresParameter(ProgLimitSwitchEditor::Rollover));
}

void PLSConfigView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (session != nullptr && panes_[0] == nullptr) {
        for (int i = 0; i < 2; ++i) {
            auto* pane = new PLSPatternPane(*session, i, groups_[static_cast<std::size_t>(i)]);
            groups_[static_cast<std::size_t>(i)]->layout()->addWidget(pane);
            pane->SetEditTracker(this);
            AddOwnedPane(pane);
            pane->InitializePane();
            panes_[static_cast<std::size_t>(i)] = pane;
        }
    } else {
        for (PLSPatternPane* pane : panes_)
            if (pane != nullptr)
                pane->UpdateControls();
    }
    FillEnumCombo(ProgLimitSwitchEditor::Source, IdSource, 0);
    SelectEnumValue(ProgLimitSwitchEditor::Source, IdSource);
    CJOVEditView::UpdateTitleAndControls();
    ShowRollover();
    for (PLSPatternPane* pane : panes_)
        if (pane != nullptr)
            pane->UpdateControls();
}

bool PLSConfigView::Validate()
{
    if (GetEditor() == nullptr || GetEditor()->isValid())
        return true;
    // The box of the framework's validation, then the balloon on the distance.
    QString message;
    GetEditor()->getMessage(message);
    CJOVEditView::Validate();
    ShowInputError(IdDistance, message);
    return false;
}

}  // namespace jov::setup::qor
