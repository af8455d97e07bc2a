/*
 * Builds the trigger and display controls and moves each change from widget to editor, back to the
 * widget, and on to the subscribers. Construction creates the widgets and their connections;
 * InitControls then installs the editor, pushes the shared settings through it and fills the
 * combos, so many handlers return early while there is no editor. A handler typically writes a
 * value, shows what the editor now holds, and then notifies. The trace's mode decides whether
 * Stop/Run can be used. The callbacks for channels, presets and level dragging enter from other
 * parts of the scope and use the same display helpers.
 */
#include "gui/scope/CScopeSetupPane.h"

#include "daq/categories/SignalCategories.h"
#include "gui/scope/ScopeSettings.h"
#include "gui/scope/ScopeSetupEditor.h"
#include "gui/scope/SpinButtons.h"
#include "model/status/Trace.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

using ClassicSetup = ScopeSetupEditor;
constexpr int kClassicDigits = 12;
// The trace mode that IsSingle compares with; it governs both the caption and the enabled state of
// Stop/Run.
constexpr std::int32_t kClassicSingle = 1;
constexpr std::int32_t kCurrentTarget = 25;

}  // namespace

CScopeSetupPane::CScopeSetupPane(QWidget* parent, mfcext::mvc::IFormSession& session)
    : ScopePane(kTemplateId, parent), session_(session), menus_(SignalCategories::Instance())
{
    // The editor does not exist yet at this point, so nothing in BuildControls may read a value
    // through it.
    BuildControls();
}

CScopeSetupPane::~CScopeSetupPane()
{
    // A virtual call made in a destructor does not reach an override in a class derived from this
    // one.
    OnDetached();
}

void CScopeSetupPane::BuildControls()
{
    auto* outer = new QVBoxLayout(this);
    // Registers each spin button under its id at once, because the connections below look the
    // buttons up again by that id.
    auto spinOf = [this](int id) {
        auto* spin = new SpinButtons;
        AddControl(id, spin);
        return spin;
    };
    auto labelled = [](QGridLayout* grid, int row, const QString& text, QWidget* control) {
        auto* label = new QLabel(text);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
    };

    auto* display = new QGroupBox(tr("Display"));
    auto* grid = new QGridLayout(display);
    auto* time = new QComboBox;
    AddControl(IdTimeDivision, time);
    labelled(grid, 0, tr("&Time/Div:"), time);
    auto* scale = new QLineEdit;
    AddControl(IdScale, scale);
    labelled(grid, 1, tr("Scale:"), EditWithSpin(scale, spinOf(IdScaleSpin)));
    auto* offset = new QLineEdit;
    AddControl(IdOffset, offset);
    auto* offsetUnit = new QLabel;
    AddControl(IdOffsetUnit, offsetUnit);
    labelled(grid, 2, tr("&Offset:"), EditWithSpin(offset, spinOf(IdOffsetSpin), offsetUnit));
    auto* location = new QLineEdit;
    location->setReadOnly(true);
    AddControl(IdLocation, location);
    labelled(grid, 3, tr("Horiz Loc:"), EditWithSpin(location, spinOf(IdLocationSpin)));
    outer->addWidget(display);

    auto* trigger = new QGroupBox(tr("Trigger"));
    auto* tgrid = new QGridLayout(trigger);
    auto* source = new QPushButton;
    AddControl(IdSource, source);
    labelled(tgrid, 0, tr("&Source:"), source);
    auto* level = new QLineEdit;
    AddControl(IdLevel, level);
    auto* levelUnit = new QLabel;
    AddControl(IdLevelUnit, levelUnit);
    labelled(tgrid, 1, tr("&Level:"), EditWithSpin(level, spinOf(IdLevelSpin), levelUnit));
    auto* slope = new QComboBox;
    AddControl(IdSlope, slope);
    labelled(tgrid, 2, tr("Slo&pe:"), slope);
    auto* mode = new QComboBox;
    AddControl(IdMode, mode);
    auto* stopRun = new QPushButton(tr("Stop"));
    AddControl(IdStopRun, stopRun);
    auto* modeRow = new QWidget;
    auto* modeLayout = new QHBoxLayout(modeRow);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->addWidget(mode, 1);
    modeLayout->addWidget(stopRun);
    labelled(tgrid, 3, tr("&Mode:"), modeRow);
    outer->addWidget(trigger);
    outer->addStretch(1);

    RegisterEditControls({IdScale, IdOffset, IdLocation, IdLevel});
    RegisterControls({IdTimeDivision, IdSource, IdSlope, IdMode, IdStopRun});
    // QComboBox::activated fires on a user's choice and not when code sets the index, so
    // refreshing a combo with SelectEnumValue does not run its handler again.
    connect(time, &QComboBox::activated, this, [this] { OnTimeDivisionChanged(); });
    connect(slope, &QComboBox::activated, this, [this] { OnSlopeChanged(); });
    connect(mode, &QComboBox::activated, this, [this] { OnModeChanged(); });
    connect(stopRun, &QPushButton::clicked, this, [this] { OnStopRun(); });
    connect(source, &QPushButton::clicked, this, [this] { OpenSourceMenu(); });
    // The cast is unchecked: it holds only for ids that were created through spinOf.
    auto spin = [this](int id) { return static_cast<SpinButtons*>(Control(id)); };
    connect(spin(IdScaleSpin), &SpinButtons::stepped, this, [this](int d) { OnScaleStep(d); });
    connect(spin(IdOffsetSpin), &SpinButtons::stepped, this, [this](int d) { OnOffsetStep(d); });
    connect(spin(IdLocationSpin), &SpinButtons::stepped, this, [this](int d) { OnLocationStep(d); });
    connect(spin(IdLevelSpin), &SpinButtons::stepped, this, [this](int d) { OnLevelStep(d); });
    // Only offset and level take typed text. Location is read-only and scale is disabled, so those
    // two change through their spin buttons.
    Controls().BindCommit(IdOffset, [this] { OnOffsetCommit(); });
    Controls().BindCommit(IdLevel, [this] { OnLevelCommit(); });
}

