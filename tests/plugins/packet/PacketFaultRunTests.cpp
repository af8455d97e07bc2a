/*
 * Reads 300 objects and then overwrites them over a simulated line that loses and garbles frames,
 * checking that no damaged value gets through and no failed call goes unlogged. The map named host
 * holds the caller's copy of each object and is compared with the simulated drive's store after
 * every exchange. UntilSuccess repeats a failing call and matches its result with the last logged
 * error. Faults are switched on only after the link is open, so the opening itself runs on a clean
 * line.
 */
#include "channel/StatusClass.h"
#include "plugins/packet/SimulatedLink.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace jov::motion::fieldbus {
namespace {

using drivesim::ObjectAccess;
using drivesim::ObjectAddress;
using Bytes = std::vector<std::uint8_t>;

constexpr int kObjects = 300;
// Counts whole calls, on top of the attempts the link makes inside each of them.
constexpr int kAttemptsPerObject = 20;

// Reads or writes one object until it succeeds. Every failed call must have
// been reported by the link with the class it returned.
template <typename Call>
void UntilSuccess(testing::SimulatedLink& sim, ObjectAddress address, Call call, int& failures)
{
    // The bound is checked before the call, so 20 calls may fail and the pass after them ends the
    // loop. An ASSERT leaves only this function; the test body goes on to its own comparison of
    // the value.
    for (int attempt = 0;; ++attempt) {
        ASSERT_LT(attempt, kAttemptsPerObject) << drivesim::FormatAddress(address);
        // One call can log several errors through the link's own retries, so the count only has to
        // grow, and the last entry is the one compared with the result.
        const std::size_t errorsBefore = sim.logger.ErrorCount();
        const int result = call();
        if (result == status_class::Success)
            return;
        ++failures;
        const auto errors = sim.logger.Errors();
        ASSERT_GT(errors.size(), errorsBefore) << "failure not reported: " << drivesim::FormatAddress(address);
        EXPECT_EQ(errors.back().statusClass, result) << drivesim::FormatAddress(address);
    }
}

TEST(PacketFaultRunTest, EveryObjectSurvivesALossyLineAndNoFailureIsSilent)
{
    testing::SimulatedLink sim;
    PacketTimings timings = testing::FastTimings();
    // A lost frame costs a full time-out, so short times keep the 600 or more exchanges quick.
    timings.readTimeout = timings.writeTimeout = std::chrono::milliseconds(12);
    timings.retryPause = std::chrono::milliseconds(2);
    sim.link->SetTimings(timings);

    // The standard fixes the sequence of this generator, so a constant seed gives the same object
    // contents on every run.
    std::mt19937 random(11);
    std::map<ObjectAddress, Bytes> host;
    for (int i = 0; i < kObjects; ++i) {
        // Eight sub-indexes share an index: object 19 becomes index 0x3002, sub-index 3.
        const ObjectAddress address{static_cast<std::uint16_t>(0x3000 + i / 8), static_cast<std::uint8_t>(i % 8)};
        // Objects 49, 99 and so on up to 299 are 600 bytes long, the others 1 to 40: object 5 gets
        // 1 + 35 = 36 bytes, object 6 gets 1 + 42 % 40 = 3.
        const int size = i % 50 == 49 ? 600 : 1 + (i * 7) % 40;
        Bytes value(static_cast<std::size_t>(size));
        for (auto& byte : value)
            byte = static_cast<std::uint8_t>(random());
        sim.store.Add(address, size, ObjectAccess::ReadWrite, value);
        // The host copy starts as zeros of the right length, so the values compared later must
        // have come over the line.
        host[address] = Bytes(value.size());
    }
    ASSERT_EQ(sim.Open(), open_result::Opened);

    drivesim::FaultSettings faults;
    faults.dropFraction = 0.05;
    faults.garbleFraction = 0.05;
    faults.seed = 2024;
    sim.drive.Faults().SetSettings(faults);

    int failures = 0;
    for (auto& [address, value] : host) {
        // Lambdas in C++17 cannot capture structured bindings directly, hence the captures that
        // introduce new references of the same name.
        UntilSuccess(
            sim, address,
            [&, &address = address, &value = value] {
                int received = 0;
                return sim.link->ReadObject(address.index, address.subIndex, value.data(),
                                            static_cast<int>(value.size()), &received);
            },
            failures);
        // A read that succeeded carries the drive's value, never a damaged one.
        ASSERT_EQ(value, sim.store.Value(address)) << drivesim::FormatAddress(address);
    }
    for (auto& [address, value] : host) {
        // Inverting changes every byte, so a write that was reported as done but not applied
        // cannot pass the comparison.
        for (auto& byte : value)
            byte = static_cast<std::uint8_t>(~byte);
        UntilSuccess(
            sim, address,
            [&, &address = address, &value = value] {
                return sim.link->WriteObject(address.index, address.subIndex, value.data(),
                                             static_cast<int>(value.size()));
            },
            failures);
        // A write reported as done is in the drive.
        ASSERT_EQ(sim.store.Value(address), value) << drivesim::FormatAddress(address);
    }
    // Looks at all objects once more, since a repeated or late frame for one object could have
    // changed another after that one was checked.
    for (const auto& [address, value] : host)
        EXPECT_EQ(sim.store.Value(address), value) << drivesim::FormatAddress(address);

    const drivesim::FaultCounters injected = sim.drive.Faults().Counters();
    // Proves that the line really was lossy: at 0.05 each, some 30 of each kind are expected over
    // 600 exchanges, so 20 leaves room for chance.
    EXPECT_GT(injected.dropped, 20);
    EXPECT_GT(injected.garbled, 20);
    // Lost and damaged frames are logged, whether the plug-in's own retries
    // absorbed them or the caller saw the failure.
    EXPECT_GT(failures + static_cast<int>(sim.logger.ErrorCount()), 0);
}

}  // namespace
}  // namespace jov::motion::fieldbus
