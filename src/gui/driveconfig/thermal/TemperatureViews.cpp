#include "gui/driveconfig/thermal/TemperatureViews.h"

#include "app/session/FormTransaction.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputPanes.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/thermal/TemperatureEditors.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
using motion::drive::model::control::ControlSource;
using TLE = TemperatureLimitsEditor;
using TE = ThermistorEditor;
constexpr int kTemperatureSlot = 2;
constexpr int kAnalogKind = 1;
constexpr int kInterfaceKind = 6;

QLineEdit* ReadOnlyEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

}  // namespace

// --- CConfTemperatureView

CConfTemperatureView::CConfTemperatureView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Temperature Limits"));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);

    auto* limits = new QGroupBox(QStringLiteral("Motor Over Temperature"), this);
    auto* grid = new QGridLayout(limits);
    struct Row {
        const char* title;
        int edit;
        int units;
        int maximum;
        int maximumUnits;
    };
    const Row rows[] = {{"Action Active At:", IdActive, IdActiveUnits, IdMaxFault, IdMaxFaultUnits},
                        {"Action Inactive At:", IdInactive, IdInactiveUnits, IdMaxReset, IdMaxResetUnits}};
    int line = 0;
    for (const Row& row : rows) {
        auto* edit = new QLineEdit(limits);
        auto* units = new QLabel(limits);
        // The value stays at or below the maximum beside it.
        auto* atMost = new QLabel(QStringLiteral("\u2264"), limits);
        auto* maximum = ReadOnlyEdit(limits);
        auto* maximumUnits = new QLabel(limits);
        grid->addWidget(new QLabel(QString::fromLatin1(row.title), limits), line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(units, line, 2);
        grid->addWidget(atMost, line, 3);
        grid->addWidget(maximum, line, 4);
        grid->addWidget(maximumUnits, line, 5);
        AddControl(row.edit, edit);
        AddControl(row.units, units);
        AddControl(row.maximum, maximum);
        AddControl(row.maximumUnits, maximumUnits);
        ++line;
    }
    layout->addWidget(limits);

    auto* input = new QGroupBox(QStringLiteral("Temperature Input"), this);
    auto* inputLayout = new QVBoxLayout(input);
    auto* typeRow = new QHBoxLayout;
    sourceType_ = new QComboBox(input);
    sourceType_->addItems({QStringLiteral("None"), QStringLiteral("Analog Input"), QStringLiteral("Interface Input")});
    typeRow->addWidget(new QLabel(QStringLiteral("Source Type:"), input));
    typeRow->addWidget(sourceType_);
    typeRow->addStretch(1);
    inputLayout->addLayout(typeRow);
    layout->addWidget(input);
    // The input's pane is the view's child: it tells the view when its input changes.
    place_ = new QVBoxLayout;
    layout->addLayout(place_);
    layout->addStretch(1);
    AddControl(IdSourceType, sourceType_);

    RegisterEditControls({IdActive, IdInactive});
    RegisterControls({IdSourceType});
    Controls().BindCommit(IdActive, [this] {
        OnDoubleEditKillFocus(TLE::Active, IdActive);
        ShowValues();
    });
    Controls().BindCommit(IdInactive, [this] {
        OnDoubleEditKillFocus(TLE::Inactive, IdInactive);
        ShowDoubleValue(TLE::Inactive, 4, "%.1f", IdInactive);
    });
    connect(sourceType_, &QComboBox::activated, this, [this] { OnSourceTypeChanged(); });
}

CConfTemperatureView::~CConfTemperatureView()
{
    destroyed_ = true;
    RemoveSourcePane();
}

TemperatureLimitsEditor* CConfTemperatureView::Editor() const
{
    return static_cast<TemperatureLimitsEditor*>(GetEditor());
}

void CConfTemperatureView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<TemperatureLimitsEditor>(*session, ProtocolIndexOf(session));
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
}

void CConfTemperatureView::InitView()
{
    MarkModified(false);
    destroyed_ = false;
    SetHelpTopic(778, 728);
}

void CConfTemperatureView::ShowValues()
{
    ShowDoubleValue(TLE::Active, 4, "%.1f", IdActive);
    ShowDoubleValue(TLE::MaxFault, 4, "%.1f", IdMaxFault);
    ShowDoubleValue(TLE::MaxReset, 4, "%.1f", IdMaxReset);
    ShowDoubleValue(TLE::Inactive, 4, "%.1f", IdInactive);
}

