/*
 * Carries the CANopen node settings between the drive, the parameter cache and the reference and
 * working model copies. Older protocol versions keep everything in one object, newer ones spread
 * it over four, and a layout table chosen by version index lets the same load and store code serve
 * both. The cyclic period is a single number of seconds in the model but a decimal mantissa and
 * exponent in the cache, so it is split on writing and put together on reading. Whole-object
 * transfers have to cover every object of the layout in use.
 */
#include "transfer/protocol/CANOpenTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/ValueStore.h"

#include <cmath>

namespace jov::motion::drive::transfer::protocol {

namespace {

using jov::motion::drive::config::kCANOpenConfig;
constexpr int kLifetimeObject = 141;
constexpr int kGuardTimeObject = 142;
constexpr int kCyclicPeriodObject = 143;
// From this protocol-version index on the node settings live in their own objects.
constexpr int kOwnObjectsVersion = 9;

// Where each value lives, by layout.
struct Layout {
    // Each pair names an object and a parameter inside it, so a setting can move to another object
    // without a change to the code that loads and stores it.
    int protocolObject, protocolParameter;
    int guardObject, guardParameter;
    int lifetimeObject, lifetimeParameter;
    int mantissaObject, mantissaParameter;
    int exponentObject, exponentParameter;
};
// Mantissa and exponent are parameters 6 and 7 of the shared object here, and parameters 0 and 1
// of a separate period object in the layout below.
constexpr Layout kLegacyLayout{kCANOpenConfig, 0, kCANOpenConfig, 2, kCANOpenConfig, 3,
                               kCANOpenConfig, 6, kCANOpenConfig, 7};
constexpr Layout kOwnObjectsLayout{kCANOpenConfig,      10, kGuardTimeObject,    0, kLifetimeObject, 0,
                                   kCyclicPeriodObject, 0,  kCyclicPeriodObject, 1};

constexpr double kGuardTimeUnit = 0.001;
constexpr double kByteParameterMaximum = 255.0;
// Periods are counted in microseconds before they are split.
constexpr double kMicroseconds = 1e6;
constexpr int kMicrosecondExponent = -6;
// The split shortens the count until it is no larger than this, so the mantissa fits its 16-bit
// field with room to spare.
constexpr std::int64_t kLargestMantissa = 256;
// The longest period the split counts in microseconds without overflow.
constexpr double kLongestCount = 9.0e18;

}  // namespace

CANOpenTransfer::CANOpenTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kCANOpenGroup, host)
{}

model::CANopenSettings& CANOpenTransfer::Record(int copy) const
{
    return GetModel(copy).GetProtocol().canopenSettings;
}

bool CANOpenTransfer::NewLayout() const
{
    return GetVersionIndex() >= kOwnObjectsVersion;
}

// Only the guard time is scaled: a stored 250 stands for 0.25 s. The test names the guard-time
// parameter of both layouts, so it works without asking for the version.
double CANOpenTransfer::GetScale(int objectId, int parameter)
{
    const bool guardTime = (objectId == kCANOpenConfig && parameter == kLegacyLayout.guardParameter) ||
                           (objectId == kGuardTimeObject && parameter == 0);
    return guardTime ? kGuardTimeUnit : 1.0;
}

void CANOpenTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    const bool byteValue = (objectId == kCANOpenConfig && (parameter == 0 || parameter == 3)) ||
                           (objectId == kLifetimeObject && parameter == 0);
    // These values travel in 16-bit parameters but are limited to one byte, so the base class's
    // maximum is replaced by 255.
    if (byteValue)
        max = kByteParameterMaximum;
}

// Turns 0.002 s into 2000 µs, then 200, 20 and 2 while the exponent climbs from -6 to -3, giving 2
// × 10^-3. In the same way 0.0125 s becomes 125 × 10^-4. The outputs are left untouched when the
// result is false.
bool CANOpenTransfer::SplitCyclicPeriod(double period, std::uint16_t& mantissa, std::int16_t& exponent)
{
    // Adding a half before truncating rounds to the nearest microsecond, so a product such as
    // 1999.9999 still counts as 2000.
    const double count = std::trunc(period * kMicroseconds + 0.5);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected as well.
    // The upper bound has to be checked before the cast, because a double beyond the 64-bit range
    // has no defined integer value.
    if (!(count >= 1.0 && count <= kLongestCount))
        return false;
    auto m = static_cast<std::int64_t>(count);
    int e = kMicrosecondExponent;
    // Cannot reach zero and loop forever: the count starts at 1 or more, a number above 256 leaves
    // at least 25 after the division, and a positive multiple of 10 leaves at least 1.
    while (m > kLargestMantissa || m % 10 == 0) {
        m /= 10;
        ++e;
    }
    mantissa = static_cast<std::uint16_t>(m);
    exponent = static_cast<std::int16_t>(e);
    return true;
}

