#pragma once

// A host session connected to a simulated catalogue drive served on UDP, with its notices recorded
// and its application and communication logs in a temporary folder.

#include "app/session/HostDriveSession.h"
#include "control/ControlTestSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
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
        // A drive's worker may report while the test thread reads the notices (a live read's
        // failure disconnects from the worker).
        environment.notify = [this](const SessionNotice& notice) {
            const std::lock_guard lock(mutex);
            notices.push_back(notice);
        };
    }
    std::vector<std::string> Texts() const
    {
        const std::lock_guard lock(mutex);
        std::vector<std::string> texts;
        for (const auto& notice : notices)
            texts.push_back(notice.text);
        return texts;
    }

    mutable std::mutex mutex;
    std::vector<SessionNotice> notices;
    SessionEnvironment environment;
};

}  // namespace jov::setup::qor::drive::testing

#include "app/session/ISessionShell.h"
#include "app/session/SessionOperations.h"

#include <deque>
#include <functional>

namespace jov::setup::qor::drive::testing {

// A user interface that answers in place of the user and remembers what it was shown.
class RecordingShell : public mfcext::mvc::ISessionShell {
public:
    int MessageBox(const std::string& text, Buttons, Icon, const std::string& = {}) override
    {
        boxes.push_back(text);
        if (answers.empty())
            return kOk;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowWaitDialog(const std::string& what) override
    {
        waits.push_back(what);
        ++openWaitDialogs;
    }
    void CloseWaitDialog() override { --openWaitDialogs; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    std::string AskSaveProjectFile(const std::string&) override { return saveFile; }
    void AddRecentFile(const std::string& path) override { recentFiles.push_back(path); }
    void SetMainTitle(const std::string& title) override { mainTitle = title; }
    void StoreLastProjectFolder(const std::string& folder) override { lastProjectFolder = folder; }
    void NotifyDetached(mfcext::mvc::DriveSession*) override { ++detached; }
    void RefreshSubscribers(mfcext::mvc::DriveSession*) override { ++refreshed; }
    bool SaveModifiedDocuments(bool, bool& anyModified) override
    {
        anyModified = !modifiedDocuments.empty();
        for (const std::string& title : modifiedDocuments) {
            savedDocuments.push_back(title);
            if (!documentsAgree)
                return false;
        }
        return true;
    }
    void CloseAllDocuments() override
    {
        ++closedAll;
        modifiedDocuments.clear();
    }
    SaveAnswer AskSessionSave(const SaveQuestion& question, const std::vector<std::string>&) override
    {
        questions.push_back(question);
        return saveAnswer;
    }

    std::deque<int> answers;
    std::vector<std::string> boxes;
    std::vector<std::string> waits;
    int openWaitDialogs = 0;
    std::string saveFile;
    std::vector<std::string> recentFiles;
    std::string mainTitle;
    std::string lastProjectFolder;
    int detached = 0;
    int refreshed = 0;
    std::vector<std::string> modifiedDocuments;
    std::vector<std::string> savedDocuments;
    bool documentsAgree = true;
    int closedAll = 0;
    std::vector<SaveQuestion> questions;
    SaveAnswer saveAnswer;
};

// The application's operations with a connect that makes a host session, connects it to the
// channel and uploads the drive's configuration.
class ConnectingOperations : public mfcext::mvc::SessionOperations {
public:
    ConnectingOperations(RecordingShell& shell, const SessionEnvironment& environment)
        : SessionOperations(shell), environment_(environment)
    {}

    void SetChannel(motion::fieldbus::Channel* channel) { channel_ = channel; }
    bool DoConnect() override
    {
        if (GetSession() == nullptr) {
            auto session = std::make_unique<HostDriveSession>(environment_);
            session->InitPresence();
            SetSession(std::move(session));
        }
        auto& session = static_cast<HostDriveSession&>(*GetSession());
        std::string error;
        if (channel_ == nullptr || !session.ConnectDrive(*channel_, 1, error))
            return false;
        session.SetAccessMode(mfcext::mvc::DriveSession::kReadWrite);
        return session.UploadFromDrive();
    }

protected:
    std::unique_ptr<mfcext::mvc::DriveSession> CreateSession() override
    {
        return std::make_unique<HostDriveSession>(environment_);
    }

private:
    const SessionEnvironment& environment_;
    motion::fieldbus::Channel* channel_ = nullptr;
};

}  // namespace jov::setup::qor::drive::testing
