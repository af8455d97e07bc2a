/*
 * Keeps the test's values as the raw bytes a host wrote and turns them into generator settings and
 * an open or closed torque current loop. A write to the generator's object is checked, stored and
 * then converted together with the other values by Configure; a write to the control also starts
 * or stops the test. After a successful write to a torque loop gain, both gains are read back to
 * decide whether the loop is open. Other addresses pass to the next store.
 */
#include "drivesim/motion/TestGeneratorObjects.h"

#include "drivesim/DriveError.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/ObjectValues.h"

#include <algorithm>
#include <cstdlib>

namespace jov::motion::drivesim {

namespace {

constexpr std::uint16_t kTestGenerator = 0x20C1;
constexpr std::uint16_t kCurrentLoopGains = 0x2034;
// The test's gains of types 0 and 1, whose zeroing opens the torque current loop.
constexpr std::uint8_t kProportionalGain = 2;
constexpr std::uint8_t kIntegralGain = 3;

}  // namespace

TestGeneratorObjects::TestGeneratorObjects(IObjectStore& next, DriveMotion& motion)
    : ObjectStoreDecorator(next), motion_(motion)
{
    // Each value starts at its full size because Configure reads fixed offsets in sub-indexes 2 to
    // 6, whichever one was written. Slot 0 stays empty.
    for (std::uint8_t sub = 1; sub <= 6; ++sub)
        values_[sub].assign(static_cast<std::size_t>(SizeOf(sub)), 0);
    // One hertz until a host says otherwise.
    values_[4] = {10, 0, 10, 0};
    // Factory gains 1.0, 0.25, 1.0, 0.25.
    gains_ = {{{0x00, 0x40}, {0x00, 0x10}, {0x00, 0x40}, {0x00, 0x10}}};
}

// The next store is asked each time, and a gain it describes itself takes precedence over the copy
// kept here.
bool TestGeneratorObjects::ServesGain(ObjectAddress address) const
{
    return address.index == kCurrentLoopGains && address.subIndex >= 2 && address.subIndex <= 5 &&
           !Next().Lookup(address).info.has_value();
}

int TestGeneratorObjects::SizeOf(std::uint8_t subIndex)
{
    switch (subIndex) {
        case 1:
        case 2:
        case 5:
        case 6: return 2;
        case 3: return 6;
        case 4: return 4;
        default: return 0;
    }
}

ObjectLookup TestGeneratorObjects::Lookup(ObjectAddress address) const
{
    if (ServesGain(address))
        return {true, ObjectInfo{2, ObjectAccess::ReadWrite}};
    if (address.index != kTestGenerator)
        return Next().Lookup(address);
    ObjectLookup lookup{true, {}};
    if (const int size = SizeOf(address.subIndex); size > 0)
        lookup.info = ObjectInfo{size, ObjectAccess::ReadWrite};
    return lookup;
}

StoreResult TestGeneratorObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (ServesGain(address)) {
        value = gains_[address.subIndex - 2u];
        return {};
    }
    if (address.index != kTestGenerator)
        return Next().Read(address, value);
    if (SizeOf(address.subIndex) == 0)
        return {StoreStatus::UnknownSubIndex};
    motion_.With([&](MotionSimulation& drive) {
        value = values_[address.subIndex];
        // The start bits read back as the generator's state, the upper ones as written: after a
        // start with 0x11 the byte reads 0x11 while the test runs and 0x10 once it is over.
        if (address.subIndex == 1)
            value[0] = static_cast<std::uint8_t>((value[0] & 0xF0) | (drive.Generator().Running() ? 1 : 0));
    });
    return {};
}

bool TestGeneratorObjects::IsTorqueLoopGain(ObjectAddress address)
{
    return address.index == kCurrentLoopGains &&
           (address.subIndex == kProportionalGain || address.subIndex == kIntegralGain);
}