ScopeSetupEditor* CScopeSetupPane::setupEditor() const
{
    // Valid because InitControls installs a ScopeSetupEditor; any other editor type set on this
    // pane would break the unchecked cast. A null editor stays null, which callers test for.
    return static_cast<ScopeSetupEditor*>(GetEditor());
}

void CScopeSetupPane::SetEnabled(bool /*enabled*/)
{
    // The requested state is dropped and true is passed on, so a request to disable the pane does
    // not disable it.
    CJOVEditPane::SetEnabled(true);
}

void CScopeSetupPane::InitControls()
{
    // The order matters: the preset must be in the settings before ApplySettings copies them to
    // the editor, and the editor must hold the mode before the combos are filled, since the mode
    // decides which time divisions are offered.
    ScopeSettings& settings = ScopeSettings::Instance();
    if (!openWithSettings_) {
        // A scope opened anew starts on the first preset, triggered on the Current Target unless
        // a stored preset names its source: no slope, location or level an earlier scope left in
        // the shared settings goes to this one's trace.
        settings.selectPreset(0, true);
        if (!settings.hasCurrentPreset())
            settings.trigger.triggerSource1 = kCurrentTarget;
    }
    auto* editor = new ScopeSetupEditor(session_);
    editor->initialize();
    SetEditor(editor, true);
    menus_.buildBasicMenu();
    menus_.buildAdvancedMenu(false);
    ApplySettings();
    for (auto [id, control] :
         {std::pair{ClassicSetup::TimeDivision, IdTimeDivision}, std::pair{ClassicSetup::TriggerSlope, IdSlope},
          std::pair{ClassicSetup::TriggerMode, IdMode}}) {
        FillEnumCombo(id, control, 0);
        SelectEnumValue(id, control);
    }
    Control(IdScale)->setEnabled(false);
    ShowStopRun();
    UpdateControls();
}

void CScopeSetupPane::ApplySettings()
{
    ScopeSetupEditor* editor = setupEditor();
    // Each value goes through the editor, which writes it into the trace; a later one may change
    // the settings an earlier one reads (the mode moves the time base in and out of Roll), so all
    // are taken first.
    const ScopeSettings& settings = ScopeSettings::Instance();
    // A copy, not a reference, so that the writes below cannot alter the values still to be
    // applied.
    const ScopeSettings::TriggerSettings trigger = settings.trigger;
    const int division = settings.timeDivisionIndex();
    const double level = settings.triggerLevel1;
    editor->setEnumParam(ClassicSetup::TriggerMode, trigger.triggerMode);
    // A negative index means no usable division and falls back to entry 1; for example -1 gives 1,
    // while 0 and 4 pass unchanged. Mode is set first because it moves the time base in or out of
    // Roll, and the division set here must come after that.
    editor->setEnumParam(ClassicSetup::TimeDivision, division < 0 ? 1 : division);
    // The source precedes the level because the level is expressed in the source's scale units.
    editor->setIntParam(ClassicSetup::TriggerSource, trigger.triggerSource1);
    editor->setEnumParam(ClassicSetup::TriggerSlope, trigger.triggerSlope1);
    // In the units of the source's scale row, which the settings kept with the channel.
    editor->setDoubleParam(ClassicSetup::TriggerLevel, level);
}

