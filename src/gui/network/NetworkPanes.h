#pragma once

#include "framework/views/CJOVEditPane.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace jov::setup::qor {

class ConnectionEditor;

// The connection pane of a drive on a serial or CANopen network: its address (or node id), its
// baud or bit rate and, on a serial network, its line type. A changed address or rate takes
// effect in the drive after a store to non-volatile memory and a reset, which the pane says.
class CFieldbusConfigPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 876;
    enum ControlIds : int {
        IdGroup = 3818,
        IdNetworkLabel = 3831,
        IdNetworkName = 4064,
        IdAddressLabel = 3822,
        IdAddress = 3823,
        IdRateLabel = 3824,
        IdRate = 3825,
        IdRateUnits = 3826,
        IdSerialTypeLabel = 3829,
        IdSerialType = 3830,
        IdResetNote = 4208,
    };

    explicit CFieldbusConfigPane(QWidget* parent = nullptr);

    // Takes the editor (owned) and shows its settings.
    void Rebind(ConnectionEditor* editor);

    void InitControls() override;
    void UpdateControls() override;
    bool IsControlEnabled(int id) override;
    bool RequiresStore() override { return pendingReset_; }
    bool RequiresReboot() override { return pendingReset_; }
    int GetTemplateId() const override { return kTemplateId; }

    bool IsResetNoteShown() const;

private:
    ConnectionEditor* Editor() const;
    void OnAddressCommit();
    void OnRateChanged();
    void OnSerialTypeChanged();
    // "<action> Address failed." with the editor's message, which it takes.
    QString TakeAccessFailure(const char* action);
    void ShowAccessFailure(const char* action);
    void MarkPendingReset();

    QLabel* networkName_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QLabel* rateLabel_;
    QComboBox* rate_;
    QLabel* rateUnits_;
    QLabel* serialTypeLabel_;
    QComboBox* serialType_;
    QLabel* resetNote_;
    bool pendingReset_ = false;
};

// The connection pane of a drive on an Ethernet-based network: its station alias or node id and,
// where the network has them, its IPv4 address, mask and gateway.
class CIPConfigPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 874;
    enum ControlIds : int {
        IdGroup = 3818,
        IdNetworkLabel = 3831,
        IdNetworkName = 4064,
        IdAddressLabel = 382,
        IdAddress = 3823,
        IdIpLabel = 4001,
        IdIpAddress = 3358,
        IdMaskLabel = 4002,
        IdIpMask = 3360,
        IdGatewayLabel = 4003,
        IdIpGateway = 3362,
        IdResetNote = 4208,
    };

    explicit CIPConfigPane(QWidget* parent = nullptr);

    void Rebind(ConnectionEditor* editor);

    void InitControls() override;
    void UpdateControls() override;
    bool IsControlEnabled(int id) override;
    // On an EtherNet/IP network the address must be a host of the subnet its mask describes.
    bool Validate() override;
    // A changed IP address, mask or gateway acts in the drive after a store and a reset, which
    // the pane says.
    bool RequiresStore() override { return pendingReset_; }
    bool RequiresReboot() override { return pendingReset_; }
    int GetTemplateId() const override { return kTemplateId; }
    bool IsResetNoteShown() const { return !resetNote_->isHidden(); }
    // On Ethernet Powerlink: how the IP address follows from the node id, and where the program
    // reaches the drive when that is elsewhere; empty on other networks.
    QString PowerLinkNote() const;

private:
    ConnectionEditor* Editor() const;
    // The IP-address control's parameter.
    static int ParameterOf(int control);
    // Takes a whole address for the control into the editor when it differs from the editor's: as
    // it is typed (an address on the way to another), when it is committed, and the one the field
    // had when an entry is refused.
    bool TakeAddress(int control, const QString& text);

    QLabel* networkName_;
    QLabel* addressLabel_;
    QLineEdit* address_;
    QLabel* ipLabel_;
    QLineEdit* ipAddress_;
    QLabel* maskLabel_;
    QLineEdit* ipMask_;
    QLabel* gatewayLabel_;
    QLineEdit* ipGateway_;
    QLabel* powerLinkNote_;
    QLabel* resetNote_;
    bool pendingReset_ = false;
};

}  // namespace jov::setup::qor
