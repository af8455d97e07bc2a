#pragma once

#include "framework/editors/TransferEditor.h"

namespace jov::motion::drive::model {
class Device_Feedback_Encoder;
class Device_Feedback_DigitalAbsoluteEncoder;
}  // namespace jov::motion::drive::model

namespace jov::setup::qor {

// The data editor of an incremental encoder: the device serving one drive-level source slot
// (3 position, 4 velocity, 6 motor feedback) in the working copy, looked up on every access.
class EncoderEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int { kCommutationPolarity = 0, kFeedbackPolarity = 1, kResolution = 2, kIndex = 3 };

    EncoderEditor(mfcext::mvc::IFormSession& session, int slot);

    bool initialize() override;
    // The drive configuration, then (when it was taken) the feedback group.
    bool apply() override;
    bool isValid() override;
    bool discardChanges() override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    int GetTransferIndex(int) override;
    int GetParamClassId(int id) override;
    int GetParamFieldId(int id) override;
    bool getLabel(int id, QString& text) override;
    bool getUnits(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    // The resolution as typed: whole lines only, so that a fraction is refused, not cut off.
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;

    // After a commutation change: the encoder commutates the standard way.
    void SetStandardCommutationPolarity();
    // "lines/" and the motor's position unit.
    QString ResolutionUnits();
    // A line count as a user gives it: a whole number within the object's range of whole lines;
    // false with the message otherwise.
    bool CheckLines(double lines);

private:
    motion::drive::model::Device_Feedback_Encoder* Device() const;
    void AcceptIndex(bool on);
    bool StoreLines(double lines);

    int slot_;
};

// The data editor of a digital absolute (serial) encoder: widths and resolutions in bits, the
// polarities and, on a linear motor, the counts per length. The BiSS-C and SSI editors add their
// clock and format choices; EnDat 2.2 and Tamagawa encoders use this one.
class SerialEncoderEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        kCommutationPolarity = 0,
        kFeedbackPolarity = 1,
        kMultiTurnResolution = 2,
        kSingleTurnResolution = 3,
        kSingleTurnDataWidth = 4,
        kMultiTurnDataWidth = 5,
        kTotalBits = 6,
        kMultiTurnReserved = 7,
        kSingleTurnReserved = 8,
        kDataFormat = 9,
        kClockFrequency = 10,
        kPreTrigger = 11,
        kLinearResolution = 12,
        kResolutionUnits = 13,
        kLinearDataWidth = 14,
        kLinearEncoderResolution = 15,
    };
    enum ResolutionUnits : int { kCountsPerMillimetre = 0, kCountsPerInch = 1 };

    SerialEncoderEditor(mfcext::mvc::IFormSession& session, int slot, bool linear);

    bool initialize() override;
    bool apply() override;
    bool isValid() override;
    bool discardChanges() override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}
    int GetTransferIndex(int) override;
    bool getLabel(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool validateIntRange(int id, int value) override;

    // The device's own check of its widths against each other and the drive (before an apply);
    // false with the reason in `message`.
    bool ValidateDevice(QString& message);
    motion::drive::model::Device_Feedback_DigitalAbsoluteEncoder* Device() const;

protected:
    static constexpr const char* kNoDevice = "Failed to load serial encoder Data.";

private:
    int slot_;
    bool linear_;
    int resolutionUnits_ = kCountsPerMillimetre;
};

// A BiSS-C encoder: maker presets of the data format, the clock and the pre-trigger.
class BissCEncoderEditor : public SerialEncoderEditor {
public:
    using SerialEncoderEditor::SerialEncoderEditor;
    static constexpr int kCustomFormat = 13;

    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
};

// An SSI encoder: the clock frequency, or a custom clock period the pane steps on the device.
class SsiEncoderEditor : public SerialEncoderEditor {
public:
    using SerialEncoderEditor::SerialEncoderEditor;

    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
};

}  // namespace jov::setup::qor