bool CScopeSetupPane::IsControlEnabled(int id)
{
    return id != IdScale && (id != IdStopRun || IsSingle());
}

bool CScopeSetupPane::IsSingle() const
{
    // Gives false while there is no editor or no trace, so Stop/Run then reads "Stop" and is
    // disabled.
    return setupEditor() && setupEditor()->trace() && setupEditor()->trace()->GetMode() == kClassicSingle;
}

void CScopeSetupPane::ShowStopRun()
{
    Controls().SetControlText(IdStopRun, IsSingle() ? tr("Run") : tr("Stop"));
    Control(IdStopRun)->setEnabled(IsSingle());
}

void CScopeSetupPane::UpdateControls()
{
    // Without an editor there are no values to show, and the controls keep what they have.
    if (!GetEditor())
        return;
    SelectEnumValue(ClassicSetup::TimeDivision, IdTimeDivision);
    ShowChannel();
    ShowStringValue(ClassicSetup::TriggerLocation, IdLocation);
    SelectEnumValue(ClassicSetup::TriggerMode, IdMode);
    ShowSource();
    ShowLevel();
    SelectEnumValue(ClassicSetup::TriggerSlope, IdSlope);
}

void CScopeSetupPane::ShowChannel()
{
    // Checked here as well as in UpdateControls, because the channel list's notifications call
    // this method directly.
    if (!GetEditor())
        return;
    ShowStringValue(ClassicSetup::ChannelDivision, IdScale);
    ShowDoubleValue(ClassicSetup::ChannelOffset, kClassicDigits, "%f", IdOffset);
    ShowStringValue(ClassicSetup::ChannelOffsetUnit, IdOffsetUnit);
}

void CScopeSetupPane::ShowLevel()
{
    ShowDoubleValue(ClassicSetup::TriggerLevel, kClassicDigits, "%.3f", IdLevel);
    QString unit;
    // When the editor gives no unit, the label keeps its previous text.
    if (GetEditor() && GetEditor()->getStringParam(ClassicSetup::TriggerLevelUnit, unit))
        Controls().SetControlText(IdLevelUnit, unit);
}

void CScopeSetupPane::ShowSource()
{
    int source = 0;
    if (!GetEditor() || !GetEditor()->getIntParam(ClassicSetup::TriggerSource, source))
        return;
    // An id the catalogue does not know leaves the button without a caption.
    const SignalCategories::Signal* signal = SignalCategories::Instance().findSignal(source);
    Controls().SetControlText(IdSource, signal ? QString::fromStdString(signal->name) : QString());
}

void CScopeSetupPane::AddSubscriber(IScopeSetupSubscriber* subscriber)
{
    // A subscriber added twice is kept once, so it hears each change once. The pointers are not
    // owned: a subscriber must be removed before it is destroyed.
    if (std::find(subscribers_.begin(), subscribers_.end(), subscriber) == subscribers_.end())
        subscribers_.push_back(subscriber);
}

void CScopeSetupPane::RemoveSubscriber(IScopeSetupSubscriber* subscriber)
{
    subscribers_.erase(std::remove(subscribers_.begin(), subscribers_.end(), subscriber), subscribers_.end());
}

void CScopeSetupPane::Notify(void (IScopeSetupSubscriber::*operation)())
{
    // Iterates over a copy, so a callback may add or remove subscribers without invalidating the
    // loop. The copy stays fixed for the round: one added meanwhile hears the next change, and one
    // removed meanwhile must stay alive until the round ends.
    const std::vector<IScopeSetupSubscriber*> subscribers = subscribers_;
    for (IScopeSetupSubscriber* subscriber : subscribers)
        (subscriber->*operation)();
}

void CScopeSetupPane::NotifyTrigger()
{
    const std::vector<IScopeSetupSubscriber*> subscribers = subscribers_;
    for (IScopeSetupSubscriber* subscriber : subscribers)
        subscriber->OnTriggerChanged(0);
}

void CScopeSetupPane::OnTimeDivisionChanged()
{
    OnEnumSelChange(ClassicSetup::TimeDivision, IdTimeDivision);
    // Selects the value again from the editor, so the combo shows what is actually held and not
    // merely what was picked.
    SelectEnumValue(ClassicSetup::TimeDivision, IdTimeDivision);
    Notify(&IScopeSetupSubscriber::OnTimeBaseChanged);
}

