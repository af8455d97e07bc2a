#include "app/session/DWReporter.h"

#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace jov::setup::qor::drive {

namespace {

std::string Printf(const char* format, const std::string& a, const std::string& b = {}, const std::string& c = {})
{
    const int size = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, a.c_str(), b.c_str(), c.c_str());
    out.resize(out.size() - 1);
    return out;
}

}  // namespace

DWReporter::DWReporter(DriveControllerLookup controller, const SessionEnvironment& environment)
    : controller_(std::move(controller)), environment_(environment), clock_([] { return std::time(nullptr); })
{}

DWReporter::~DWReporter() = default;

bool DWReporter::OpenLog(const std::string& path)
{
    std::lock_guard lock(lock_);
    auto stream = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::app);
    if (path.empty() || !stream->is_open()) {
        path_.clear();
        stream_.reset();
        return false;
    }
    path_ = path;
    stream_ = std::move(stream);
    return true;
}

const char* DWReporter::LevelName(int level)
{
    static constexpr std::array<const char*, 5> kNames = {"TRACE", "INFO ", "WARN ", "FAIL ", "     "};
    return level >= 0 && level < static_cast<int>(kNames.size()) ? kNames[static_cast<std::size_t>(level)] : "     ";
}

std::string DWReporter::FormatLine(std::time_t when, const std::string& source, const std::string& text, int level)
{
    std::tm local{};
    localtime_r(&when, &local);
    std::array<char, 32> stamp{};
    std::strftime(stamp.data(), stamp.size(), "%y-%m-%d %H:%M:%S", &local);
    return std::string(stamp.data()) + " | " + LevelName(level) + " | " + source + " | " + text;
}

motion::drive::config::DebugSink DWReporter::LogSink(const std::string& path, Clock clock)
{
    // The debug log calls its sink one text at a time.
    auto stream = std::make_shared<std::ofstream>();
    return [path, clock = std::move(clock), stream](std::string_view text) {
        if (!stream->is_open()) {
            stream->open(path, std::ios::out | std::ios::app);
            if (!stream->is_open())
                return;
        }
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.remove_suffix(1);
        while (!text.empty() && text.front() == '\n')
            text.remove_prefix(1);
        *stream << FormatLine(clock(), "Debug", std::string(text), kTrace) << '\n';
        stream->flush();
    };
}

void DWReporter::WriteLine(const std::string& source, const std::string& text, int level)
{
    std::lock_guard lock(lock_);
    if (stream_ == nullptr)
        return;
    *stream_ << FormatLine(clock_(), source, text, level) << '\n';
    stream_->flush();
}

void DWReporter::Report(const std::string& source, const std::string& text, int level)
{
    // A trace (a parameter a version lacks, read by every form that shows it) is logged once: the
    // same line again and again would bury what happened among lines no one reads.
    bool repeated = false;
    if (level == kTrace) {
        std::lock_guard lock(lock_);
        repeated = !traced_.insert(source + '\n' + text).second;
    }
    if (!repeated)
        WriteLine(source, text, level);
    motion::host::DriveController* controller = controller_();
    const bool connected = controller != nullptr && controller->IsConnected();
    if (level == kSerious && connected) {
        // An unsafe connection is broken at once, whether the message waits or not.
        if (motion::drive::IDriveConnector* connector = controller->GetActiveConnector(1))
            connector->Disconnect();
    }
    if (level < kWarn || level > kSerious)
        return;
    {
        std::lock_guard lock(lock_);
        if (holding_) {
            held_.push_back({source, text, level});
            return;
        }
    }
    Notify(source, text, level, connected);
}

void DWReporter::Notify(const std::string& source, const std::string& text, int level, bool connected)
{
    using Icon = SessionNotice::Icon;
    switch (level) {
        case kWarn: environment_.Notify(text + "\n\n", Icon::None); break;
        case kFail:
            environment_.Notify(
                Printf("Warning from %s:\n%s\n\nConsult the application log for details.\n%s", source, text, path_),
                Icon::Warning);
            break;
        case kSerious:
            if (connected) {
                environment_.Notify(Printf("%s has detected a serious failure.\nBreaking connection to avoid unsafe "
                                           "operation.\n\nConsult the application log for details:\n%s",
                                           environment_.productName, path_),
                                    Icon::Error);
            } else {
                environment_.Notify(Printf("%s has detected a serious failure.\nThe configuration may be "
                                           "corrupted.\n\nConsult the application log for details.\n%s",
                                           environment_.productName, path_),
                                    Icon::Error);
            }
            break;
        default: break;
    }
}

void DWReporter::HoldNotices()
{
    std::lock_guard lock(lock_);
    holding_ = true;
}

std::vector<std::string> DWReporter::ReleaseNotices(bool show)
{
    std::vector<HeldNotice> held;
    {
        std::lock_guard lock(lock_);
        holding_ = false;
        held.swap(held_);
    }
    std::vector<std::string> texts;
    for (const HeldNotice& notice : held) {
        texts.push_back(notice.text);
        if (show)
            Notify(notice.source, notice.text, notice.level, false);
    }
    return texts;
}

}  // namespace jov::setup::qor::drive
