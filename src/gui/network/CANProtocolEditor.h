#pragma once

#include "framework/editors/TransferEditor.h"
#include "transfer/TransferGroups.h"

namespace jov::motion::drive::model {
class CANopenSettings;
}

namespace jov::setup::qor {

// The data editor of the CAN protocol settings of the network form: the initial mode of operation
// (CANopen object 0x6060) with the period of the cyclic modes, and the node-guarding settings
// (guard time and lifetime factor, on CANopen networks only), edited in the working drive model
// and applied through the CANopen parameter group.
class CANProtocolEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kInitialMode = 0, kCyclicPeriod = 1, kGuardTime = 2, kLifetimeFactor = 3 };
    // The protocol-version index from which guard time and lifetime factor have objects of their own.
    static constexpr int kOwnObjectsVersion = 9;
    static constexpr int kConfig1Mode = 222;

    explicit CANProtocolEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override;
    int GetTransferIndex(int /*id*/) override { return motion::drive::transfer::kCANOpenGroup; }
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    // The guard time's range comes in seconds and is shown in milliseconds.
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;

    // The drive's protocol-version index, -1 without one.
    int ProtocolIndex() const;

private:
    motion::drive::model::CANopenSettings* settings_ = nullptr;
};

}  // namespace jov::setup::qor
