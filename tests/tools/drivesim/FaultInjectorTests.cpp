/*
 * Passes numbered frames through the fault injector and records which were lost, changed or
 * delayed. A shared helper plays requests and replies in turn and returns the outcome, while the
 * log lines go to the caller's vector. The tests check that a seed repeats its faults exactly,
 * that the drive falls silent after a set number of requests, and that bad fractions are refused.
 */
#include "drivesim/FaultInjector.h"
#include "drivesim/SimulatorLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::drivesim {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

// lost holds frame numbers, while frames and delays have one entry for every frame, lost ones
// included, so their index is the frame number.
struct Outcome {
    std::vector<int> lost;
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::chrono::milliseconds> delays;
    FaultCounters counters;
};

// Even numbers go through as requests and odd ones as replies. Each frame is 12 bytes of its own
// number modulo 256, so frame 300 is filled with 44 and a changed byte can be found afterwards.
Outcome PassFrames(const FaultSettings& settings, std::vector<std::string>& lines, int frames = 400)
{
    SimulatorLog log([&lines](const std::string& line) { lines.push_back(line); });
    FaultInjector faults(settings, log);
    Outcome outcome;
    for (int i = 0; i < frames; ++i) {
        std::vector<std::uint8_t> frame(12, static_cast<std::uint8_t>(i));
        std::chrono::milliseconds delay{0};
        const bool passed = i % 2 == 0 ? faults.PassRequest(frame) : faults.PassReply(frame, delay);
        if (!passed)
            outcome.lost.push_back(i);
        outcome.frames.push_back(frame);
        outcome.delays.push_back(delay);
    }
    outcome.counters = faults.Counters();
    return outcome;
}

TEST(FaultInjectorTest, SeedDecidesWhichFramesSufferAndEveryFaultIsLogged)
{
    FaultSettings settings;
    settings.dropFraction = 0.1;
    settings.garbleFraction = 0.1;
    settings.delayFraction = 0.1;
    settings.delayTime = std::chrono::milliseconds(40);
    settings.seed = 7;
    std::vector<std::string> lines;
    const Outcome first = PassFrames(settings, lines);
    std::vector<std::string> linesAgain;
    const Outcome again = PassFrames(settings, linesAgain);
    EXPECT_EQ(first.lost, again.lost);
    EXPECT_EQ(first.frames, again.frames);
    EXPECT_EQ(lines, linesAgain);

    // Roughly the fractions asked for (400 frames, 200 of them replies).
    EXPECT_GT(first.counters.dropped, 20);
    EXPECT_LT(first.counters.dropped, 60);
    EXPECT_GT(first.counters.garbled, 20);
    EXPECT_LT(first.counters.garbled, 60);
    // Only replies can be delayed, so about 200 * 0.1 = 20 are expected, against 400 * 0.1 = 40
    // for the other two. The fixed seed keeps the counts the same on every run.
    EXPECT_GT(first.counters.delayed, 5);
    EXPECT_LT(first.counters.delayed, 35);
    EXPECT_EQ(static_cast<int>(lines.size()), first.counters.dropped + first.counters.garbled + first.counters.delayed);
    EXPECT_THAT(lines, Contains(HasSubstr("fault: delayed reply")));

    int garbledFrames = 0;
    for (std::size_t i = 0; i < first.frames.size(); ++i)
        garbledFrames += first.frames[i] != std::vector<std::uint8_t>(12, static_cast<std::uint8_t>(i));
    EXPECT_EQ(garbledFrames, first.counters.garbled) << "a garbled frame always differs";

    settings.seed = 8;
    std::vector<std::string> otherLines;
    EXPECT_NE(PassFrames(settings, otherLines).lost, first.lost);
}

TEST(FaultInjectorTest, DriveStopsAnsweringAfterTheRequestsGiven)
{
    FaultSettings settings;
    settings.stopAnsweringAfter = 3;
    std::vector<std::string> lines;
    const Outcome outcome = PassFrames(settings, lines, 20);
    // Requests 0, 2 and 4 use up the three answers, so the even numbers from 6 to 18 are lost,
    // seven in all. The odd ones still pass, as replies are not held back.
    EXPECT_EQ(outcome.lost, (std::vector<int>{6, 8, 10, 12, 14, 16, 18}));
    EXPECT_EQ(outcome.counters.unanswered, 7);
    EXPECT_THAT(lines, ::testing::ElementsAre("fault: the drive stops answering after 3 requests"));
}

TEST(FaultInjectorTest, FractionsOutsideTheirRangeAreRefused)
{
    SimulatorLog log;
    // In the last case each fraction is in range, but together they make 1.1, more than the whole.
    for (const FaultSettings& bad : {FaultSettings{-0.1}, FaultSettings{1.5}, FaultSettings{0.5, 0.4, 0.2}})
        EXPECT_THROW(FaultInjector(bad, log), std::invalid_argument);
}

}  // namespace
}  // namespace jov::motion::drivesim
