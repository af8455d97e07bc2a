#pragma once

#include "transfer/ClassTransfer.h"

#include <string>

namespace jov::motion::drive::config {
class CacheEditor;
}  // namespace jov::motion::drive::config

namespace jov::motion::drive::model {
class DriveConfiguration;
class CommandConfiguration;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::control {

// The drive's operating configuration: which device or input serves as position and velocity
// feedback, commutation source and the other drive-level sources; for each command configuration
// its mode, limiter, two feature bits, gain set, command and auxiliary sources and where its
// biquad stages filter; the drive options; and three switches kept in other objects.
//
// Loading decides how a drive source code becomes a source, which feedback port is an
// incremental or a serial encoder, and whether the Hall sensors serve as velocity feedback or as
// commutation source (the Hall-velocity bit and the Hall mask of the ports' commutation words).
class DriveConfigurationTransfer : public ClassTransfer {
public:
    DriveConfigurationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    // Stores both configurations and the drive-level sources, and sends the control object.
    bool ToCache(bool writeEachParameter, bool wait) override;
    // False without a configuration version and when the velocity feedback cannot be decided;
    // otherwise whether the copies differ afterwards.
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;

private:
    model::DriveConfiguration& Configuration(int copy) const;
    // The source that code stands for into drive-level slot `slot` of the selected copy.
    void LoadDriveSource(int slot, int code, int hallNumber);
    bool ReadCode(int parameter, int& code) const;
    // Makes drive-level slot 7 the Hall sensors of the port when its commutation word enables
    // exactly six Hall states.
    bool CheckAndAssignHallSensor(int port);
    // A velocity code of an encoder port whose commutation word routes the Hall sensors to the
    // velocity loop becomes the Hall sensors' code; false for a code velocity feedback cannot have.
    bool InterpretFeedbackSource(int& code);
    // Gives the Hall-velocity bit to the port the velocity feedback uses, taking it from the other.
    bool ConfigureFeedbackDevice(int kind, int code);
    void LoadConfiguration(int index);
    bool StoreConfiguration(int index);
    void LoadSecondSetFlags(model::DriveConfiguration& configuration);
    bool StoreSecondSetFlags(bool& storageChanged);
    void StoreCaptureOptions(config::CacheEditor& editor, const model::DriveConfiguration& working,
                             model::DriveConfiguration& reference);
    int FlagThreeParameter() const;
    void Report(const std::string& prefix, const char* what) const;
};

}  // namespace jov::motion::drive::transfer::control
