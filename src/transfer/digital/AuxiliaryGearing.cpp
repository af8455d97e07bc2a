#include "transfer/digital/AuxiliaryGearing.h"

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitIds.h"
#include "model/DriveModel.h"
#include "model/electrical/Calibration.h"
#include "transfer/ClassTransfer.h"

#include <array>
#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer::digital {

namespace {

constexpr std::array<int, 54> kPrimes{2,   3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,
                                      47,  53,  59,  61,  67,  71,  73,  79,  83,  89,  97,  101, 103, 107,
                                      109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179, 181,
                                      191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251};

template <class T>
bool StoreCount(ClassTransfer& transfer, int parameter, double value, bool send, bool wait, double& stored)
{
    config::CacheEditor* editor = transfer.GetCacheEditor();
    const double scale = transfer.GetScale(kAuxCommandObject, parameter);
    double raw = value / scale;
    if (const config::FixedPointFormat* format = transfer.GetFormat(kAuxCommandObject, parameter))
        raw = format->Quantize(raw);
    else
        raw = raw >= 0.0 ? std::floor(raw + 0.5) : std::ceil(raw - 0.5);
    bool ok = std::isfinite(raw) && raw >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
              raw <= static_cast<double>(std::numeric_limits<T>::max()) &&
              editor->setValue<T>(kAuxCommandObject, parameter, static_cast<T>(raw));
    if (ok && send)
        ok = transfer.TransferParameter(kAuxCommandObject, parameter, kDirectionWrite, wait);
    T readBack{};
    if (!editor->getValue<T>(kAuxCommandObject, parameter, readBack))
        return false;
    stored = static_cast<double>(readBack) * scale;
    return ok;
}

}  // namespace

void ReduceGearing(model::electrical::Calibration_Gearing& gearing)
{
    double input = std::round(gearing.GetNumerator());
    double output = std::round(gearing.GetDenominator());
    if (std::isfinite(input) && std::isfinite(output) && input != 0.0 && output != 0.0) {
        for (const int prime : kPrimes) {
            while (std::fmod(input, prime) == 0.0 && std::fmod(output, prime) == 0.0) {
                input /= prime;
                output /= prime;
            }
        }
    }
    gearing.SetNumerator(input);
    gearing.SetDenominator(output);
}

std::unique_ptr<model::electrical::Calibration_Gearing> MakeCountGearing(double input, double output)
{
    auto gearing = std::make_unique<model::electrical::Calibration_Gearing>();
    const config::UnitExpression& counts = config::PredefinedUnits::Get(config::UnitIds::Count);
    gearing->setUnit(model::electrical::Calibration::kInputUnit, counts);
    gearing->setUnit(model::electrical::Calibration::kOutputUnit, counts);
    gearing->SetNumerator(input);
    gearing->SetDenominator(output);
    return gearing;
}

std::unique_ptr<model::electrical::Calibration_Gearing> ReadAuxGearing(const config::CacheEditor& editor,
                                                                       int configuration)
{
    unsigned short input = 0;
    short output = 0;
    if (!editor.getValue<unsigned short>(kAuxCommandObject, AuxInputParameter(configuration), input) ||
        !editor.getValue<short>(kAuxCommandObject, AuxOutputParameter(configuration), output))
        return nullptr;
    return MakeCountGearing(input, output);
}

bool ReplaceGearing(model::CommandConfiguration& configuration, const model::electrical::Calibration_Gearing& gearing)
{
    if (SameGearing(configuration.GetGearing(), &gearing))
        return false;
    configuration.SetGearing(&gearing);
    return true;
}

bool SameGearing(const model::electrical::Calibration_Gearing* a, const model::electrical::Calibration_Gearing* b)
{
    return a == b || (a != nullptr && b != nullptr && *a == *b);
}

bool StoreAuxGearing(ClassTransfer& transfer, int configuration, model::electrical::Calibration_Gearing& working,
                     const model::electrical::Calibration_Gearing* reference, bool send, bool wait)
{
    if (transfer.GetCacheEditor() == nullptr)
        return false;
    bool ok = true;
    if (reference == nullptr || working.GetNumerator() != reference->GetNumerator()) {
        double stored = working.GetNumerator();
        ok = StoreCount<unsigned short>(transfer, AuxInputParameter(configuration), working.GetNumerator(), send, wait,
                                        stored) &&
             ok;
        working.SetNumerator(stored);
    }
    if (reference == nullptr || working.GetDenominator() != reference->GetDenominator()) {
        double stored = working.GetDenominator();
        ok = StoreCount<short>(transfer, AuxOutputParameter(configuration), working.GetDenominator(), send, wait,
                               stored) &&
             ok;
        working.SetDenominator(stored);
    }
    return ok;
}

void CopyGearings(const model::DriveModel& from, model::DriveModel& to)
{
    for (int c = 0; c < 2; ++c)
        to.GetControl().driveConfiguration.GetConfiguration(c).SetGearing(
            from.GetControl().driveConfiguration.GetConfiguration(c).GetGearing());
}

}  // namespace jov::motion::drive::transfer::digital