void CConfTemperatureView::UpdateTitleAndControls()
{
    auto* session = GetFormSession();
    if (destroyed_ || session == nullptr || Editor() == nullptr)
        return;
    const bool modified = IsMarkedModified();
    session->GetTransferSet()->EnsureTransfer(groups::kDriveConfigurationGroup);
    QString units;
    Editor()->getUnits(TLE::Active, units);
    for (int label : {IdActiveUnits, IdMaxFaultUnits, IdInactiveUnits, IdMaxResetUnits})
        Controls().SetControlText(label, units);
    const int kind =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind();
    sourceType_->setCurrentIndex(kind == kAnalogKind      ? AnalogInput
                                 : kind == kInterfaceKind ? InterfaceInput
                                                          : NoSource);
    if (sourcePane_ != nullptr)
        sourcePane_->UpdateControls();
    else
        ShowSourcePane(sourceType_->currentIndex());
    ShowValues();
    CJOVEditView::UpdateTitleAndControls();
    MarkModified(modified);
}

bool CConfTemperatureView::IsControlEditable(int id)
{
    if (Editor() == nullptr)
        return false;
    if (id == IdActive)
        return Editor()->requiresParameter(TLE::Active);
    if (id == IdInactive)
        return Editor()->requiresParameter(TLE::Inactive);
    return true;
}

void CConfTemperatureView::RemoveSourcePane()
{
    if (sourcePane_ == nullptr)
        return;
    RemovePane(sourcePane_);
    sourcePane_->OnDetached();
    delete sourcePane_;
    sourcePane_ = nullptr;
}

void CConfTemperatureView::ShowSourcePane(int type)
{
    RemoveSourcePane();
    auto* session = GetFormSession();
    if (session == nullptr || type == NoSource)
        return;
    CCSConfigPane* pane = nullptr;
    if (type == AnalogInput) {
        pane = new AI_Dialog_Sensor(*session, AI_Dialog::kMotorTemperature, this);
    } else {
        auto* inputs = new CCSInterfaceInputDialog(*session, this);
        inputs->SetMode(CCSInterfaceInputDialog::kTemperature);
        pane = inputs;
    }
    pane->SetDriveConfiguration(&session->GetDriveModel1()->GetControl().driveConfiguration);
    pane->setMaximumWidth(560);
    place_->addWidget(pane, 0, Qt::AlignLeft);
    sourcePane_ = pane;
    AddPane(pane);
    pane->show();
}

void CConfTemperatureView::OnSourceTypeChanged()
{
    if (sourcePane_ != nullptr) {
        sourcePane_->ReleaseSource();
        EnableAllControls();
        UpdateControlsEnabled();
    }
    ShowSourcePane(sourceType_->currentIndex());
    EnableAllControls();
    UpdateControlsEnabled();
    MarkModified(true);
}

bool CConfTemperatureView::event(QEvent* event)
{
    // The interface-input pane chose another input: the levels may now apply.
    if (static_cast<int>(event->type()) == mfcext::mvc::kPaneChangedEvent) {
        EnableAllControls();
        UpdateControlsEnabled();
        return true;
    }
    return CJOVEditView::event(event);
}

bool CConfTemperatureView::TemperatureInputChanged() const
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return false;
    const auto& reference = session->GetDriveModel0()->GetControl().driveConfiguration;
    return !(session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot) ==
             reference.GetControlSource(kTemperatureSlot));
}

bool CConfTemperatureView::Validate()
{
    if (!CJOVEditView::Validate())
        return false;
    auto* session = GetFormSession();
    return !TemperatureInputChanged() || session->GetTransferSet()->NotifyChanged(groups::kDriveConfigurationGroup);
}

void CConfTemperatureView::Apply()
{
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    CJOVEditView::Apply();
    const ControlSource before =
        session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot);
    const int nowKind =
        session->GetDriveModel1()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot).GetKind();
    if (TemperatureInputChanged() &&
        !mfcext::mvc::FormTransaction(*session)
             .Apply(mfcext::mvc::FormTransaction::WriteGroup(groups::kDriveConfigurationGroup))
             .Succeeded()) {
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply drive configuration."), QMessageBox::Ok,
                                    QMessageBox::Critical, QStringLiteral("Temperature Configuration"));
        SetLastApplySucceeded(false);
        MarkModified(true);
        return;
    }
    // The input given up lets go of its settings in the drive too.
    if (before.GetKind() != nowKind)
        session->GetTransferSet()->SourceTransferToCache(&before);
    session->RefreshGroupState(0);
    session->MarkGroupChanged(2);
    session->MarkGroupChanged(6);
}

void CConfTemperatureView::DropEdits()
{
    if (auto* session = GetFormSession()) {
        session->GetDriveModel1()->GetControl().driveConfiguration.SetControlSource(
            kTemperatureSlot,
            session->GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(kTemperatureSlot));
    }
    CJOVEditView::DropEdits();
}

// --- CConfThermistorView

