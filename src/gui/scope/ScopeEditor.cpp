/*
 * Lets each of two cursor pairs choose a recorded signal as an enum value. getEnumEntries offers
 * positions, getEnumParam turns the stored signal id into a position, and acceptEnumParam turns a
 * position back into an id. The ids live in the ScopeSettings singleton, so the editor holds no
 * choice of its own. The engine's list is fetched again on each call, so a position is good only
 * while that list stays unchanged.
 */
#include "gui/scope/ScopeEditor.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/categories/SignalCategories.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/scope/ScopeSettings.h"

namespace jov::setup::qor {

namespace daq = motion::host::DataAcquisition;

namespace {

// Points straight into the settings, so a write through the result changes the stored choice. Null
// means the id is neither cursor, and the enum methods then answer false.
std::int32_t* CursorSignal(int id)
{
    ScopeSettings& settings = ScopeSettings::Instance();
    if (id == ScopeEditor::kCursor1)
        return &settings.cursorSignal1;
    if (id == ScopeEditor::kCursor2)
        return &settings.cursorSignal2;
    return nullptr;
}

}  // namespace

std::int32_t ScopeEditor::DataAcquisitionActiveSignals::signalAt(int position) const
{
    const daq::SignalList signals = engine_->GetSelectedSignals();
    if (position < 1 || static_cast<std::size_t>(position) > signals.size())
        return 0;
    return signals[static_cast<std::size_t>(position - 1)]->GetId();
}

std::int32_t ScopeEditor::DataAcquisitionActiveSignals::scopeIdAt(int position) const
{
    const std::int32_t engineId = signalAt(position);
    // 0 stands for no signal and is passed on without conversion.
    return engineId != 0 ? daq::ToClassicSignalNumber(engineId) : 0;
}

int ScopeEditor::DataAcquisitionActiveSignals::positionOf(std::int32_t signalId) const
{
    const daq::SignalList signals = engine_->GetSelectedSignals();
    for (std::size_t i = 0; i < signals.size(); ++i) {
        if (signals[i]->GetId() == signalId)
            return static_cast<int>(i + 1);
    }
    return 0;
}

bool ScopeEditor::SelectedSignalsValid(daq::IDataAcquisition& engine)
{
    const daq::SignalList signals = engine.GetSelectedSignals();
    // The refs are taken from the entries of `signals`, so that list has to stay alive until
    // ValidateSignals returns.
    daq::SignalRefs refs;
    for (const daq::SignalPtr& signal : signals)
        refs.push_back(signal.get());
    return engine.ValidateSignals(refs) == 0;
}

bool ScopeEditor::DataAcquisitionActiveSignals::isValid() const
{
    return SelectedSignalsValid(*engine_);
}

int ScopeEditor::DataAcquisitionActiveSignals::count() const
{
    return static_cast<int>(engine_->GetSelectedSignals().size());
}

ScopeEditor::ScopeEditor(std::unique_ptr<IActiveSignals> signals) : signals_(std::move(signals))
{}

ScopeEditor::ScopeEditor(daq::IDataAcquisition* engine)
    : ScopeEditor(std::make_unique<DataAcquisitionActiveSignals>(engine))
{}

bool ScopeEditor::getLabel(int /*id*/, QString& /*text*/)
{
    return true;
}

bool ScopeEditor::getEnumParam(int id, int& value)
{
    const std::int32_t* signal = CursorSignal(id);
    if (!signal)
        return false;
    // With ids 12, 40 and 7 recorded, a stored 40 reads as 2. Once 40 is no longer recorded it
    // reads as 0, while the setting still holds 40.
    value = *signal != -1 ? signals_->positionOf(*signal) : 0;
    return true;
}

bool ScopeEditor::acceptEnumParam(int id, int value)
{
    std::int32_t* signal = CursorSignal(id);
    if (!signal)
        return false;
    *signal = value != 0 ? signals_->signalAt(value) : 0;
    return true;
}

bool ScopeEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (!CursorSignal(id))
        return false;
    entries.push_back({0, QStringLiteral("Off"), false});
    const int count = signals_->count();
    for (int n = 1; n <= count; ++n) {
        // The channel's number as the channel list shows it, and the signal it records.
        QString text = QStringLiteral("Channel%1").arg(n);
        // A signal the catalogue does not know leaves the bare "Channel3".
        if (const SignalCategories::Signal* signal = SignalCategories::Instance().findSignal(signals_->scopeIdAt(n)))
            text += QStringLiteral(": ") + QString::fromStdString(signal->name);
        entries.push_back({n, text, false});
    }
    return true;
}

}  // namespace jov::setup::qor
