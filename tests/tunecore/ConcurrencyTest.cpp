#include "RecordHandles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

using namespace tunecore_test;

namespace {

Handle<AutoTuneDLL_OpenLoopData> chirpRecord(double scale)
{
    constexpr std::size_t count = 2048;
    std::vector<double> time(count), input(count), output(count);
    for (std::size_t i = 0; i < count; ++i) {
        time[i] = static_cast<double>(i) * 1e-4;
        input[i] = std::sin(2 * std::numbers::pi * (50 + 200 * time[i]) * time[i]);
        output[i] = scale * input[i] + (i > 0 ? 0.3 * input[i - 1] : 0.0);
    }
    return openLoopData(100, time, input, output);
}

// Spectral estimates plan their transforms while other threads do the same,
// and failing calls replace the shared last error; each thread still gets the
// result it would get alone, and the error text stays whole.
TEST(Concurrency, CallsFromSeveralThreads)
{
    auto record = chirpRecord(2.0);
    double alone = 0;
    ASSERT_EQ(AutoTuneDLL_CalculateCoherence(record.get(), &alone), 0);

    const std::string expectedError = "Invalid AutoTuneDLL_TransferFunction object.";
    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            auto own = chirpRecord(2.0);
            auto out = transferFunction();
            for (int i = 0; i < 20; ++i) {
                double coherence = 0;
                if (AutoTuneDLL_CalculateCoherence(own.get(), &coherence) != 0 || coherence != alone)
                    ++mismatches[t];
                if (AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(nullptr, 1, 1, 1, out.get()) != 1
                    || lastError() != expectedError)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

} // namespace