void CScopeSetupPane::OnScaleStep(int delta)
{
    if (!GetEditor())
        return;
    // The editor receives the step, not a new scale. A step of 0 still refreshes the channel
    // fields but notifies nobody.
    GetEditor()->setIntParam(ClassicSetup::ChannelDivision, delta);
    ShowChannel();
    if (delta == 0)
        return;
    // The level is shown in units of a channel's scale, so a scale change can alter its display
    // too.
    ShowLevel();
    Notify(&IScopeSetupSubscriber::OnScaleChanged);
}

void CScopeSetupPane::OnOffsetCommit()
{
    double before = 0.0;
    double after = 0.0;
    if (!GetEditor())
        return;
    GetEditor()->getDoubleParam(ClassicSetup::ChannelOffset, before);
    OnDoubleEditKillFocus(ClassicSetup::ChannelOffset, IdOffset);
    // Read back after the commit so that subscribers hear only of a real change; leaving the field
    // with the same value causes no redraw. The text is rewritten either way, which restores the
    // standard format.
    GetEditor()->getDoubleParam(ClassicSetup::ChannelOffset, after);
    ShowDoubleValue(ClassicSetup::ChannelOffset, kClassicDigits, "%f", IdOffset);
    if (after != before)
        Notify(&IScopeSetupSubscriber::OnOffsetChanged);
}

void CScopeSetupPane::OnOffsetStep(int delta)
{
    double offset = 0.0;
    if (!GetEditor() || delta == 0)
        return;
    GetEditor()->getDoubleParam(ClassicSetup::ChannelOffset, offset);
    // The step is subtracted: with an offset of 5, a delta of 1 gives 4 and a delta of -1 gives 6.
    GetEditor()->setDoubleParam(ClassicSetup::ChannelOffset, offset - delta);
    ShowDoubleValue(ClassicSetup::ChannelOffset, kClassicDigits, "%f", IdOffset);
    Notify(&IScopeSetupSubscriber::OnOffsetChanged);
}

void CScopeSetupPane::OnLocationStep(int delta)
{
    if (!GetEditor())
        return;
    // As with the scale, the parameter is written as a relative step and read back as display
    // text.
    GetEditor()->setIntParam(ClassicSetup::TriggerLocation, delta);
    ShowStringValue(ClassicSetup::TriggerLocation, IdLocation);
}

void CScopeSetupPane::OnLevelCommit()
{
    OnDoubleEditKillFocus(ClassicSetup::TriggerLevel, IdLevel);
    ShowLevel();
    // Unlike the offset, the level is announced on every commit, even when its value did not
    // change.
    NotifyTrigger();
}

void CScopeSetupPane::OnLevelStep(int delta)
{
    double level = 0.0;
    if (!GetEditor() || delta == 0)
        return;
    GetEditor()->getDoubleParam(ClassicSetup::TriggerLevel, level);
    // Same sign rule as the offset: level 2 with delta -1 becomes 3.
    GetEditor()->setDoubleParam(ClassicSetup::TriggerLevel, level - delta);
    ShowLevel();
    NotifyTrigger();
}

void CScopeSetupPane::OnSlopeChanged()
{
    OnEnumSelChange(ClassicSetup::TriggerSlope, IdSlope);
}

