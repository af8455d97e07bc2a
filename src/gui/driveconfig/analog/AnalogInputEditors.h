#pragma once

#include "framework/editors/TransferEditor.h"

#include <QString>

#include <memory>

namespace jov::motion::drive::model {
class Device;
class Device_AnalogFeedback_Pot;
namespace electrical {
class Calibration_Linear;
}
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// What the analog feedback settings panes ask of their editor, whatever device it edits: its
// scale, polarity and offset, each a real parameter of the editor.
class AI_TransferEditor_Feedback_Interface {
public:
    virtual ~AI_TransferEditor_Feedback_Interface() = default;
    // Volts per unit: 1 / |scale|.
    bool getResolution(double& resolution, QString& error);
    bool setScaling(double scaling, QString& error);
    // -1 for a negative polarity parameter, else 1.
    bool getPolarity(int& polarity, QString& error);
    bool setPolarity(double scaling, QString& error);
    bool getOffset(double& offset, QString& error);
    bool setOffset(double offset, QString& error);

protected:
    AI_TransferEditor_Feedback_Interface(int scaleId, int polarityId, int offsetId)
        : scaleId_(scaleId), polarityId_(polarityId), offsetId_(offsetId)
    {}
    // The editor that holds the three parameters.
    virtual mfcext::mvc::JOVDataEditor& FeedbackValues() = 0;

private:
    bool Set(int id, double value, QString& error);

    int scaleId_;
    int polarityId_;
    int offsetId_;
};

// The uses of an analog input.
namespace AISignalUse {
inline constexpr int PositionCommand = 1;
inline constexpr int Tachometer = 2;
inline constexpr int VelocityCommand = 3;
inline constexpr int CurrentCommand = 4;
inline constexpr int CurrentLimit = 5;
inline constexpr int MotorTemperature = 6;
inline constexpr int Voltage = 7;  // the input serves nothing: plain volts
inline constexpr int MotorFeedbackAngle = 8;
}  // namespace AISignalUse

// The signal conversion of one analog input in one use: scale (quantity per volt), offset
// (volts), a deadband (millivolts) for commands and the tachometer, and, while a drive is
// connected, the measured voltage and the scaled value. The conversion is the calibration of the
// input's device in the working model; the analog-source group holds it in the drive, the
// analog-status group the measured voltages.
class AISigCnvEditor : public mfcext::mvc::TransferEditor, public AI_TransferEditor_Feedback_Interface {
public:
    enum Param : int { kScale = 0, kOffset = 1, kDeadband = 2, kInput = 3, kScaled = 4 };
    // The configuration of drive-level sources (sensors and feedback).
    static constexpr int kDriveLevel = 2;

    // An editor for the use: uses 1, 3 and 4 a command editor, 5 to 8 a sensor editor; null for
    // any other use. Call initialize once before use.
    static std::unique_ptr<AISigCnvEditor> Factory(mfcext::mvc::IFormSession& session, int input, int use,
                                                   int configuration);
    // The analog-status field of an input's measured voltage.
    static int StatusFieldByInput(int input) { return 2 + 4 * input; }

    int Use() const { return use_; }
    int Input() const { return input_; }
    int Configuration() const { return configuration_; }

