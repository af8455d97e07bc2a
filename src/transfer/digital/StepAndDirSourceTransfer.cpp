#include "transfer/digital/StepAndDirSourceTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "config/units/PredefinedUnits.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/SelectorCode.h"
#include "transfer/digital/AuxiliaryGearing.h"
#include "model/control/DriveLevelSources.h"

#include <cmath>
#include <numbers>

namespace jov::motion::drive::transfer::digital {

namespace {

using model::kCommandSource;

namespace Mode = model::OperatingMode;

constexpr int kModeParameter = 0;
constexpr unsigned kStepAndDirInputPathField = 0;
constexpr unsigned short kCounterModulePath = 1;
// The drive's velocity unit is counts per 100 microseconds.
constexpr double kVelocityPeriod = 0.0001;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
const model::control::ControlSource kStepAndDirection{model::control::SourceKind::StepAndDirection, 0};

// Selector-code items of the gearing's terms.
constexpr std::uint32_t kInputItem = 3;
constexpr std::uint32_t kOutputItem = 4;

}  // namespace

StepAndDirSourceTransfer::StepAndDirSourceTransfer(DriveController* drive, ITransferHost* host)
    : SourceTransfer(drive, kStepAndDirSourceGroup, host)
{}

bool StepAndDirSourceTransfer::NextSource(SourceCursor& source)
{
    if (source == kStepAndDirection)
        return false;
    source = kStepAndDirection;
    return true;
}

bool StepAndDirSourceTransfer::Exchange(bool wait)
{
    return TransferObject(kAuxCommandObject, kDirectionRead, wait);
}

bool StepAndDirSourceTransfer::WriteSources(bool wait)
{
    return TransferObject(kAuxCommandObject, kDirectionWrite, wait);
}

void StepAndDirSourceTransfer::AfterSync()
{
    CopyGearings(GetModel(0), GetModel(1));
}

StepAndDirSourceTransfer::Triple StepAndDirSourceTransfer::TripleFor(int configuration, int mode)
{
    int first = 1;  // current, and any mode that is neither velocity nor position
    if (mode == Mode::Velocity)
        first = 7;
    else if (mode == Mode::PositionOverCurrent || mode == Mode::PositionOverVelocity)
        first = 13;
    first += 3 * configuration;
    return {first, first + 1, first + 2};
}

double StepAndDirSourceTransfer::CountsPerTurn() const
{
    const auto* feedback =
        dynamic_cast<const model::Device_Feedback*>(GetModel(0).GetDevice(4, model::DriveModel::kDriveLevel));
    if (feedback == nullptr)
        return 0.0;
    return feedback->GetResolution() * (feedback->IsQuadrature() ? 4.0 : 1.0);
}

double StepAndDirSourceTransfer::ModeScale(int mode) const
{
    if (mode == Mode::Current)
        return GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
    const double counts = CountsPerTurn();
    // Without a velocity feedback the gearing stays in counts.
    const double anglePerCount = counts > 0.0 ? kTwoPi / counts : 1.0;
    if (mode == Mode::Velocity)
        return anglePerCount / kVelocityPeriod;
    if (mode == Mode::PositionOverCurrent || mode == Mode::PositionOverVelocity)
        return anglePerCount;
    return 1.0;
}

bool StepAndDirSourceTransfer::LoadGearing(int configuration)
{
    model::DriveModel& reference = GetModel(0);
    const model::electrical::Calibration_Linear* loop = reference.GetFeedbackCalibration(configuration);
    config::CacheEditor* editor = GetCacheEditor();
    if (loop == nullptr || editor == nullptr)
        return false;

    // Counts in, the base unit of the loop's quantity out.
    auto gearing = MakeCountGearing(1.0, 1.0);
    const config::UnitCatalogue& catalogue = config::UnitCatalogue::Instance();
    std::int32_t outputId = -1;
    if (loop->GetOutputUnit() != nullptr)
        catalogue.FindUnitId(*loop->GetOutputUnit(), outputId);
    if (const config::UnitExpression* output = catalogue.GetDefaultUnit(catalogue.GetQuantityOfUnit(outputId)))
        gearing->setUnit(model::electrical::Calibration::kOutputUnit, *output);

    const int mode = reference.GetControl().driveConfiguration.GetConfiguration(configuration).GetMode();
    const Triple triple = TripleFor(configuration, mode);
    unsigned short input = 0;
    short output = 0;
    double gain = 0.0;
    const bool read = TransferParameter(kCounterModuleObject, triple.input, kDirectionRead, true) &&
                      editor->getValue<unsigned short>(kCounterModuleObject, triple.input, input) &&
                      TransferParameter(kCounterModuleObject, triple.output, kDirectionRead, true) &&
                      editor->getValue<short>(kCounterModuleObject, triple.output, output) &&
                      TransferParameter(kCounterModuleObject, triple.gain, kDirectionRead, true) &&
                      editor->getValue<double>(kCounterModuleObject, triple.gain, gain);
    if (read) {
        gearing->SetNumerator(input);
        gearing->SetDenominator(output * gain * ModeScale(mode));
        GetSelectedModel().GetControl().driveConfiguration.GetConfiguration(configuration).SetGearing(gearing.get());
    }
    return true;
}

std::unique_ptr<model::Device> StepAndDirSourceTransfer::LoadSourceDevice(const SourceCursor&, int slot,
                                                                          int configuration)
{
    if (slot != kCommandSource || !IsCommandConfiguration(configuration))
        return nullptr;
    LoadGearing(configuration);
    model::DriveModel& selected = GetSelectedModel();
    if (!(selected.GetControl().driveConfiguration.GetConfiguration(configuration).GetSource(kCommandSource) ==
          kStepAndDirection))
        return nullptr;
    return model::CreateDevice(model::DeviceType::StepAndDirection, 0, 0, &selected.GetDigital().GetSignalSet(),
                               GetConfigVersion());
}

bool StepAndDirSourceTransfer::WriteTriple(const Triple& triple, std::uint16_t input, std::int16_t output, double gain)
{
    config::CacheEditor* editor = GetCacheEditor();
    const config::FixedPointFormat* gainFormat = ClassTransfer::GetFormat(kCounterModuleObject, triple.gain);
    const double quantized = gainFormat != nullptr ? gainFormat->Quantize(gain) : gain;
    return editor->setValue<unsigned short>(kCounterModuleObject, triple.input, input) &&
           TransferParameter(kCounterModuleObject, triple.input, kDirectionWrite, true) &&
           editor->setValue<short>(kCounterModuleObject, triple.output, output) &&
           TransferParameter(kCounterModuleObject, triple.output, kDirectionWrite, true) && std::isfinite(quantized) &&
           editor->setValue<double>(kCounterModuleObject, triple.gain, quantized) &&
           TransferParameter(kCounterModuleObject, triple.gain, kDirectionWrite, true);
}

bool StepAndDirSourceTransfer::StoreGearing(int configuration)
{
    model::CommandConfiguration& working = GetModel(1).GetControl().driveConfiguration.GetConfiguration(configuration);
    model::CommandConfiguration& reference =
        GetModel(0).GetControl().driveConfiguration.GetConfiguration(configuration);
    if (working.GetGearing() == nullptr || SameGearing(working.GetGearing(), reference.GetGearing()))
        return true;
    if (GetCacheEditor() == nullptr)
        return false;

    model::electrical::Calibration_Gearing gearing = *working.GetGearing();
    const int mode = reference.GetMode();
    const double counts = CountsPerTurn();
    const double countsPerRadian = counts > 0.0 ? counts / kTwoPi : 1.0;
    double factor = 1.0;
    if (mode == Mode::Velocity) {
        factor = countsPerRadian * kVelocityPeriod;
    } else if (mode == Mode::PositionOverCurrent || mode == Mode::PositionOverVelocity) {
        factor = countsPerRadian;
    } else {
        const double peak = GetModel(0).GetElectrical().GetPowerBoard().ratedPeakCurrent;
        factor = peak != 0.0 ? 1.0 / peak : 0.0;
    }
    const double input = std::round(gearing.GetNumerator());
    if (!(input >= 0.0 && input <= 65535.0))
        return false;
    // The whole ratio goes into the gain: one output count per input step.
    bool ok = WriteTriple(TripleFor(configuration, mode), static_cast<std::uint16_t>(input), 1,
                          gearing.GetDenominator() * factor);
    ok = ok && GetCacheEditor()->setField<unsigned short>(kCounterModuleObject, kModeParameter,
                                                          kStepAndDirInputPathField, kCounterModulePath);
    ok = ok && TransferParameter(kCounterModuleObject, kModeParameter, kDirectionWrite, true);

    gearing.SetNumerator(input);
    working.SetGearing(&gearing);
    reference.SetGearing(&gearing);
    return ok;
}

bool StepAndDirSourceTransfer::StoreSourceDevice(model::Device&, int slot, const SourceCursor&, int configuration)
{
    if (!IsCommandConfiguration(configuration))
        return true;
    return slot == kCommandSource && StoreGearing(configuration);
}

bool StepAndDirSourceTransfer::ClearSourceDevice(const SourceCursor&, int configuration)
{
    if (!IsCommandConfiguration(configuration))
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    const int mode = GetModel(0).GetControl().driveConfiguration.GetConfiguration(configuration).GetMode();
    return WriteTriple(TripleFor(configuration, mode), 0, 0, 0.0);
}

const config::FixedPointFormat* StepAndDirSourceTransfer::GetFormat(int, int parameter)
{
    const auto code = static_cast<std::uint32_t>(parameter);
    if (SelectorCode::Item(code) == kInputItem)
        return &config::FixedPointFormat::Get(true, 16, 0);
    if (SelectorCode::Item(code) == kOutputItem)
        return &config::FixedPointFormat::Get(true, 16, SelectorCode::Channel(code) == 2 ? 0 : 16);
    return nullptr;
}

double StepAndDirSourceTransfer::GetScale(int, int parameter)
{
    const auto code = static_cast<std::uint32_t>(parameter);
    if (SelectorCode::Item(code) != kOutputItem || SelectorCode::Mode(code) != 0)
        return 1.0;
    const int configuration = static_cast<int>(SelectorCode::Unit(code));
    if (!IsCommandConfiguration(configuration))
        return 1.0;
    model::DriveModel& selected = GetSelectedModel();
    const model::electrical::Calibration_Linear* loop = selected.GetFeedbackCalibration(configuration);
    double scale = loop != nullptr ? loop->GetBaseGain() : 1.0;
    if (SelectorCode::Channel(code) == 4)
        scale *= 0.5 * selected.GetElectrical().GetPowerBoard().GetDefaultPwmFrequency();
    return scale;
}

double StepAndDirSourceTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    const auto code = static_cast<std::uint32_t>(parameter);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    const int configuration = static_cast<int>(SelectorCode::Unit(code));
    if (format == nullptr || !IsCommandConfiguration(configuration))
        return 0.0;
    const model::electrical::Calibration_Gearing* gearing =
        GetSelectedModel().GetControl().driveConfiguration.GetConfiguration(configuration).GetGearing();
    if (gearing == nullptr)
        return 0.0;
    const double value = SelectorCode::Item(code) == kInputItem ? gearing->GetNumerator() : gearing->GetDenominator();
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::digital
