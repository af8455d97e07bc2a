#include "transfer/digital/ProgLimitSwitchTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModel.h"
#include "model/digital/ProgLimitSwitch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jov::motion::drive::transfer::digital {

namespace {

using model::ProgLimitSwitch;
using model::PulseGenerator;

constexpr int kProgLimitSwitchObject = 121;
constexpr int kSwitchConfig = 0;
constexpr int kRollover = 1;
constexpr unsigned kSourceField = 0;
constexpr unsigned kRolloverOffField = 2;

// A generator's parameters follow its configuration word: lower and upper position, repeat delta
// and pulse width.
constexpr int kGeneratorFirst[ProgLimitSwitch::kGeneratorCount] = {2, 7};
constexpr int kLower = 1;
constexpr int kUpper = 2;
constexpr int kRepeat = 3;
constexpr int kWidth = 4;

// Fields of a generator's configuration word.
constexpr unsigned kEnableField = 0;
constexpr unsigned kLevelField = 1;
constexpr unsigned kInfiniteField = 2;
constexpr unsigned kWidthKindField = 3;
constexpr unsigned kDirectionField = 4;
constexpr unsigned kRepeatCountField = 6;

// The generator a parameter 2 to 11 belongs to and its place in the generator's run; -1 for the
// switch's own parameters.
int GeneratorOf(int parameter)
{
    return parameter >= 7 ? 1 : parameter >= 2 ? 0 : -1;
}
int RoleOf(int parameter)
{
    const int generator = GeneratorOf(parameter);
    return generator < 0 ? -1 : parameter - kGeneratorFirst[generator];
}

bool IsPositionParameter(int parameter)
{
    const int role = RoleOf(parameter);
    return parameter == kRollover || role == kLower || role == kUpper || role == kRepeat;
}

// Round half away from zero, for parameters without a format.
double RoundAway(double x)
{
    return x >= 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

}  // namespace

ProgLimitSwitchTransfer::ProgLimitSwitchTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kProgLimitSwitchGroup, host)
{}

ProgLimitSwitch& ProgLimitSwitchTransfer::Record(int copy) const
{
    return GetModel(copy).GetDigital().GetLimitSwitches();
}

double ProgLimitSwitchTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kProgLimitSwitchObject)
        return ClassTransfer::GetScale(objectId, parameter);
    const model::DriveModel& selected = GetSelectedModel();
    if (IsPositionParameter(parameter))
        return selected.GetSourceScale(3, model::DriveModel::kDriveLevel);
    if (RoleOf(parameter) == kWidth) {
        const double rate = selected.GetElectrical().GetServoTiming().GetPositionLoopRate();
        return rate > 0.0 ? 1.0 / rate : 1.0;
    }
    return 1.0;
}

void ProgLimitSwitchTransfer::LoadField(int parameter, unsigned field,
                                        const std::function<void(ProgLimitSwitch&, int)>& apply)
{
    unsigned short value = 0;
    if (GetCacheEditor()->getField<unsigned short>(kProgLimitSwitchObject, parameter, field, value))
        apply(Record(GetSelectedModelIndex()), value);
}

template <class T>
void ProgLimitSwitchTransfer::LoadScaled(int parameter, const std::function<void(ProgLimitSwitch&, double)>& apply)
{
    T value{};
    if (GetCacheEditor()->getValue<T>(kProgLimitSwitchObject, parameter, value))
        apply(Record(GetSelectedModelIndex()),
              static_cast<double>(value) * GetScale(kProgLimitSwitchObject, parameter));
}