// Loads whatever the cache can supply and keeps the model's value for the rest. True means the two
// copies differ afterwards; false also covers a missing cache editor.
bool CANOpenTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::CANopenSettings& settings = Record(model);
    const Layout& at = NewLayout() ? kOwnObjectsLayout : kLegacyLayout;
    unsigned short word = 0;
    if (editor->getValue<unsigned short>(at.protocolObject, at.protocolParameter, word))
        settings.SetProtocolWord(word);
    LoadScaledValue<unsigned short>(*this, at.guardObject, at.guardParameter,
                                    [&](double seconds) { settings.SetGuardTime(seconds); });
    if (editor->getValue<unsigned short>(at.lifetimeObject, at.lifetimeParameter, word))
        settings.SetLifetimeFactor(word);
    unsigned short mantissa = 0;
    short exponent = 0;
    // The period changes only when both parts are available, since a new mantissa with an old
    // exponent could be wrong by powers of ten.
    if (editor->getValue<unsigned short>(at.mantissaObject, at.mantissaParameter, mantissa) &&
        editor->getValue<short>(at.exponentObject, at.exponentParameter, exponent)) {
        // The newer object holds the exponent as a signed byte.
        const int e = NewLayout() ? static_cast<std::int8_t>(exponent & 0xFF) : exponent;
        settings.SetCyclicPeriod(mantissa * std::pow(10.0, e));
    }
    return !(Record(0) == Record(1));
}

// Stores each setting of the working copy, then sends whole objects unless the parameters were
// transferred one by one. Equal copies return early, but the write flags are recorded even then.
bool CANOpenTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    model::CANopenSettings& reference = Record(0);
    model::CANopenSettings& working = Record(1);
    if (reference == working)
        return true;
    SelectModel(1);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    const Layout& at = NewLayout() ? kOwnObjectsLayout : kLegacyLayout;

    // The callbacks here set both copies to the value that was stored, which leaves no difference
    // for the next call to find.
    bool ok = StoreScaledValue<unsigned short>(*this, working.GetProtocolWord(), reference.GetProtocolWord(),
                                               at.protocolObject, at.protocolParameter, writeEachParameter, wait,
                                               [&](double word) {
                                                   reference.SetProtocolWord(static_cast<std::int32_t>(word));
                                                   working.SetProtocolWord(static_cast<std::int32_t>(word));
                                               });
    // The store comes before `&& ok`, so a failed protocol word does not hold back the settings
    // after it.
    ok = StoreScaledValue<unsigned short>(*this, working.GetLifetimeFactor(), reference.GetLifetimeFactor(),
                                          at.lifetimeObject, at.lifetimeParameter, writeEachParameter, wait,
                                          [&](double factor) {
                                              reference.SetLifetimeFactor(static_cast<std::int32_t>(factor));
                                              working.SetLifetimeFactor(static_cast<std::int32_t>(factor));
                                          }) &&
         ok;
    ok = StoreScaledValue<unsigned short>(*this, working.GetGuardTime(), reference.GetGuardTime(), at.guardObject,
                                          at.guardParameter, writeEachParameter, wait,
                                          [&](double seconds) {
                                              reference.SetGuardTime(seconds);
                                              working.SetGuardTime(seconds);
                                          }) &&
         ok;

    // Periods are floating-point seconds that come out of a power of ten, so they are compared
    // with a tolerance; exact comparison could see a change in mere rounding noise.
    if (std::abs(working.GetCyclicPeriod() - reference.GetCyclicPeriod()) > model::CANopenSettings::kTimeTolerance) {
        std::uint16_t mantissa = 0;
        std::int16_t exponent = 0;
        // A period that cannot be split leaves the cached parts and the reference copy as they
        // were, so the two copies still differ.
        if (!SplitCyclicPeriod(working.GetCyclicPeriod(), mantissa, exponent)) {
            ok = false;
        } else {
            // Both parts are written even if just one of them changed, because neither means
            // anything without the other.
            bool written = editor->setValue<unsigned short>(at.mantissaObject, at.mantissaParameter, mantissa);
            written = editor->setValue<short>(at.exponentObject, at.exponentParameter, exponent) && written;
            if (writeEachParameter) {
                written = TransferParameter(at.mantissaObject, at.mantissaParameter, kDirectionWrite, wait) && written;
                written = TransferParameter(at.exponentObject, at.exponentParameter, kDirectionWrite, wait) && written;
            }
            reference.SetCyclicPeriod(working.GetCyclicPeriod());
            ok = written && ok;
        }
    }

    if (writeEachParameter)
        return ok;
    if (!NewLayout())
        return TransferObject(kCANOpenConfig, kDirectionWrite, wait);
    // Stops at the first object that fails, so the later ones are not sent; Exchange, in contrast,
    // asks for all four.
    for (int object : {kCANOpenConfig, kCyclicPeriodObject, kGuardTimeObject, kLifetimeObject})
        if (!TransferObject(object, kDirectionWrite, wait))
            return false;
    return true;
}

bool CANOpenTransfer::Exchange(bool wait)
{
    if (!NewLayout())
        return TransferObject(kCANOpenConfig, kDirectionRead, wait);
    bool ok = true;
    // The transfer stands before `&& ok`, so one unreadable object does not keep the others from
    // being refreshed.
    for (int object : {kCANOpenConfig, kCyclicPeriodObject, kGuardTimeObject, kLifetimeObject})
        ok = TransferObject(object, kDirectionRead, wait) && ok;
    return ok;
}

void CANOpenTransfer::Sync()
{
    Record(1) = Record(0);
}

}  // namespace jov::motion::drive::transfer::protocol
