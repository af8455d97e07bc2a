#include "app/session/DWSDOErrorPolicy.h"

#include "channel/StatusClass.h"
#include "comm/IDriveConnector.h"
#include "comm/StatusTexts.h"
#include "config/cache/IDriveReporter.h"
#include "control/controller/DriveController.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace jov::setup::qor::drive {

namespace {

// One failure is handled at a time. A request failing on another thread meanwhile waits until that
// handling has ended, so that its caller learns of the failure only once the connection is what the
// failure made of it (broken, or kept for a refused write): a halt that fails as the link is given
// up is then told as not reaching the drive, not as refused by it. The wait is bounded, as the
// handling may be closing a link whose own threads fail their requests meanwhile. A failure on the
// handling's own thread (the disconnect's requests) is left to the handling under way.
std::mutex handlingMutex;
std::condition_variable handlingEnded;
bool handlingBusy = false;
thread_local bool handlingHere = false;
constexpr std::chrono::seconds kLongestHandlingWait{2};

// Holds the handling for one thread and lets the waiting ones go when it ends.
class HandlingTurn {
public:
    HandlingTurn()
    {
        if (handlingHere)
            return;
        std::unique_lock lock(handlingMutex);
        if (!handlingEnded.wait_for(lock, kLongestHandlingWait, [] { return !handlingBusy; }))
            return;
        handlingBusy = true;
        handlingHere = true;
        held_ = true;
    }
    ~HandlingTurn()
    {
        if (!held_)
            return;
        handlingHere = false;
        {
            const std::lock_guard lock(handlingMutex);
            handlingBusy = false;
        }
        handlingEnded.notify_all();
    }
    HandlingTurn(const HandlingTurn&) = delete;
    HandlingTurn& operator=(const HandlingTurn&) = delete;
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

constexpr const char* kDisconnectText =
    "Failed data exchange. Disconnecting:\nHost is no longer synchronized with the drive.";

}  // namespace

DWSDOErrorPolicy::DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment)
    : DWSDOErrorPolicy(std::move(controller), environment, std::make_shared<Shared>(), {})
{}

DWSDOErrorPolicy::DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment,
                                   std::shared_ptr<Shared> shared, std::vector<std::int32_t> ignored)
    : controller_(std::move(controller)), environment_(environment), shared_(std::move(shared)),
      ignored_(std::move(ignored))
{}

std::unique_ptr<motion::host::comm::ISDOErrorPolicy> DWSDOErrorPolicy::Clone() const
{
    return std::unique_ptr<DWSDOErrorPolicy>(new DWSDOErrorPolicy(controller_, environment_, shared_, ignored_));
}

void DWSDOErrorPolicy::AnswerRefusals(bool answer)
{
    shared_->answering = std::max(0, shared_->answering + (answer ? 1 : -1));
}

bool DWSDOErrorPolicy::IsRefusedWrite(const motion::fieldbus::SDORequest& request)
{
    namespace status = motion::fieldbus::status_class;
    if (request.isRead || request.skipped)
        return false;
    switch (request.status) {
        case status::NoWriteAccess:
        case status::CannotWriteParameter:
        case status::DataInvalid:
        case status::ApplicationError: return true;
        default: return false;
    }
}

void DWSDOErrorPolicy::HandleError(const motion::fieldbus::SDORequestList& failed)
{
    const HandlingTurn turn;
    if (!turn.Held())
        return;
    if (shared_->enabled) {
        for (const auto& request : failed) {
            if (request == nullptr || std::find(ignored_.begin(), ignored_.end(), request->status) != ignored_.end())
                continue;
            motion::host::DriveController* controller = controller_();
            if (shared_->answering > 0 && IsRefusedWrite(*request)) {
                std::string refusal =
                    "object " + std::to_string(request->objectId) + ", parameter " +
                    std::to_string(request->parameterId) + " (" +
                    std::string(motion::host::comm::SdoStatusTexts[static_cast<std::size_t>(request->status)]) + ")";
                if (motion::drive::IDriveReporter* reporter =
                        controller != nullptr ? controller->GetReporter() : nullptr)
                    reporter->Report("Session", "The drive refused writing " + refusal + "; the connection is kept.",
                                     motion::drive::IDriveReporter::kInfo);
                shared_->refusals.push_back(std::move(refusal));
                continue;
            }
            motion::drive::IDriveConnector* connector =
                controller != nullptr ? controller->GetActiveConnector(1) : nullptr;
            if (connector == nullptr)
                continue;
            // The log tells which request the connection was broken on.
            if (motion::drive::IDriveReporter* reporter = controller->GetReporter())
                reporter->Report("Session",
                                 std::string("Lost the drive: ") + (request->isRead ? "reading" : "writing") +
                                     " parameter ( " + std::to_string(request->objectId) + "," +
                                     std::to_string(request->parameterId) + " ) failed with status " +
                                     std::to_string(request->status) + "; disconnected.",
                                 motion::drive::IDriveReporter::kInfo);
            // Closed before it is said: whatever shows the notice (a question still open) finds
            // the drive gone.
            connector->Disconnect();
            environment_.Notify(kDisconnectText, SessionNotice::Icon::None);
        }
    }
}

void DWSDOErrorPolicy::Ignore(std::int32_t status)
{
    if (std::find(ignored_.begin(), ignored_.end(), status) == ignored_.end())
        ignored_.push_back(status);
}

void DWSDOErrorPolicy::ClearIgnored()
{
    ignored_.clear();
}

}  // namespace jov::setup::qor::drive