bool ProgLimitSwitchTransfer::FromCache(int model)
{
    SelectModel(model);
    if (GetCacheEditor() == nullptr)
        return false;
    // The switch's source is kept as the drive's code (0 none, 1 measured, 2 demanded position).
    LoadField(kSwitchConfig, kSourceField, [](ProgLimitSwitch& pls, int v) { pls.SetEnabled(v); });
    LoadField(kSwitchConfig, kRolloverOffField,
              [](ProgLimitSwitch& pls, int v) { pls.SetConfigField2(static_cast<std::uint32_t>(v)); });
    LoadScaled<int>(kRollover, [](ProgLimitSwitch& pls, double v) { pls.SetRolloverPositionCount(v); });
    for (std::size_t g = 0; g < ProgLimitSwitch::kGeneratorCount; ++g) {
        const int first = kGeneratorFirst[g];
        auto gen = [g](ProgLimitSwitch& pls) -> PulseGenerator& { return pls.GetPulseGenerator(g); };
        LoadField(first, kEnableField, [gen](ProgLimitSwitch& pls, int v) { gen(pls).SetEnabled(v == 1); });
        LoadField(first, kLevelField, [gen](ProgLimitSwitch& pls, int v) { gen(pls).SetLevel(v); });
        LoadField(first, kDirectionField, [gen](ProgLimitSwitch& pls, int v) { gen(pls).SetDirection(v); });
        LoadField(first, kWidthKindField, [gen](ProgLimitSwitch& pls, int v) { gen(pls).SetWidthKind(v); });
        LoadField(first, kInfiniteField, [gen](ProgLimitSwitch& pls, int v) { gen(pls).SetConfigFlag2(v == 1); });
        LoadField(first, kRepeatCountField,
                  [gen](ProgLimitSwitch& pls, int v) { gen(pls).SetConfigField6(static_cast<std::uint16_t>(v)); });
        LoadScaled<int>(first + kLower, [gen](ProgLimitSwitch& pls, double v) { gen(pls).SetLowerPosition(v); });
        LoadScaled<int>(first + kUpper, [gen](ProgLimitSwitch& pls, double v) { gen(pls).SetUpperPosition(v); });
        LoadScaled<int>(first + kRepeat, [gen](ProgLimitSwitch& pls, double v) { gen(pls).SetRepeatDelta(v); });
        LoadScaled<unsigned short>(first + kWidth,
                                   [gen](ProgLimitSwitch& pls, double v) { gen(pls).SetPulseWidth(v); });
    }
    return !(Record(0) == Record(1));
}

bool ProgLimitSwitchTransfer::StoreField(int parameter, unsigned field,
                                         const std::function<int(const ProgLimitSwitch&)>& get,
                                         const std::function<void(ProgLimitSwitch&, int)>& apply)
{
    const int working = get(Record(1));
    if (working == get(Record(0)))
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    bool ok = working >= 0 && working <= 0xFFFF &&
              editor->setField<unsigned short>(kProgLimitSwitchObject, parameter, field,
                                               static_cast<unsigned short>(working));
    if (ok && WriteEachParameter())
        ok = TransferParameter(kProgLimitSwitchObject, parameter, kDirectionWrite, WaitForDrive());
    unsigned short stored = 0;
    if (!editor->getField<unsigned short>(kProgLimitSwitchObject, parameter, field, stored))
        return false;
    apply(Record(0), stored);
    apply(Record(1), stored);
    // The field editor keeps the bits that fit: a value wider than its field was not stored.
    return ok && stored == working;
}

template <class T>
bool ProgLimitSwitchTransfer::StoreScaled(int parameter, const std::function<double(const ProgLimitSwitch&)>& get,
                                          const std::function<void(ProgLimitSwitch&, double)>& apply)
{
    const double working = get(Record(1));
    if (working == get(Record(0)))
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    const double scale = GetScale(kProgLimitSwitchObject, parameter);
    double raw = working / scale;
    if (const config::FixedPointFormat* format = GetFormat(kProgLimitSwitchObject, parameter))
        raw = format->Quantize(raw);
    else
        raw = RoundAway(raw);
    // A value that is not a number (or has no place in the parameter's type) is refused.
    bool ok = std::isfinite(raw) && raw >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
              raw <= static_cast<double>(std::numeric_limits<T>::max()) &&
              editor->setValue<T>(kProgLimitSwitchObject, parameter, static_cast<T>(raw));
    if (ok && WriteEachParameter())
        ok = TransferParameter(kProgLimitSwitchObject, parameter, kDirectionWrite, WaitForDrive());
    T stored{};
    if (!editor->getValue<T>(kProgLimitSwitchObject, parameter, stored))
        return false;
    apply(Record(0), static_cast<double>(stored) * scale);
    apply(Record(1), static_cast<double>(stored) * scale);
    return ok;
}

