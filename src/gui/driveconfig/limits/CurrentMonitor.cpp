#include "gui/driveconfig/limits/CurrentMonitor.h"

#include "gui/driveconfig/limits/ValueEdit.h"
#include "config/version/ProtocolVersions.h"
#include "framework/IFormSession.h"
#include "framework/NumberFormatter.h"
#include "framework/views/FormEvents.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

namespace jov::setup::qor {

namespace {

namespace groups = motion::drive::transfer;
using CME = CurrentMonitorConfEditor;

constexpr int kMonitorObject = 186;
constexpr int kDelayParameter = 1;
// Whether the sustained-current indicator (bit 0) or the high-current indicator (bit 1) is on.
constexpr std::uint16_t kSustainedBit = 1u;
constexpr std::uint16_t kHighBit = 2u;
// A level that no longer fits its neighbours.
const QString kInvalidLevelStyle = QStringLiteral("QLineEdit { background: #FFFC8D; }");

const char* const kMonitorLabels[] = {"Sustained Current Indicator Turn - on Delay", "High Current Indicator",
                                      "Sustained Current Indicator", "Sustained Current Indicator Recovery"};

}  // namespace

// --- CurrentMonitorConfEditor

CurrentMonitorConfEditor::CurrentMonitorConfEditor(mfcext::mvc::IFormSession& session)
    : GroupEditor(session, groups::kCurrentMonitorGroup)
{
    SetLabels({kMonitorLabels[0], kMonitorLabels[1], kMonitorLabels[2], kMonitorLabels[3]});
}

bool CurrentMonitorConfEditor::initialize()
{
    if (!GroupEditor::initialize() || GetModel1() == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(groups::kCurrentIndicationGroup);
    version_ = ProtocolIndexOf(GetSession());
    return true;
}

double CurrentMonitorConfEditor::Level(int id) const
{
    const auto& monitor = GetModel1()->GetControl().currentMonitor;
    switch (id) {
        case Delay: return monitor.warningDelay;
        case HighCurrent: return monitor.faultEnableLevel;
        case Sustained: return monitor.warningEnableLevel;
        default: return monitor.warningDisableLevel;
    }
}

bool CurrentMonitorConfEditor::getDoubleParam(int id, double& value)
{
    if (id < Delay || id > Recovery || GetModel1() == nullptr)
        return false;
    value = mfcext::mvc::RoundToSignificant(Level(id), 2);
    return true;
}

bool CurrentMonitorConfEditor::acceptDoubleParam(int id, double value)
{
    if (id < Delay || id > Recovery || GetModel1() == nullptr || !Check(id, value))
        return false;
    auto& monitor = GetModel1()->GetControl().currentMonitor;
    switch (id) {
        case Delay: monitor.SetWarningDelay(value); break;
        case HighCurrent: monitor.SetFaultEnableLevel(value); break;
        case Sustained: monitor.SetWarningEnableLevel(value); break;
        default: monitor.SetWarningDisableLevel(value); break;
    }
    return true;
}

bool CurrentMonitorConfEditor::getIntParam(int id, int& value)
{
    if ((id != HighEnabled && id != SustainedEnabled) || GetModel1() == nullptr)
        return false;
    const std::uint16_t bit = id == HighEnabled ? kHighBit : kSustainedBit;
    value = (GetModel1()->GetControl().currentMonitor.configuration & bit) != 0 ? 1 : 0;
    return true;
}

bool CurrentMonitorConfEditor::acceptIntParam(int id, int value)
{
    if ((id != HighEnabled && id != SustainedEnabled) || GetModel1() == nullptr)
        return false;
    const std::uint16_t bit = id == HighEnabled ? kHighBit : kSustainedBit;
    auto& configuration = GetModel1()->GetControl().currentMonitor.configuration;
    configuration = static_cast<std::uint16_t>(value != 0 ? configuration | bit : configuration & ~bit);
    return true;
}

QString CurrentMonitorConfEditor::OrderedLevelMessage(int id, const QString& name, double value,
                                                      const QString& lowerName, double lower, const QString& upperName,
                                                      double upper, int version)
{
    const char* word = nullptr;
    QString neighbour;
    double neighbourValue = 0.0;
    const bool strict = version < kFirstEqualLevelsVersion;
    // The upper bound first.
    const bool aboveUpper = strict && id != HighCurrent ? value >= upper : value > upper;
    if (aboveUpper) {
        word = strict && id != HighCurrent ? "less than" : "less or equal to";
        neighbour = upperName;
        neighbourValue = upper;
    } else if (strict ? value <= lower : value < lower) {
        word = strict ? "greater than" : "greater or equal to";
        neighbour = lowerName;
        neighbourValue = lower;
    } else {
        return {};
    }
    const auto versionName = motion::drive::config::GetProtocolVersionName(version);
    return QString::asprintf("%s (%.2f) must be %s %s (%.2f) in firmware %s.", name.toUtf8().constData(), value, word,
                             neighbour.toUtf8().constData(), neighbourValue,
                             QByteArray(versionName.data(), static_cast<qsizetype>(versionName.size())).constData());
}

bool CurrentMonitorConfEditor::Check(int id, double value)
{
    std::lock_guard guard(checks_);
    if (id == Delay) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        GetTransferSet()->GetWordPair(Group(), kMonitorObject, kDelayParameter, low, high);
        const double minimum = mfcext::mvc::RoundToSignificant(low / 1000.0, 2);
        const double maximum = mfcext::mvc::RoundToSignificant(high / 1000.0, 2);
        if (value >= minimum && value <= maximum)
            return true;
        setMessage(QString::asprintf("%s must be less or equal to %d sec and greater or equal to %d sec.",
                                     kMonitorLabels[Delay], static_cast<int>(maximum), static_cast<int>(minimum)));
        return false;
    }
    const auto rounded = [this](int other) { return mfcext::mvc::RoundToSignificant(Level(other), 2); };
    QString lowerName;
    QString upperName;
    double lower = 0.0;
    double upper = 0.0;
    if (id == HighCurrent) {
        lowerName = QString::fromLatin1(kMonitorLabels[Sustained]);
        lower = rounded(Sustained);
        upperName = QStringLiteral("Peak Current");
        upper = mfcext::mvc::RoundToSignificant(GetModel1()->GetStatus().currentIndication.peakLimit, 2);
    } else if (id == Sustained) {
        lowerName = QString::fromLatin1(kMonitorLabels[Recovery]);
        lower = rounded(Recovery);
        upperName = QString::fromLatin1(kMonitorLabels[HighCurrent]);
        upper = rounded(HighCurrent);
    } else {
        lowerName = QStringLiteral("Zero");
        upperName = QString::fromLatin1(kMonitorLabels[Sustained]);
        upper = rounded(Sustained);
    }
    const QString message = OrderedLevelMessage(id, QString::fromLatin1(kMonitorLabels[id]), value, lowerName, lower,
                                                upperName, upper, version_);
    if (message.isEmpty())
        return true;
    setMessage(message);
    return false;
}

bool CurrentMonitorConfEditor::CheckParameter(int id)
{
    double value = 0.0;
    return getDoubleParam(id, value) && Check(id, value);
}

bool CurrentMonitorConfEditor::isValid()
{
    if (GetModel1() == nullptr)
        return false;
    if (!GetModel1()->GetControl().currentMonitor.IsEnabled())
        return true;
    for (int id : {Recovery, Sustained, HighCurrent, Delay})
        if (!CheckParameter(id))
            return false;
    return true;
}

// --- CurrentMonitorConfPane

CurrentMonitorConfPane::CurrentMonitorConfPane(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CJOVEditPane(parent), session_(session)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* high = new QCheckBox(QStringLiteral("Enable High Current Indicator"), this);
    auto* sustained = new QCheckBox(QStringLiteral("Enable Sustained Current Indicator"), this);
    outer->addWidget(high);
    outer->addWidget(sustained);
    AddControl(IdHighEnabled, high);
    AddControl(IdSustainedEnabled, sustained);

    auto* frame = new QGroupBox(QStringLiteral("Current Monitor Event Levels Configuration"), this);
    outer->addWidget(frame);
    AddControl(IdFrame, frame);
    auto* grid = new QGridLayout(frame);
    // Static texts carry the ids they have in the template, so that they show and hide with the
    // values they explain.
    const auto text = [&](int id, const QString& shown, int row, int column) {
        auto* label = new QLabel(shown, frame);
        grid->addWidget(label, row, column);
        AddControl(id, label);
        return label;
    };
    text(4614, QStringLiteral("Sustained Current\nIndicator Recovery:"), 0, 0);
    text(4617, QStringLiteral("Sustained Current\nIndicator:"), 0, 2);
    text(4618, QStringLiteral("High Current\nIndicator:"), 0, 4);
    const std::pair<int, int> edits[] = {{IdRecovery, 0}, {IdSustained, 2}, {IdHighCurrent, 4}};
    for (const auto& [id, column] : edits) {
        auto* edit = MakeValueEdit(frame);
        grid->addWidget(edit, 1, column);
        AddControl(id, edit);
    }
    text(IdRecoveryAtMost, QString(), 1, 1);
    text(IdSustainedAtMost, QString(), 1, 3);
    text(IdHighAtMost, QStringLiteral("\u2264"), 1, 5);
    text(IdPeakLabel, QStringLiteral("Configured Peak Current Adc"), 1, 6);
    text(4619, QStringLiteral("Adc"), 2, 0);
    text(4620, QStringLiteral("Adc"), 2, 2);
    text(4621, QStringLiteral("Adc"), 2, 4);
    text(4624, QStringLiteral("Sustained Current Indicator\n   Turn-on Delay:"), 3, 0);
    auto* delay = MakeValueEdit(frame);
    grid->addWidget(delay, 3, 2);
    AddControl(IdDelay, delay);
    text(IdDelayAtMost, QString(), 3, 3);
    text(4625, QStringLiteral("60 s"), 3, 4);
    grid->setColumnStretch(7, 1);

    details_ = {IdFrame,
                IdDelay,
                IdHighCurrent,
                IdSustained,
                IdRecovery,
                4614,
                4617,
                4618,
                4619,
                4620,
                4621,
                IdPeakLabel,
                4624,
                4625,
                IdRecoveryAtMost,
                IdSustainedAtMost,
                IdHighAtMost,
                IdDelayAtMost};
    RegisterEditControls({IdDelay, IdHighCurrent, IdSustained, IdRecovery});
    RegisterControls({IdHighEnabled, IdSustainedEnabled});
    const std::pair<int, int> commits[] = {{CME::Delay, IdDelay},
                                           {CME::HighCurrent, IdHighCurrent},
                                           {CME::Sustained, IdSustained},
                                           {CME::Recovery, IdRecovery}};
    for (const auto& [param, control] : commits) {
        Controls().BindCommit(control, [this, param = param, control = control] {
            OnDoubleEditKillFocus(param, control);
            ShowDoubleValue(param, 3, "%.2f", control);
            MarkInvalid();
        });
    }
    for (const auto& [param, box] : {std::pair{CME::HighEnabled, high}, std::pair{CME::SustainedEnabled, sustained}}) {
        connect(box, &QCheckBox::clicked, this, [this, param = param, control = box] {
            int present = 0;
            Editor()->getIntParam(param, present);
            if (present != (control->isChecked() ? 1 : 0))
                Editor()->setIntParam(param, control->isChecked() ? 1 : 0);
            ShowDetails();
        });
    }
}

CurrentMonitorConfEditor* CurrentMonitorConfPane::Editor() const
{
    return static_cast<CurrentMonitorConfEditor*>(GetEditor());
}

void CurrentMonitorConfPane::InitControls()
{
    auto editor = std::make_unique<CurrentMonitorConfEditor>(session_);
    editor->initialize();
    editor->setListener(this);
    SetEditor(editor.release(), true);
    const bool equalAllowed = ProtocolIndexOf(&session_) >= CME::kFirstEqualLevelsVersion;
    const QString between = equalAllowed ? QStringLiteral("\u2264") : QStringLiteral("<");
    for (int id : {IdRecoveryAtMost, IdSustainedAtMost})
        Controls().SetControlText(id, between);
    // The delay's bound is taken in every firmware: 60 s itself is a valid delay.
    Controls().SetControlText(IdDelayAtMost, QStringLiteral("\u2264"));
    UpdateControls();
}

void CurrentMonitorConfPane::ShowLevels()
{
    ShowDoubleValue(CME::HighCurrent, 3, "%.2f", IdHighCurrent);
    ShowDoubleValue(CME::Sustained, 3, "%.2f", IdSustained);
    ShowDoubleValue(CME::Recovery, 3, "%.2f", IdRecovery);
    MarkInvalid();
}

void CurrentMonitorConfPane::UpdateControls()
{
    if (Editor() == nullptr)
        return;
    for (const auto& [param, control] :
         {std::pair{CME::HighEnabled, IdHighEnabled}, std::pair{CME::SustainedEnabled, IdSustainedEnabled}}) {
        int on = 0;
        Editor()->getIntParam(param, on);
        static_cast<QCheckBox*>(Control(control))->setChecked(on != 0);
    }
    ShowDetails();
    ShowLevels();
    ShowDoubleValue(CME::Delay, 3, "%.2f", IdDelay);
    MarkInvalid();
}

bool CurrentMonitorConfPane::DetailsShown() const
{
    return !Control(IdFrame)->isHidden();
}

void CurrentMonitorConfPane::ShowDetails()
{
    int high = 0;
    int sustained = 0;
    Editor()->getIntParam(CME::HighEnabled, high);
    Editor()->getIntParam(CME::SustainedEnabled, sustained);
    const bool shown = high != 0 || sustained != 0;
    for (int id : details_)
        Control(id)->setVisible(shown);
}

void CurrentMonitorConfPane::MarkInvalid()
{
    if (Editor() == nullptr)
        return;
    const std::pair<int, int> fields[] = {{CME::Delay, IdDelay},
                                          {CME::HighCurrent, IdHighCurrent},
                                          {CME::Sustained, IdSustained},
                                          {CME::Recovery, IdRecovery}};
    for (const auto& [param, control] : fields) {
        const bool fits = Editor()->CheckParameter(param);
        // Only the colour tells: the message belongs to a commit or the validation.
        QString dropped;
        Editor()->takeMessage(dropped);
        Control(control)->setStyleSheet(fits ? QString() : kInvalidLevelStyle);
    }
}

bool CurrentMonitorConfPane::IsMarked(int control) const
{
    return !Control(control)->styleSheet().isEmpty();
}

void CurrentMonitorConfPane::OnEdited()
{
    if (edited_)
        return;
    edited_ = true;
    if (QWidget* holder = HostView())
        QCoreApplication::postEvent(holder, new mfcext::mvc::FormEvent(mfcext::mvc::kDataModifiedEvent, 1, 0));
}

bool CurrentMonitorConfPane::Apply()
{
    if (Editor() == nullptr || !Editor()->isValid())
        return false;
    if (!edited_)
        return true;
    if (!Editor()->apply()) {
        // Said with the view's own failure message, in one box.
        failure_ = QStringLiteral("Failed to Apply Current Monitor Levels Configuration.");
        return false;
    }
    edited_ = false;
    return true;
}

QString CurrentMonitorConfPane::TakeApplyFailure()
{
    return std::exchange(failure_, QString());
}

void CurrentMonitorConfPane::RevertChanges()
{
    if (Editor() != nullptr)
        Editor()->revertChanges();
    edited_ = false;
}

bool CurrentMonitorConfPane::event(QEvent* event)
{
    // The holder lowered the peak current: the levels may no longer fit under it.
    if (static_cast<int>(event->type()) == mfcext::mvc::kPaneChangedEvent) {
        ShowLevels();
        return true;
    }
    return CJOVEditPane::event(event);
}

}  // namespace jov::setup::qor
