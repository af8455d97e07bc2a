#include "app/session/DWSDOErrorPolicy.h"

#include "app/session/HostDriveSession.h"
#include "comm/IDriveConnector.h"
#include "control/controller/DriveController.h"

#include <algorithm>
#include <atomic>

namespace jov::setup::qor::drive {

namespace {

std::atomic<bool> handling{false};

constexpr const char* kDisconnectText =
    "Failed data exchange. Disconnecting:\nHost is no longer synchronized with the drive.";

}  // namespace

DWSDOErrorPolicy::DWSDOErrorPolicy(HostDriveSession& session)
    : DWSDOErrorPolicy(session, std::make_shared<bool>(true), {})
{}

DWSDOErrorPolicy::DWSDOErrorPolicy(HostDriveSession& session, std::shared_ptr<bool> enabled,
                                   std::vector<std::int32_t> ignored)
    : session_(session), enabled_(std::move(enabled)), ignored_(std::move(ignored))
{}

std::unique_ptr<motion::host::comm::ISDOErrorPolicy> DWSDOErrorPolicy::Clone() const
{
    return std::unique_ptr<DWSDOErrorPolicy>(new DWSDOErrorPolicy(session_, enabled_, ignored_));
}

void DWSDOErrorPolicy::HandleError(const motion::fieldbus::SDORequestList& failed)
{
    if (handling.exchange(true))
        return;
    if (*enabled_) {
        for (const auto& request : failed) {
            if (request == nullptr || std::find(ignored_.begin(), ignored_.end(), request->status) != ignored_.end())
                continue;
            motion::host::DriveController* controller = session_.ExistingDriveController();
            motion::drive::IDriveConnector* connector =
                controller != nullptr ? controller->GetActiveConnector(1) : nullptr;
            if (connector == nullptr)
                continue;
            session_.Environment().Notify(kDisconnectText, SessionNotice::Icon::None);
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