bool ProgLimitSwitchTransfer::ToCache(bool writeEachParameter, bool wait)
{
    if (Record(0) == Record(1))
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    if (GetCacheEditor() == nullptr)
        return false;

    bool ok = StoreField(
        kSwitchConfig, kSourceField, [](const ProgLimitSwitch& pls) { return pls.GetEnabled(); },
        [](ProgLimitSwitch& pls, int v) { pls.SetEnabled(v); });
    ok = StoreField(
             kSwitchConfig, kRolloverOffField,
             [](const ProgLimitSwitch& pls) { return static_cast<int>(pls.GetConfigField2()); },
             [](ProgLimitSwitch& pls, int v) { pls.SetConfigField2(static_cast<std::uint32_t>(v)); }) &&
         ok;
    ok = StoreScaled<int>(
             kRollover, [](const ProgLimitSwitch& pls) { return pls.GetRolloverPositionCount(); },
             [](ProgLimitSwitch& pls, double v) { pls.SetRolloverPositionCount(v); }) &&
         ok;

    for (std::size_t g = 0; g < ProgLimitSwitch::kGeneratorCount; ++g) {
        const int first = kGeneratorFirst[g];
        auto gen = [g](ProgLimitSwitch& pls) -> PulseGenerator& { return pls.GetPulseGenerator(g); };
        auto cgen = [g](const ProgLimitSwitch& pls) -> const PulseGenerator& { return pls.GetPulseGenerator(g); };
        auto field = [&](unsigned f, const std::function<int(const PulseGenerator&)>& get,
                         const std::function<void(PulseGenerator&, int)>& set) {
            ok = StoreField(
                     first, f, [&](const ProgLimitSwitch& pls) { return get(cgen(pls)); },
                     [&](ProgLimitSwitch& pls, int v) { set(gen(pls), v); }) &&
                 ok;
        };
        auto scaled = [&](int role, const std::function<double(const PulseGenerator&)>& get,
                          const std::function<void(PulseGenerator&, double)>& set) {
            const auto read = [&](const ProgLimitSwitch& pls) { return get(cgen(pls)); };
            const auto write = [&](ProgLimitSwitch& pls, double v) { set(gen(pls), v); };
            ok = (role == kWidth ? StoreScaled<unsigned short>(first + role, read, write)
                                 : StoreScaled<int>(first + role, read, write)) &&
                 ok;
        };
        field(
            kEnableField, [](const PulseGenerator& p) { return p.GetEnabled() ? 1 : 0; },
            [](PulseGenerator& p, int v) { p.SetEnabled(v == 1); });
        field(
            kLevelField, [](const PulseGenerator& p) { return p.GetLevel(); },
            [](PulseGenerator& p, int v) { p.SetLevel(v); });
        field(
            kDirectionField, [](const PulseGenerator& p) { return p.GetDirection(); },
            [](PulseGenerator& p, int v) { p.SetDirection(v); });
        field(
            kWidthKindField, [](const PulseGenerator& p) { return p.GetWidthKind(); },
            [](PulseGenerator& p, int v) { p.SetWidthKind(v); });
        scaled(
            kLower, [](const PulseGenerator& p) { return p.GetLowerPosition(); },
            [](PulseGenerator& p, double v) { p.SetLowerPosition(v); });
        scaled(
            kUpper, [](const PulseGenerator& p) { return p.GetUpperPosition(); },
            [](PulseGenerator& p, double v) { p.SetUpperPosition(v); });
        scaled(
            kWidth, [](const PulseGenerator& p) { return p.GetPulseWidth(); },
            [](PulseGenerator& p, double v) { p.SetPulseWidth(v); });
        field(
            kInfiniteField, [](const PulseGenerator& p) { return p.GetConfigFlag2() ? 1 : 0; },
            [](PulseGenerator& p, int v) { p.SetConfigFlag2(v == 1); });
        field(
            kRepeatCountField, [](const PulseGenerator& p) { return static_cast<int>(p.GetConfigField6()); },
            [](PulseGenerator& p, int v) { p.SetConfigField6(static_cast<std::uint16_t>(v)); });
        scaled(
            kRepeat, [](const PulseGenerator& p) { return p.GetRepeatDelta(); },
            [](PulseGenerator& p, double v) { p.SetRepeatDelta(v); });
    }
    if (writeEachParameter)
        return ok;
    return TransferObject(kProgLimitSwitchObject, kDirectionWrite, wait) && ok;
}

