#include "gui/scope/HiResScopeSetupPane.h"

#include "config/support/DebugLog.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "daq/signals/BitfieldSignals.h"
#include "daq/signals/SignalCatalogue.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "control/resources/ChannelResources.h"
#include "gui/scope/HiResScopeSetup.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/SpinButtons.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <stdexcept>

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;
using Setup = HiResScopeSetup;

namespace {

constexpr std::int32_t kLastBitCommand = 1120;
const char* const kNoSourceChannel = "Trigger source signal is not set or unsupported.";
const char* const kDuplicateSource = "Duplicate Trigger Source setting.";

bool IsBitSignal(std::int32_t id)
{
    return id >= 1024 && daq::IsBitfieldSignal(id);
}

// The family of a bit: the status word that carries it.
std::int32_t FamilyOf(std::int32_t id)
{
    return daq::GetWordIdForBit(daq::ToHiResSignalId(id));
}

QString SignalName(std::int32_t id)
{
    const SignalCategories::Signal* signal = SignalCategories::Instance().findSignal(id);
    if (signal && !signal->name.empty())
        return QString::fromStdString(signal->name);
    try {
        return QString::fromStdString(daq::GetSignalName(daq::ToHiResSignalId(id)));
    } catch (const std::exception&) {
        return QString::number(id);
    }
}

// The status words that carry the bits, a line each: the word's name and its bits ticked.
QString FamiliesText(const std::set<std::int32_t>& bits)
{
    std::map<std::int32_t, QStringList> families;
    for (std::int32_t id : bits)
        families[FamilyOf(id)] << SignalName(id);
    QStringList lines;
    for (const auto& [word, names] : families) {
        QString wordName;
        try {
            wordName = QString::fromStdString(daq::GetSignalName(word));
        } catch (const std::exception&) {}
        if (wordName.isEmpty())
            wordName = QString::number(word);
        lines << wordName + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n'));
}

// "%.3f" without trailing zeros.
QString LevelText(double value)
{
    QString text = QString::asprintf("%.3f", value);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

}  // namespace

const std::array<HiResScopeSetupPane::TriggerControls, 2> HiResScopeSetupPane::kTriggers = {{
    {IdTrigger1Source, IdTrigger1Level, IdTrigger1Unit, IdTrigger1Slope, IdTrigger1Qualifier, IdTrigger1SlopeLabel,
     IdStepTrigger1Level, Setup::TriggerSource, Setup::TriggerLevel, Setup::TriggerLevelUnit, Setup::TriggerSlope,
     Setup::TriggerQualifier},
    {IdTrigger2Source, IdTrigger2Level, IdTrigger2Unit, IdTrigger2Slope, IdTrigger2Qualifier, IdTrigger2SlopeLabel,
     IdStepTrigger2Level, Setup::Trigger2Source, Setup::Trigger2Level, Setup::Trigger2LevelUnit, Setup::Trigger2Slope,
     Setup::Trigger2Qualifier},
}};

HiResScopeSetupPane::HiResScopeSetupPane(QWidget* parent, daq::IDataAcquisition* engine,
                                         motion::host::ChannelResources* link)
    : ScopePane(kTemplateId, parent), engine_(engine), link_(link), menus_(SignalCategories::Instance())
{
    BuildControls();
}

HiResScopeSetupPane::~HiResScopeSetupPane()
{
    OnDetached();
}

void HiResScopeSetupPane::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    auto addLabelled = [this](QGridLayout* grid, int row, const QString& text, int id, QWidget* control) {
        auto* label = new QLabel(text);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        AddControl(id, control);
    };
    auto addSpin = [this](int id, QLineEdit* edit) {
        auto* spin = new SpinButtons;
        AddControl(id, spin);
        return EditWithSpin(edit, spin);
    };

    auto* display = new QGroupBox(tr("Display"));
    auto* displayGrid = new QGridLayout(display);
    addLabelled(displayGrid, 0, tr("SampleRate:"), IdSampleRate, new QComboBox);
    addLabelled(displayGrid, 1, tr("&Time/Div"), IdTimeDivision, new QComboBox);
    auto* scale = new QLineEdit;
    addLabelled(displayGrid, 2, tr("Scale:"), IdScale, addSpin(IdStepScale, scale));
    AddControl(IdScale, scale);
    auto* offset = new QLineEdit;
    auto* offsetRow = new QWidget;
    auto* offsetLayout = new QHBoxLayout(offsetRow);
    offsetLayout->setContentsMargins(0, 0, 0, 0);
    offsetLayout->addWidget(addSpin(IdStepOffset, offset), 1);
    auto* offsetUnit = new QLabel(QStringLiteral("Static"));
    offsetLayout->addWidget(offsetUnit);
    addLabelled(displayGrid, 3, tr("&Offset:"), IdOffset, offsetRow);
    AddControl(IdOffset, offset);
    AddControl(IdOffsetUnit, offsetUnit);
    auto* location = new QLineEdit;
    addLabelled(displayGrid, 4, tr("&Horiz Loc:"), IdLocation, addSpin(IdStepLocation, location));
    AddControl(IdLocation, location);
    outer->addWidget(display);

    auto triggerGroup = [&](QGroupBox* group, int n, int sourceLabelId, int levelLabelId) {
        const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
        auto* grid = new QGridLayout(group);
        auto* source = new QPushButton;
        auto* sourceLabel = new QLabel(tr("Source:"));
        grid->addWidget(sourceLabel, 0, 0);
        grid->addWidget(source, 0, 1, 1, 2);
        AddControl(t.source, source);
        auto* level = new QLineEdit;
        auto* levelLabel = new QLabel(tr("Level:"));
        grid->addWidget(levelLabel, 1, 0);
        grid->addWidget(addSpin(t.step, level), 1, 1);
        auto* unit = new QLabel(QStringLiteral("Units"));
        grid->addWidget(unit, 1, 2);
        AddControl(t.level, level);
        AddControl(t.unit, unit);
        auto* slopeLabel = new QLabel(tr("Slope:"));
        auto* slope = new QComboBox;
        auto* qualifier = new QComboBox;
        qualifier->hide();
        auto* combos = new QWidget;
        auto* comboRow = new QHBoxLayout(combos);
        comboRow->setContentsMargins(0, 0, 0, 0);
        comboRow->addWidget(slope);
        comboRow->addWidget(qualifier);
        grid->addWidget(slopeLabel, 2, 0);
        grid->addWidget(combos, 2, 1, 1, 2);
        AddControl(t.slope, slope);
        AddControl(t.qualifier, qualifier);
        AddControl(t.slopeLabel, slopeLabel);
        if (sourceLabelId != 0) {
            AddControl(sourceLabelId, sourceLabel);
            AddControl(levelLabelId, levelLabel);
        }
        return grid;
    };
    auto* trigger1 = new QGroupBox(tr("Trigger 1"));
    QGridLayout* trigger1Grid = triggerGroup(trigger1, 0, 0, 0);
    auto* mode = new QComboBox;
    auto* modeLabel = new QLabel(tr("&Mode:"));
    modeLabel->setBuddy(mode);
    trigger1Grid->addWidget(modeLabel, 3, 0);
    trigger1Grid->addWidget(mode, 3, 1);
    AddControl(IdMode, mode);
    auto* runStop = new QPushButton(tr("Stop"));
    trigger1Grid->addWidget(runStop, 3, 2);
    AddControl(IdRunStop, runStop);
    outer->addWidget(trigger1);

    auto* enable2 = new QCheckBox(tr("Enable Trigger &2"));
    enable2->setToolTip(CombinationText(0));
    outer->addWidget(enable2);
    AddControl(IdEnableTrigger2, enable2);
    auto* trigger2 = new QGroupBox(tr("Trigger 2"));
    triggerGroup(trigger2, 1, IdTrigger2SourceLabel, IdTrigger2LevelLabel);
    // How the two triggers combine is said where trigger 2 is set, not only in a tooltip.
    auto* combined = new QLabel(CombinationText(0));
    combined->setWordWrap(true);
    static_cast<QGridLayout*>(trigger2->layout())->addWidget(combined, 3, 0, 1, 3);
    AddControl(IdTrigger2Combination, combined);
    AddControl(IdTrigger2Group, trigger2);
    outer->addWidget(trigger2);
    outer->addStretch(1);

    RegisterEditControls({IdScale, IdOffset, IdLocation, IdTrigger1Level, IdTrigger2Level});
    RegisterControls({IdSampleRate, IdTimeDivision, IdMode, IdRunStop, IdTrigger1Source, IdTrigger2Source,
                      IdTrigger1Slope, IdTrigger2Slope, IdTrigger1Qualifier, IdTrigger2Qualifier, IdEnableTrigger2});

    auto combo = [this](int id) { return static_cast<QComboBox*>(Control(id)); };
    auto spin = [this](int id) { return static_cast<SpinButtons*>(Control(id)); };
    connect(combo(IdSampleRate), &QComboBox::activated, this, [this] { Guarded([this] { OnSampleRateSelected(); }); });
    connect(combo(IdTimeDivision), &QComboBox::activated, this,
            [this] { Guarded([this] { OnTimeDivisionChanged(); }); });
    connect(combo(IdMode), &QComboBox::activated, this, [this] { Guarded([this] { OnModeChanged(); }); });
    for (int n = 0; n < 2; ++n) {
        const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
        connect(combo(t.slope), &QComboBox::activated, this, [this, n] { Guarded([this, n] { OnSlopeChanged(n); }); });
        connect(combo(t.qualifier), &QComboBox::activated, this,
                [this, n] { Guarded([this, n] { OnQualifierChanged(n); }); });
        connect(spin(t.step), &SpinButtons::stepped, this, [this, n](int d) { OnLevelStep(n, d); });
        connect(static_cast<QPushButton*>(Control(t.source)), &QPushButton::clicked, this,
                [this, n] { OpenSourceMenu(n); });
        Controls().BindCommit(t.level, [this, n] { OnLevelCommit(n); });
    }
    connect(spin(IdStepScale), &SpinButtons::stepped, this, [this](int d) { OnScaleStep(d); });
    connect(spin(IdStepOffset), &SpinButtons::stepped, this, [this](int d) { OnOffsetStep(d); });
    connect(spin(IdStepLocation), &SpinButtons::stepped, this, [this](int d) { OnLocationStep(d); });
    connect(runStop, &QPushButton::clicked, this, [this] { OnRunStop(); });
    connect(enable2, &QCheckBox::clicked, this, [this] { Guarded([this] { OnTrigger2Toggled(); }); });
    Controls().BindCommit(IdOffset, [this] { OnOffsetCommit(); });
    Controls().BindCommit(IdLocation, [this] { OnLocationCommit(); });
    Controls().BindCommit(IdScale, [this] {
        OnIntEditKillFocus(Setup::ChannelDivision, IdScale);
        ShowStringValue(Setup::ChannelDivision, IdScale);
    });
}

template <typename Handler>
void HiResScopeSetupPane::Guarded(Handler handler)
{
    // A user action ends here: the engine's and the settings' refusals are shown, never thrown on.
    try {
        handler();
    } catch (const daq::DataAcquisitionException& failure) {
        ShowError(QString::fromStdString(failure.what()));
    } catch (const std::exception& failure) {
        ShowError(QString::fromStdString(failure.what()));
    }
}

void HiResScopeSetupPane::ShowError(const QString& text)
{
    mfcext::mvc::FormMessageBox(text, QMessageBox::Ok, QMessageBox::Critical);
}

void HiResScopeSetupPane::Notify(void (IScopeSetupSubscriber::*operation)())
{
    const std::vector<IScopeSetupSubscriber*> subscribers = subscribers_;
    for (IScopeSetupSubscriber* subscriber : subscribers)
        (subscriber->*operation)();
}

void HiResScopeSetupPane::NotifyTrigger(int n)
{
    const std::vector<IScopeSetupSubscriber*> subscribers = subscribers_;
    for (IScopeSetupSubscriber* subscriber : subscribers)
        subscriber->OnTriggerChanged(n);
}

void HiResScopeSetupPane::AddSubscriber(IScopeSetupSubscriber* subscriber)
{
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void HiResScopeSetupPane::RemoveSubscriber(IScopeSetupSubscriber* subscriber)
{
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

HiResScopeSetup* HiResScopeSetupPane::setupEditor() const
{
    return static_cast<HiResScopeSetup*>(GetEditor());
}

void HiResScopeSetupPane::SetEnabled(bool /*enabled*/)
{
    CJOVEditPane::SetEnabled(true);
    // Enabling the pane enables every control; what the mode allows holds all the same.
    Control(IdSampleRate)->setEnabled(false);
    if (!engine_ || !setupEditor())
        return;
    const std::int32_t mode = setupEditor()->engineMode();
    Control(IdRunStop)->setEnabled(mode == Setup::kEngineSingle);
    const bool located = mode == Setup::kEngineSingle || mode == Setup::kEngineNormal;
    EnableControl(IdLocation, located);
    Control(IdStepLocation)->setEnabled(located);
}

void HiResScopeSetupPane::InitControls()
{
    auto* editor = new HiResScopeSetup(engine_, link_ ? link_->GetChannelDescription() : nullptr);
    editor->load();
    SetEditor(editor, true);
    menus_.buildBasicMenu();
    menus_.buildAdvancedMenu(true);
    WatchMenus();
    if (engine_) {
        if (!openWithSettings_)
            ScopeSettings::Instance().selectPreset(0, true);
        Control(IdSampleRate)->setEnabled(false);
    }
    Guarded([this] {
        FillEnumCombo(Setup::SampleRate, IdSampleRate, 0);
        FillEnumCombo(Setup::TimeDivision, IdTimeDivision, 0);
        FillEnumCombo(Setup::TriggerSlope, IdTrigger1Slope, 0);
        FillEnumCombo(Setup::Trigger2Slope, IdTrigger2Slope, 0);
        FillEnumCombo(Setup::TriggerMode, IdMode, 0);
        FillEnumCombo(Setup::TriggerQualifier, IdTrigger1Qualifier, 0);
        FillEnumCombo(Setup::Trigger2Qualifier, IdTrigger2Qualifier, 0);
    });
    static_cast<QPushButton*>(Control(IdRunStop))->setText(tr("Stop"));
    Control(IdScale)->setEnabled(false);
    Control(IdRunStop)->setEnabled(false);
    UpdateControls();
}

void HiResScopeSetupPane::OnDetached()
{
    menus_.destroySubmenus();
    tickedMenu_ = nullptr;
}

void HiResScopeSetupPane::ShowTimeBase()
{
    FillEnumCombo(Setup::TimeDivision, IdTimeDivision, 0);
    SelectEnumValue(Setup::TimeDivision, IdTimeDivision);
    FillEnumCombo(Setup::SampleRate, IdSampleRate, 0);
    SelectEnumValue(Setup::SampleRate, IdSampleRate);
    Control(IdSampleRate)->setEnabled(false);
}

void HiResScopeSetupPane::ShowChannel()
{
    ShowStringValue(Setup::ChannelDivision, IdScale);
    ShowDoubleValue(Setup::ChannelOffset, 12, "%f", IdOffset);
    ShowStringValue(Setup::ChannelOffsetUnit, IdOffsetUnit);
}

void HiResScopeSetupPane::UpdateControls()
{
    if (!engine_ || !setupEditor())
        return;
    Guarded([this] {
        SelectEnumValue(Setup::SampleRate, IdSampleRate);
        Control(IdSampleRate)->setEnabled(false);
        const std::int32_t before = engine_->GetCaptureMode();
        SelectEnumValue(Setup::TriggerMode, IdMode);
        if (engine_->GetCaptureMode() != before)
            ShowTimeBase();
        SelectEnumValue(Setup::TimeDivision, IdTimeDivision);
        ShowChannel();
        ShowStringValue(Setup::TriggerLocation, IdLocation);
        const std::int32_t mode = engine_->GetCaptureMode();
        const bool located = mode == Setup::kEngineSingle || mode == Setup::kEngineNormal;
        EnableControl(IdLocation, located);
        Control(IdStepLocation)->setEnabled(located);
        UpdateSourceButton(0);
        ShowLevel(0);
        UpdateTriggerControls(0);
        trigger2Enabled_ = ScopeSettings::Instance().trigger.triggerSource2 != 0;
        ShowTrigger2Controls(trigger2Enabled_, trigger2Enabled_);
        if (trigger2Enabled_) {
            UpdateSourceButton(1);
            RestoreLevel(1);
            UpdateTriggerControls(1);
        }
        static_cast<QCheckBox*>(Control(IdEnableTrigger2))->setChecked(trigger2Enabled_);
    });
}

void HiResScopeSetupPane::OnModeChanged()
{
    int before = 0;
    setupEditor()->getEnumParam(Setup::TriggerMode, before);
    OnEnumSelChange(Setup::TriggerMode, IdMode);
    int after = 0;
    setupEditor()->getEnumParam(Setup::TriggerMode, after);
    if (after == before)
        return;
    ShowTimeBase();
    const std::int32_t mode = setupEditor()->engineMode();
    const bool located = mode == Setup::kEngineSingle || mode == Setup::kEngineNormal;
    EnableControl(IdLocation, located);
    Control(IdStepLocation)->setEnabled(located);
    auto* runStop = static_cast<QPushButton*>(Control(IdRunStop));
    if (mode == Setup::kEngineRoll) {
        runStop->setText(tr("Stop"));
        runStop->setEnabled(false);
    } else {
        ScopeSettings& settings = ScopeSettings::Instance();
        settings.rateCode = std::max(settings.timeDivisionIndex(), 0);
        const bool single = mode == Setup::kEngineSingle;
        runStop->setText(single ? tr("Run") : tr("Stop"));
        runStop->setEnabled(single);
    }
    setupEditor()->ApplyTriggerSource(0);
    Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void HiResScopeSetupPane::OnTimeDivisionChanged()
{
    OnEnumSelChange(Setup::TimeDivision, IdTimeDivision);
    SelectEnumValue(Setup::TimeDivision, IdTimeDivision);
    SelectEnumValue(Setup::SampleRate, IdSampleRate);
    Control(IdSampleRate)->setEnabled(false);
    if (!setupEditor()->isRollMode())
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
    Notify(&IScopeSetupSubscriber::OnTimeBaseChanged);
}

void HiResScopeSetupPane::OnSampleRateSelected()
{
    OnEnumSelChange(Setup::SampleRate, IdSampleRate);
    SelectEnumValue(Setup::SampleRate, IdSampleRate);
    Control(IdSampleRate)->setEnabled(false);
    Notify(&IScopeSetupSubscriber::OnTimeBaseChanged);
}

void HiResScopeSetupPane::OnSlopeChanged(int n)
{
    if (!engine_)
        return;
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    const std::uint8_t before = engine_->GetTrigger(n != 0).triggerType;
    OnEnumSelChange(t.slopeParam, t.slope);
    if (engine_->GetTrigger(n != 0).triggerType != before)
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void HiResScopeSetupPane::OnQualifierChanged(int n)
{
    if (!engine_)
        return;
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    int before = 0;
    setupEditor()->getEnumParam(t.qualifierParam, before);
    OnEnumSelChange(t.qualifierParam, t.qualifier);
    int after = 0;
    setupEditor()->getEnumParam(t.qualifierParam, after);
    if (after != before)
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void HiResScopeSetupPane::OnScaleStep(int delta)
{
    if (!setupEditor())
        return;
    try {
        setupEditor()->setIntParam(Setup::ChannelDivision, delta);
        ShowChannel();
    } catch (const std::out_of_range& failure) {
        ShowError(QString::fromStdString(failure.what()));
        return;
    }
    if (delta != 0) {
        ShowLevel(0);
        ShowLevelUnit(0);
        Notify(&IScopeSetupSubscriber::OnScaleChanged);
    }
}

void HiResScopeSetupPane::OnOffsetStep(int delta)
{
    if (!setupEditor())
        return;
    try {
        double offset = 0.0;
        setupEditor()->getDoubleParam(Setup::ChannelOffset, offset);
        setupEditor()->setDoubleParam(Setup::ChannelOffset, offset - delta);
        ShowDoubleValue(Setup::ChannelOffset, 12, "%f", IdOffset);
        Notify(&IScopeSetupSubscriber::OnOffsetChanged);
    } catch (const std::out_of_range& failure) {
        ShowError(QString::fromStdString(failure.what()));
    }
}

void HiResScopeSetupPane::OnOffsetCommit()
{
    if (!setupEditor())
        return;
    try {
        double before = 0.0;
        setupEditor()->getDoubleParam(Setup::ChannelOffset, before);
        OnDoubleEditKillFocus(Setup::ChannelOffset, IdOffset);
        ShowDoubleValue(Setup::ChannelOffset, 12, "%f", IdOffset);
        double after = 0.0;
        setupEditor()->getDoubleParam(Setup::ChannelOffset, after);
        if (after != before)
            Notify(&IScopeSetupSubscriber::OnOffsetChanged);
    } catch (const std::out_of_range& failure) {
        ShowError(QString::fromStdString(failure.what()));
    }
}

void HiResScopeSetupPane::OnLocationStep(int delta)
{
    if (!setupEditor())
        return;
    Guarded([this, delta] {
        if (setupEditor()->setIntParam(Setup::TriggerLocation, delta)) {
            ShowStringValue(Setup::TriggerLocation, IdLocation);
            Notify(&IScopeSetupSubscriber::OnSetupApplied);
            UpdateControls();
        }
    });
}

void HiResScopeSetupPane::OnLocationCommit()
{
    if (!setupEditor())
        return;
    QString text = GetControlText(IdLocation);
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Only a position on the capture: 0 up to below 100 %.
    if (!ok || value < 0.0 || value >= 100.0) {
        ShowInputError(IdLocation, QStringLiteral("Trigger Location Invalid Input."));
        return;
    }
    Guarded([this, value] {
        if (engine_ && std::fabs(value - engine_->GetTriggerPosition()) >= 0.001) {
            setupEditor()->SetTriggerLocation(value);
            ScopeSettings::Instance().trigger.triggerLocation =
                static_cast<std::int32_t>(setupEditor()->triggerLocation());
            Notify(&IScopeSetupSubscriber::OnSetupApplied);
        }
        ShowStringValue(Setup::TriggerLocation, IdLocation);
    });
}

bool HiResScopeSetupPane::HasSourceChannel(int n) const
{
    try {
        setupEditor()->triggerScaleFactor(n);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

void HiResScopeSetupPane::ShowLevel(int n)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    QString text;
    try {
        double level = 0.0;
        if (setupEditor() && setupEditor()->getDoubleParam(t.levelParam, level))
            text = LevelText(level / setupEditor()->triggerScaleFactor(n));
    } catch (const std::exception&) {
        text.clear();
    }
    Controls().SetControlText(t.level, text);
}

void HiResScopeSetupPane::ShowLevelUnit(int n)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    try {
        ShowStringValue(t.unitParam, t.unit);
    } catch (const std::out_of_range&) {
        Controls().SetControlText(t.unit, QString());
    }
}

void HiResScopeSetupPane::ApplyLevelText(int n)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    const double typed = GetControlText(t.level).toDouble();
    if (!HasSourceChannel(n)) {
        setupEditor()->setMessage(QString::fromLatin1(kNoSourceChannel));
        ShowError(QString::fromLatin1(kNoSourceChannel));
        return;
    }
    if (!setupEditor()->setDoubleParam(t.levelParam, typed * setupEditor()->triggerScaleFactor(n))) {
        QString message;
        setupEditor()->takeMessage(message);
        ShowError(message);
        Controls().SetControlText(t.level, QStringLiteral("0"));
        NotifyTrigger(n);
        return;
    }
    ShowLevel(n);
    NotifyTrigger(n);
}

void HiResScopeSetupPane::RestoreLevel(int n)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    const double shown = GetControlText(t.level).toDouble();
    const double stored = ScopeSettings::Instance().triggerLevel(n);
    if (std::fabs(shown - stored) < 0.001)
        return;
    try {
        setupEditor()->setDoubleParam(t.levelParam, stored);
        ShowLevel(n);
        NotifyTrigger(n);
    } catch (const std::out_of_range& failure) {
        ShowError(QString::fromStdString(failure.what()));
    }
}

void HiResScopeSetupPane::OnLevelStep(int n, int delta)
{
    if (!setupEditor())
        return;
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    const double value = GetControlText(t.level).toDouble() - delta;
    try {
        if (!setupEditor()->setDoubleParam(t.levelParam, value * setupEditor()->triggerScaleFactor(n))) {
            QString message;
            setupEditor()->takeMessage(message);
            ShowError(message);
        }
        Controls().SetControlText(t.level, LevelText(value));
        UpdateTriggerControls(n);
    } catch (const std::out_of_range&) {
        setupEditor()->setMessage(QString::fromLatin1(kNoSourceChannel));
    } catch (const std::exception& failure) {
        ShowError(QString::fromStdString(failure.what()));
    }
    NotifyTrigger(n);
    Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void HiResScopeSetupPane::OnLevelCommit(int n)
{
    if (!engine_ || !setupEditor())
        return;
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    if (!CheckNumericEdit(t.level, nullptr)) {
        ReshowBalloon();
        return;
    }
    bool accepted = false;
    double product = 0.0;
    try {
        product = GetControlText(t.level).toDouble() * setupEditor()->triggerScaleFactor(n);
        accepted = setupEditor()->setDoubleParam(t.levelParam, product);
    } catch (const std::out_of_range&) {
        setupEditor()->setMessage(QString::fromLatin1(kNoSourceChannel));
    }
    if (accepted) {
        if (std::fabs(ScopeSettings::Instance().triggerLevel(n) - product) >= 0.001) {
            ShowLevel(n);
            ShowNotice(t.level);
            Controls().OnEditSetFocus(t.level);
        }
    } else {
        QString message;
        setupEditor()->takeMessage(message);
        if (!message.isEmpty())
            ShowInputError(t.level, message);
    }
    NotifyTrigger(n);
    Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void HiResScopeSetupPane::UpdateTriggerControls(int n)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    const bool bits = IsBitSignal(ScopeSettings::Instance().triggerSource(n));
    Control(t.slope)->setVisible(!bits);
    Control(t.slope)->setEnabled(!bits);
    Control(t.qualifier)->setVisible(bits);
    Control(t.qualifier)->setEnabled(bits);
    const std::int32_t mode = setupEditor()->engineMode();
    const bool located = mode == Setup::kEngineSingle || mode == Setup::kEngineNormal;
    EnableControl(IdLocation, located);
    Control(IdStepLocation)->setEnabled(located);
    if (n == 1) {
        Control(t.level)->setEnabled(true);
        Control(t.step)->setEnabled(true);
    }
    Controls().SetControlText(t.slopeLabel, bits ? tr("TimeQual:") : tr("Slope:"));
    ShowLevelUnit(n);
    if (bits)
        SelectEnumValue(t.qualifierParam, t.qualifier);
    else
        SelectEnumValue(t.slopeParam, t.slope);
}

void HiResScopeSetupPane::UpdateSourceButton(int n)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    int source = 0;
    setupEditor()->getIntParam(t.sourceParam, source);
    source = ScopeSettings::Instance().triggerSource(n);
    auto* button = static_cast<QPushButton*>(Control(t.source));
    if (source != ScopeSettings::kAggregateSignal) {
        button->setText(SignalName(source));
        button->setToolTip(QString());
        UpdateTriggerControls(n);
        return;
    }
    pending_[static_cast<std::size_t>(n)] = ScopeSettings::Instance().triggerBits(n);
    ShowAggregateText(n);
}

void HiResScopeSetupPane::ShowAggregateText(int n)
{
    const std::set<std::int32_t>& bits = pending_[static_cast<std::size_t>(n)];
    if (bits.empty())
        return;
    auto* button = static_cast<QPushButton*>(Control(kTriggers[static_cast<std::size_t>(n)].source));
    button->setText(SignalName(*bits.begin()) + QStringLiteral("..."));
    QStringList names;
    for (std::int32_t id : bits)
        names << SignalName(id);
    button->setToolTip(names.join(QLatin1Char('\n')));
}

QString HiResScopeSetupPane::CombinationText(std::int32_t slope2)
{
    return slope2 == 0 ? tr("Trigger 1 AND Trigger 2: a capture starts at trigger 1's crossing while trigger 2's "
                            "signal is at or above its level.")
                       : tr("Trigger 1 AND Trigger 2: a capture starts at trigger 1's crossing while trigger 2's "
                            "signal is at or below its level.");
}

void HiResScopeSetupPane::ShowTrigger2Controls(bool show, bool keepValues)
{
    for (int id : {IdTrigger2Group, IdTrigger2SourceLabel, IdTrigger2LevelLabel, IdTrigger2SlopeLabel, IdTrigger2Source,
                   IdTrigger2Level, IdStepTrigger2Level, IdTrigger2Unit, IdTrigger2Slope, IdTrigger2Combination})
        Control(id)->setVisible(show);
    Control(IdTrigger2Qualifier)->setVisible(false);
    static_cast<QLabel*>(Control(IdTrigger2Combination))
        ->setText(CombinationText(ScopeSettings::Instance().trigger.triggerSlope2));
    Control(IdTrigger2Slope)->setEnabled(false);
    Control(IdTrigger2Qualifier)->setEnabled(false);
    Control(IdTrigger2Source)->setToolTip(QString());
    if (!keepValues) {
        static_cast<QPushButton*>(Control(IdTrigger2Source))->setText(tr("Click to select trigger"));
        Controls().SetControlText(IdTrigger2Level, QStringLiteral("0"));
        Controls().SetControlText(IdTrigger2Unit, QString());
    }
    Control(IdTrigger2Level)->setEnabled(keepValues);
    Control(IdStepTrigger2Level)->setEnabled(keepValues);
    if (!show && engine_)
        NotifyTrigger(1);
}

void HiResScopeSetupPane::OnTrigger2Toggled()
{
    trigger2Enabled_ = static_cast<QCheckBox*>(Control(IdEnableTrigger2))->isChecked();
    if (engine_)
        engine_->SetTriggerCombination(daq::E_TriggerCombination{1});
    ScopeSettings& settings = ScopeSettings::Instance();
    settings.setTriggerSource(1, 0);
    settings.setTriggerLevel(1, 0.0);
    if (setupEditor())
        setupEditor()->setDoubleParam(Setup::Trigger2Level, 0.0);
    ShowTrigger2Controls(trigger2Enabled_, false);
    if (!trigger2Enabled_)
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void HiResScopeSetupPane::OnRunStop()
{
    if (!engine_)
        return;
    auto* button = static_cast<QPushButton*>(Control(IdRunStop));
    if (button->text() != tr("Run")) {
        button->setText(tr("Run"));
        engine_->Stop();
        if (parentWidget())
            QApplication::postEvent(parentWidget(), new mfcext::mvc::FormEvent(kResetRendererEvent, 1, 0));
        return;
    }
    button->setText(tr("Stop"));
    // Only a single capture is stopped by the button; Run after a failure starts the others again.
    button->setEnabled(setupEditor() && setupEditor()->engineMode() == Setup::kEngineSingle);
    // The capture shown gives way to the next one.
    if (parentWidget())
        QApplication::postEvent(parentWidget(), new mfcext::mvc::FormEvent(kResetRendererEvent, 1, 0));
    Guarded([this] { engine_->Start(link_); });
}

void HiResScopeSetupPane::OnAcquisitionStopped()
{
    auto* button = static_cast<QPushButton*>(Control(IdRunStop));
    button->setText(tr("Run"));
    button->setEnabled(true);
}

void HiResScopeSetupPane::OnAcquisitionStarted()
{
    // The Run offered after a failure gives way to what the mode allows: only a single capture is
    // stopped by the button, and Single keeps the button's own Run and Stop.
    if (!setupEditor() || setupEditor()->engineMode() == Setup::kEngineSingle)
        return;
    auto* button = static_cast<QPushButton*>(Control(IdRunStop));
    button->setText(tr("Stop"));
    button->setEnabled(false);
}

void HiResScopeSetupPane::singleCaptureEnded()
{
    auto* button = static_cast<QPushButton*>(Control(IdRunStop));
    if (setupEditor() && setupEditor()->engineMode() == Setup::kEngineSingle && button->text() == tr("Stop"))
        button->setText(tr("Run"));
}

void HiResScopeSetupPane::OnTriggerLevelMoved(int n, double level)
{
    const TriggerControls& t = kTriggers[static_cast<std::size_t>(n)];
    Guarded([&] {
        setupEditor()->setDoubleParam(t.levelParam, level);
        ShowLevel(n);
    });
}

void HiResScopeSetupPane::OnSampleRateChanged(int code)
{
    Guarded([this, code] {
        if (setupEditor()->isRollMode())
            ScopeSettings::Instance().rollRateCode = code;
        setupEditor()->setEnumParam(Setup::SampleRate, code);
        SelectEnumValue(Setup::SampleRate, IdSampleRate);
        Control(IdSampleRate)->setEnabled(false);
    });
}

void HiResScopeSetupPane::OnChannelsChanged(bool /*listChanged*/)
{
    Guarded([this] { ShowChannel(); });
}

void HiResScopeSetupPane::OnOfflineScaleChanged()
{
    Guarded([this] { ShowStringValue(Setup::ChannelDivision, IdScale); });
}

void HiResScopeSetupPane::OnPresetApplied(int presetIndex)
{
    if (!setupEditor())
        return;
    Guarded([this, presetIndex] {
        HiResScopeSetup& editor = *setupEditor();
        ScopeSettings& settings = ScopeSettings::Instance();
        const bool reset = editor.ResetTriggerSources(presetIndex);
        const bool second = editor.ApplyTriggerSource(1);
        UpdateSourceButton(0);
        auto* mode = static_cast<QComboBox*>(Control(IdMode));
        const bool modeChanged = mode->currentData().toInt() != settings.trigger.triggerMode;
        if (modeChanged) {
            mode->setCurrentIndex(mode->findData(settings.trigger.triggerMode));
            OnEnumSelChange(Setup::TriggerMode, IdMode);
        }
        FillEnumCombo(Setup::TimeDivision, IdTimeDivision, 0);
        if (modeChanged)
            FillEnumCombo(Setup::SampleRate, IdSampleRate, 0);
        SelectEnumValue(Setup::TimeDivision, IdTimeDivision);
        bool rateChanged = false;
        if (engine_ && static_cast<int>(engine_->GetSampleRate().Get()) != settings.rateCode) {
            FillEnumCombo(Setup::SampleRate, IdSampleRate, 0);
            engine_->SetSampleRate(daq::E_SampleRate{settings.rateCode});
            rateChanged = true;
        }
        SelectEnumValue(Setup::SampleRate, IdSampleRate);
        Control(IdSampleRate)->setEnabled(false);
        ShowStringValue(Setup::ChannelOffsetUnit, IdOffsetUnit);
        RestoreLevel(0);
        if (reset)
            UpdateTriggerControls(0);
        if (second) {
            trigger2Enabled_ = settings.trigger.triggerSource2 != 0;
            static_cast<QCheckBox*>(Control(IdEnableTrigger2))->setChecked(trigger2Enabled_);
            ShowTrigger2Controls(trigger2Enabled_, true);
            if (trigger2Enabled_) {
                UpdateSourceButton(1);
                RestoreLevel(1);
                UpdateTriggerControls(1);
            }
        }
        if (editor.SyncTriggerLocation())
            ShowStringValue(Setup::TriggerLocation, IdLocation);
        SelectEnumValue(Setup::TriggerSlope, IdTrigger1Slope);
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
        if (modeChanged || rateChanged)
            Notify(&IScopeSetupSubscriber::OnTimeBaseChanged);
    });
}

// --- The source menus

void HiResScopeSetupPane::WatchMenus()
{
    // Every menu of the advanced form: ticking a bit there keeps it open (eventFilter).
    std::vector<QMenu*> menus{menus_.menu(true)};
    for (std::size_t i = 0; i < menus.size(); ++i) {
        menus[i]->installEventFilter(this);
        for (QAction* action : menus[i]->actions())
            if (action->menu())
                menus.push_back(action->menu());
    }
}

void HiResScopeSetupPane::OpenSourceMenu(int n)
{
    if (!setupEditor())
        return;
    menuTrigger_ = n;
    QWidget* button = Control(kTriggers[static_cast<std::size_t>(n)].source);
    menuRect_ = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    OnMenuCommand(menus_.exec(advancedMenu_, menuRect_));
}

void HiResScopeSetupPane::OnMenuCommand(std::int32_t id)
{
    std::set<std::int32_t>& pending = pending_[static_cast<std::size_t>(menuTrigger_)];
    if (id != 0 && id < kLastBitCommand && IsBitSignal(id)) {
        // A bit chosen with the keyboard: one more tick, the menu closed after it.
        pending.insert(id);
        id = 0;
    }
    if (id == 0) {
        OnBitSelection(0, false);
        return;
    }
    pending.clear();
    Guarded([this, id] {
        if (!SetSourceChecked(id, menuTrigger_))
            return;
        UpdateSourceButton(menuTrigger_);
        UpdateTriggerControls(menuTrigger_);
        ApplyLevelText(menuTrigger_);
        if (menuTrigger_ == 1)
            NotifyTrigger(1);
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
    });
}

bool HiResScopeSetupPane::SetSourceChecked(std::int32_t id, int n)
{
    if (id == ScopeSettings::Instance().triggerSource(1 - n)) {
        ShowError(QString::fromLatin1(kDuplicateSource));
        return false;
    }
    if (!setupEditor()->setIntParam(kTriggers[static_cast<std::size_t>(n)].sourceParam, id)) {
        ShowError(QStringLiteral("Cannot trigger on a non-firmware signal."));
        return false;
    }
    return true;
}

bool HiResScopeSetupPane::eventFilter(QObject* watched, QEvent* event)
{
    auto* menu = qobject_cast<QMenu*>(watched);
    if (!menu || !advancedMenu_)
        return CJOVEditPane::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::MouseButtonRelease)
        return CJOVEditPane::eventFilter(watched, event);
    QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // A release over no command (outside the menus after a click that closed them, or on a
    // submenu's entry) chooses nothing: the ticks made stay the selection that closing applies.
    if (action == nullptr || action->menu() != nullptr || action->isSeparator())
        return CJOVEditPane::eventFilter(watched, event);
    const std::int32_t id = action->data().toInt();
    SettlePreviousTicks(id);
    if (id != 0 && id < kLastBitCommand && IsBitSignal(id)) {
        action->setCheckable(true);
        action->setChecked(!action->isChecked());
        tickedMenu_ = menu;
        OnBitSelection(id, action->isChecked());
        return true;  // the menu stays open for more ticks
    }
    pending_[static_cast<std::size_t>(menuTrigger_)].clear();
    return CJOVEditPane::eventFilter(watched, event);
}

void HiResScopeSetupPane::SettlePreviousTicks(std::int32_t clicked)
{
    std::set<std::int32_t>& pending = pending_[static_cast<std::size_t>(menuTrigger_)];
    std::set<std::int32_t>& checked = checked_[static_cast<std::size_t>(menuTrigger_)];
    if (!pending.empty() || checked.empty())
        return;
    if (clicked != 0 && IsBitSignal(clicked) && FamilyOf(clicked) == FamilyOf(*checked.begin())) {
        pending = checked;
        return;
    }
    for (std::int32_t id : checked)
        menus_.checkSignal(id, false);
    checked.clear();
}

void HiResScopeSetupPane::OnBitSelection(std::int32_t id, bool add)
{
    std::set<std::int32_t>& pending = pending_[static_cast<std::size_t>(menuTrigger_)];
    if (id == 0) {
        if (pending.size() == 1)
            ApplySingleBit();
        else if (pending.size() > 1 && AggregateCheck())
            ApplyAggregate();
        return;
    }
    if (add)
        pending.insert(id);
    else
        pending.erase(id);
}

bool HiResScopeSetupPane::AggregateCheck()
{
    std::set<std::int32_t>& pending = pending_[static_cast<std::size_t>(menuTrigger_)];
    const std::int32_t family = FamilyOf(*pending.begin());
    for (std::int32_t id : pending) {
        if (FamilyOf(id) != family) {
            ShowError(QStringLiteral("Selected signals do not belong to the same Firmware status or I/O signal.\n") +
                      FamiliesText(pending));
            checked_[static_cast<std::size_t>(menuTrigger_)] = pending;
            pending.clear();
            SettlePreviousTicks(0);
            return false;
        }
    }
    const int other = 1 - menuTrigger_;
    const std::int32_t otherSource = ScopeSettings::Instance().triggerSource(other);
    if (otherSource >= 1024) {
        if (otherSource == ScopeSettings::kAggregateSignal) {
            if (setupEditor()->IsSameAggregateSource(other, pending)) {
                ShowError(QString::fromLatin1(kDuplicateSource));
                return false;
            }
        } else if (pending.count(otherSource) != 0) {
            mfcext::mvc::FormMessageBox(
                QStringLiteral("The other trigger source is included in this aggregate selection of signals."),
                QMessageBox::Ok, QMessageBox::Warning);
        }
    }
    return true;
}

void HiResScopeSetupPane::ApplyAggregate()
{
    const int n = menuTrigger_;
    std::set<std::int32_t>& pending = pending_[static_cast<std::size_t>(n)];
    if (!setupEditor()->SetAggregateSource(n, pending))
        return;
    ShowAggregateText(n);
    RestoreLevel(n);
    UpdateTriggerControls(n);
    Notify(&IScopeSetupSubscriber::OnSetupApplied);
    checked_[static_cast<std::size_t>(n)] = pending;
    pending.clear();
}

void HiResScopeSetupPane::ApplySingleBit()
{
    const int n = menuTrigger_;
    std::set<std::int32_t>& pending = pending_[static_cast<std::size_t>(n)];
    const std::int32_t id = *pending.begin();
    Guarded([&] {
        if (!SetSourceChecked(id, n))
            return;
        UpdateSourceButton(n);
        UpdateTriggerControls(n);
        ApplyLevelText(n);
        if (n == 1)
            NotifyTrigger(1);
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
        checked_[static_cast<std::size_t>(n)] = pending;
        pending.clear();
    });
}

}  // namespace jov::setup::qor