    bool initialize() override;
    bool apply() override;
    bool requiresParameter(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool updateValues() override;
    bool acceptDoubleParam(int id, double value) override;
    double toDisplayUnits(int id, double value) override;
    double fromDisplayUnits(int id, double value) override;
    int GetTransferIndex(int id) override;
    int GetParamClassId(int id) override;
    int GetParamFieldId(int id) override;
    // The analog-source group ranges its values by the selector.
    bool validateDoubleRange(int id, double value) override;
    void revertChanges() override;
    // The text of what the scaled value is in.
    QString getScaledUnits();
    // Whether the drive can take a deadband: older firmware keeps it in an object it only reads
    // out. True without a drive.
    bool IsDeadbandWritable() const;

protected:
    AISigCnvEditor(mfcext::mvc::IFormSession& session, int use, int input, int configuration);
    mfcext::mvc::JOVDataEditor& FeedbackValues() override { return *this; }

    // The input's device of the editor's configuration, made for the use when the input has none
    // of the kind the use needs.
    virtual motion::drive::model::Device* getDevice();
    virtual std::unique_ptr<motion::drive::model::Device> createDevice() = 0;
    // Whether a device the input has serves the use as it is.
    virtual bool Serves(const motion::drive::model::Device& device) const = 0;
    motion::drive::model::electrical::Calibration_Linear* Calibration();
    virtual int ChannelByUse() const;
    virtual int GroupByUse() const;
    virtual bool IsCommand() const { return false; }
    virtual bool HasDeadband() const { return IsCommand(); }
    virtual const char* ZeroScaleMessage() const { return "Scaling cannot be zero."; }
    // The deadband's feature bit, in the configurations it belongs to.
    virtual void SetDeadbandBit(bool on);
    int ProtocolIndex() const;

    int use_;
    int input_;
    int configuration_;
};

// The tachometer of an analog velocity feedback: its scale is the resolution in volts per krpm
// inverted, its deadband switches the feature bit of both configurations.
class AISigCnvEditor_Feedback_Tachometer : public AISigCnvEditor {
public:
    AISigCnvEditor_Feedback_Tachometer(mfcext::mvc::IFormSession& session, int input);
    bool getDoubleParam(int id, double& value) override;

protected:
    // The drive-level tachometer entry of the input.
    motion::drive::model::Device* getDevice() override;
    std::unique_ptr<motion::drive::model::Device> createDevice() override;
    bool Serves(const motion::drive::model::Device& device) const override;
    int ChannelByUse() const override { return 4; }
    int GroupByUse() const override { return 1; }
    bool HasDeadband() const override { return true; }
    const char* ZeroScaleMessage() const override { return "Resolution cannot be zero."; }
    void SetDeadbandBit(bool on) override;
};

// The settings of a linear (101) or rotary (102) potentiometer serving the position (use 3) or
// velocity (use 4) feedback from an analog input: volts per unit of position and of velocity,
// polarity, offset, the ADC's bits, rollover and the voltage span. No parameter group of the drive
// holds a potentiometer: the editor reads and writes the working model's drive-level entry of the
// potentiometer, which the settings pane makes when it opens.
class AI_TransferEditor_Feedback_MotorParameters : public mfcext::mvc::TransferEditor,
                                                   public AI_TransferEditor_Feedback_Interface {
public:
    enum Param : int {
        kResolution = 0,  // volts per unit: the gain of the volts sensor
        kCountsPerPosition = 1,
        kCountsPerVelocity = 2,
        kPolarity = 3,  // as kResolution
        kOffset = 4,    // volts
        kAdcBits = 5,
        kRollover = 6,
        kVoltageMin = 7,
        kVoltageMax = 8,
    };

    AI_TransferEditor_Feedback_MotorParameters(mfcext::mvc::IFormSession& session, int use, int input, int type);

    int Type() const { return type_; }
    bool initialize() override;
    // Nothing to write: the settings stay in the working model (see the class).
    bool apply() override { return true; }
    bool requiresParameter(int id) override { return id >= kResolution && id <= kVoltageMax; }
    // No transfer holds a potentiometer's settings.
    int GetTransferIndex(int) override;
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool acceptIntParam(int id, int value) override;

protected:
    mfcext::mvc::JOVDataEditor& FeedbackValues() override { return *this; }

private:
    // The working model's entry of the potentiometer; null before the pane made it.
    motion::drive::model::Device_AnalogFeedback_Pot* Potentiometer() const;

    int use_;
    int input_;
    int type_;
};

}  // namespace jov::setup::qor