void TestGeneratorObjects::ApplyTorqueLoopGains()
{
    // Zero is zero in any fixed-point form, so this holds whether the test's
    // gains are served here or are the dictionary's own.
    const auto zero = [this](std::uint8_t subIndex) {
        // A gain that cannot be read, or reads empty, counts as not zero, so the loop stays
        // closed.
        std::vector<std::uint8_t> value;
        return Read({kCurrentLoopGains, subIndex}, value).status == StoreStatus::Done && !value.empty() &&
               std::all_of(value.begin(), value.end(), [](std::uint8_t byte) { return byte == 0; });
    };
    // A host that zeroes the gains one after the other opens the loop with the second write;
    // restoring either one closes it.
    const bool open = zero(kProportionalGain) && zero(kIntegralGain);
    motion_.With([open](MotionSimulation& drive) { drive.SetTorqueLoopOpen(open); });
}

void TestGeneratorObjects::Configure()
{
    TestGenerator::Settings settings;
    // Bytes 03 01 give three repeats of a chirp; modes 2 and 3 fall back to the constant
    // frequency.
    settings.repeats = values_[2][0];
    settings.mode =
        (U16(values_[2], 0) >> 8 & 0x3) == 1 ? TestGenerator::Mode::Chirp : TestGenerator::Mode::ConstantFrequency;
    settings.amplitude = U16(values_[3], 0) / 16384.0;
    // The bias is signed, unlike the amplitude: 0xF000 is -4096, which gives -0.25.
    settings.bias = static_cast<std::int16_t>(U16(values_[3], 2)) / 16384.0;
    settings.firstFrequency = U16(values_[4], 0) / 10.0;
    settings.secondFrequency = U16(values_[4], 2) / 10.0;
    settings.dwell = U16(values_[5], 0) / 1000.0;
    settings.period = U16(values_[6], 0) / 1000.0;
    motion_.With([&](MotionSimulation& drive) { drive.Generator().Configure(settings); });
}

StoreResult TestGeneratorObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    if (ServesGain(address)) {
        if (data.size() != 2)
            return {StoreStatus::WrongSize};
        gains_[address.subIndex - 2u].assign(data.begin(), data.end());
        ApplyTorqueLoopGains();
        return {};
    }
    if (address.index != kTestGenerator) {
        StoreResult result = Next().Write(address, data);
        if (result.status == StoreStatus::Done && IsTorqueLoopGain(address))
            ApplyTorqueLoopGains();
        return result;
    }
    const int size = SizeOf(address.subIndex);
    if (size == 0)
        return {StoreStatus::UnknownSubIndex};
    if (static_cast<int>(data.size()) != size)
        return {StoreStatus::WrongSize};
    std::vector<std::uint8_t> value(data.begin(), data.end());
    if (address.subIndex == 1 && (value[0] & 0x0F) > 1)
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    // The amplitude and the size of the bias count together: 6000 with a bias of -3000 makes 9000
    // and is refused, while 8192 is exactly half and passes.
    if (address.subIndex == 3 && U16(value, 0) + std::abs(static_cast<std::int16_t>(U16(value, 2))) > 8192)
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};  // more than half the bus
    if (address.subIndex == 4 && (U16(value, 0) > 50000 || U16(value, 2) > 50000))
        return {StoreStatus::Refused, application_error::ParameterOutOfRange};
    // Stored only once the checks have passed, so a refused write leaves the earlier value and a
    // running test as they were.
    values_[address.subIndex] = std::move(value);
    if (address.subIndex != 1) {
        Configure();
        return {};
    }
    Configure();
    // Writing 1 again during a test starts it over from the present time, dwell included.
    motion_.With([&](MotionSimulation& drive) {
        if ((values_[1][0] & 0x0F) == 1)
            drive.Generator().Start(drive.Time());
        else
            drive.Generator().Stop();
    });
    return {};
}

}  // namespace jov::motion::drivesim
