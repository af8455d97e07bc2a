#pragma once

#include "framework/views/CJOVEditPane.h"

#include <QPointer>

#include <array>
#include <memory>

class QButtonGroup;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace jov::mfcext::mvc {
class IFormSession;
class TransferEditor;
}  // namespace jov::mfcext::mvc
namespace jov::motion::drive::model {
class CommandConfiguration;
class DriveConfiguration;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

class AISigCnvEditor;
class AISigCnvEditor_Feedback_Tachometer;
class AI_TransferEditor_Feedback_Interface;
class AI_TransferEditor_Feedback_MotorParameters;

// The embedded pane of a command or feedback source: it works on the drive configuration (and,
// for a command source, the command configuration) its host view gives it, and can give up the
// source it assigned.
class CCSConfigPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    using CJOVEditPane::CJOVEditPane;
    void SetDriveConfiguration(motion::drive::model::DriveConfiguration* configuration) { drive_ = configuration; }
    void SetCommandConfiguration(motion::drive::model::CommandConfiguration* configuration)
    {
        command_ = configuration;
    }
    virtual void ReleaseSource() = 0;
    virtual bool HasSource() { return true; }

protected:
    motion::drive::model::DriveConfiguration* drive_ = nullptr;
    motion::drive::model::CommandConfiguration* command_ = nullptr;
};

// Scale, offset, deadband (command inputs), measured voltage and scaled value of one analog input,
// shown through a signal-conversion editor that the holding dialog owns.
class AIConfigPane : public mfcext::mvc::CJOVEditPane {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdScaleLabel = 3650,
        IdScale = 3151,
        IdScaleUnits = 3194,
        IdOffsetLabel = 3652,
        IdOffset = 1831,
        IdOffsetUnits = 3654,
        IdDeadbandLabel = 3566,
        IdDeadband = 3154,
        IdDeadbandUnits = 3567,
        IdMeasuredLabel = 3655,
        IdMeasured = 3155,
        IdMeasuredUnits = 3657,
        IdScaledLabel = 3659,
        IdScaled = 3157,
        IdScaledUnits = 3660,
    };

    // A command pane (template 1157) has the deadband row; a sensor pane (1166) has not.
    AIConfigPane(mfcext::mvc::IFormSession& session, bool command, QWidget* parent = nullptr);

    void SetEditor(AISigCnvEditor* editor, bool editingAllowed);
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return command_ ? 1157 : 1166; }
    void InitControls() override { UpdateControls(); }
    void UpdateControls() override;
    // The deadband cannot be typed where the drive only reads it out.
    bool IsControlEnabled(int id) override;
    bool Validate() override { return true; }
    bool Apply() override { return true; }
    // The measured voltage and the scaled value again (the refresh timer).
    void ShowMeasured();

private:
    void ShowParameter(int id, const char* format, int label, int value, int units);

    mfcext::mvc::IFormSession& session_;
    bool command_;
    bool editingAllowed_ = false;
};

// The settings of an analog feedback device: resolution (volts per unit), polarity and offset,
// checked and stored when the holding view applies.
class AI_ConfigPane_Feedback_Settings : public CCSConfigPane {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdResolutionLabel = 4229,
        IdResolution = 4230,
        IdResolutionUnits = 4231,
        IdPolarityLabel = 4232,
        IdPolarity = 4233,
        IdOffsetLabel = 4312,
        IdOffset = 4313,
        IdOffsetUnits = 4314,
    };
    static constexpr double kMaxOffsetVolts = 10.0;

    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return templateId_; }
    void InitControls() override;
    void UpdateControls() override;
    // Checks the settings and writes them into the working model; then stores the group.
    bool Apply() override;
    // The check and the write into the working model alone; false, with an error box, at the
    // first setting refused.
    virtual bool StoreSettings();
    void ReleaseSource() override {}

protected:
    AI_ConfigPane_Feedback_Settings(mfcext::mvc::IFormSession& session, int templateId, int use, int input,
                                    const QString& resolutionUnits, QWidget* parent);
    virtual std::unique_ptr<mfcext::mvc::TransferEditor> createEditor() = 0;
    AI_TransferEditor_Feedback_Interface* FeedbackEditor() const;
    // The resolution typed and accepted by the last StoreSettings (volts per unit).
    double StoredResolution() const { return storedResolution_; }
    // An error box; false.
    bool Fail(const QString& text) const;
    // The rows of the settings, for the rows of a device's own.
    QGridLayout* Rows() const { return rows_; }

    mfcext::mvc::IFormSession& session_;
    int templateId_;
    int use_;
    int input_;

