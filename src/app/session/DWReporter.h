#pragma once

#include "app/session/SessionEnvironment.h"
#include "config/cache/IDriveReporter.h"
#include "config/support/DebugLog.h"

#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace jov::setup::qor::drive {

// The drive reporter of a host session: writes every report as one line of the application log
// ("yy-mm-dd hh:mm:ss | FAIL  | source | text") and tells the user about warnings and failures;
// a trace line is written once however often it is reported.
// A serious failure (level 4) on a connected drive breaks the connection. Reports are shown and
// acted on also when the log could not be opened. The log is opened for appending and shared, so
// that other sessions and other instances of the program log into it too.
class DWReporter : public motion::drive::IDriveReporter {
public:
    static constexpr int kSerious = 4;
    using Clock = std::function<std::time_t()>;

    DWReporter(DriveControllerLookup controller, const SessionEnvironment& environment);
    ~DWReporter() override;

    // Opens the log for appending; false (and no log) when it cannot be opened.
    bool OpenLog(const std::string& path);
    bool IsLogOpen() const { return stream_ != nullptr; }
    const std::string& GetLogPath() const { return path_; }
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    void Report(const std::string& source, const std::string& text, int level) override;

    // While held, the warnings and failures reported are logged (and a serious one still breaks a
    // connection) but kept instead of shown. Releasing shows them as they would have been shown,
    // or, without `show`, drops them; either way it hands back their texts, in report order.
    void HoldNotices();
    std::vector<std::string> ReleaseNotices(bool show);

    // The level's name as the log shows it, five characters wide.
    static const char* LevelName(int level);
    // One log line without its line end.
    static std::string FormatLine(std::time_t when, const std::string& source, const std::string& text, int level);
    // A debug sink that appends each debug text to the log at `path` as a trace line of the source
    // "Debug", opening the log at its first text; texts go nowhere when it cannot be opened.
    static motion::drive::config::DebugSink LogSink(const std::string& path, Clock clock);

private:
    struct HeldNotice {
        std::string source;
        std::string text;
        int level;
    };
    void WriteLine(const std::string& source, const std::string& text, int level);
    void Notify(const std::string& source, const std::string& text, int level, bool connected);

    DriveControllerLookup controller_;
    const SessionEnvironment& environment_;
    std::string path_;
    std::unique_ptr<std::ofstream> stream_;
    std::mutex lock_;
    Clock clock_;
    bool holding_ = false;
    std::vector<HeldNotice> held_;
    // The trace lines written, each written once.
    std::unordered_set<std::string> traced_;
};

}  // namespace jov::setup::qor::drive
