#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/tuning/GainsSync.h"

#include <QPointer>

#include <memory>

namespace jov::setup::qor {

class PositionLoopPage;
class PositionStatusPage;
class VelocityLoopPage;

// The form of one of the drive's two gain sets: its velocity and position gains on sliders and the
// position status with the preset. While editing is allowed, the gains and the measured and target
// positions are kept in step with the drive every 500 ms.
class GainSetView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kDialogId = 817;
    enum ControlIds : int {
        IdInfo = 3819,
        IdVelocityGroup = 4505,
        IdPositionGroup = 4506,
        IdStatusGroup = 4509,
        IdVelocityPlaceholder = 4513,
        IdPositionPlaceholder = 4515,
        IdStatusPlaceholder = 4517,
    };

    ~GainSetView() override;

    void InitView() override;
    void ApplyPanes() override;

    int gainSetNumber() const { return number_; }
    VelocityLoopPage* velocityPage() const;
    PositionLoopPage* positionPage() const;
    PositionStatusPage* statusPage() const;
    GainsSync* sync() const { return sync_.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Not once its drive went away while it was open: nothing it shows can reach the drive.
    bool IsEditable() override { return sync_ == nullptr || !sync_->IsLost(); }
    GainSetView(int templateId, int number, const QString& title, mfcext::mvc::IFormSession* session, QWidget* parent);

private:
    SyncOutcome SyncWithDrive();
    void OnSynced();
    void OnDriveLost();

    int number_;
    QString title_;
    QPointer<VelocityLoopPage> velocityPage_;
    QPointer<PositionLoopPage> positionPage_;
    QPointer<PositionStatusPage> statusPage_;
    std::unique_ptr<GainsSync> sync_;
};

class GainSet0View : public GainSetView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::GainSet0;
    explicit GainSet0View(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
};

class GainSet1View : public GainSetView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::GainSet1;
    explicit GainSet1View(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
};

}  // namespace jov::setup::qor