private:
    void OnResolutionCommit();
    void OnOffsetCommit();

    QGridLayout* rows_;
    double storedResolution_ = 0.0;
};

// A tachometer: the base settings and a deadband.
class AI_ConfigPane_Feedback_Settings_Tachometer : public AI_ConfigPane_Feedback_Settings {
    Q_OBJECT
public:
    enum ControlIds : int { IdDeadbandLabel = 4242, IdDeadband = 4243, IdDeadbandUnits = 4244 };
    static constexpr double kMaxDeadbandMillivolts = 10000.0;

    AI_ConfigPane_Feedback_Settings_Tachometer(mfcext::mvc::IFormSession& session, int use, int input,
                                               QWidget* parent = nullptr);
    void UpdateControls() override;
    // The deadband cannot be typed where the drive only reads it out.
    bool IsControlEnabled(int id) override;

protected:
    std::unique_ptr<mfcext::mvc::TransferEditor> createEditor() override;

private:
    void OnDeadbandCommit();
};

// A potentiometer: the base settings and the bits of the input's ADC, with the counts per volt
// they give. The pane makes the model's entry of the potentiometer when it opens.
class AI_ConfigPane_Feedback_Settings_Potentiometer : public AI_ConfigPane_Feedback_Settings {
    Q_OBJECT
public:
    enum ControlIds : int { IdAdcLabel = 4315, IdAdc = 4316, IdAdcUnits = 4317, IdCountsPerVolt = 4318 };

    void InitControls() override;
    void UpdateControls() override;
    // The ADC's bits, then the base settings, then the counts per unit they give.
    bool StoreSettings() override;

protected:
    AI_ConfigPane_Feedback_Settings_Potentiometer(mfcext::mvc::IFormSession& session, int templateId, int use,
                                                  int input, int type, const QString& resolutionUnits, QWidget* parent);
    std::unique_ptr<mfcext::mvc::TransferEditor> createEditor() override;
    AI_TransferEditor_Feedback_MotorParameters* PotentiometerEditor() const;

private:
    void ShowCountsPerVolt(int bits);

    int type_;
};

class AI_ConfigPane_Feedback_Settings_Potentiometer_Lin : public AI_ConfigPane_Feedback_Settings_Potentiometer {
    Q_OBJECT
public:
    AI_ConfigPane_Feedback_Settings_Potentiometer_Lin(mfcext::mvc::IFormSession& session, int use, int input,
                                                      QWidget* parent = nullptr);
};

// A rotary potentiometer adds rollover and the span of volts it gives over a turn: a limit typed
// beyond the other pushes the other 20 V away, within -10 to 10 V.
class AI_ConfigPane_Feedback_Settings_Potentiometer_Rot : public AI_ConfigPane_Feedback_Settings_Potentiometer {
    Q_OBJECT
public:
    enum ControlIds : int {
        IdRolloverLabel = 4234,
        IdRollover = 4235,
        IdMaxLabel = 4236,
        IdMax = 4237,
        IdMaxUnits = 4238,
        IdMinLabel = 4239,
        IdMin = 4240,
        IdMinUnits = 4241,
    };
    static constexpr double kLimitVolts = 10.0;
    static constexpr double kSpanVolts = 20.0;

    AI_ConfigPane_Feedback_Settings_Potentiometer_Rot(mfcext::mvc::IFormSession& session, int use, int input,
                                                      QWidget* parent = nullptr);
    void UpdateControls() override;
    bool StoreSettings() override;

private:
    void OnLimitCommit(bool maximum);
    void ShowLimits();

    double minimum_ = 0.0;
    double maximum_ = 0.0;
};

// Counts per volt of an ADC of `bits` bits over the +-10 V range: round(2^bits / 20).
int CountsPerVolt(int bits);

// The choice of the analog input that serves a purpose, with the radio buttons "Analog Input 1"
// to "Analog Input 4": inputs another purpose uses are disabled and named by that purpose.
class AI_Dialog : public CCSConfigPane {
    Q_OBJECT
public:
    enum ControlIds : int { IdGroup = 4273, IdInput1 = 4274, IdInput4 = 4277 };
    // Purposes: 1 and 2 command source of configuration 0 or 1, 3 position and 4 velocity
    // feedback, 5 current limit, 6 motor temperature, 7 motor feedback.
    enum Use : int {
        kNone = 0,
        kCommand0 = 1,
        kCommand1 = 2,
        kPositionFeedback = 3,
        kVelocityFeedback = 4,
        kCurrentLimit = 5,
        kMotorTemperature = 6,
        kMotorFeedback = 7
    };

