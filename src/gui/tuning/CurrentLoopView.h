#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/tuning/GainsSync.h"

#include <QPointer>

#include <memory>

class QGroupBox;

namespace jov::setup::qor {

class CurrentLoopPage;
class FluxLoopPage;

// The form "Current Loop": the torque-loop gains and, for an induction motor, the flux-loop gains
// and the field-weakening speed, each on a slider. The gains are kept in step with the drive every
// 500 ms while editing is allowed, so that a gain moved on a slider reaches the drive at once.
class CurrentLoopView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::CurrentLoop;
    static constexpr int kDialogId = 225;
    enum ControlIds : int {
        IdInfo = 3819,
        IdCurrentGroup = 4500,
        IdCurrentPlaceholder = 3802,
        IdFluxGroup = 4496,
        IdFluxPlaceholder = 3803,
    };

    explicit CurrentLoopView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CurrentLoopView() override;

    void InitView() override;
    void ApplyPanes() override;

    CurrentLoopPage* currentPage() const;
    FluxLoopPage* fluxPage() const;
    GainsSync* sync() const { return sync_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Not once its drive went away while it was open: nothing it shows can reach the drive.
    bool IsEditable() override { return sync_ == nullptr || !sync_->IsLost(); }

private:
    SyncOutcome SyncWithDrive();
    void OnSynced();
    void OnDriveLost();

    QGroupBox* fluxGroup_;
    QPointer<CurrentLoopPage> currentPage_;
    QPointer<FluxLoopPage> fluxPage_;
    std::unique_ptr<GainsSync> sync_;
};

}  // namespace jov::setup::qor
