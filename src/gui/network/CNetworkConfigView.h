#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/IDriveMonitor.h"
#include "framework/views/CJOVSetupView.h"

#include <QPointer>

class QVBoxLayout;

namespace jov::setup::qor {

class CCANConfigPane;
class CCANModeConfigPane;
class CFieldbusConfigPane;
class CIPConfigPane;

// The form "Network Station Settings": the drive's own network identity, in the pane of its kind
// of network (serial and CANopen networks, or Ethernet-based ones), and, on networks that carry
// CANopen settings, the initial mode of operation and, on CANopen itself, node guarding.
//
// As a drive monitor it gives its panes fresh editors whenever the drive's state is refreshed, so
// that they never edit the data of a drive that has gone.
class CNetworkConfigView : public mfcext::mvc::CJOVSetupView, public mfcext::mvc::IDriveMonitor {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::NetworkStationSettings;
    static constexpr int kDialogId = 1062;

    explicit CNetworkConfigView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CNetworkConfigView() override;

    void InitView() override;
    bool CanStayWithScope() override { return false; }
    void OnPanesDetached() override;
    void OnPanesReverted() override;

    mfcext::mvc::DriveSession* GetSession() const override;
    void StopMonitoring() override {}
    void Monitor(bool on) override;

    // The panes the drive's network has; null for those it has not.
    CFieldbusConfigPane* FieldbusPane() const;
    CIPConfigPane* IpPane() const;
    CCANModeConfigPane* ModePane() const;
    CCANConfigPane* NodeGuardPane() const;

private:
    void Unsubscribe();
    // New editors of the view's session for the panes there are.
    void BindEditors();

    QVBoxLayout* column_;
    QPointer<CFieldbusConfigPane> fieldbusPane_;
    QPointer<CIPConfigPane> ipPane_;
    QPointer<CCANModeConfigPane> modePane_;
    QPointer<CCANConfigPane> nodeGuardPane_;
    bool subscribed_ = false;
};

}  // namespace jov::setup::qor