CConfThermistorView::CConfThermistorView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("Thermistor Limits"));
    auto* outer = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    outer->addStretch(1);
    auto* group = new QGroupBox(QStringLiteral("Thermistor/Switch configuration"), this);
    auto* grid = new QGridLayout(group);
    auto* sensor = new QComboBox(group);
    auto* active = new QLineEdit(group);
    auto* inactive = new QLineEdit(group);
    auto* when = new QComboBox(group);
    auto* offsetLabel = new QLabel(QStringLiteral("Offset Resistance:"), group);
    auto* offset = new QLineEdit(group);
    auto* offsetUnits = new QLabel(QStringLiteral("Ohm"), group);
    grid->addWidget(new QLabel(QStringLiteral("Sensor Type:"), group), 0, 0);
    grid->addWidget(sensor, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Event Action Active Level: "), group), 1, 0);
    grid->addWidget(active, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ohm"), group), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Event Action Inactive Level:"), group), 2, 0);
    grid->addWidget(inactive, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ohm"), group), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Event Action Active When:"), group), 3, 0);
    grid->addWidget(when, 3, 1);
    grid->addWidget(offsetLabel, 4, 0);
    grid->addWidget(offset, 4, 1);
    grid->addWidget(offsetUnits, 4, 2);
    layout->addWidget(group);
    layout->addStretch(1);
    AddControl(IdSensorType, sensor);
    AddControl(IdActiveLevel, active);
    AddControl(IdInactiveLevel, inactive);
    AddControl(IdActiveWhen, when);
    AddControl(IdOffsetLabel, offsetLabel);
    AddControl(IdOffset, offset);
    AddControl(IdOffsetUnits, offsetUnits);
    // The drive sets the offset itself: the form never offers it.
    for (QWidget* hidden :
         {static_cast<QWidget*>(offsetLabel), static_cast<QWidget*>(offset), static_cast<QWidget*>(offsetUnits)})
        hidden->hide();

    RegisterEditControls({IdActiveLevel, IdInactiveLevel, IdOffset});
    RegisterControls({IdSensorType, IdActiveWhen});
    for (const auto& [id, control] : {std::pair{TE::ActiveLevel, IdActiveLevel},
                                      std::pair{TE::InactiveLevel, IdInactiveLevel}, std::pair{TE::Offset, IdOffset}})
        Controls().BindCommit(control, [this, id = id, control = control] { OnIntEditKillFocus(id, control, "%d"); });
    connect(sensor, &QComboBox::activated, this, [this] {
        OnEnumSelChange(TE::SensorType, IdSensorType);
        // A refused type puts the drive's back.
        SelectEnumValue(TE::SensorType, IdSensorType);
        EnableAllControls();
        UpdateControlsEnabled();
        SelectEnumValue(TE::ActiveWhen, IdActiveWhen);
    });
    connect(when, &QComboBox::activated, this, [this] { OnEnumSelChange(TE::ActiveWhen, IdActiveWhen); });
}

ThermistorEditor* CConfThermistorView::Editor() const
{
    return static_cast<ThermistorEditor*>(GetEditor());
}

void CConfThermistorView::OnInitialUpdate()
{
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<ThermistorEditor>(*session, ProtocolIndexOf(session));
        editor->initialize();
        editor->setListener(this);
        SetEditor(std::move(editor));
    }
    CJOVEditView::OnInitialUpdate();
}

void CConfThermistorView::InitView()
{
    SetHelpTopic(778, 728);
    FillEnumCombo(TE::SensorType, IdSensorType, 0);
    FillEnumCombo(TE::ActiveWhen, IdActiveWhen, 0);
}

void CConfThermistorView::UpdateTitleAndControls()
{
    SelectEnumValue(TE::SensorType, IdSensorType);
    SelectEnumValue(TE::ActiveWhen, IdActiveWhen);
    ShowIntValue(TE::ActiveLevel, IdActiveLevel, "%d");
    ShowIntValue(TE::InactiveLevel, IdInactiveLevel, "%d");
    CJOVEditView::UpdateTitleAndControls();
}

bool CConfThermistorView::IsControlEditable(int id)
{
    if (Editor() == nullptr)
        return false;
    switch (id) {
        case IdSensorType: return Editor()->requiresParameter(TE::SensorType);
        case IdActiveLevel: return Editor()->requiresParameter(TE::ActiveLevel);
        case IdInactiveLevel: return Editor()->requiresParameter(TE::InactiveLevel);
        case IdActiveWhen: return Editor()->requiresParameter(TE::ActiveWhen);
        case IdOffset: return Editor()->requiresParameter(TE::Offset);
        default: return true;
    }
}

}  // namespace jov::setup::qor
