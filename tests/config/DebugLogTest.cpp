#include "config/support/DebugLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace jov::motion::drive::config;

// Debug text reaches the sink that was set, and only it: without one nothing is written to the
// program's standard streams.
TEST(DebugLogTest, TextGoesToTheSinkOrNowhere)
{
    std::string received;
    const DebugSink previous = SetDebugSink([&](std::string_view text) { received += text; });
    debugLog("!! one\n");
    SetDebugSink({});

    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    debugLog("!! two\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    SetDebugSink(previous);

    EXPECT_EQ(received, "!! one\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

}  // namespace
