#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVEditView.h"

#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace jov::setup::qor {

class HomeHardStopPane;
class HomingEditor;

// The form "Home": the homing speeds, acceleration and home position, and the homing method
// chosen by its options (index pulse, home-switch edge, limit switch, direction), with a picture
// of the method they give. Drives from protocol-version index 23 on also home to a hard stop,
// whose detection the hard-stop pane sets.
class CHomingParametersPage : public mfcext::mvc::CJOVEditView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::Home;
    static constexpr int kDialogId = 394;
    enum ControlIds : int {
        IdFastVelocity = 2732,
        IdFastUnits = 2735,
        IdSlowVelocity = 1145,
        IdSlowUnits = 2736,
        IdAcceleration = 1192,
        IdAccelerationUnits = 1576,
        IdHomePosition = 1188,
        IdHomePositionUnits = 2710,
        IdIndex = 1735,
        IdHomeSwitch = 2784,
        IdLimitSwitch = 1233,
        IdDirection = 1253,
        IdPicture = 2744,
        IdHardStop = 4603,
        IdHardStopFrame = 4604,
    };
    // The picture of a method that has none.
    static constexpr int kNoMethodPicture = 487;
    // The first protocol-version index with hard-stop homing.
    static constexpr int kFirstHardStopVersion = 23;

    explicit CHomingParametersPage(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);
    ~CHomingParametersPage() override;

    void OnInitialUpdate() override;
    void InitView() override;
    void UpdateTitleAndControls() override;
    // Refuses an invalid method, and any apply while the drive homes or detects its phase.
    bool Validate() override;
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    bool IsControlEditable(int id) override;
    void DropEdits() override;

    HomingEditor* Editor() const;
    HomeHardStopPane* HardStopPane() const;
    bool IsHardStopShown() const;
    // Whether the hard-stop pane has a way of detecting the stop checked.
    bool IsHardStopDetected() const;
    // The picture resource of the method shown; 0 for none.
    int PictureId() const { return picture_; }
    // What the picture box says of the method.
    QString PictureText() const;
    // The picture resource of a method (and direction); 0 when the table has none.
    static int MethodPicture(int method, int direction);

protected:
    bool event(QEvent* event) override;

private:
    void OnHardStopClicked();
    void ShowHardStopPane(bool shown);
    void UpdatePicture();
    QString NoMethodText(int direction) const;
    void ShowValue(int param, int control);
    void EnableMethodOptions();

    QCheckBox* index_;
    QCheckBox* hardStopBox_;
    QGroupBox* hardStopFrame_;
    QVBoxLayout* hardStopPlace_;
    QLabel* pictureLabel_;
    QPointer<HomeHardStopPane> hardStop_;
    int picture_ = 0;
    int version_ = -1;
};

}  // namespace jov::setup::qor