void CScopeSetupPane::OnModeChanged()
{
    if (!GetEditor())
        return;
    int before = 0;
    int after = 0;
    // The division is read on both sides of the mode change, because switching to or from Roll can
    // move it without the user touching the time combo.
    GetEditor()->getEnumParam(ClassicSetup::TimeDivision, before);
    OnEnumSelChange(ClassicSetup::TriggerMode, IdMode);
    GetEditor()->getEnumParam(ClassicSetup::TimeDivision, after);
    // Roll offers other divisions.
    FillEnumCombo(ClassicSetup::TimeDivision, IdTimeDivision, 0);
    SelectEnumValue(ClassicSetup::TimeDivision, IdTimeDivision);
    if (after != before)
        Notify(&IScopeSetupSubscriber::OnTimeBaseChanged);
    // Follows the mode write, since the caption and enabled state are taken from the trace's mode.
    ShowStopRun();
    Notify(&IScopeSetupSubscriber::OnModeChanged);
    // In Single the set-up is not announced as applied here; that happens when the user presses
    // Run.
    if (!IsSingle())
        Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

void CScopeSetupPane::OnStopRun()
{
    // The caption is the state: "Run" means stopped. It must be compared with the same translated
    // text that ShowStopRun writes, or a press would be taken for a stop.
    const bool run = Controls().GetControlText(IdStopRun) == tr("Run");
    Controls().SetControlText(IdStopRun, run ? tr("Stop") : tr("Run"));
    Notify(run ? &IScopeSetupSubscriber::OnSetupApplied : &IScopeSetupSubscriber::OnStopRequested);
}

void CScopeSetupPane::OpenSourceMenu()
{
    QWidget* button = Control(IdSource);
    // The menu is placed by screen coordinates, so the button's corner is mapped to global ones. A
    // result of 0 means that no signal was chosen and leaves the source alone.
    const QRect rect(button->mapToGlobal(QPoint(0, 0)), button->size());
    const std::int32_t signal = menus_.exec(advancedMenu_, rect);
    if (signal != 0)
        ChooseSource(signal);
}

void CScopeSetupPane::ChooseSource(std::int32_t signal)
{
    if (!GetEditor())
        return;
    // The source is stored before the level, so that the level is written against the new signal.
    // The level field is not refreshed in between, so it still holds the typed text; text that is
    // not a number converts to 0.
    GetEditor()->setIntParam(ClassicSetup::TriggerSource, signal);
    ShowSource();
    // The level typed stays the level, now of the new signal.
    GetEditor()->setDoubleParam(ClassicSetup::TriggerLevel, Controls().GetControlText(IdLevel).toDouble());
    ShowLevel();
    NotifyTrigger();
    Notify(&IScopeSetupSubscriber::OnSetupApplied);
}

double CScopeSetupPane::LevelFactor() const
{
    const motion::drive::model::status::Trace* trace = setupEditor() ? setupEditor()->trace() : nullptr;
    // With no trace, or a trigger signal without a channel record, the factor is 1, so dividing by
    // it leaves the level unchanged.
    if (!trace || !ScopeSettings::hasChannel(trace->GetTriggerSignal()))
        return 1.0;
    return ScopeSettings::scaleRow(ScopeSettings::Instance().channelRecord(trace->GetTriggerSignal()).scaleStep).factor;
}

void CScopeSetupPane::OnLevelDragged(double level)
{
    // The plot reports a level in signal units, while the field is in scale units: 3.0 with a
    // factor of 2 shows 1.500. Only the text follows the drag; nothing is stored until the drop.
    Controls().SetControlText(IdLevel, QString::asprintf("%.3f", level / LevelFactor()));
}

void CScopeSetupPane::OnLevelDropped(double level)
{
    if (!GetEditor())
        return;
    // Stores the final level with the same conversion as the drag, then shows the editor's value
    // in place of the dragged text.
    GetEditor()->setDoubleParam(ClassicSetup::TriggerLevel, level / LevelFactor());
    ShowLevel();
}

void CScopeSetupPane::OnPresetApplied(int presetIndex)
{
    ScopeSetupEditor* editor = setupEditor();
    if (!editor)
        return;
    // The source comes first, as the level handled further down belongs to it.
    editor->applyPresetTriggerSource(presetIndex);
    ShowSource();
    ScopeSettings& settings = ScopeSettings::Instance();
    auto* mode = static_cast<QComboBox*>(Control(IdMode));
    // The combo still holds the mode from before the preset, so a difference shows that the mode
    // changed. OnModeChanged then also refreshes the divisions; otherwise only the time base is
    // selected and announced.
    if (mode->currentData().toInt() != settings.trigger.triggerMode) {
        SelectEnumValue(ClassicSetup::TriggerMode, IdMode);
        OnModeChanged();
    } else {
        SelectEnumValue(ClassicSetup::TimeDivision, IdTimeDivision);
        OnTimeDivisionChanged();
    }
    ShowStringValue(ClassicSetup::ChannelOffsetUnit, IdOffsetUnit);
    // The field has three decimals, so rounding alone can make it differ from the stored level.
    // The tolerance ignores that: 1.2344 is shown as 1.234, a difference of 0.0004, and is not
    // written again.
    if (std::abs(Controls().GetControlText(IdLevel).toDouble() - settings.triggerLevel1) > 0.001) {
        editor->setDoubleParam(ClassicSetup::TriggerLevel, settings.triggerLevel1);
        ShowLevel();
        NotifyTrigger();
    }
    // Needed even when the level is unchanged, because the new source may bring another unit.
    ShowLevel();
    if (editor->syncTriggerLocation())
        ShowStringValue(ClassicSetup::TriggerLocation, IdLocation);
    SelectEnumValue(ClassicSetup::TriggerSlope, IdSlope);
}

}  // namespace jov::setup::qor
