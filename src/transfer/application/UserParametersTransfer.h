#pragma once

#include "transfer/ClassTransfer.h"

#include <string>

namespace jov::motion::drive::model {
struct UserParameters;
}

namespace jov::motion::drive::transfer::application {

// The names the user gives the drive and its firmware: object 37 below protocol index 15, the
// user storage record up to 25 (31 ASCII characters each), the shared record from 26 (62 bytes of
// UTF-8 each).
class UserParametersTransfer : public ClassTransfer {
public:
    UserParametersTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    // The names travel with the storage records or object 37 when they are stored; reading them
    // from the drive is left to those.
    bool Exchange(bool) override { return false; }
    // The stored record whose absence names the drive "Drive Name".
    static constexpr int kStoredNameKey = 1075;
    void Sync() override;

protected:
    void NoStoredData(int key, int index) override;

private:
    using Text = std::string model::UserParameters::*;
    model::UserParameters& Texts(int copy) const;
    bool StoreText(int parameter, Text text);
};

}  // namespace jov::motion::drive::transfer::application
