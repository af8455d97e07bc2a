#include "RecordHandles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <latch>
#include <numbers>
#include <random>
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

// The shared transform plan of the estimates is made on first use, not when
// the library is loaded: the first estimates of a process, started on
// several threads at once, all get the result a later single call gets. This
// test runs first in its process, so that nothing has made them yet.
TEST(Concurrency, FirstEstimatesOfAProcessOnSeveralThreads)
{
    std::vector<Handle<AutoTuneDLL_OpenLoopData>> records;
    for (int t = 0; t < 4; ++t)
        records.push_back(chirpRecord(2.0));
    std::vector<double> first(4, -1.0);
    std::vector<int> results(4, -1);
    std::latch start(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            results[t] = AutoTuneDLL_CalculateCoherence(records[t].get(), &first[t]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    double later = 0;
    ASSERT_EQ(AutoTuneDLL_CalculateCoherence(records[0].get(), &later), 0);
    EXPECT_EQ(results, std::vector<int>(4, 0));
    EXPECT_EQ(first, std::vector<double>(4, later));
}

// Spectral estimates plan their transforms while other threads do the same,
// and failing calls replace the shared last error and capture their inputs
// under one file name; each thread still gets the result it would get alone,
// the error text stays whole and the capture file stays readable.
TEST(Concurrency, CallsFromSeveralThreads)
{
    std::random_device random;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tunecore-threads-" + std::to_string(random()));
    std::filesystem::create_directories(directory);
    const std::string folder = directory.string();
    ASSERT_EQ(AutoTuneDLL_SetDebugDirectory(folder.data(), static_cast<int32_t>(folder.size())), 0);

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
                if (AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(nullptr, 1, 1, 1, out.get()) != 1 ||
                    lastError() != expectedError)
                    ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));

    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        const std::string file = entry.path().string();
        EXPECT_EQ(entry.path().extension(), ".bin");
        AutoTuneDLL_InputData* capture = nullptr;
        EXPECT_EQ(AutoTuneDLL_CreateInputData(&capture, file.data(), static_cast<int32_t>(file.size())), 0);
        AutoTuneDLL_DestroyAutoTuneDLL_InputData(capture);
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
