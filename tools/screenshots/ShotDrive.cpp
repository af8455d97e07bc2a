/*
 * Serves a simulated drive on a local UDP port and connects a session to it; forms_ is made only
 * after connecting and uploading both succeed, which is what Connected() reports.
 */
#include "ShotDrive.h"

#include "app/CQORApp.h"
#include "transfer/TransferSet.h"

#include <cstdio>
#include <string>

namespace jov::setup::qor {

ShotDrive::ShotDrive(CQORApp& app, motion::drivesim::IObjectStore& store, const char* name)
    : app_(app), served_(store, "127.0.0.1", 0)
{
    channel_.SetAddress(0x7F000001);
    channel_.SetPort(served_.server.Port());
    session_.InitPresence();
    std::string error;
    if (!session_.ConnectDrive(channel_, 1, error) || !session_.UploadFromDrive()) {
        std::fprintf(stderr, "qorshots: the %s did not connect: %s\n", name, error.c_str());
        return;
    }
    session_.SetAccessMode(mfcext::mvc::DriveSession::kReadWrite);
    forms_ = std::make_unique<FormSession>(session_);
    app_.SetCurrentFormSession(forms_.get());
}

ShotDrive::~ShotDrive()
{
    if (forms_ != nullptr) {
        // The program lets go of the pointer before its object is destroyed.
        app_.SetCurrentFormSession(nullptr);
        forms_.reset();
    }
    // Removing no controller would remove every drive's transfers.
    if (motion::host::DriveController* controller = session_.GetDriveController(); controller != nullptr)
        motion::drive::transfer::TransferSet::Remove(controller);
    session_.Disconnect();
}

}  // namespace jov::setup::qor
