#pragma once

#include "framework/FormTemplateIds.h"
#include "framework/views/CJOVSetupView.h"

#include <QString>

class QComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace jov::setup::qor {

// The form "Drive Settings": the drive's name, whether the second gain set and the second
// configuration are enabled, network or stand-alone operation, the Ethernet protocol of
// PowerLink-capable drives and, under "Advanced", the PWM switching frequency. Applying its
// changes on a connected drive needs a store to non-volatile memory and a drive reset.
//
// Each setting lives in the working drive model of its parameter group; a group whose transfer
// this build does not have leaves its controls disabled and is not applied.
class CDriveSettingsView : public mfcext::mvc::CJOVSetupView {
    Q_OBJECT
public:
    static constexpr int kTemplateId = mfcext::mvc::form::DriveSettings;
    static constexpr int kDialogId = 868;
    enum ControlIds : int {
        IdName = 1490,
        IdSecondGainSet = 3786,
        IdSecondConfiguration = 3788,
        IdNetworkMode = 3849,
        IdStandAlone = 3851,
        IdOperationGroup = 3853,
        IdProtocol = 3999,
        IdProtocolGroup = 4000,
        IdFrequencyGroup = 4196,
        IdFrequency = 4200,
        IdAdvanced = 4203,
        IdFrequencyNote = 4206,
    };
    // Frequency codes of the servo timing's PWM configuration, and the step between them.
    static constexpr int kHiddenFrequencyCode = 5;
    static constexpr double kFrequencyStep = 20000.0;

    explicit CDriveSettingsView(mfcext::mvc::IFormSession* session = nullptr, QWidget* parent = nullptr);

    void InitView() override;
    // The refresh: every setting from the working model (the frequency from the reference).
    void UpdateTitleAndControls() override;
    bool Validate() override;
    void Apply() override;
    void DiscardChanges() override;
    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return true; }
    bool CanStayWithScope() override { return false; }
    bool IsControlEditable(int id) override;

    // The code of the frequency list's present choice, -1 for none.
    int FrequencySelection() const;
    int InitialFrequencyCode() const { return initialCode_; }
    bool IsFrequencyNoteShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildFrequencyList();
    void UpdateFrequencyNote();
    void ShowAdvanced();
    // Reads the controls into the data and marks the view by whether anything differs from the
    // saved copies.
    void UpdateFromControls();
    void SaveCopies();
    void ShowData();
    int ProtocolIndex() const;
    bool HiddenFeatures() const;
    bool HasGroup(int transfer) const;

    QLineEdit* name_;
    QCheckBox* secondConfiguration_;
    QCheckBox* secondGainSet_;
    QGroupBox* operationGroup_;
    QRadioButton* networkMode_;
    QRadioButton* standAlone_;
    QGroupBox* protocolGroup_;
    QComboBox* protocol_;
    QCheckBox* advanced_;
    QGroupBox* frequencyGroup_;
    QComboBox* frequency_;
    QLabel* frequencyNote_;
    QString networkCaption_;

    struct Settings {
        QString name;
        bool secondConfiguration = false;
        bool secondGainSet = false;
        int operationMode = 0;
        int protocol = -1;
        bool operator==(const Settings&) const = default;
    };
    Settings data_;
    Settings saved_;
    int networkKind_ = 0;
    double defaultFrequency_ = 0.0;
    double presentFrequency_ = 0.0;
    int initialCode_ = -1;
    bool refreshing_ = false;
};

}  // namespace jov::setup::qor
