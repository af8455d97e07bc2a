#pragma once

// Catches what code under test writes to the program's debug log, and checks that nothing of it
// went to the standard streams instead.

#include "config/support/DebugLog.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace qortest {

// While it lives, the debug log's text is kept here and the standard streams are captured; the
// sink in force before comes back when it goes. One at a time.
class DebugLogCapture {
public:
    DebugLogCapture()
        : previous_(jov::motion::drive::config::SetDebugSink([this](std::string_view text) {
              std::lock_guard lock(mutex_);
              text_ += text;
          }))
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
    }
    ~DebugLogCapture()
    {
        if (!streamsTaken_)
            Streams();
        jov::motion::drive::config::SetDebugSink(previous_);
    }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    // What reached the debug log so far.
    std::string Text()
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    // Ends the capture of the standard streams and returns what they got (once).
    std::string Streams()
    {
        streamsTaken_ = true;
        std::string written = ::testing::internal::GetCapturedStdout();
        return written + ::testing::internal::GetCapturedStderr();
    }

private:
    std::mutex mutex_;
    std::string text_;
    jov::motion::drive::config::DebugSink previous_;
    bool streamsTaken_ = false;
};

}  // namespace qortest