    bool Validate() override;
    bool HasSource() override { return selected_ >= 0; }
    void UpdateControls() override { RefreshInputs(); }
    int SelectedInput() const { return selected_; }
    // 0 without an input, else 20 + the input.
    int GetSelectedSourceCode() const { return selected_ < 0 ? 0 : 20 + selected_; }
    QRadioButton* InputButton(int input) const { return buttons_[static_cast<std::size_t>(input)]; }
    void RefreshInputs();
    // Each input's caption says again what it feeds now ("Analog Input 1" when nothing), as after
    // another loop took or gave up an input; choices and selection stay.
    void RefreshCaptions();

protected:
    AI_Dialog(mfcext::mvc::IFormSession& session, int use, QWidget* parent);
    virtual bool IsAssignedToThisUse(int code, int configuration) const;
    virtual void RebuildPane() = 0;
    // The resource the input feeds and its text; the configuration the description is for.
    virtual int DescribeInput(int input, int& code, QString& text) const = 0;
    void OnInputClicked(int input);
    void SelectInput(int input);
    // The caption of an input the drive has: what it feeds, else its name.
    QString CaptionOf(int input, const QString& described) const;
    // Tells the holding view its data changed.
    void NotifyParentModified();
    QVBoxLayout* Body() const { return body_; }

    mfcext::mvc::IFormSession& session_;
    int use_;
    int selected_ = -1;

private:
    std::array<QRadioButton*, 4> buttons_{};
    QButtonGroup* group_;
    QVBoxLayout* body_;
};

// An analog input as command source, current limit, motor temperature or motor feedback, with its
// signal-conversion pane; the measured values are refreshed every 500 ms while a drive is
// connected.
class AI_Dialog_Sensor : public AI_Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 547;
    static constexpr int kRefreshMs = 500;

    AI_Dialog_Sensor(mfcext::mvc::IFormSession& session, int use, QWidget* parent = nullptr);
    ~AI_Dialog_Sensor() override;

    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    bool Apply() override;
    void OnDetached() override;
    void ReleaseSource() override;
    AIConfigPane* ConfigPane() const { return pane_; }
    AISigCnvEditor* SignalEditor() const { return editor_.get(); }

protected:
    void RebuildPane() override;
    int DescribeInput(int input, int& code, QString& text) const override;

private:
    void AssignSelected();
    void ProduceEditor();
    void OnRefresh();

    std::unique_ptr<AISigCnvEditor> editor_;
    QPointer<AIConfigPane> pane_;
    QTimer* timer_;
};

// An analog input as position or velocity feedback: the device type ("Tachometer" for the
// velocity feedback) and its settings pane, or "Same as ... feedback device." when the other
// feedback uses the same input and type.
class AI_Dialog_Feedback : public AI_Dialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 548;
    enum ControlIds : int { IdTypeLabel = 4227, IdType = 4228, IdSameAs = 4334 };
    static constexpr int kTachometer = 103;

    AI_Dialog_Feedback(mfcext::mvc::IFormSession& session, int use, int otherInput, int otherType,
                       QWidget* parent = nullptr);

    bool RequiresStore() override { return true; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return kTemplateId; }
    void InitControls() override;
    bool Validate() override;
    bool Apply() override;
    // Why the settings pane's apply failed.
    QString TakeApplyFailure() override;
    void ReleaseSource() override;
    void OnDetached() override;
    void SetOtherFeedback(int input, int type);
    int SelectedType() const { return type_; }
    AI_ConfigPane_Feedback_Settings* SettingsPane() const { return settings_; }

protected:
    void RebuildPane() override;
    int DescribeInput(int input, int& code, QString& text) const override;

private:
    void FillTypes();
    void RebuildSettingsPane();
    void DestroySettingsPane();
    void AlignOtherFeedback();

    int otherInput_;
    int otherType_;
    int type_ = 0;
    QComboBox* types_;
    QLabel* sameAs_;
    QPointer<AI_ConfigPane_Feedback_Settings> settings_;
};

}  // namespace jov::setup::qor
