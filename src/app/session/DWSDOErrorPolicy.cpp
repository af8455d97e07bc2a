#include "app/session/DWSDOErrorPolicy.h"

#include "comm/IDriveConnector.h"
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
    : DWSDOErrorPolicy(std::move(controller), environment, std::make_shared<bool>(true), {})
{}

DWSDOErrorPolicy::DWSDOErrorPolicy(DriveControllerLookup controller, const SessionEnvironment& environment,
                                   std::shared_ptr<bool> enabled, std::vector<std::int32_t> ignored)
    : controller_(std::move(controller)), environment_(environment), enabled_(std::move(enabled)),
      ignored_(std::move(ignored))
{}

std::unique_ptr<motion::host::comm::ISDOErrorPolicy> DWSDOErrorPolicy::Clone() const
{
    return std::unique_ptr<DWSDOErrorPolicy>(new DWSDOErrorPolicy(controller_, environment_, enabled_, ignored_));
}

void DWSDOErrorPolicy::HandleError(const motion::fieldbus::SDORequestList& failed)
{
    if (handling.exchange(true))
        return;
    if (*enabled_) {
        for (const auto& request : failed) {
            if (request == nullptr || std::find(ignored_.begin(), ignored_.end(), request->status) != ignored_.end())
                continue;
            motion::host::DriveController* controller = controller_();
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
            environment_.Notify(kDisconnectText, SessionNotice::Icon::None);
            connector->Disconnect();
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
