#include "app/session/DWSDOErrorPolicy.h"

#include "channel/StatusClass.h"
#include "comm/IDriveConnector.h"
#include "comm/StatusTexts.h"
#include "config/cache/IDriveReporter.h"
#include "control/controller/DriveController.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace jov::setup::qor::drive {

namespace {

std::atomic<bool> handling{false};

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
    if (handling.exchange(true))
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
    handling = false;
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