bool ProgLimitSwitchTransfer::Exchange(bool wait)
{
    return TransferObject(kProgLimitSwitchObject, kDirectionRead, wait);
}

void ProgLimitSwitchTransfer::Sync()
{
    Record(1) = Record(0);
}

bool ProgLimitSwitchTransfer::ScaledValue(int parameter, double& value) const
{
    const ProgLimitSwitch& pls = Record(1);
    if (parameter == kRollover) {
        value = pls.GetRolloverPositionCount();
        return true;
    }
    const int generator = GeneratorOf(parameter);
    if (generator < 0)
        return false;
    const PulseGenerator& g = pls.GetPulseGenerator(static_cast<std::size_t>(generator));
    switch (RoleOf(parameter)) {
        case kLower: value = g.GetLowerPosition(); return true;
        case kUpper: value = g.GetUpperPosition(); return true;
        case kRepeat: value = g.GetRepeatDelta(); return true;
        case kWidth: value = g.GetPulseWidth(); return true;
        default: return false;
    }
}

double ProgLimitSwitchTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    double value = 0.0;
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (objectId != kProgLimitSwitchObject || format == nullptr || !ScaledValue(parameter, value))
        return 0.0;
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

void ProgLimitSwitchTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId != kProgLimitSwitchObject)
        return;
    const ProgLimitSwitch& pls = Record(GetSelectedModelIndex());
    if (parameter == kRollover) {
        min = 0.0;
        return;
    }
    const int generator = GeneratorOf(parameter);
    if (generator < 0)
        return;
    const PulseGenerator& g = pls.GetPulseGenerator(static_cast<std::size_t>(generator));
    // A one-directional time pulse has a single edge: its window is not bounded by the other.
    const bool singleEdge = g.GetDirection() != 0 && g.GetWidthKind() != 0;
    const int role = RoleOf(parameter);
    switch (role) {
        case kLower:
            if (!singleEdge)
                max = g.GetUpperPosition();
            break;
        case kUpper:
            if (!singleEdge)
                min = g.GetLowerPosition();
            break;
        case kRepeat:
            min = g.GetUpperPosition() - g.GetLowerPosition() +
                  GetSelectedModel().GetSourceScale(3, model::DriveModel::kDriveLevel);
            break;
        case kWidth: min = step; break;
        default: break;
    }
    if (pls.GetConfigField2() != 0)
        return;
    const double rollover = pls.GetRolloverPositionCount();
    switch (role) {
        case kLower:
            min = 0.0;
            max = std::min(max, rollover);
            break;
        case kUpper:
            min = std::max(min, 0.0);
            max = min + rollover;
            break;
        case kRepeat: max = std::max(rollover, min); break;
        default: break;
    }
}

}  // namespace jov::motion::drive::transfer::digital
