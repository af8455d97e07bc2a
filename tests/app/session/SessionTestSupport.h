#pragma once

// A host session connected to a simulated catalogue drive served on UDP, with its notices recorded
// and its application and communication logs in a temporary folder.

#include "app/session/HostDriveSession.h"
#include "control/ControlTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jov::setup::qor::drive::testing {

// A folder in the system's temporary folder, removed with everything in it when the object ends.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(reinterpret_cast<std::uintptr_t>(this))))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TemporaryFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The environment of a session under test: its notices are kept.
struct RecordedEnvironment {
    explicit RecordedEnvironment(const std::filesystem::path& folder)
    {
        environment.productName = "QOR";
        environment.applicationLogPath = (folder / "QOR.log").string();
        environment.commLogFolder = (folder / "logs").string();
        environment.notify = [this](const SessionNotice& notice) { notices.push_back(notice); };
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& notice : notices)
            texts.push_back(notice.text);
        return texts;
    }

    std::vector<SessionNotice> notices;
    SessionEnvironment environment;
};

}  // namespace jov::setup::qor::drive::testing
